#include "platform/dataset/provider/ProviderQuery.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/WirePacket.h"
#include "platform/dataset/provider/SelectAnalysis.h"
#include "platform/sql/AdoTypes.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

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
// a table of dates is read many thousand times a second this way.
QDateTime fixedDateTime(const QString& text)
{
    const int n = int(text.size());
    if (n < 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return {};
    const int year = digitsAt(text, 0, 4);
    const QDate day(year, digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    if (year < 0 || !day.isValid())
        return {};
    if (n == 10)
        return QDateTime(day, QTime(0, 0));
    if ((text.at(10) != u' ' && text.at(10) != u'T') || (n != 16 && n != 19 && n != 23) || text.at(13) != u':')
        return {};
    int second = 0, ms = 0;
    if (n >= 19) {
        if (text.at(16) != u':')
            return {};
        second = digitsAt(text, 17, 2);
    }
    if (n == 23) {
        if (text.at(19) != u'.')
            return {};
        ms = digitsAt(text, 20, 3);
    }
    const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), second, ms);
    return time.isValid() ? QDateTime(day, time) : QDateTime();
}

} // namespace

QVariant temporalFromText(const QVariant& stored, FieldType type)
{
    if (stored.isNull())
        return stored;
    const QString text = stored.toString().trimmed();
    QDateTime at = fixedDateTime(text);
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

qint64 writeQueryPacket(QSqlDatabase& db, const QString& select, QIODevice* out, const TableInfoSource& catalogue,
                        const QVariantList& values)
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
    QList<int> textDates;  // columns read as text that hold dates
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField col = rec.field(i);
        FieldDef f = fieldDefForColumn(col.name(), col.metaType(), col.length());
        f.updatable = table && !realColumnName(*table, f.name).isEmpty();
        if (const auto temporal = declaredTemporalType(table, col.name(), col.metaType())) {
            f.type = *temporal;
            f.size = 0;
            textDates << i;
        }
        fields << f;
    }
    WirePacketWriter writer(out, WirePacketWriter::Kind::DataSet, fields);
    QVector<QVariant> row(fields.size());
    qint64 rows = 0;
    while (q.next()) {
        for (int i = 0; i < fields.size(); ++i)
            row[i] = q.value(i);
        for (int i : textDates)
            row[i] = temporalFromText(row[i], fields[i].type);
        writer.writeRow(row);
        ++rows;
    }
    if (q.lastError().isValid())
        throw DataSetError(QStringLiteral("Reading the rows failed: %1").arg(q.lastError().text()));
    writer.finish();
    return rows;
}

} // namespace prismara::dataset
