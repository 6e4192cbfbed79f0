#include "platform/dataset/provider/TableCatalogue.h"

#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace prismara::dataset {

std::optional<TableInfo> driverTableInfo(const QSqlDatabase& db, const QString& table)
{
    // An exact name first; else an unqualified name matches one table of another
    // schema ("schema.table", as PostgreSQL lists tables outside "public").
    const QStringList tables = db.tables(QSql::Tables);
    QString real;
    QStringList bySuffix;
    for (const QString& t : tables) {
        if (t.compare(table, Qt::CaseInsensitive) == 0) {
            real = t;
            break;
        }
        if (!table.contains(QLatin1Char('.')) && t.section(QLatin1Char('.'), -1).compare(table, Qt::CaseInsensitive) == 0)
            bySuffix << t;
    }
    if (real.isEmpty() && bySuffix.size() == 1)
        real = bySuffix.first();
    if (real.isEmpty() && bySuffix.size() > 1 && db.driverName() == QLatin1String("QPSQL")) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT current_schema()")) && q.next()) {
            const QString prefix = q.value(0).toString() + QLatin1Char('.');
            for (const QString& t : bySuffix)
                if (t.startsWith(prefix))
                    real = t;
        }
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
