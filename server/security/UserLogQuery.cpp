/*
 * Supplies the fixed SELECT over the audit log, the values for its placeholders and the check of
 * who may run it. A filter field left at 0 switches its own condition off.
 */
#include "server/security/UserLogQuery.h"

namespace prismara {

QString UserLogSelect()
{
    return QStringLiteral(
        "SELECT secLog.Log_date, secLog.Log_time, secLog.User_id, secLog.Op_security, secLog.Op_Table, "
        "secLog.OP_Remarks, secLog.Table_ID, secLog.Auto_No, secUsers.User_name, Table_List.Table_Name "
        "FROM secLog LEFT JOIN secUsers ON secLog.User_id = secUsers.User_id "
        "LEFT JOIN Table_List ON secLog.Table_ID = Table_List.Table_id "
        "WHERE (? = 0 OR secLog.User_id = ?) AND (? = 0 OR secLog.Log_date >= ?) "
        "AND (? = 0 OR secLog.Log_date <= ?) AND (? = 0 OR secLog.Table_ID = ?) "
        "AND (? = 0.0 OR secLog.Auto_No = ?) "
        "ORDER BY secLog.Log_date, secLog.Log_time, secLog.User_id");
}

QVariantList UserLogValues(const UserLogFilter& f)
{
    // Each value goes in twice, for the "? = 0" test and for the comparison, in the order of the
    // WHERE clause.
    return {f.userId, f.userId, f.dateFrom, f.dateFrom, f.dateTo, f.dateTo, f.tableId, f.tableId, f.autoNo, f.autoNo};
}

QString UserLogRefusal(const TzSecUserInfo& user, const UserLogFilter& filter)
{
    // 0 asks for every user's rows, so it must not pass as somebody's own log.
    if (filter.userId == user.User_id && filter.userId != 0)
        return {};
    return user.GViewUserLog ? QString() : QStringLiteral("Access denied: view the user log");
}

} // namespace prismara
