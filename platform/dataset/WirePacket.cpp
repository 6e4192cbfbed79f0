/*
 * Turns datasets and deltas into CBOR packets and back. The WirePacketWriter constructor sends the
 * header, each row follows as an array of its own, and finish() closes what the constructor left
 * open; encodeDataSet and encodeDelta drive this over a memory buffer. Dataset packets are read by
 * feeding bytes to a PacketLoader or PacketParser, while decodeDelta wants the packet whole and
 * walks it with readPacket. Rows carry values without names, so the fields have to come before
 * them, and both sides match values to fields by position.
 */
#include "platform/dataset/WirePacket.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/PacketLoader.h"
#include "platform/dataset/PacketParser.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace prismara::dataset {

namespace {

// The writer and readPacket share these keys, so a changed spelling changes both at once, but
// packets already written under the old key would no longer be understood.
const QString kKind = QStringLiteral("kind");
const QString kFields = QStringLiteral("fields");
const QString kParams = QStringLiteral("params");
const QString kRows = QStringLiteral("rows");


// The CBOR kind only picks which C++ type is handed to coerceValue; the field's type decides the
// result. An integer in a Double field is therefore passed on as an integer and left to
// coerceValue. Kinds not tested here, such as a nested array or map, end in the exception.
QVariant readValue(const FieldDef& f, const QCborValue& v)
{
    if (v.isNull() || v.isUndefined())
        return QVariant();
    if (v.isByteArray())
        return coerceValue(f, v.toByteArray());
    if (v.isString())
        return coerceValue(f, v.toString());
    if (v.isInteger())
        return coerceValue(f, v.toInteger());
    if (v.isDouble())
        return coerceValue(f, v.toDouble());
    if (v.isBool())
        return coerceValue(f, v.toBool());
    throw DataSetError(QStringLiteral("Field '%1' has a value of an unexpected kind").arg(f.name));
}

QVector<QVariant> readValues(const QList<FieldDef>& fields, const QCborValue& v)
{
    // The count must match exactly, because values are paired with fields by index alone: one
    // value too few would otherwise shift or lose the rest of the row.
    if (!v.isArray() || v.toArray().size() != fields.size())
        throw DataSetError(QStringLiteral("Invalid wire packet: a row does not match the fields"));
    const QCborArray a = v.toArray();
    QVector<QVariant> out;
    out.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        out << readValue(fields[i], a.at(i));
    return out;
}

[[noreturn]] void readerFailed(QCborStreamReader& r)
{
    throw DataSetError(QStringLiteral("Invalid wire packet: %1").arg(r.lastError().toString()));
}

// One item as a value. Qt's value of an item the reader failed on (cut off,
// text that is no UTF-8) is not safe to read, so the error comes first.
QCborValue readItem(QCborStreamReader& r)
{
    // fromCbor also moves the reader past the item, which is what lets the loops in readPacket
    // advance.
    QCborValue v = QCborValue::fromCbor(r);
    if (r.lastError() != QCborError::NoError)
        readerFailed(r);
    return v;
}

// Walks a packet: header callbacks first, then each row as it is read.
void readPacket(QCborStreamReader& r, WirePacketWriter::Kind expected,
                const std::function<void(const QList<FieldDef>&, const QVariantMap&)>& onHeader,
                const std::function<void(const QCborValue&)>& onRow)
{
    if (!r.isMap() || !r.enterContainer())
        throw DataSetError(QStringLiteral("Invalid wire packet: not a packet"));
    // These collect the header until the rows key turns up. Kind and fields may come in either
    // order, but both must precede rows, and params must too if onHeader is to receive them.
    QList<FieldDef> fields;
    QVariantMap params;
    bool headerDone = false;
    bool kindSeen = false;
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        const QString key = readItem(r).toString();
        if (key == kRows) {
            // A packet with an empty field list is refused here as well, since it looks the same
            // as one whose fields have not come yet.
            if (!kindSeen || fields.isEmpty())
                throw DataSetError(QStringLiteral("Invalid wire packet: rows before the fields"));
            // Called before the first row is read, so that onRow can rely on the fields;
            // decodeDelta stores them here and uses them for each row.
            onHeader(fields, params);
            headerDone = true;
            if (!r.isArray() || !r.enterContainer())
                throw DataSetError(QStringLiteral("Invalid wire packet: rows are not a list"));
            while (r.lastError() == QCborError::NoError && r.hasNext())
                onRow(readItem(r));
            // The loop also stops on a reader error, so the error is checked before
            // leaveContainer(), which may be called only at the true end of the array.
            if (r.lastError() != QCborError::NoError)
                readerFailed(r);
            r.leaveContainer();
        } else {
            // The value is read whatever the key is. An unknown key is thereby skipped together
            // with its value, and the reader stands at the next key.
            const QCborValue v = readItem(r);
            if (key == kKind) {
                const QString want = expected == WirePacketWriter::Kind::DataSet ? QStringLiteral("dataset") : QStringLiteral("delta");
                if (v.toString() != want)
                    throw DataSetError(QStringLiteral("Invalid wire packet: expected a %1 packet").arg(want));
                kindSeen = true;
            } else if (key == kFields) {
                fields = readPacketFields(v);
            } else if (key == kParams) {
                params = v.toMap().toVariantMap();
            }
        }
    }
    if (r.lastError() != QCborError::NoError)
        readerFailed(r);
    r.leaveContainer();
    // A map that ends without a rows key never reached onHeader, so it is an error and not an
    // empty packet. An empty rows array is fine.
    if (!headerDone)
        throw DataSetError(QStringLiteral("Invalid wire packet: no rows"));
}

} // namespace

