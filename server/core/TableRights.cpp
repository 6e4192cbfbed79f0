/*
 * Decides whether a client's write or read of a table is allowed, with an empty string for yes and
 * the refusal text for no. WriteRuleFor packs a user and a snapshot of Table_List into a callback;
 * on a call, kindOf turns the table name into a kind and WriteRefusal matches that kind and the
 * action against the user's rights, leaving table structure to DdlRule and plain rows to DataRule.
 * ReadRuleFor works from names alone and needs no snapshot. TableListRefusal guards the list
 * itself, because a name in it gains the looser card-holder rules.
 */
#include "server/core/TableRights.h"

#include "framework/data/Tx11AdoConnection.h"
#include "platform/sql/SqlDialect.h"
#include "server/security/BoundSql.h"

#include <QSqlError>

namespace prismara {

namespace {

// Keys must be written in lower case: both users of this map trim and lower the name before the
// lookup, so a key with a capital would never match.
const QHash<QString, TableKind>& FixedTables()
{
    static const QHash<QString, TableKind> fixed = {
        {QStringLiteral("employees"), TableKind::Employees},
        {QStringLiteral("valuelists"), TableKind::Lists},
        {QStringLiteral("valuelistsd"), TableKind::Lists},
        {QStringLiteral("list_names"), TableKind::Lists},
        {QStringLiteral("lists"), TableKind::Lists},
        {QStringLiteral("secusers"), TableKind::SecUsers},
        {QStringLiteral("seclog"), TableKind::SecLog},
        {QStringLiteral("settings"), TableKind::Settings},
        {QStringLiteral("table_reports"), TableKind::TableReports},
        {QStringLiteral("table_list"), TableKind::TableList},
        {QStringLiteral("clocks"), TableKind::Clocks},
        {QStringLiteral("clock_config"), TableKind::Clocks},
        {QStringLiteral("server_secrets"), TableKind::ServerOnly},
        {QStringLiteral("clock_types"), TableKind::ServerOnly},
        {QStringLiteral("doc_store"), TableKind::ServerOnly},
    };
    return fixed;
}

} // namespace

bool IsSystemTableName(const QString& table)
{
    const QString name = table.trimmed().toLower();
    // Employees is listed like a card table and designed like one. The
    // engines' own catalogues are system tables too.
    if (name == QLatin1String("employees"))
        return false;
    // The engine catalogues are matched by prefix, so " PG_Class " is trimmed and lowered to
    // "pg_class" and counts as a system table without an entry in the map.
    return FixedTables().contains(name) || name.startsWith(QLatin1String("sqlite_"))
        || name.startsWith(QLatin1String("pg_")) || name == QLatin1String("information_schema");
}

// Takes a snapshot: rows added to Table_List later are not seen until Read runs again. An
// Employees row does get into the set, since IsSystemTableName lets it pass, but kindOf finds the
// fixed entry first and still answers Employees.
TableKinds TableKinds::Read(Tx11AdoConnection& conn)
{
    TableKinds kinds;
    QSqlQuery q = RunBound(conn, QStringLiteral("SELECT Table_Name FROM Table_List"));
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        // A row naming a system table never makes it a card-holder table.
        if (!name.isEmpty() && !IsSystemTableName(name))
            kinds.cardHolderTables.insert(name.toLower());
    }
    return kinds;
}

TableKind TableKinds::kindOf(const QString& table) const
{
    // System names first: no Table_List row can change what they are.
    const QString name = table.trimmed().toLower();
    const auto fixed = FixedTables().constFind(name);
    if (fixed != FixedTables().constEnd())
        return *fixed;
    // Names in the fixed map have returned by now, so this catches the engine catalogues, such as
    // "sqlite_master", and closes them to client writes.
    if (IsSystemTableName(name))
        return TableKind::ServerOnly;
    if (cardHolderTables.contains(name))
        return TableKind::CardHolder;
    // An unlisted table ends here, and WriteRefusal turns down row changes to it whatever rights
    // the user holds.
    return TableKind::Other;
}

// Reads over the connection it is given, so rows written in that connection's open transaction are
// checked before they are committed. A list that cannot be read counts as a refusal, not as an
// empty list.
QString TableListRefusal(QSqlDatabase& db)
{
    const sql::SqlDialect& dialect = sql::DialectForDriver(db.driverName());
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Table_Name FROM Table_List")))
        return QStringLiteral("The table list cannot be read: %1").arg(q.lastError().text());
    const QStringList views = db.tables(QSql::Views);
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        if (name.isEmpty())
            continue;
        if (IsSystemTableName(name))
            return QStringLiteral("Access denied: %1 is a system table and cannot be listed as a card table.").arg(name);
        // The name is folded by the dialect and then compared without regard to case, so another
        // spelling of a view's name does not get past the check.
        if (views.contains(dialect.foldIdentifier(name), Qt::CaseInsensitive))
            return QStringLiteral("Access denied: %1 is a view and cannot be listed as a card table.").arg(name);
    }
    return {};
}

