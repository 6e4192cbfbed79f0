#include "platform/dataset/provider/TableCatalogue.h"

#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlRecord>

namespace prismara::dataset {

std::optional<TableInfo> driverTableInfo(const QSqlDatabase& db, const QString& table)
{
    QString real;
    for (const QString& t : db.tables(QSql::Tables))
        if (t.compare(table, Qt::CaseInsensitive) == 0) {
            real = t;
            break;
        }
    if (real.isEmpty())
        return std::nullopt;
    const QString escaped = db.driver()->escapeIdentifier(real, QSqlDriver::TableName);
    TableInfo info;
    info.name = real;
    const QSqlRecord rec = db.record(escaped);
    for (int i = 0; i < rec.count(); ++i)
        info.columns << rec.fieldName(i);
    const QSqlIndex pk = db.primaryIndex(escaped);
    for (int i = 0; i < pk.count(); ++i)
        info.keyColumns << pk.fieldName(i);
    return info;
}

QString realColumnName(const TableInfo& info, const QString& name)
{
    for (const QString& c : info.columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return QString();
}

} // namespace prismara::dataset