void writeWireText(QCborStreamWriter& w, const QString& text)
{
    // ASCII texts (most of a card table) go out as they are, without a UTF-8
    // copy per value; the bytes are those append(QString) writes.
    constexpr qsizetype kMax = 256;
    // Counted in UTF-16 units. For ASCII that equals the byte count, so a text of exactly 256
    // characters still fits the buffer and 257 takes the general path.
    const qsizetype n = text.size();
    if (n > kMax)
        return w.append(text);
    char ascii[kMax];
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        // Nothing has been written to the stream yet, so the whole text can still go out through
        // append(), even when the last character is the first one outside ASCII.
        if (chars[i].unicode() >= 0x80)
            return w.append(text);
        ascii[i] = char(chars[i].unicode());
    }
    w.appendTextString(ascii, n);
}

void writeWireDay(QCborStreamWriter& w, QDate day)
{
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    // The digit arithmetic below holds for four-digit years only. An invalid date gives year 0 and
    // also leaves here, as the empty text toString() returns for it.
    if (y < 1 || y > 9999)
        return w.append(day.toString(Qt::ISODate));
    // For 7 March 2024 the year gives 2024 / 1000 = 2, 20 % 10 = 0, 202 % 10 = 2 and 2024 % 10 =
    // 4, the month 0 and 3, the day 0 and 7: "2024-03-07". The array has no terminating zero,
    // hence the explicit length of 10 in the call.
    const char text[10] = {char('0' + y / 1000),     char('0' + y / 100 % 10), char('0' + y / 10 % 10),
                           char('0' + y % 10),       '-',                      char('0' + m / 10),
                           char('0' + m % 10),       '-',                      char('0' + d / 10),
                           char('0' + d % 10)};
    w.appendTextString(text, 10);
}

