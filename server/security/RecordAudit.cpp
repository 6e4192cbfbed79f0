#include "server/security/RecordAudit.h"

#include "framework/core/IntDates.h"
#include "server/security/BoundSql.h"
#include "server/security/SecLog.h"

#include <QDateTime>

namespace prismara {

void WriteRecordAudit(Tx11AdoConnection& conn, int userId, const QList<RecordChangeRow>& changes)
{
    if (changes.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const int date = DateToYMD(now.date());
    // A failed insert would end a PostgreSQL transaction: the times are
    // chosen after the user's last row of today instead of retried.
    const int last = BoundValue(conn, QStringLiteral("SELECT MAX(Log_time) FROM secLog WHERE Log_date = ? AND User_id = ?"),
                                {date, userId})
                         .toInt();
    int time = std::max(LogTimeOf(now.time()), last + 1);
    for (const RecordChangeRow& c : changes)
        RunBound(conn,
                 QStringLiteral("INSERT INTO secLog (Log_date, Log_time, User_id, Op_security, Op_Table, OP_Remarks, "
                                "Table_ID, Auto_No) VALUES (?, ?, ?, 0, ?, ?, ?, ?)"),
                 {date, time++, userId, c.opTable, c.remark.left(kSecLogRemarkLength), c.tableId, c.autoNo});
}

} // namespace prismara
