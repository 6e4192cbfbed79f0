#pragma once
// The server's way to its database. One Tx11AdoConnection holds the
// connection settings; every thread that uses it gets its own Qt SQL
// connection (Qt SQL connections belong to one thread), opened on the
// thread's first use and closed when the thread ends. So each server session,
// which runs on its own thread, has its own connection and its own LastError.
//
// SQL texts go through AdaptSQL, which turns the T-SQL the system writes into
// the engine's SQL (platform/sql). Value helpers (GetValue, GetCount, GetMax,
// GetNextID) answer 0 for "no row" and throw sql::SqlError for a failed query,
// after keeping the message in LastError and writing it to the dated log.
#include "framework/data/ConnectionText.h"
#include "platform/sql/AdoTypes.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <atomic>
#include <memory>

namespace prismara {

class Tx11AdoDataSet;
namespace detail {
struct ThreadSlot;
}

// The database kinds the older AdaptSQL knew; kept for callers that set it.
enum TMMDBEnginType2 { etNone_, etAccess_, etSQLServer_, etOracle_, etMySQL_ };

class Tx11AdoConnection {
public:
    Tx11AdoConnection();
    explicit Tx11AdoConnection(const QString& connectionText);
    ~Tx11AdoConnection();
    Tx11AdoConnection(const Tx11AdoConnection&) = delete;
    Tx11AdoConnection& operator=(const Tx11AdoConnection&) = delete;

    // ---- Settings (set before Open; changing them closes the connection)
    void setConnectionString(const QString& text);
    QString connectionString() const;
    ConnectionParams connectionParams() const;
    QString SettingsTableName() const;
    void setSettingsTableName(const QString& name);
    TMMDBEnginType2 AppDBType() const { return appDBType_; }
    void setAppDBType(TMMDBEnginType2 type) { appDBType_ = type; }
    const sql::SqlDialect& dialect() const;

    // ---- Opening and counting
    // Opens the calling thread's connection (checking the settings); when
    // already open, counts one more user. Throws sql::SqlError on failure.
    void Open();
    void Close();
    bool Connected() const { return connected_.load(); }
    void setConnected(bool value);
    int TotalUsers() const { return totalUsers_.load(); }

    // The calling thread's connection, opened on first use. Throws
    // sql::SqlError when the connection is closed or cannot be opened.
    QSqlDatabase database();

    // ---- Client SQL on PostgreSQL
    // The calling thread's connection of a client login (same server and
    // database, the login and password given), through the driver that sends
    // one statement per text (platform/sql/PgExtendedDriver.h). Opened on
    // first use; a local-socket server the login cannot use (peer rules) is
    // reached on 127.0.0.1 at the same port. Throws sql::SqlError.
    QSqlDatabase clientDatabase(const QString& login, const QString& password);

    // While one lives on a thread, database() on that thread answers the
    // given connection, so every helper a client text runs through uses it.
    class ClientRoute {
    public:
        ClientRoute(Tx11AdoConnection& conn, const QSqlDatabase& db);
        ~ClientRoute();
        ClientRoute(const ClientRoute&) = delete;
        ClientRoute& operator=(const ClientRoute&) = delete;

    private:
        Tx11AdoConnection& conn_;
        QString previous_;
    };

    // While one lives, database() on this thread answers the server's own
    // connection again, inside a ClientRoute: for the server's bookkeeping
    // reads that need no part in the client's transaction.
    class OwnConnection {
    public:
        explicit OwnConnection(Tx11AdoConnection& conn);
        ~OwnConnection();
        OwnConnection(const OwnConnection&) = delete;
        OwnConnection& operator=(const OwnConnection&) = delete;

    private:
        Tx11AdoConnection& conn_;
        QString routed_;
    };

    // The message of the calling thread's last caught failure.
    QString LastError() const;

    // ---- SQL helpers
    QVariant GetValue(const QString& tableName, const QString& expression, const QString& condition);
    int GetCount(const QString& tableName, const QString& condition);
    QVariant GetMax(const QString& tableName, const QString& fieldName, const QString& condition);
    // Maximum + 1: a double for numeric columns, the stepped text for text
    // columns ("A9" -> "A10", "X" -> "X1", "" -> "1").
    QVariant GetNextID(const QString& tableName, const QString& fieldName, const QString& condition);
    // Runs one statement (adapted); throws sql::SqlError on failure.
    QSqlQuery ExecuteSQL(const QString& commandText);
    // Runs the statements of a script (split at ';' outside literals and
    // comments) up to the first failure; false then, with LastError set.
    bool ExecuteScript(const QString& script);
    // An open dataset on the calling thread's connection, or null (LastError
    // says why).
    std::unique_ptr<Tx11AdoDataSet> OpenDataSet(const QString& sql, bool readOnly);
    QString AdaptSQL(const QString& sql) const;
    // Re-reads this thread's open datasets of this connection that are not
    // being edited.
    void RequeryAll();

    // ---- Settings table
    // The calling thread's dataset over the whole settings table.
    Tx11AdoDataSet* OpenSettings();
    QVariant ReadSetting(int id, const QVariant& defaultValue);
    void WriteSetting(int id, const QString& name, const QVariant& value);

    // ---- Catalogue (any driver, for the migration window too)
    QStringList GetTableNames(bool systemTables = false);
    QStringList GetFieldNames(const QString& tableName);
    QList<sql::ColumnInfo> OpenSchemaColumns(const QString& tableName);

private:
    friend class Tx11AdoDataSet;
    detail::ThreadSlot& slot() const;
    void setLastError(const QString& message) const;
    [[noreturn]] void fail(const QString& message, const QString& sqlForLog) const;
    QString nameSql(const QString& name) const;
    void registerDataSet(Tx11AdoDataSet* dataSet);
    void unregisterDataSet(Tx11AdoDataSet* dataSet);

    const quint64 id_;
    struct Shared;
    std::unique_ptr<Shared> shared_;
    std::atomic<bool> connected_{false};
    std::atomic<int> totalUsers_{0};
    std::atomic<int> generation_{0};
    TMMDBEnginType2 appDBType_ = etNone_;
};

// True when the table has a column of exactly that name. On PostgreSQL the
// name is folded first (every name is stored lower-case there).
bool FieldExists(Tx11AdoConnection& connection, const QString& tableName, const QString& fieldName);

} // namespace prismara
