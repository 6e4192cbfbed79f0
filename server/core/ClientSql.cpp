#include "server/core/ClientSql.h"

#include "framework/data/Tx11AdoConnection.h"
#include "platform/sql/ClientSqlScope.h"
#include "platform/sql/ClientText.h"
#include "server/core/TableRights.h"
#include "server/security/BoundSql.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

namespace prismara {

namespace {

constexpr int kGEditPermBit = 16;

sql::ClientEngine EngineOf(Tx11AdoConnection& conn)
{
    return sql::ClientEngineForDriver(conn.connectionParams().driver);
}

// PostgreSQL's client role is made (or brought up to date) before a client
// text runs on a database that lacks it: a new, restored or upgraded one.
void EnsureClientRole(Tx11AdoConnection& conn, QSqlDatabase& db)
{
    if (EngineOf(conn) != sql::ClientEngine::Postgres)
        return;
    const auto ready = [&] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT 1 FROM pg_roles r WHERE r.rolname = '%1' AND "
                                     "has_table_privilege(r.oid, to_regclass('secusers'), 'DELETE') AND "
                                     "has_table_privilege(r.oid, to_regclass('seclog'), 'SELECT') AND "
                                     "NOT coalesce(has_table_privilege(r.oid, to_regclass('server_secrets'), 'SELECT'), "
                                     "false)")
                          .arg(sql::ClientRoleFor(true, true)))
            && q.next();
    };
    if (ready())
        return;
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    if (!ready())
        sql::PrepareClientRole(db);
}

template <class Work>
void RunScoped(Tx11AdoConnection& conn, sql::ClientSqlRules rules, Work&& work)
{
    QSqlDatabase db = conn.database();
    EnsureClientRole(conn, db);
    sql::ClientSqlScope scope(db, std::move(rules));
    try {
        work(scope);
    } catch (const std::exception& e) {
        // The engine answers "not authorized" or "permission denied"; the
        // rule's own text says why.
        if (!scope.refusal().isEmpty())
            throw sql::SqlError(scope.refusal());
        throw;
    }
}

int Count(Tx11AdoConnection& conn, const QString& sql, const QVariantList& values = {})
{
    return BoundValue(conn, sql, values).toInt();
}

} // namespace

void RequireSingleStatement(Tx11AdoConnection& conn, const QString& engineText)
{
    const QString refusal = sql::SingleStatementRefusal(engineText, EngineOf(conn));
    if (!refusal.isEmpty())
        throw sql::SqlError(refusal, engineText);
}

void RequireCondition(Tx11AdoConnection& conn, const QString& text)
{
    const QString refusal = sql::ConditionRefusal(text, EngineOf(conn));
    if (!refusal.isEmpty())
        throw sql::SqlError(refusal, text);
}

void RunClientRead(Tx11AdoConnection& conn, const TzSecUserInfo& user, const std::function<void()>& work)
{
    sql::ClientSqlRules rules;
    rules.readOnly = true;
    rules.mayRead = ReadRuleFor(user);
    rules.mayReadUserLog = user.GViewUserLog;
    rules.mayReadTerminalSettings = user.GEditPerm;
    RunScoped(conn, std::move(rules), [&](sql::ClientSqlScope&) { work(); });
}

void RunClientWrite(Tx11AdoConnection& conn, const TzSecUserInfo& user, const std::function<void()>& work)
{
    RunClientWrite(conn, user, work, {});
}

void RunClientWrite(Tx11AdoConnection& conn, const TzSecUserInfo& user, const std::function<void()>& work,
                    const std::function<void()>& serverWork)
{
    sql::ClientSqlRules rules;
    rules.readOnly = false;
    rules.mayRead = ReadRuleFor(user);
    rules.mayReadUserLog = user.GViewUserLog;
    rules.mayReadTerminalSettings = user.GEditPerm;
    rules.mayWrite = WriteRuleFor(user, TableKinds::Read(conn));
    // Compared after every write: PostgreSQL does not tell which tables a
    // statement changed, and a sub-query or cascade may reach secUsers.
    const AccountInvariants before = AccountInvariants::Take(conn, user.User_id);
    RunScoped(conn, std::move(rules), [&](sql::ClientSqlScope& scope) {
        work();
        scope.pause();
        if (serverWork)
            serverWork();
        before.compare(AccountInvariants::Take(conn, user.User_id));
        scope.commit();
    });
}