void writeWireValue(QCborStreamWriter& w, const FieldDef& f, const QVariant& coerced)
{
    // Null is written before the type is looked at, so it has one form for every field type and
    // keeps its place in the row.
    if (coerced.isNull() || !coerced.isValid()) {
        w.append(nullptr);
        return;
    }
    switch (f.type) {
    case FieldType::Int16:
    case FieldType::UInt16:
    case FieldType::Int32:
    case FieldType::AutoInc:
    case FieldType::Int64: w.append(qint64(coerced.toLongLong())); break;
    case FieldType::Double:
    case FieldType::Money: w.append(coerced.toDouble()); break;
    case FieldType::Boolean: w.append(coerced.toBool()); break;
    case FieldType::Date: writeWireDay(w, coerced.toDate()); break;
    case FieldType::Time: w.append(coerced.toTime().toString(Qt::ISODateWithMs)); break;
    // The format has milliseconds but no offset or zone, so the clock time goes out as it stands
    // in the value.
    case FieldType::DateTime: w.append(coerced.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"))); break;
    case FieldType::Blob:
    case FieldType::Graphic: w.append(coerced.toByteArray()); break;
    // Every type not listed above travels as text, so a new FieldType lands here unless it gets
    // its own case.
    default: writeWireText(w, coerced.toString());
    }
}

// Writes the complete header at once, so out must already be open for writing. The outer map and
// the rows array are started without a length, since the number of rows is not known yet, and both
// stay open for finish() to close.
WirePacketWriter::WirePacketWriter(QIODevice* out, Kind kind, const QList<FieldDef>& fields, const QVariantMap& params)
    : writer_(out), fields_(fields)
{
    writer_.startMap();
    writer_.append(kKind);
    writer_.append(kind == Kind::DataSet ? QStringLiteral("dataset") : QStringLiteral("delta"));
    writer_.append(kFields);
    writer_.startArray(quint64(fields.size()));
    for (const FieldDef& f : fields) {
        // The 7 is the number of name and value pairs that follow; adding or dropping an attribute
        // means changing it too, or the map is malformed.
        writer_.startMap(7);
        writer_.append(QStringLiteral("name"));
        writer_.append(f.name);
        writer_.append(QStringLiteral("type"));
        writer_.append(fieldTypeName(f.type));
        writer_.append(QStringLiteral("size"));
        writer_.append(qint64(f.size));
        writer_.append(QStringLiteral("decimals"));
        writer_.append(qint64(f.decimals));
        writer_.append(QStringLiteral("required"));
        writer_.append(f.required);
        writer_.append(QStringLiteral("readOnly"));
        writer_.append(f.readOnly);
        writer_.append(QStringLiteral("updatable"));
        writer_.append(f.updatable);
        writer_.endMap();
    }
    writer_.endArray();
    writer_.append(kParams);
    QCborMap::fromVariantMap(params).toCborValue().toCbor(writer_);
    writer_.append(kRows);
    writer_.startArray();
}

// Does not end the packet: without a call to finish() the rows array and the map stay open.
WirePacketWriter::~WirePacketWriter() = default;

void WirePacketWriter::writeValues(const QVector<QVariant>& values)
{
    // Checked before the array is started, so a row of the wrong length leaves nothing in the
    // stream.
    if (values.size() != fields_.size())
        throw DataSetError(QStringLiteral("A row has %1 values for %2 fields").arg(values.size()).arg(fields_.size()));
    writer_.startArray(quint64(fields_.size()));
    for (int i = 0; i < fields_.size(); ++i)
        writeWireValue(writer_, fields_[i], coerceValue(fields_[i], values[i]));
    writer_.endArray();
}

void WirePacketWriter::writeRow(const QVector<QVariant>& values)
{
    writeValues(values);
}

void WirePacketWriter::writeDeltaRow(const DeltaRow& row)
{
    // The missing side is written as null instead of being left out, so original stays at index 1
    // and current at index 2, where decodeDelta looks for them. An insert goes out as [1, null,
    // [..]] and a delete as [3, [..], null].
    writer_.startArray(3);
    writer_.append(qint64(row.kind));
    if (row.kind == ChangeKind::Inserted)
        writer_.append(nullptr);
    else
        writeValues(row.original);
    if (row.kind == ChangeKind::Deleted)
        writer_.append(nullptr);
    else
        writeValues(row.current);
    writer_.endArray();
}

void WirePacketWriter::finish()
{
    // A second call must not write two more end marks, so it returns at once.
    if (finished_)
        return;
    finished_ = true;
    // Closed in the reverse order of opening: first the rows array, then the outer map.
    writer_.endArray();
    writer_.endMap();
}

QByteArray encodeDataSet(const ClientDataSet& dataSet)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    WirePacketWriter w(&buffer, WirePacketWriter::Kind::DataSet, dataSet.storedFields(), dataSet.params());
    dataSet.forEachNaturalRow([&](const QVector<QVariant>& values) { w.writeRow(values); });
    w.finish();
    return out;
}

