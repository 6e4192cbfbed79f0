#pragma once
// Runs SQL texts a client sent under the server's authority, on one thread's
// connection, for as long as the scope lives:
//  - SQLite: an authorizer on the connection sees every table and column each
//    statement reads or writes while it is prepared; reads of a hidden column
//    and every write the rules refuse fail the prepare, so nothing runs. A
//    read-only scope also sets PRAGMA query_only.
//  - PostgreSQL: the scope's database must be a connection of a client login
//    (ClientLogins): a role that lacks the hidden columns' privileges and has
//    no way back to the owner. Statements go through the extended query
//    protocol (PgExtendedDriver), one statement each. A transaction (READ ONLY
//    for reads) with a statement time limit; a read-only scope rolls back, a
//    writing one checks before its commit every table the engine says the
//    transaction wrote against the rules.
// A writing scope runs in a transaction on both engines, kept on commit().
// On PostgreSQL each result is bounded (SetResultLimit) while the scope
// lives; on both engines the running statement can be cancelled from
// another thread (canceller()).
// Callers still check the text's shape (ClientText.h) before running it:
// one statement, or a condition.
#include "platform/sql/SqlError.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

namespace prismara::sql {

enum class WriteAction { Insert, Update, Delete, CreateTable, AlterTable, DropTable };

// Empty when the action is allowed on the table (and column, for updates;
// empty otherwise), else the refusal for the client.
using WriteRule = std::function<QString(WriteAction, const QString& table, const QString& column)>;
// Empty when the column may be read, else the refusal.
using ReadRule = std::function<QString(const QString& table, const QString& column)>;

struct ClientSqlRules {
    bool readOnly = true;
    WriteRule mayWrite;  // used when !readOnly; without one every write is refused
    ReadRule mayRead;    // without one every column may be read
    // PostgreSQL: which client login (ClientRoleFor) the texts run as.
    bool mayReadUserLog = false;
    bool mayReadTerminalSettings = false;
    // Each statement's time limit (both engines).
    int statementTimeoutMs = 60000;
    // SQLite: the largest text or blob a client text may make.
    int valueLimitBytes = 256 * 1024 * 1024;
    // PostgreSQL: the most bytes of one statement's result (SetResultLimit;
    // 0: no bound).
    qint64 resultLimitBytes = 256 * 1024 * 1024;
};

// The PostgreSQL logins client texts run as, one set per database (roles are
// the cluster's, so the names carry the database's id): the base login reads
// every table but secLog, and Clocks without its Settings column; one more
// login each adds secLog, Clocks.Settings, or both. None of them reads
// secUsers.User_pass or Server_Secrets, owns anything, may create objects,
// or is a member of the owner or of a predefined role.
QString ClientRoleFor(QSqlDatabase& ownerDb, bool userLog, bool terminalSettings);

// PostgreSQL: makes the client logins when missing (which needs CREATEROLE
// once; their passwords are kept in Server_Secrets), grants them the tables of
// the current schema (and the tables made later) but the hidden columns, and
// then gives up the owner's own CREATEROLE. Run by the owner of the tables
// after creation and upgrades; running it again is harmless. Does nothing on
// SQLite. Throws SqlError.
void PrepareClientRole(QSqlDatabase& db);
// True when the client logins exist with their passwords kept.
bool ClientRolesReady(QSqlDatabase& ownerDb);
// The password of a client login, read by the owner from Server_Secrets.
QString ClientLoginPassword(QSqlDatabase& ownerDb, const QString& role);

// SQLite functions client texts may call; every other is refused.
bool IsAllowedSqliteFunction(const QString& name);

class ClientSqlScope {
public:
    ClientSqlScope(QSqlDatabase db, ClientSqlRules rules);  // throws SqlError
    ~ClientSqlScope();
    ClientSqlScope(const ClientSqlScope&) = delete;
    ClientSqlScope& operator=(const ClientSqlScope&) = delete;

    // The first refusal the rules gave while the scope lived, for a clearer
    // message than the engine's "not authorized".
    QString refusal() const;
    // Ends the client's part: statements the server runs itself from now on
    // are not checked (the server's own checks before a commit). On
    // PostgreSQL a writing scope first checks every table the engine counted
    // as written so far against the rules; throws SqlError with the refusal.
    void pause();
    // Keeps the writes; throws SqlError when the commit fails or the scope
    // was cancelled (its writes are then rolled back).
    void commit();
    // Runs one statement under the scope: the text must already be checked.
    // Throws SqlError with the refusal or the engine's message.
    void exec(const QString& statement);

    // Stops the statement running under the scope, from any thread, and
    // fails the ones after it; only while the scope lives (the caller
    // guards that). For a client that went away, or a server that stops.
    std::function<void()> canceller();
    bool cancelled() const;
    // The failure of a cancelled statement.
    static QString CancelledText();

    struct State;  // shared with the engine's callback

private:
    std::unique_ptr<State> state_;
};

} // namespace prismara::sql
