#include "server/core/ClientSql.h"
#include "server/core/LongStatements.h"

#include "framework/core/IniSettings.h"
#include "framework/data/Tx11AdoConnection.h"
#include "platform/rpc/CallCancel.h"
#include "platform/sql/ClientSqlScope.h"
#include "platform/sql/ClientText.h"
#include "server/core/ScriptOwnedColumns.h"
#include "server/core/TableRights.h"
#include "server/security/BoundSql.h"

#include <QHash>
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

// The client login a user's texts run as on PostgreSQL, with its password.
// Made (or brought up to date) before the first client text of a process on a
// database that lacks them: a new, restored or upgraded one. Kept per
// database and login; forgotten when a login cannot connect, so a remade
// login is read again.
struct ClientLogin {
    QString name;
    QString password;
};

QMutex loginMutex;
QHash<QString, ClientLogin> knownLogins;  // by connection text and rights

QString LoginKey(Tx11AdoConnection& conn, const sql::ClientSqlRules& rules)
{
    return conn.connectionString() + QLatin1Char(rules.mayReadUserLog ? '1' : '0')
        + QLatin1Char(rules.mayReadTerminalSettings ? '1' : '0');
}

ClientLogin LoginFor(Tx11AdoConnection& conn, const sql::ClientSqlRules& rules)
{
    const QString key = LoginKey(conn, rules);
    const QMutexLocker lock(&loginMutex);
    const auto it = knownLogins.constFind(key);
    if (it != knownLogins.constEnd())
        return *it;
    QSqlDatabase owner = conn.database();
    if (!sql::ClientRolesReady(owner))
        sql::PrepareClientRole(owner);
    ClientLogin login;
    login.name = sql::ClientRoleFor(owner, rules.mayReadUserLog, rules.mayReadTerminalSettings);
    login.password = sql::ClientLoginPassword(owner, login.name);
    knownLogins.insert(key, login);
    return login;
}

void ForgetLogin(Tx11AdoConnection& conn, const sql::ClientSqlRules& rules)
{
    const QMutexLocker lock(&loginMutex);
    knownLogins.remove(LoginKey(conn, rules));
}

QSqlDatabase ClientDatabase(Tx11AdoConnection& conn, const sql::ClientSqlRules& rules)
{
    if (EngineOf(conn) != sql::ClientEngine::Postgres)
        return conn.database();
    const ClientLogin login = LoginFor(conn, rules);
    try {
        return conn.clientDatabase(login.name, login.password);
    } catch (const sql::SqlError&) {
        ForgetLogin(conn, rules);
        const ClientLogin again = LoginFor(conn, rules);
        return conn.clientDatabase(again.name, again.password);
    }
}

template <class Work>
void RunScoped(Tx11AdoConnection& conn, int userId, sql::ClientSqlRules rules, Work&& work)
{
    // One user's long statements share a few turns (LongStatements.h); the
    // wait for one comes before the scope's transaction opens.
    LongStatementTurn turn(userId, rules.statementTimeoutMs);
    QSqlDatabase db = ClientDatabase(conn, rules);
    // Everything the work runs through conn goes to the client login's
    // connection, the server's own checks before the commit included.
    const Tx11AdoConnection::ClientRoute route(conn, db);
    rules.resultLimitBytes = ClientResultLimitBytes();
    sql::ClientSqlScope scope(db, std::move(rules));
    // A client that goes away mid-call, or a stop, ends the statement; the
    // hook goes before the scope and its connection do.
    const rpc::CallCancel::Hook cancelHook(scope.canceller());
    const LongStatementTurn::Armed stopsForTurns(turn, scope.canceller());
    try {
        work(scope);
    } catch (const std::exception& e) {
        if (turn.stopped())
            throw sql::SqlError(LongStatementStoppedText());
        if (scope.cancelled())
            throw sql::SqlError(sql::ClientSqlScope::CancelledText());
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

// SQLite: the stored password of every user, read by the server. A client's
// write may remove users but never set or change a password (PostgreSQL's
// client logins have no privilege on the column at all).
QHash<int, QString> StoredPasswords(Tx11AdoConnection& conn)
{
    QHash<int, QString> out;
    if (EngineOf(conn) != sql::ClientEngine::Sqlite)
        return out;
    QSqlQuery q = RunBound(conn, QStringLiteral("SELECT User_id, User_pass FROM secUsers"));
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}

void RequireNoPasswordWritten(Tx11AdoConnection& conn, const QHash<int, QString>& before)
{
    if (EngineOf(conn) != sql::ClientEngine::Sqlite)
        return;
    const QHash<int, QString> after = StoredPasswords(conn);
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const auto old = before.constFind(it.key());
        const bool unchanged = old != before.constEnd() ? *old == it.value() : it.value().isEmpty();
        if (!unchanged)
            throw sql::SqlError(QStringLiteral("Access denied: passwords are set only through SetUserPassword."));
    }
}

} // namespace

qint64 ClientResultLimitBytes()
{
    // Read once: the settings of the server program hold from its start.
    static const qint64 bytes = [] {
        const qint64 mb = ReadIniSetting(QStringLiteral("Limits"), QStringLiteral("MaxResultMB"), 256).toLongLong();
        return mb > 0 ? mb * 1024 * 1024 : 0;
    }();
    return bytes;
}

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
    RunScoped(conn, user.User_id, std::move(rules), [&](sql::ClientSqlScope&) { work(); });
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
    const QHash<int, QString> passwordsBefore = StoredPasswords(conn);
    RunScoped(conn, user.User_id, std::move(rules), [&](sql::ClientSqlScope& scope) {
        work();
        scope.pause();
        if (serverWork)
            serverWork();
        before.compare(AccountInvariants::Take(conn, user.User_id));
        RequireNoPasswordWritten(conn, passwordsBefore);
        QSqlDatabase db = conn.database();
        if (const QString refusal = TableListRefusal(db); !refusal.isEmpty())
            throw sql::SqlError(refusal);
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
    if (!target || target->isDdl())
        throw sql::SqlError(QStringLiteral("A script may only insert, update or delete rows; tables are made and "
                                           "changed with the table designer: %1")
                                .arg(statement.simplified().left(80)));
    const TableKind kind = TableKinds::Read(conn).kindOf(target->table);
    const QString refusal = WriteRefusal(user, kind, target->action);
    if (!refusal.isEmpty())
        throw sql::SqlError(refusal);
    if (kind != TableKind::CardHolder && kind != TableKind::Employees) {
        RunClientWrite(conn, user, [&] { ExecClientStatement(conn, text); });
        return;
    }
    // Print counts, record numbers and adding users stay the server's.
    const ScriptOwnedColumns before = ScriptOwnedColumns::Read(conn, kind, target->table);
    RunClientWrite(
        conn, user, [&] { ExecClientStatement(conn, text); },
        [&] {
            before.requireKept(ScriptOwnedColumns::Read(conn, kind, target->table), target->action, user.User_id);
        });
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