void decodeDataSet(ClientDataSet& dataSet, const QByteArray& packet)
{
    PacketLoader loader(dataSet);
    loader.feed(packet.constData(), packet.size());
    loader.finish();
}

void decodeDataSet(ClientDataSet& dataSet, QIODevice* in)
{
    // Large reads: the loader keeps only the part of a row a read cuts off.
    constexpr qsizetype kPiece = 1 << 20;
    PacketLoader loader(dataSet);
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        // Reads up to 1 << 20 = 1048576 bytes. A read may return less, so only the first got bytes
        // of piece are fed.
        const qint64 got = in->read(piece.data(), kPiece);
        if (got < 0) {
            // The failure comes from the device and not from the loader, so the dataset is closed
            // here to keep the promise that a failed decode leaves it closed.
            dataSet.close();
            throw DataSetError(QStringLiteral("The packet could not be read: %1").arg(in->errorString()));
        }
        if (got == 0)
            break;
        loader.feed(piece.constData(), qsizetype(got));
    }
    loader.finish();
}

void readDataSetRows(const QByteArray& packet, const std::function<void(const QList<FieldDef>&)>& header,
                     const std::function<void(const QVector<QVariant>&)>& row)
{
    PacketParser parser;
    parser.onHeader = header;
    QVector<QVariant> values;
    parser.onRow = [&](qsizetype slot) {
        // One vector serves all rows, so a receiver that wants to keep a row has to copy it during
        // the call.
        values.clear();
        for (const TypedColumn& c : parser.columns())
            values.append(c.value(slot));
        // The values have been copied out of the columns by now, so the slots can go. Dropping
        // them after each row keeps memory from growing with the packet.
        parser.dropRows();
        row(values);
    };
    parser.feed(packet.constData(), packet.size());
    parser.finish();
}

bool looksLikeWirePacket(const QByteArray& head)
{
    // A CBOR map: major type 5, definite (0xa0..0xbb) or indefinite (0xbf).
    if (head.isEmpty())
        return false;
    // Plain char may be signed, in which case 0xbf would compare as a negative number. The
    // writer's own packets begin with 0xbf, while an XML text starting with '<' (0x3c) gives
    // false.
    const auto first = static_cast<unsigned char>(head.at(0));
    return (first >= 0xa0 && first <= 0xbb) || first == 0xbf;
}

QByteArray encodeDelta(const Delta& delta)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    WirePacketWriter w(&buffer, WirePacketWriter::Kind::Delta, delta.fields);
    for (const DeltaRow& row : delta.rows)
        w.writeDeltaRow(row);
    w.finish();
    return out;
}

Delta decodeDelta(const QByteArray& packet)
{
    // Deltas come from clients; the reader below takes only a whole packet.
    if (wholeItemLength(packet) < 0)
        throw DataSetError(QStringLiteral("Invalid wire packet: it ends part way"));
    QCborStreamReader r(packet);
    Delta d;
    readPacket(
        r, WirePacketWriter::Kind::Delta,
        [&](const QList<FieldDef>& f, const QVariantMap&) { d.fields = f; },
        [&](const QCborValue& v) {
            // For an item that is no array toArray() is empty, and at(0) on it yields an undefined
            // value, so reading the kind ahead of the checks cannot run out of bounds.
            const QCborArray a = v.toArray();
            const qint64 kind = packetInteger(a.at(0), -1);
            if (!v.isArray() || a.size() != 3 || kind < 1 || kind > 3)
                throw DataSetError(QStringLiteral("Invalid wire packet: bad delta row"));
            DeltaRow row;
            // The cast relies on the 1 to 3 range check above. The side that does not belong to
            // the kind is not looked at and stays empty in the row.
            row.kind = ChangeKind(kind);
            if (row.kind != ChangeKind::Inserted)
                row.original = readValues(d.fields, a.at(1));
            if (row.kind != ChangeKind::Deleted)
                row.current = readValues(d.fields, a.at(2));
            d.rows.append(row);
        });
    return d;
}

} // namespace prismara::dataset
