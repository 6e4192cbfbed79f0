// TEMPORARY stand-in (see SecLogStandIn.h).
#include "server/methods/SecLogStandIn.h"
#include "framework/data/Tx11AdoConnection.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>

namespace prismara {

// Callers get no sign of a row that was not written: the result of exec is not read, and standard
// exceptions end here.
void WriteSecLog(Tx11AdoConnection& conn, int userId, int opSecurity, int opTable, const QString& remark, int tableId,
                 double autoNo)
{
    try {
        const QTime t = QTime::currentTime();
        QSqlDatabase db = conn.database();
        QSqlQuery q(db);
        q.prepare(conn.AdaptSQL(QStringLiteral("INSERT INTO [secLog] ([Log_date],[Log_time],[User_id],[Op_security],"
                                              "[Op_Table],[OP_Remarks],[Table_ID],[Auto_No]) VALUES (?,?,?,?,?,?,?,?)")));
        const QDate d = QDate::currentDate();
        // Year, month and day become one number that sorts by date.
        q.addBindValue(d.year() * 10000 + d.month() * 100 + d.day());
        // Hundredths of a second are the last two digits: 14:05:09.120 gives 14050912, with the
        // milliseconds cut, not rounded.
        q.addBindValue(t.hour() * 1000000 + t.minute() * 10000 + t.second() * 100 + t.msec() / 10);
        // Values are bound by position, so their order must follow the column list.
        q.addBindValue(userId);
        q.addBindValue(opSecurity);
        q.addBindValue(opTable);
        q.addBindValue(remark);
        q.addBindValue(tableId);
        q.addBindValue(autoNo);
        q.exec();
    } catch (const std::exception&) {
    }
}

} // namespace prismara
