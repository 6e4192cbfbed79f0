#pragma once

#include "framework/ui/BiStrings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <stdexcept>

namespace prismara {

class TxBiMenuItems;

// A stored form value that cannot be read (wrong tag, truncated, a length
// beyond the data). Reading never allocates more than the input holds.
class EStoredFormError : public std::runtime_error {
public:
    explicit EStoredFormError(const char* what) : std::runtime_error(what) {}
};

// Reads the value tags of the stored-form stream: list markers, integers
// (tags 0x02, 0x03, 0x04) and texts (tags 0x06, 0x0C, 0x12, 0x14).
class StoredValueReader {
public:
    explicit StoredValueReader(QByteArrayView data) : data_(data) {}

    bool atEnd() const { return pos_ >= data_.size(); }
    qsizetype position() const { return pos_; }

    // A property name: one length byte, then the name in ASCII.
    QString readPropertyName();
    void expectListStart();
    void expectListEnd();
    qint32 readInteger();
    QString readText();

private:
    quint8 readByte();
    QByteArrayView take(qint64 count);

    QByteArrayView data_;
    qsizetype pos_ = 0;
};

// Writes the same tags, always in the smallest form the stored forms use.
class StoredValueWriter {
public:
    void writePropertyName(const QString& asciiName);
    void writeListStart() { data_.append(char(0x01)); }
    void writeListEnd() { data_.append(char(0x00)); }
    void writeInteger(qint32 value);
    void writeText(const QString& text);

    const QByteArray& data() const { return data_; }

private:
    void appendLittleEndian(quint32 value, int bytes);

    QByteArray data_;
};

// The value of "BiStrings.Items": list start, count, then number, Arabic
// and English text per entry, list end. Reading keeps the first texts of a
// repeated number and returns a sorted table.
QByteArray EncodeBiStringsItems(const TxBiStrings& table);
TxBiStrings DecodeBiStringsItems(QByteArrayView value);
// Reads one items value at the reader's position into table; table is
// changed only when the whole value reads.
void ReadBiStringsItems(StoredValueReader& reader, TxBiStrings& table);

// The value of "BiMenuItems.MenuItems": list start, count, then name,
// Arabic and English caption per entry, list end. Reading replaces the
// entries (unlinked) only when the whole value reads.
QByteArray EncodeBiMenuItems(const TxBiMenuItems& items);
void DecodeBiMenuItems(QByteArrayView value, TxBiMenuItems& items);

// A string list ("Strings.Strings"): list start, one text per line, list end.
QByteArray EncodeStringList(const QStringList& lines);
QStringList DecodeStringList(QByteArrayView value);

} // namespace prismara
