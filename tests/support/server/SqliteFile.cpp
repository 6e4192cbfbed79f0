/*
 * Looks into a server's SQLite file directly, going round the server. Each helper passes its query
 * to WithDatabase, which opens a short-lived connection and removes it afterwards, and carries the
 * result out through a captured variable.
 */
#include "SqliteFile.h"

#include "platform/rpc/RpcError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace prismara::testing {

namespace {

// Opens the file on a connection of its own, runs `work` and closes again.
void WithDatabase(const QString& file, const std::function<void(QSqlDatabase&)>& work)
{
    // The name is fixed, so calls must not nest or overlap.
    const QString name = QStringLiteral("sqlitefile_check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        work(db);
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

int SettingsRowCount(const QString& databaseFile)
{
    // Stays -1 when the query fails, which tells that apart from an empty table's 0.
    int n = -1;
    WithDatabase(databaseFile, [&n](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("select count(*) from Settings"));
        if (q.next())
            n = q.value(0).toInt();
    });
    return n;
}

QString SettingValue(const QString& databaseFile, int id)
{
    // A missing row, a NULL value and a failed query all give an empty string.
    QString v;
    WithDatabase(databaseFile, [&v, id](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select Setting_value from Settings where Setting_id = ?"));
        q.addBindValue(id);
        q.exec();
        if (q.next())
            v = q.value(0).toString();
    });
    return v;
}

void ExecSql(const QString& databaseFile, const QString& sql)
{
    QString error;
    WithDatabase(databaseFile, [&error, &sql](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            error = q.lastError().text();
    });
    // Thrown only here, after the connection has been removed.
    if (!error.isEmpty())
        throw rpc::RpcError(error);
}

} // namespace prismara::testing
