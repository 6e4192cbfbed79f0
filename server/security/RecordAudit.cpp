#include "server/security/RecordAudit.h"

#include "framework/core/IntDates.h"
#include "framework/data/Tx11AdoConnection.h"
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
    const QDateTime now = QDateTime::currentDateTime();
    const int date = DateToYMD(now.date());
    // Runs inside the caller's transaction. The key is (date, time, user):
    // start after the user's last row of today, and when another session of
    // the same user took that time meanwhile (its row was not yet visible),
    // step on. The savepoint keeps a clash from ending a PostgreSQL
    // transaction.
    const auto lastTime = [&] {
        // Committed rows are what counts: read as the server, even when the
        // rows go in through a client login's transaction.
        const Tx11AdoConnection::OwnConnection own(conn);
        return BoundValue(conn, QStringLiteral("SELECT MAX(Log_time) FROM secLog WHERE Log_date = ? AND User_id = ?"),
                          {date, userId})
            .toInt();
    };
    int time = std::max(LogTimeOf(now.time()), lastTime() + 1);
    for (const RecordChangeRow& c : changes) {
        for (int step = 0;; ++step, ++time) {
            Savepoint(conn, QStringLiteral("SAVEPOINT record_audit"));
            bool clash = false;
            try {
                RunBound(conn,
                         QStringLiteral("INSERT INTO secLog (Log_date, Log_time, User_id, Op_security, Op_Table, OP_Remarks, "
                                        "Table_ID, Auto_No) VALUES (?, ?, ?, 0, ?, ?, ?, ?)"),
                         {date, time, userId, c.opTable, c.remark.left(kSecLogRemarkLength), c.tableId, c.autoNo}, &clash);
            } catch (const sql::SqlError&) {
                Savepoint(conn, QStringLiteral("ROLLBACK TO SAVEPOINT record_audit"));
                Savepoint(conn, QStringLiteral("RELEASE SAVEPOINT record_audit"));
                if (!clash || step + 1 >= kMaxAuditClashSteps)
                    throw;
                // The clashing row is committed now: go past every row of
                // the user the others committed meanwhile.
                time = std::max(time, lastTime());
                continue;
            }
            Savepoint(conn, QStringLiteral("RELEASE SAVEPOINT record_audit"));
            ++time;
            break;
        }
    }
}

} // namespace prismara
