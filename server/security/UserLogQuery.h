#pragma once
// The one query over the audit log that clients use (the audit viewer, a
// record's log, a user's own log): the server writes its SQL, the client
// passes only typed filter values, which are bound.
#include "framework/core/UserInfo.h"

#include <QString>
#include <QVariantList>

namespace prismara {

struct UserLogFilter {
    int userId = 0;     // 0: every user
    int dateFrom = 0;   // YYYYMMDD, 0: no lower bound
    int dateTo = 0;     // YYYYMMDD, 0: no upper bound
    int tableId = 0;    // 0: every table
    double autoNo = 0;  // 0: every record
};

// Rows of secLog with the user's name and the table's name, oldest first.
QString UserLogSelect();
QVariantList UserLogValues(const UserLogFilter& filter);

// Empty when the user may read those rows: his own, or anyone's with
// GViewUserLog. Otherwise the refusal.
QString UserLogRefusal(const TzSecUserInfo& user, const UserLogFilter& filter);

} // namespace prismara
