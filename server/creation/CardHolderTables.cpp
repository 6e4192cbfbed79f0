/*
 * Rebuilds in a target database the tables that the source's Table_List names, without their rows,
 * and returns the source and target spelling of each one made. For each table the designer's
 * stored field list is merged with the columns the source catalogue reports, and the result goes
 * to the shared DDL builder. No transaction is begun or ended here, so after an exception it is
 * the caller who must roll back what was already made.
 */
#include "server/creation/CardHolderTables.h"

#include "common/tableddl/TableDdl.h"
#include "common/tableop/TableOperation.h"
#include "framework/data/Tx11AdoConnection.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace prismara {

namespace {

struct ListedTable {
    QString name;
    QByteArray fieldList;
};

// The rows are gathered before anything else is done with them, so no select stays open on the
// source while the catalogue queries and the DDL run.
QList<ListedTable> ListedTables(Tx11AdoConnection& source)
{
    QSqlQuery q(source.database());
    const QString select = QStringLiteral("SELECT Table_Name, TableSchema FROM Table_List ORDER BY Table_id");
    if (!q.exec(select))
        throw sql::SqlError(q.lastError().text(), select);
    QList<ListedTable> out;
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        if (!name.isEmpty())
            out.append({name, q.value(1).toByteArray()});
    }
    return out;
}

// The designed columns in design order (a loaded field list holds them last first).
QList<SchemaColumn> StoredColumns(const QByteArray& fieldList)
{
    // A table with no stored field list yields no designed columns, and the caller then takes all
    // of them from the catalogue.
    if (fieldList.trimmed().isEmpty())
        return {};
    TTable_Operation op;
    op.LoadFieldListPacket(fieldList);
    op.SchemaSet->first();
    QList<SchemaColumn> columns = ReadSchemaColumns(*op.SchemaSet);
    std::reverse(columns.begin(), columns.end());
    return columns;
}

// An index over several columns does not count: unique on (A, B) still allows the same A twice
// with different B, so marking A unique could make the copied rows fail.
bool UniqueOn(const QList<sql::IndexInfo>& indexes, const QString& column)
{
    return std::any_of(indexes.cbegin(), indexes.cend(), [&](const sql::IndexInfo& i) {
        return (i.unique || i.primary) && i.columns.size() == 1
            && i.columns.first().compare(column, Qt::CaseInsensitive) == 0;
    });
}

// A source column as the designer would have described it.
SchemaColumn CatalogueColumn(const sql::ColumnInfo& c, const QList<sql::IndexInfo>& indexes)
{
    SchemaColumn s;
    s.name = c.name;
    s.dataType = QString::number(c.adoType);
    // Negative values from the catalogue are raised to zero, so a length of -1 is passed on as 0.
    s.length = std::max(0, c.maxLength);
    s.precision = std::max(0, c.precision);
    s.unique = UniqueOn(indexes, c.name);
    return s;
}

bool Named(const QList<SchemaColumn>& columns, const QString& name)
{
    return std::any_of(columns.cbegin(), columns.cend(),
                       [&](const SchemaColumn& c) { return c.name.trimmed().compare(name, Qt::CaseInsensitive) == 0; });
}

void Exec(QSqlDatabase& db, const QStringList& statements)
{
    QString error;
    if (!ExecDdlStatements(db, statements, &error))
        throw sql::SqlError(error);
}

} // namespace

QList<CopiedTable> CreateCardHolderTables(Tx11AdoConnection& source, Tx11AdoConnection& target)
{
    QSqlDatabase sourceDb = source.database();
    QSqlDatabase targetDb = target.database();
    const sql::SqlDialect& sourceDialect = source.dialect();
    const sql::SqlDialect& targetDialect = target.dialect();
    QList<CopiedTable> made;
    // A name listed twice is made once: on the second pass the target already has it and the row
    // is skipped.
    for (const ListedTable& listed : ListedTables(source)) {
        // Tables of the creation script (Employees) are copied with the others.
        if (targetDialect.findTable(targetDb, listed.name))
            continue;
        const auto sourceTable = sourceDialect.findTable(sourceDb, listed.name);
        if (!sourceTable)
            continue;  // a listed table that was never made has no rows
        const QList<sql::ColumnInfo> actual = sourceDialect.columns(sourceDb, *sourceTable);
        const QList<sql::IndexInfo> indexes = sourceDialect.indexes(sourceDb, *sourceTable);
        QList<SchemaColumn> columns;
        // The designed columns come first and keep their order, then the rest follow from the
        // catalogue. With A, B, C designed and A, C, D actual, the new table gets A and C as
        // designed, then D as the catalogue describes it.
        for (const SchemaColumn& c : StoredColumns(listed.fieldList))
            if (std::any_of(actual.cbegin(), actual.cend(), [&](const sql::ColumnInfo& a) {
                    return a.name.compare(c.name.trimmed(), Qt::CaseInsensitive) == 0;
                }))
                columns.append(c);  // a designed column since dropped is not made again
        for (const sql::ColumnInfo& c : actual)
            if (!Named(columns, c.name))
                columns.append(CatalogueColumn(c, indexes));
        Exec(targetDb, BuildCreateTableSQL(targetDialect, listed.name, columns));
        // Looked up again because the engine may store the name in another letter case, and the
        // caller needs the catalogue's spelling. It also proves that the statements really made
        // the table.
        const auto created = targetDialect.findTable(targetDb, listed.name);
        if (!created)
            throw sql::SqlError(QStringLiteral("The table %1 was not created.").arg(listed.name));
        made.append({*sourceTable, *created});
    }
    return made;
}

} // namespace prismara
