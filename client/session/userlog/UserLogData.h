#pragma once
// The audit log as the viewer and the record log read it: the server's one
// log query with typed filters, and how a row's values are shown.
#include <QString>

namespace prismara {

namespace dataset { class ClientDataSet; }

struct UserLogFilter {
    int userId = 0;      // 0: every user (the server allows that only with GViewUserLog)
    int dateFrom = 0;    // YYYYMMDD, 0: no lower bound
    int dateTo = 0;      // YYYYMMDD, 0: no upper bound
    int tableId = 0;     // 0: every table
    double autoNo = 0;   // 0: every record
};

// Name of the built-in call that answers the rows.
inline constexpr char kUserLogOpen[] = "UserLog.Open";

// Declares the display columns (remarks and names as wide strings, and the
// calculated "Operation", "LogDateText" and "LogTimeText") on a closed dataset.
void PrepareUserLogDataSet(dataset::ClientDataSet& ds);
// Loads the rows the server answers for the filter. Throws with the
// server's text on a refusal or failure; the dataset then stays closed.
void OpenUserLog(dataset::ClientDataSet& ds, const UserLogFilter& filter);

// The name of a row's operation; the table operation wins when both are named.
QString OperationName(int opSecurity, int opTable);
// 9051234 -> "09:05:12:34" (hours, minutes, seconds, hundredths).
QString FormatLogTime(qint64 logTime);
// 20261217 -> "2026-12-17"; 0 -> "".
QString FormatLogDate(int logDate);
// A date edit's text: "yyyy/mm/dd" right to left, "dd/mm/yyyy" otherwise; 0 -> "".
QString DateEditText(int ymd, bool rightToLeft);
int TodayYMD();

} // namespace prismara
