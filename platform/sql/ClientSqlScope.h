#pragma once
// Runs SQL texts a client sent under the server's authority, on one thread's
// connection, for as long as the scope lives:
//  - SQLite: an authorizer on the connection sees every table and column each
//    statement reads or writes while it is prepared; reads of a hidden column
//    and every write the rules refuse fail the prepare, so nothing runs. A
//    read-only scope also sets PRAGMA query_only.
//  - PostgreSQL: a transaction (READ ONLY for reads) under the restricted
//    client role (ClientRoleName), which lacks the hidden column's privilege.
//    A read-only scope rolls back.
// A writing scope runs in a transaction on both engines, kept on commit().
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
    // PostgreSQL: which client role (ClientRoleFor) the texts run as.
    bool mayReadUserLog = false;
    bool mayReadTerminalSettings = false;
};

// The PostgreSQL roles client texts run as: the base role reads every table
// but secLog, and Clocks without its Settings column; one more role each adds
// secLog, Clocks.Settings, or both. None of them reads secUsers.User_pass
// or Server_Secrets.
QString ClientRoleName();
QString ClientRoleFor(bool userLog, bool terminalSettings);

// PostgreSQL: makes the client role when missing, lets the connection's login
// act as it, and grants it every table of the current schema (and the tables
// made later) except the hidden column of secUsers. Run by the owner of the
// tables after creation and upgrades; running it again is harmless. Does
// nothing on SQLite. Throws SqlError.
void PrepareClientRole(QSqlDatabase& db);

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
    // are not checked (the server's own checks before a commit).
    void pause();
    // Keeps the writes; throws SqlError when the commit fails.
    void commit();
    // Runs one statement under the scope: the text must already be checked.
    // Throws SqlError with the refusal or the engine's message.
    void exec(const QString& statement);

    struct State;  // shared with the engine's callback

private:
    std::unique_ptr<State> state_;
};

} // namespace prismara::sql