namespace {

QString Denied(const QString& what)
{
    return QStringLiteral("Access denied: %1").arg(what);
}

// A held right gives a null QString, which isEmpty() reports as empty, so callers can return the
// result directly as "allowed".
QString Need(bool held, const QString& what)
{
    return held ? QString() : Denied(what);
}

// The default branch answers "allowed", so WriteRefusal has to send create, alter and drop to
// DdlRule before it calls this.
QString DataRule(const TzSecUserInfo& u, sql::WriteAction action)
{
    switch (action) {
    case sql::WriteAction::Insert: return Need(u.TAdd_Data, QStringLiteral("add records"));
    case sql::WriteAction::Update: return Need(u.Edit_Data, QStringLiteral("edit records"));
    case sql::WriteAction::Delete: return Need(u.Delete_Data, QStringLiteral("delete records"));
    default: return {};
    }
}

// Creating a table looks at the right alone: a table not yet in Table_List has the kind Other, and
// asking for CardHolder would refuse every new one. Altering and dropping do ask for CardHolder,
// which keeps Employees out although its rows follow the card-holder rules.
QString DdlRule(const TzSecUserInfo& u, TableKind kind, sql::WriteAction action)
{
    const bool userTable = kind == TableKind::CardHolder;
    switch (action) {
    case sql::WriteAction::CreateTable:
        return Need(u.TCreateEditTable, QStringLiteral("create tables"));
    case sql::WriteAction::AlterTable:
        if (!userTable)
            return Denied(QStringLiteral("change a system table"));
        return Need(u.TCreateEditTable, QStringLiteral("change tables"));
    case sql::WriteAction::DropTable:
        if (!userTable)
            return Denied(QStringLiteral("drop a system table"));
        return Need(u.DeleteTable, QStringLiteral("delete tables"));
    default: return {};
    }
}

} // namespace

QString WriteRefusal(const TzSecUserInfo& u, TableKind kind, sql::WriteAction action, const QString& column)
{
    using A = sql::WriteAction;
    // Structure changes leave before the switch on kind, so a right over a table's rows never
    // opens its structure: a user with GEditPerm may update secUsers but is refused an ALTER TABLE
    // on it.
    if (action == A::CreateTable || action == A::AlterTable || action == A::DropTable)
        return DdlRule(u, kind, action);
    switch (kind) {
    case TableKind::CardHolder:
    case TableKind::Employees:
    case TableKind::Lists:
        return DataRule(u, action);
    case TableKind::SecUsers:
        // Tested before any right, so even a user who holds them all is refused. The column
        // defaults to empty, in which case this test does not apply and the rights below decide.
        if (column.compare(QLatin1String("User_pass"), Qt::CaseInsensitive) == 0)
            return Denied(QStringLiteral("passwords are set only through SetUserPassword"));
        // GEditPerm is needed on top of either add right, because a new row carries permissions:
        // GAddUser alone is refused, GAddUser with GEditPerm passes.
        if (action == A::Insert)
            return Need((u.GGAdd || u.GAddUser) && u.GEditPerm, QStringLiteral("add users or groups"));
        if (action == A::Update)
            return Need(u.GEditPerm, QStringLiteral("edit permissions"));
        return Need(u.GDeleteUser, QStringLiteral("delete users"));
    case TableKind::SecLog:
        return Denied(QStringLiteral("the user log is written by the server and cleared only by CLearUserLog"));
    case TableKind::Settings:
    case TableKind::Clocks:
        return Need(u.GEditPerm, QStringLiteral("change settings"));
    case TableKind::TableReports:
        return Need(u.Create_Edit_Report, QStringLiteral("create or edit reports"));
    case TableKind::TableList:
        if (action == A::Delete)
            return Need(u.DeleteTable, QStringLiteral("delete tables"));
        return Need(u.TCreateEditTable, QStringLiteral("create or edit tables"));
    case TableKind::ServerOnly:
        return Denied(QStringLiteral("this table is kept by the server"));
    case TableKind::Other:
        break;
    }
    // Refusal is the fallback, so a kind added to the enum without a case of its own is closed to
    // row changes until a rule is written for it.
    return Denied(QStringLiteral("this table cannot be changed by clients"));
}

sql::WriteRule WriteRuleFor(const TzSecUserInfo& user, const TableKinds& kinds)
{
    // User and kinds are captured by value, so the rule may outlive the arguments. It also keeps
    // judging by the rights and the table list of the moment it was built; a change in either
    // needs a new rule.
    return [user, kinds](sql::WriteAction action, const QString& table, const QString& column) {
        return WriteRefusal(user, kinds.kindOf(table), action, column);
    };
}

sql::ReadRule ReadRuleFor(const TzSecUserInfo& user)
{
    // The return type is spelled out because the closing "return {}" gives the compiler nothing to
    // deduce it from.
    return [user](const QString& table, const QString& column) -> QString {
        if (table.compare(QLatin1String("secUsers"), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String("User_pass"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("The password column cannot be read.");
        if (table.compare(QLatin1String("Server_Secrets"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("This table is kept by the server and cannot be read.");
        // Without GEditPerm just this one column is closed; the other columns of Clocks stay
        // readable. The secLog test below ignores the column and closes the whole table.
        if (!user.GEditPerm && table.compare(QLatin1String("Clocks"), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String("Settings"), Qt::CaseInsensitive) == 0)
            return Denied(QStringLiteral("read terminal settings"));
        if (!user.GViewUserLog && table.compare(QLatin1String("secLog"), Qt::CaseInsensitive) == 0)
            return Denied(QStringLiteral("view the user log"));
        return {};
    };
}

} // namespace prismara
