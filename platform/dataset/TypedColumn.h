#pragma once
#include "platform/dataset/FieldDef.h"
#include "platform/dataset/TextArena.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <vector>

namespace prismara::dataset {

// The values of one field for every row slot of a dataset, kept in the
// field's own type instead of a QVariant each: integers, doubles and bools
// side by side, texts in one buffer (ASCII texts one byte a character, any
// other text as UTF-16), dates and times in their compact Qt forms. A
// QVariant is made only when a value is asked for, and it is the value
// coerceValue gives for the field.
class TypedColumn {
public:
    explicit TypedColumn(FieldType type = FieldType::WideString);

    FieldType type() const { return type_; }
    qsizetype size() const { return qsizetype(nulls_.size()); }
    // True when the column holds exactly rows slots of its own kind.
    bool holdsRows(qsizetype rows) const;
    bool isNull(qsizetype slot) const { return nulls_[size_t(slot)]; }
    QVariant value(qsizetype slot) const;

    // A value already coerced to the field (or null) at the end, or over a slot.
    void append(const QVariant& coerced);
    void set(qsizetype slot, const QVariant& coerced);

    // The decoder's appends, values already checked for the field.
    void appendNull();
    void appendInteger(qint64 value);
    void appendDouble(double value);
    void appendBool(bool value);
    void appendAscii(const char* text, qsizetype size);
    void appendText(QStringView text);
    void appendBytes(const QByteArray& bytes);
    void appendDate(QDate date);
    void appendTime(QTime time);
    void appendDateTime(const QDateTime& dateTime);

    // Drops every slot, keeping some room for the next ones.
    void clear();
    // Gives back the room kept for growth once a load is done.
    void squeeze();

    // Order of two slots, or of a slot and a coerced value: nulls first, as
    // compareValues orders them; decimal texts by their number.
    int compare(qsizetype a, qsizetype b, bool caseInsensitive) const;
    int compareTo(qsizetype slot, const QVariant& coerced, bool caseInsensitive) const;
    // Exactly the same value as coerced (decimal texts as texts), as sameValue says.
    bool sameAs(qsizetype slot, const QVariant& coerced) const;
    // A text slot against a key: whole or leading part.
    bool textMatches(qsizetype slot, QStringView key, bool partial, Qt::CaseSensitivity cs) const;

    bool isTextual() const { return kind_ == Kind::Text; }

private:
    enum class Kind { Int32, Int64, Double, Bool, Text, Bytes, Date, Time, DateTime };
    static Kind kindOf(FieldType type);

    // A text slot: its position in the arena and its length in characters;
    // the top bit of the length says UTF-16.
    struct TextRef {
        quint32 offset = 0;
        quint32 length = 0;
    };
    static constexpr quint32 kWide = 0x80000000u;

    void storeText(qsizetype slot, QStringView text);
    void storeTextAt(TextRef& ref, QStringView text);
    TextRef placeText(const char* bytes, qsizetype byteCount, qsizetype chars, bool wide);
    const char* textData(const TextRef& ref) const { return textBuffer_.at(ref.offset); }
    QString textAt(qsizetype slot) const;
    int compareText(qsizetype slot, QStringView other, bool caseInsensitive) const;
    double decimalAt(qsizetype slot) const;
    void setPresent(qsizetype slot, bool null);
    void growSlot();

    FieldType type_;
    Kind kind_;
    std::vector<bool> nulls_;
    std::vector<qint32> int32s_;
    std::vector<qint64> int64s_;
    std::vector<double> doubles_;
    std::vector<quint8> bools_;
    std::vector<TextRef> texts_;
    TextArena textBuffer_;
    std::vector<QByteArray> bytes_;
    std::vector<QDate> dates_;
    std::vector<QTime> times_;
    std::vector<QDateTime> dateTimes_;
};

} // namespace prismara::dataset
