#include "common/tableop/TableOperation.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/provider/DeltaResolver.h"
#include "platform/dataset/provider/TableCatalogue.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace prismara {

using dataset::DataSetError;

namespace {

struct IndexInfo {
    QString name;
    QStringList columns;
    bool unique = false;
};

QList<IndexInfo> sqliteIndexes(const QSqlDatabase& db, const QString& table)
{
    QList<IndexInfo> out;
    QSqlQuery list(db);
    if (!list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(dataset::quoteTableName(table))))
        throw DataSetError(list.lastError().text());
    while (list.next()) {
        IndexInfo ix;
        ix.name = list.value(QStringLiteral("name")).toString();
        ix.unique = list.value(QStringLiteral("unique")).toInt() != 0;
        QSqlQuery cols(db);
        if (!cols.exec(QStringLiteral("PRAGMA index_info(%1)").arg(dataset::quoteColumnName(ix.name))))
            throw DataSetError(cols.lastError().text());
        while (cols.next())
            ix.columns << cols.value(QStringLiteral("name")).toString();
        out << ix;
    }
    // An INTEGER PRIMARY KEY is the row id and has no index entry of its own.
    QSqlQuery info(db);
    if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(dataset::quoteTableName(table)))) {
        QStringList pk;
        QString pkType;
        while (info.next())
            if (info.value(QStringLiteral("pk")).toInt() > 0) {
                pk << info.value(QStringLiteral("name")).toString();
                pkType = info.value(QStringLiteral("type")).toString();
            }
        const bool covered = std::any_of(out.begin(), out.end(), [&](const IndexInfo& ix) { return ix.columns == pk; });
        if (pk.size() == 1 && !covered && pkType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            out.prepend({QStringLiteral("PRIMARY"), pk, true});
    }
    return out;
}

QList<IndexInfo> postgresIndexes(const QSqlDatabase& db, const QString& table)
{
    QList<IndexInfo> out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT i.relname, x.indisunique OR x.indisprimary, a.attname "
        "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
        "JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, n) ON true "
        "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
        "WHERE x.indrelid = to_regclass(?) ORDER BY i.relname, k.n"));
    q.addBindValue(dataset::quoteTableName(table));
    if (!q.exec())
        throw DataSetError(q.lastError().text());
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (out.isEmpty() || out.last().name != name)
            out << IndexInfo{name, {}, q.value(1).toBool()};
        out.last().columns << q.value(2).toString();
    }
    return out;
}

} // namespace

TTable_Operation::IndexOnField TTable_Operation::FindIndexOnField(const QSqlDatabase& db, const QString& table,
                                                                  const QString& column)
{
    const auto info = dataset::driverTableInfo(db, table);
    if (!info)
        throw DataSetError(QStringLiteral("Table '%1' does not exist").arg(table));
    const QList<IndexInfo> indexes =
        db.driverName() == QLatin1String("QPSQL") ? postgresIndexes(db, info->name) : sqliteIndexes(db, info->name);
    for (const IndexInfo& ix : indexes)
        if (ix.columns == QStringList{column})
            return {ix.name, ix.unique};
    return {};
}

} // namespace prismara
