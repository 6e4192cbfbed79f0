#include "server/security/SecLog.h"

#include "framework/core/IntDates.h"
#include "framework/data/SqlErrorLog.h"
#include "server/security/AuditKeys.h"
#include "server/security/BoundSql.h"

namespace prismara {

namespace {

// Enough steps for any burst of one user's rows; a clash that never clears
// is some other fault, already in the SQL log.
constexpr int kMaxClashSteps = 100;

} // namespace

int LogTimeOf(const QTime& time)
{
    return time.hour() * 1000000 + time.minute() * 10000 + time.second() * 100 + time.msec() / 10;
}

void WriteSecLogAt(Tx11AdoConnection& conn, const QDateTime& when, int userId, int opSecurity, int opTable,
                   const QString& remark, int tableId, double autoNo) noexcept
{
    try {
        const QString sql = QStringLiteral(
            "INSERT INTO secLog (Log_date, Log_time, User_id, Op_security, Op_Table, OP_Remarks, Table_ID, Auto_No) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        const QString cut = remark.left(kSecLogRemarkLength);
        // The keys come from the process-wide sequence (AuditKeys.h); a clash
        // can only be a row written outside this server, and the next key
        // goes past it.
        for (int step = 0; step < kMaxClashSteps; ++step) {
            const AuditKey key = NextAuditKeys(conn, userId, when);
            bool clash = false;
            try {
                RunBound(conn, sql, {key.date, key.time, userId, opSecurity, opTable, cut, tableId, autoNo}, &clash);
                return;
            } catch (const sql::SqlError&) {
                if (!clash)
                    return;
            }
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("WriteSecLog:") + QString::fromUtf8(e.what()));
    } catch (...) {
        WriteErrorLog(QStringLiteral("WriteSecLog: unknown failure"));
    }
}

void WriteSecLog(Tx11AdoConnection& conn, int userId, int opSecurity, int opTable, const QString& remark,
                 int tableId, double autoNo) noexcept
{
    WriteSecLogAt(conn, QDateTime::currentDateTime(), userId, opSecurity, opTable, remark, tableId, autoNo);
}

} // namespace prismara
