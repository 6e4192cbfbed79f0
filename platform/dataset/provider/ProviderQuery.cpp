#include "platform/dataset/provider/ProviderQuery.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/WirePacket.h"
#include "platform/dataset/provider/SelectAnalysis.h"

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
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField col = rec.field(i);
        FieldDef f = fieldDefForColumn(col.name(), col.metaType(), col.length());
        f.updatable = table && !realColumnName(*table, f.name).isEmpty();
        fields << f;
    }
    WirePacketWriter writer(out, WirePacketWriter::Kind::DataSet, fields);
    QVector<QVariant> row(fields.size());
    qint64 rows = 0;
    while (q.next()) {
        for (int i = 0; i < fields.size(); ++i)
            row[i] = q.value(i);
        writer.writeRow(row);
        ++rows;
    }
    if (q.lastError().isValid())
        throw DataSetError(QStringLiteral("Reading the rows failed: %1").arg(q.lastError().text()));
    writer.finish();
    return rows;
}

} // namespace prismara::dataset
