/*
 * Answers which tables and columns may hold stored files and whether a record still names one. The
 * Require functions throw rpc::RpcError to refuse a request, while RecordExists and
 * SomeRecordNamesFile answer with a bool. Table and column names go into the SQL text quoted, and
 * values are bound as parameters. SomeRecordNamesFile is what the deleting code asks before it
 * removes a file.
 */
#include "server/documents/RecordFiles.h"

#include "framework/data/Tx11AdoConnection.h"
#include "platform/rpc/RpcError.h"
#include "server/core/TableRights.h"
#include "server/methods/SqlNames.h"
#include "server/security/BoundSql.h"

namespace prismara {

namespace {

// Finds the table as the database knows it, since the column lookup needs that name and not the
// caller's spelling; throws when there is none.
QString ActualTable(Tx11AdoConnection& conn, const QString& table)
{
    QSqlDatabase db = conn.database();
    const auto actual = conn.dialect().findTable(db, PlainName(table));
    if (!actual)
        throw rpc::RpcError(QStringLiteral("There is no table '%1'.").arg(table));
    return *actual;
}

// Wider than IsPictureColumn on purpose: a name found in any column able to hold it keeps the
// file. A length of 0 to 31 is refused whatever the type; a negative length leaves the decision to
// the declared type, so NVARCHAR passes through "char".
bool IsTextColumn(const sql::ColumnInfo& c)
{
    // A stored name has 32 characters; shorter columns cannot hold one.
    if (c.maxLength >= 32)
        return true;
    const QString type = c.declaredType.toLower();
    return c.maxLength < 0 && (type.contains(QLatin1String("text")) || type.contains(QLatin1String("char")));
}

} // namespace

bool IsPictureColumn(const sql::ColumnInfo& column)
{
    return column.maxLength == 2048 || column.maxLength == 254;
}

// The one check of the table kind, shared by both table requirements so that they refuse the same
// tables.
static TableKind RecordTableKind(Tx11AdoConnection& conn, const QString& table)
{
    const TableKind kind = TableKinds::Read(conn).kindOf(PlainName(table));
    if (kind != TableKind::CardHolder && kind != TableKind::Employees)
        throw rpc::RpcError(QStringLiteral("Access denied: files are kept only for records of card-holder tables"));
    return kind;
}

void RequireRecordTable(Tx11AdoConnection& conn, const QString& table)
{
    RecordTableKind(conn, table);
}

void RequireRecordTableRight(Tx11AdoConnection& conn, const TzSecUserInfo& user, const QString& table,
                             sql::WriteAction action)
{
    const TableKind kind = RecordTableKind(conn, table);
    // An empty refusal means the action is allowed; otherwise the text itself becomes the error
    // message.
    const QString refusal = WriteRefusal(user, kind, action);
    if (!refusal.isEmpty())
        throw rpc::RpcError(refusal);
}

void RequirePictureColumn(Tx11AdoConnection& conn, const QString& table, const QString& field)
{
    QSqlDatabase db = conn.database();
    const auto column = conn.dialect().column(db, ActualTable(conn, table), PlainName(field));
    if (!column || !IsPictureColumn(*column))
        throw rpc::RpcError(QStringLiteral("Access denied: '%1' is not a picture column of table '%2'").arg(field, table));
}

bool RecordExists(Tx11AdoConnection& conn, const QString& table, qint64 autoNo)
{
    // Employees are keyed by Emp_id, card-holder tables by AutoNo.
    const bool employees = PlainName(table).compare(QLatin1String("Employees"), Qt::CaseInsensitive) == 0;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                            .arg(QuotedName(conn, table),
                                 QuotedName(conn, employees ? QStringLiteral("Emp_id") : QStringLiteral("AutoNo")));
    return BoundValue(conn, sql, {autoNo}).toLongLong() > 0;
}

// Runs one count query for each table and stops at the first hit. A database error must leave as
// an exception, because callers delete the file when the answer is false.
bool SomeRecordNamesFile(Tx11AdoConnection& conn, const QString& name)
{
    const TableKinds kinds = TableKinds::Read(conn);
    QSet<QString> tables = kinds.cardHolderTables;
    tables.insert(QStringLiteral("employees"));
    QSqlDatabase db = conn.database();
    const sql::SqlDialect& dialect = conn.dialect();
    for (const QString& table : tables) {
        // A listed table that the database does not have is skipped, as it cannot name a file.
        const auto actual = dialect.findTable(db, table);
        if (!actual)
            continue;
        QStringList conditions;
        QVariantList values;
        for (const sql::ColumnInfo& c : dialect.columns(db, *actual))
            if (IsTextColumn(c)) {
                conditions << dialect.quoteIdentifier(c.name) + QStringLiteral(" = ?");
                // The name is bound once for each condition, so both lists keep the same length:
                // three text columns give three placeholders and three values.
                values << name;
            }
        // Without a text column the WHERE clause would be empty and the statement invalid.
        if (conditions.isEmpty())
            continue;
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                .arg(dialect.quoteIdentifier(*actual), conditions.join(QStringLiteral(" OR ")));
        if (BoundValue(conn, sql, values).toLongLong() > 0)
            return true;
    }
    return false;
}

} // namespace prismara
