#include "platform/dataset/provider/ProviderQuery.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/WirePacket.h"
#include "platform/dataset/provider/SelectAnalysis.h"
#include "platform/sql/AdoTypes.h"

#include <QBuffer>
#include <QCborStreamWriter>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>
#include <utility>

namespace prismara::dataset {

FieldDef fieldDefForColumn(const QString& name, QMetaType type, int length)
{
    FieldDef f;
    f.name = name;
    switch (type.id()) {
    case QMetaType::Bool: f.type = FieldType::Boolean; break;
    case QMetaType::Short:
    case QMetaType::SChar: f.type = FieldType::Int16; break;
    case QMetaType::UShort:
    case QMetaType::UChar: f.type = FieldType::UInt16; break;
    case QMetaType::Int: f.type = FieldType::Int32; break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: f.type = FieldType::Int64; break;
    case QMetaType::Float:
    case QMetaType::Double: f.type = FieldType::Double; break;
    case QMetaType::QDate: f.type = FieldType::Date; break;
    case QMetaType::QTime: f.type = FieldType::Time; break;
    case QMetaType::QDateTime: f.type = FieldType::DateTime; break;
    case QMetaType::QByteArray: f.type = FieldType::Blob; break;
    default:
        f.type = FieldType::WideString;
        f.size = length > 0 ? length : 0;
    }
    return f;
}

namespace {

// The declared date or time type of a base-table column the driver hands
// over as text (SQLite keeps dates as text); nothing for any other column.
std::optional<FieldType> declaredTemporalType(const std::optional<TableInfo>& table, const QString& column,
                                              QMetaType reported)
{
    if (!table || reported.id() != QMetaType::QString)
        return std::nullopt;
    const int i = int(table->columns.indexOf(realColumnName(*table, column)));
    if (i < 0 || i >= table->adoTypes.size())
        return std::nullopt;
    switch (table->adoTypes.at(i)) {
    case sql::AdoType::DBDate: return FieldType::Date;
    case sql::AdoType::DBTime: return FieldType::Time;
    case sql::AdoType::DBTimeStamp: return FieldType::DateTime;
    default: return std::nullopt;
    }
}

// The number of n digits at text[from]; -1 when one of them is no digit.
int digitsAt(const QString& text, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "yyyy-mm-dd" with an optional " hh:mm[:ss[.zzz]]" or "T..." read by hand:
// a table of dates is read many thousand times a second this way. Nothing
// when the text has another form.
std::optional<std::pair<QDate, QTime>> fixedDayAndTime(const QString& text)
{
    const int n = int(text.size());
    if (n < 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const QDate day(year, digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    if (year < 0 || !day.isValid())
        return std::nullopt;
    if (n == 10)
        return std::make_pair(day, QTime(0, 0));
    if ((text.at(10) != u' ' && text.at(10) != u'T') || (n != 16 && n != 19 && n != 23) || text.at(13) != u':')
        return std::nullopt;
    int second = 0, ms = 0;
    if (n >= 19) {
        if (text.at(16) != u':')
            return std::nullopt;
        second = digitsAt(text, 17, 2);
    }
    if (n == 23) {
        if (text.at(19) != u'.')
            return std::nullopt;
        ms = digitsAt(text, 20, 3);
    }
    const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), second, ms);
    if (!time.isValid())
        return std::nullopt;
    return std::make_pair(day, time);
}

} // namespace

QVariant temporalFromText(const QVariant& stored, FieldType type)
{
    if (stored.isNull())
        return stored;
    const QString text = stored.toString().trimmed();
    const auto fixed = fixedDayAndTime(text);
    // A day needs no local time: making one looks the time zone up (a file
    // check by the C library) for every value.
    if (fixed && type == FieldType::Date)
        return QVariant(fixed->first);
    QDateTime at = fixed ? QDateTime(fixed->first, fixed->second) : QDateTime();
    if (!at.isValid())
        at = QDateTime::fromString(QString(text).replace(u' ', u'T'), Qt::ISODateWithMs);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
        if (day.isValid() && text.size() == 10)
            at = QDateTime(day, QTime(0, 0));
    }
    const QTime time = at.isValid() ? at.time() : QTime::fromString(text, Qt::ISODateWithMs);
    switch (type) {
    case FieldType::Date: return at.isValid() ? QVariant(at.date()) : QVariant(QMetaType(QMetaType::QDate));
    case FieldType::Time: return time.isValid() ? QVariant(time) : QVariant(QMetaType(QMetaType::QTime));
    default: return at.isValid() ? QVariant(at) : QVariant(QMetaType(QMetaType::QDateTime));
    }
}

namespace {

// Writes a value the driver handed over. When its type already is the
// field's, it is written as it stands; coercion (a new QVariant per value)
// is left for the rest.
void appendValue(QCborStreamWriter& w, const FieldDef& f, const QVariant& v)
{
    if (v.isNull() || !v.isValid()) {
        w.append(nullptr);
        return;
    }
    const int id = v.typeId();
    switch (f.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        if (id == QMetaType::QString)
            return writeWireText(w, *static_cast<const QString*>(v.constData()));
        break;
    case FieldType::Int32:
    case FieldType::AutoInc:
        if (id == QMetaType::Int)
            return w.append(qint64(*static_cast<const int*>(v.constData())));
        break;
    case FieldType::Int64:
        if (id == QMetaType::LongLong)
            return w.append(qint64(*static_cast<const qlonglong*>(v.constData())));
        if (id == QMetaType::Int)
            return w.append(qint64(*static_cast<const int*>(v.constData())));
        break;
    case FieldType::Double:
        if (id == QMetaType::Double)
            return w.append(*static_cast<const double*>(v.constData()));
        break;
    case FieldType::Boolean:
        if (id == QMetaType::Bool)
            return w.append(*static_cast<const bool*>(v.constData()));
        break;
    case FieldType::Date:
        if (id == QMetaType::QDate && static_cast<const QDate*>(v.constData())->isValid())
            return writeWireDay(w, *static_cast<const QDate*>(v.constData()));
        break;
    case FieldType::Blob:
    case FieldType::Graphic:
        if (id == QMetaType::QByteArray)
            return w.append(*static_cast<const QByteArray*>(v.constData()));
        break;
    default: break;
    }
    writeWireValue(w, f, coerceValue(f, v));
}

// The packet's head: what WirePacketWriter writes before the first row (the
// rows list is left open).
QByteArray packetHead(const QList<FieldDef>& fields)
{
    QByteArray head;
    QBuffer buffer(&head);
    buffer.open(QIODevice::WriteOnly);
    WirePacketWriter writer(&buffer, WirePacketWriter::Kind::DataSet, fields);
    return head;
}

// Rows gathered in memory and handed to the device in pieces of this size:
// one device write per piece instead of one per CBOR item.
constexpr qsizetype kWriteBytes = 64 * 1024;

// Hands what the buffer holds to the device and starts the buffer over
// (its memory is kept).
void writeOut(QIODevice* out, QBuffer& pending)
{
    const qint64 size = pending.pos();
    if (out->write(pending.data().constData(), size) != size)
        throw DataSetError(QStringLiteral("Cannot write the packet: %1").arg(out->errorString()));
    pending.seek(0);
}

} // namespace

qint64 writeQueryPacket(QSqlDatabase& db, const QString& select, QIODevice* out, const TableInfoSource& catalogue,
                        const QVariantList& values, const QStringList& hiddenColumns)
{
    // The catalogue is read first: a forward-only PostgreSQL query streams its
    // rows and any other statement on the connection would discard them.
    std::optional<TableInfo> table;
    if (const auto base = updatableBaseTable(select))
        table = catalogue(db, *base);

    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ran = false;
    if (values.isEmpty()) {
        ran = q.exec(select);
    } else if (q.prepare(select)) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ran = q.exec();
    }
    if (!ran)
        throw DataSetError(QStringLiteral("The query failed: %1").arg(q.lastError().text()));
    if (!q.isSelect())
        throw DataSetError(QStringLiteral("The provider's SQL returns no rows to show"));

