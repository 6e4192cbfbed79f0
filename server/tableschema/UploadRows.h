#pragma once
// The rows of an uploaded binary packet read in place: each value stays a
// view into the packet's bytes (text as UTF-8, blobs as bytes) until the
// load needs more. A QCborValue and a QVariant per value cost more than the
// engine's own work on a large migration; the variant is made only for the
// rare values the load cannot take as they are.
#include "platform/dataset/FieldDef.h"

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QVector>

namespace prismara {

class UploadValue {
public:
    enum class Kind : quint8 { Null, Integer, Double, Bool, Text, Bytes, Variant };

    // A value read from a packet (text already checked as UTF-8).
    void setNull() { set(Kind::Null); }
    void setInteger(qint64 n) { set(Kind::Integer); integer_ = n; }
    void setDouble(double d) { set(Kind::Double); real_ = d; }
    void setBool(bool b) { set(Kind::Bool); integer_ = b; }
    void setText(const char* data, qsizetype size) { set(Kind::Text); data_ = data; size_ = size; }
    void setBytes(const char* data, qsizetype size) { set(Kind::Bytes); data_ = data; size_ = size; }
    // Text or bytes read in several chunks: kept here.
    void setOwned(Kind kind, QByteArray bytes);
    // A value already decoded and coerced to its field (an XML datapacket).
    void setVariant(QVariant value);

    Kind kind() const { return kind_; }
    bool isNull() const;
    // Null, text of white space only, or anything whose text form is blank.
    bool isBlank() const;
    // Text of a text field, bytes of a blob field, or a date and time of a
    // date-time field in the form it is stored in: taken as it is.
    bool isPlain() const { return plain_; }
    const char* data() const { return data_; }
    qsizetype size() const { return size_; }
    // The value coerced to its field, as a decoded dataset has it; throws
    // dataset::DataSetError when it does not fit the field.
    const QVariant& variant() const;
    // Text in a numeric column must be a number or blank; non-text passes.
    bool isNumberOrBlank() const;

    // Ties the value to its field and decides whether it is plain.
    void classify(const dataset::FieldDef& field);

private:
    void set(Kind kind)
    {
        kind_ = kind;
        plain_ = false;
        cached_ = false;
    }
    QVariant raw() const;

    Kind kind_ = Kind::Null;
    bool plain_ = false;
    mutable bool cached_ = false;
    qint64 integer_ = 0;
    double real_ = 0;
    const char* data_ = nullptr;
    qsizetype size_ = 0;
    QByteArray owned_;
    const dataset::FieldDef* field_ = nullptr;
    mutable QVariant variant_;
};

// Reads a binary dataset packet: the fields first, then row by row. Throws
// dataset::DataSetError on a malformed or cut-off packet. The packet must
// outlive the values read from it.
class UploadRowReader {
public:
    explicit UploadRowReader(const QByteArray& packet);
    const QList<dataset::FieldDef>& fields() const { return fields_; }
    // False after the last row; else row holds the row's values, classified.
    bool next(QVector<UploadValue>& row);

private:
    quint64 head(quint8 major, bool* indefinite);
    QByteArray chunks(quint8 major);
    void readValue(UploadValue& value, const dataset::FieldDef& field);
    [[noreturn]] void fail(const QString& why) const;
    quint8 peek() const;

    const QByteArray& packet_;
    const char* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype at_ = 0;
    bool mapIndefinite_ = false;
    bool rowsIndefinite_ = false;
    quint64 rowsLeft_ = 0;
    QList<dataset::FieldDef> fields_;
};

// True when text of this UTF-8 form is a number QString::toDouble takes,
// or blank once trimmed (the load's test for numeric columns).
bool Utf8IsNumberOrBlank(const char* data, qsizetype size);

} // namespace prismara
