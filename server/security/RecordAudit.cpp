#include "server/security/RecordAudit.h"

#include "framework/core/IntDates.h"
#include "framework/data/Tx11AdoConnection.h"
#include "server/security/AuditKeys.h"
#include "server/security/BoundSql.h"
#include "server/security/SecLog.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace prismara {

namespace {

// A clash that does not clear in this many steps is some other fault.
constexpr int kMaxAuditClashSteps = 100;

// Savepoint statements cannot be prepared on PostgreSQL: run them as text.
void Savepoint(Tx11AdoConnection& conn, const QString& statement)
{
    QSqlQuery q(conn.database());
    if (!q.exec(statement))
        throw sql::SqlError(q.lastError().text(), statement);
}

} // namespace

void WriteRecordAudit(Tx11AdoConnection& conn, int userId, const QList<RecordChangeRow>& changes)
{
    if (changes.isEmpty())
        return;
    // Runs inside the caller's transaction. The keys come from the
    // process-wide sequence (AuditKeys.h), so two sessions of one user never
    // take the same one. A clash can only be a row written outside this
    // server: the savepoint keeps it from ending a PostgreSQL transaction,
    // and the next key goes past it.
    const QDateTime now = QDateTime::currentDateTime();
    AuditKey key = NextAuditKeys(conn, userId, now, int(changes.size()));
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const RecordChangeRow& c = changes[i];
        for (int step = 0;; ++step) {
            Savepoint(conn, QStringLiteral("SAVEPOINT record_audit"));
            bool clash = false;
            try {
                RunBound(conn,
                         QStringLiteral("INSERT INTO secLog (Log_date, Log_time, User_id, Op_security, Op_Table, OP_Remarks, "
                                        "Table_ID, Auto_No) VALUES (?, ?, ?, 0, ?, ?, ?, ?)"),
                         {key.date, key.time, userId, c.opTable, c.remark.left(kSecLogRemarkLength), c.tableId, c.autoNo},
                         &clash);
            } catch (const sql::SqlError&) {
                Savepoint(conn, QStringLiteral("ROLLBACK TO SAVEPOINT record_audit"));
                Savepoint(conn, QStringLiteral("RELEASE SAVEPOINT record_audit"));
                if (!clash || step + 1 >= kMaxAuditClashSteps)
                    throw;
                key = NextAuditKeys(conn, userId, now, int(changes.size() - i));
                continue;
            }
            Savepoint(conn, QStringLiteral("RELEASE SAVEPOINT record_audit"));
            key.time = AddHundredths(key.time, 1);
            break;
        }
    }
}

} // namespace prismara