    const QSqlRecord rec = q.record();
    QList<FieldDef> fields;
    QList<int> columns;   // the query's column of each field
    QList<bool> textDates;  // per field: read as text, holds dates
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField col = rec.field(i);
        if (hiddenColumns.contains(col.name(), Qt::CaseInsensitive))
            continue;
        FieldDef f = fieldDefForColumn(col.name(), col.metaType(), col.length());
        f.updatable = table && !realColumnName(*table, f.name).isEmpty();
        const auto temporal = declaredTemporalType(table, col.name(), col.metaType());
        if (temporal) {
            f.type = *temporal;
            f.size = 0;
        }
        textDates << bool(temporal);
        columns << i;
        fields << f;
    }
    QByteArray bytes = packetHead(fields);
    bytes.reserve(kWriteBytes + 64 * 1024);
    QBuffer pending(&bytes);
    pending.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    pending.seek(bytes.size());
    QCborStreamWriter writer(&pending);
    qint64 rows = 0;
    while (q.next()) {
        writer.startArray(quint64(fields.size()));
        for (int i = 0; i < fields.size(); ++i) {
            if (textDates[i])
                appendValue(writer, fields[i], temporalFromText(q.value(columns[i]), fields[i].type));
            else
                appendValue(writer, fields[i], q.value(columns[i]));
        }
        writer.endArray();
        ++rows;
        if (pending.pos() >= kWriteBytes)
            writeOut(out, pending);
    }
    if (q.lastError().isValid())
        throw DataSetError(QStringLiteral("Reading the rows failed: %1").arg(q.lastError().text()));
    // The end of the rows list and of the packet: a packet cut short reads as
    // incomplete.
    pending.write("\xff\xff", 2);
    writeOut(out, pending);
    return rows;
}

} // namespace prismara::dataset