void ExecClientStatement(Tx11AdoConnection& conn, const QString& engineText)
{
    QSqlQuery q(conn.database());
    if (!q.exec(engineText))
        throw sql::SqlError(q.lastError().text(), engineText);
}

void RunScriptStatement(Tx11AdoConnection& conn, const TzSecUserInfo& user, const QString& statement)
{
    const QString text = conn.AdaptSQL(statement);
    RequireSingleStatement(conn, text);
    const auto target = sql::ScriptStatementTarget(text);
    if (!target)
        throw sql::SqlError(QStringLiteral("A script may only insert, update or delete rows, or create, alter or "
                                           "drop a table: %1")
                                .arg(statement.simplified().left(80)));
    const QString refusal = WriteRefusal(user, TableKinds::Read(conn).kindOf(target->table), target->action);
    if (!refusal.isEmpty())
        throw sql::SqlError(refusal);
    if (target->isDdl() && EngineOf(conn) == sql::ClientEngine::Postgres) {
        QSqlDatabase db = conn.database();
        if (!db.transaction())
            throw sql::SqlError(db.lastError().text());
        try {
            ExecClientStatement(conn, text);
            if (!db.commit())
                throw sql::SqlError(db.lastError().text());
        } catch (...) {
            db.rollback();
            throw;
        }
        return;
    }
    RunClientWrite(conn, user, [&] { ExecClientStatement(conn, text); });
}

AccountInvariants AccountInvariants::Take(Tx11AdoConnection& conn, int actingUserId)
{
    AccountInvariants s;
    s.actorExists = Count(conn, QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE User_id = ?"), {actingUserId}) > 0;
    s.administrators = Count(conn, QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE Parent_id <> 0 "
                                                  "AND (Features / %1) % 2 = 1").arg(kGEditPermBit));
    s.users = Count(conn, QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE Parent_id <> 0"));
    s.orphans = Count(conn, QStringLiteral("SELECT COUNT(*) FROM secUsers u WHERE u.Parent_id <> 0 AND NOT EXISTS "
                                           "(SELECT 1 FROM secUsers g WHERE g.User_id = u.Parent_id)"));
    // Without a Doc_Store table there are no stored documents.
    if (conn.GetTableNames(false).contains(conn.dialect().foldIdentifier(QStringLiteral("Doc_Store")),
                                           Qt::CaseInsensitive))
        s.orphanFiles = Count(conn, QStringLiteral("SELECT COUNT(*) FROM Doc_Store d WHERE NOT EXISTS "
                                                   "(SELECT 1 FROM secUsers u WHERE u.User_id = d.User_id)"));
    return s;
}

void AccountInvariants::compare(const AccountInvariants& after) const
{
    if (actorExists && !after.actorExists)
        throw sql::SqlError(QStringLiteral("Access denied: you cannot delete your own account."));
    if (administrators > 0 && after.administrators == 0)
        throw sql::SqlError(QStringLiteral("Access denied: the last user who can edit permissions must stay."));
    if (users > 0 && after.users == 0)
        throw sql::SqlError(QStringLiteral("Access denied: the last user cannot be deleted."));
    if (after.orphans > orphans)
        throw sql::SqlError(QStringLiteral("Access denied: a group that still has users cannot be deleted."));
    if (after.orphanFiles > orphanFiles)
        throw sql::SqlError(QStringLiteral("Access denied: a user who stored files cannot be deleted."));
}

} // namespace prismara
