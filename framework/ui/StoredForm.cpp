/*
 * Converts texts, integers and lists to and from a tagged byte stream, in which lengths and
 * numbers are stored low byte first. The reader moves one position forward through a view it does
 * not own and throws EStoredFormError on a wrong tag or short data; the writer appends to its own
 * buffer. The Encode and Decode functions build on these two, and each pair must keep the same
 * field order. Bilingual and menu items carry a count, while string lists rely on the end marker
 * alone.
 */
#include "framework/ui/StoredForm.h"

#include "framework/ui/BiMenuItems.h"

#include <vector>

namespace prismara {

namespace {

// kShortAnsi is followed by a one-byte length, the other texts by a four-byte one. The length
// counts bytes, except for kUtf16, where it counts 16-bit units.
enum Tag : quint8 {
    kListEnd = 0x00,
    kListStart = 0x01,
    kInt8 = 0x02,
    kInt16 = 0x03,
    kInt32 = 0x04,
    kShortAnsi = 0x06,
    kLongAnsi = 0x0C,
    kUtf16 = 0x12,
    kUtf8 = 0x14,
};

[[noreturn]] void Invalid(const char* why)
{
    throw EStoredFormError(why);
}

// Starts at the last byte, which is the highest: bytes 34 12 give 0x1234. Four bytes are the most
// that fit the result.
quint32 LittleEndian(QByteArrayView bytes)
{
    quint32 value = 0;
    for (qsizetype i = bytes.size() - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

bool AllAscii(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (quint8(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

quint8 StoredValueReader::readByte()
{
    if (atEnd())
        Invalid("Invalid property value: the stored value ends early");
    return quint8(data_[pos_++]);
}

// The signed 64-bit count holds even a doubled 32-bit length, and comparing it with what remains
// avoids a sum that could overflow. The result points into the input, so it is valid only as long
// as that data.
QByteArrayView StoredValueReader::take(qint64 count)
{
    if (count < 0 || count > data_.size() - pos_)
        Invalid("Invalid property value: a length runs past the stored value");
    const QByteArrayView part = data_.sliced(pos_, qsizetype(count));
    pos_ += qsizetype(count);
    return part;
}

QString StoredValueReader::readPropertyName()
{
    const quint8 length = readByte();
    return QString::fromLatin1(take(length));
}

void StoredValueReader::expectListStart()
{
    if (readByte() != kListStart)
        Invalid("Invalid property value: a list start was expected");
}

void StoredValueReader::expectListEnd()
{
    if (readByte() != kListEnd)
        Invalid("Invalid property value: a list end was expected");
}

qint32 StoredValueReader::readInteger()
{
    switch (readByte()) {
    // The narrow signed casts restore the sign: with the 16-bit tag, bytes 38 FF give 0xFF38,
    // which as qint16 is -200.
    case kInt8: return qint8(take(1)[0]);
    case kInt16: return qint16(quint16(LittleEndian(take(2))));
    case kInt32: return qint32(LittleEndian(take(4)));
    default: Invalid("Invalid property value: an integer was expected");
    }
}

QString StoredValueReader::readText()
{
    // Single-byte texts are read as UTF-8: every text this system writes in
    // them is ASCII, and UTF-8 loses no character.
    switch (readByte()) {
    case kShortAnsi: return QString::fromUtf8(take(readByte()));
    case kLongAnsi: return QString::fromUtf8(take(LittleEndian(take(4))));
    case kUtf8: return QString::fromUtf8(take(LittleEndian(take(4))));
    case kUtf16: {
        // take checks the length before the string is allocated, so a false length costs no
        // memory. Units are joined byte by byte, which works on any host byte order.
        const QByteArrayView bytes = take(qint64(LittleEndian(take(4))) * 2);
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8)));
        return text;
    }
    default: Invalid("Invalid property value: a text was expected");
    }
}

void StoredValueWriter::appendLittleEndian(quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data_.append(char((value >> (8 * i)) & 0xFF));
}

void StoredValueWriter::writePropertyName(const QString& asciiName)
{
    // One length byte holds at most 255, so a longer name is cut there.
    const QByteArray name = asciiName.toLatin1().left(255);
    data_.append(char(name.size()));
    data_.append(name);
}

void StoredValueWriter::writeInteger(qint32 value)
{
    // 127 is written as 02 7F and 128 as 03 80 00. The unsigned cast keeps the two's complement
    // bits, so -1 becomes 02 FF.
    if (value >= -128 && value <= 127) {
        data_.append(char(kInt8));
        appendLittleEndian(quint32(value), 1);
    } else if (value >= -32768 && value <= 32767) {
        data_.append(char(kInt16));
        appendLittleEndian(quint32(value), 2);
    } else {
        data_.append(char(kInt32));
        appendLittleEndian(quint32(value), 4);
    }
}

// UTF-8 when it is shorter than UTF-16 (single-byte tags when it is plain
// ASCII), else UTF-16; an empty text is written as UTF-16 of length 0.
void StoredValueWriter::writeText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // "Ok" takes 2 bytes against 4 and is written as 06 02 4F 6B. Two Arabic letters take 4
    // against 4 and go to UTF-16; with a space added it is 5 against 6, and UTF-8 is used.
    if (utf8.size() < 2 * text.size()) {
        if (!AllAscii(utf8)) {
            data_.append(char(kUtf8));
            appendLittleEndian(quint32(utf8.size()), 4);
        } else if (utf8.size() <= 255) {
            data_.append(char(kShortAnsi));
            appendLittleEndian(quint32(utf8.size()), 1);
        } else {
            data_.append(char(kLongAnsi));
            appendLittleEndian(quint32(utf8.size()), 4);
        }
        data_.append(utf8);
        return;
    }
    data_.append(char(kUtf16));
    appendLittleEndian(quint32(text.size()), 4);
    for (QChar c : text)
        appendLittleEndian(c.unicode(), 2);
}

QByteArray EncodeBiStringsItems(const TxBiStrings& table)
{
    StoredValueWriter writer;
    writer.writeListStart();
    writer.writeInteger(table.Count());
    for (const TxBilingualItem& item : table.Items()) {
        writer.writeInteger(item.ID);
        writer.writeText(item.Text_a);
        writer.writeText(item.Text_e);
    }
    writer.writeListEnd();
    return writer.data();
}

void ReadBiStringsItems(StoredValueReader& reader, TxBiStrings& table)
{
    // Filling a local table keeps the caller's intact on a throw. The reader's position is not
    // rolled back; on success it stands just after the list end, so a caller can read on from
    // there.
    TxBiStrings read;
    reader.expectListStart();
    const qint32 count = reader.readInteger();
    if (count < 0)
        Invalid("Invalid property value: negative count");
    // No reservation: a corrupt count fails at the end of the data.
    for (qint32 i = 0; i < count; ++i) {
        const qint32 id = reader.readInteger();
        const QString arabic = reader.readText();
        const QString english = reader.readText();
        read.Add(id, arabic, english, DmKeep);
    }
    reader.expectListEnd();
    table = std::move(read);
}

TxBiStrings DecodeBiStringsItems(QByteArrayView value)
{
    StoredValueReader reader(value);
    TxBiStrings table;
    ReadBiStringsItems(reader, table);
    return table;
}

QByteArray EncodeBiMenuItems(const TxBiMenuItems& items)
{
    StoredValueWriter writer;
    writer.writeListStart();
    writer.writeInteger(items.Count());
    for (int i = 0; i < items.Count(); ++i) {
        // The captions come from the entry, but the name comes from StoredName for the same index.
        const TxMenuItemRec& entry = items.Entries()[std::size_t(i)];
        writer.writeText(items.StoredName(i));
        writer.writeText(entry.Caption_a);
        writer.writeText(entry.Caption_e);
    }
    writer.writeListEnd();
    return writer.data();
}

void DecodeBiMenuItems(QByteArrayView value, TxBiMenuItems& items)
{
    struct Entry {
        QString name, arabic, english;
    };
    std::vector<Entry> read;
    StoredValueReader reader(value);
    reader.expectListStart();
    const qint32 count = reader.readInteger();
    if (count < 0)
        Invalid("Invalid property value: negative count");
    for (qint32 i = 0; i < count; ++i) {
        Entry entry;
        entry.name = reader.readText();
        entry.arabic = reader.readText();
        entry.english = reader.readText();
        read.push_back(std::move(entry));
    }
    reader.expectListEnd();
    // All reading is done at this point, so a damaged value has thrown before the old entries are
    // dropped.
    items.Clear();
    for (const Entry& entry : read)
        items.Add(entry.name, entry.arabic, entry.english);
}

QByteArray EncodeStringList(const QStringList& lines)
{
    StoredValueWriter writer;
    // No count is written: an empty list is just 01 00.
    writer.writeListStart();
    for (const QString& line : lines)
        writer.writeText(line);
    writer.writeListEnd();
    return writer.data();
}

QStringList DecodeStringList(QByteArrayView value)
{
    // The loop below looks ahead in value at reader.position(), which fits only because the reader
    // covers the same view from its start.
    StoredValueReader reader(value);
    reader.expectListStart();
    QStringList lines;
    // A text never starts with the list-end byte, so it marks the end.
    while (!reader.atEnd() && quint8(value[reader.position()]) != kListEnd)
        lines.append(reader.readText());
    // Data that runs out without the marker also leaves the loop, and throws here.
    reader.expectListEnd();
    return lines;
}

} // namespace prismara
