/*
 * Keeps the admin print password's hash in one row of Server_Secrets and moves it there from its
 * old place in Settings. Reading and writing take the table as given, so KeepPrintPasswordOnServer
 * must have run first on a database that lacks it. The move uses the same read and write functions
 * inside its own transaction.
 */
#include "server/printing/PrintPasswordStore.h"

#include "framework/data/Tx11AdoConnection.h"
#include "platform/sql/ClientSqlScope.h"
#include "server/schema/UpgradeStatements.h"
#include "server/security/BoundSql.h"
#include "server/security/PasswordHash.h"

#include <QSqlError>
#include <QSqlQuery>

namespace prismara {

namespace {

const QString kTable = QStringLiteral("Server_Secrets");

bool HasTable(Tx11AdoConnection& conn, const QString& table)
{
    return conn.GetTableNames(false).contains(conn.dialect().foldIdentifier(table), Qt::CaseInsensitive);
}

} // namespace

QString ReadPrintPasswordHash(Tx11AdoConnection& conn)
{
    return BoundValue(conn, QStringLiteral("SELECT Secret_value FROM Server_Secrets WHERE Secret_id = ?"),
                      {kPrintPasswordSecret})
        .toString()
        .trimmed();
}

void WritePrintPasswordHash(Tx11AdoConnection& conn, const QString& hash)
{
    // Delete and insert work whether or not a row exists. No transaction is opened here; during
    // the move the caller's transaction holds both statements together.
    RunBound(conn, QStringLiteral("DELETE FROM Server_Secrets WHERE Secret_id = ?"), {kPrintPasswordSecret});
    RunBound(conn, QStringLiteral("INSERT INTO Server_Secrets (Secret_id, Secret_name, Secret_value) VALUES (?, ?, ?)"),
             {kPrintPasswordSecret, QStringLiteral("PrintPassword"), hash});
}

void KeepPrintPasswordOnServer(Tx11AdoConnection& conn)
{
    const bool made = !HasTable(conn, kTable);
    // Settings is looked for first, as counting rows in a missing table would fail. The count
    // covers rows of all departments and users, though only the site's own row is read for the
    // hash below.
    const bool oldRow = HasTable(conn, QStringLiteral("Settings"))
        && BoundValue(conn, QStringLiteral("SELECT COUNT(*) FROM Settings WHERE Setting_id = ?"), {kPrintPasswordSecret})
                   .toInt()
               > 0;
    // Once the table exists and the old rows are gone, a later run leaves here without opening a
    // transaction.
    if (!made && !oldRow)
        return;
    QSqlDatabase db = conn.database();
    if (!db.transaction())
        throw sql::SqlError(db.lastError().text());
    try {
        // PostgreSQL and SQLite roll back DDL too, so a move that fails later does not leave a new
        // empty table behind.
        if (made)
            for (const QString& statement : CreationStatementsOf(EngineOf(conn), kTable)) {
                // DDL is not prepared: PostgreSQL cannot prepare it.
                QSqlQuery q(db);
                if (!q.exec(statement))
                    throw sql::SqlError(q.lastError().text(), statement);
            }
        if (oldRow) {
            const QString old = BoundValue(conn,
                                           QStringLiteral("SELECT Setting_value FROM Settings WHERE Setting_id = ? "
                                                          "AND Dept_ID = 0 AND User_ID = 0"),
                                           {kPrintPasswordSecret})
                                    .toString()
                                    .trimmed();
            if (IsPasswordHash(old) && ReadPrintPasswordHash(conn).isEmpty())
                WritePrintPasswordHash(conn, old);
            // Runs even when nothing was moved; otherwise oldRow would be true again on the next
            // run.
            RunBound(conn, QStringLiteral("DELETE FROM Settings WHERE Setting_id = ?"), {kPrintPasswordSecret});
        }
        if (!db.commit())
            throw sql::SqlError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
    // A table made after the client role got its default privileges.
    if (made)
        sql::PrepareClientRole(db);
}

} // namespace prismara
