#pragma once
// The key of an audit row is (Log_date, Log_time, User_id), Log_time in
// hundredths of a second. Many sessions of one user write at once, and a
// row another session has not committed yet is invisible, so reading the
// last time cannot tell two writers apart. The keys are handed out here
// instead, one process-wide sequence per user and day: no two writers of
// this server ever get the same key.
#include <QDateTime>

namespace prismara {

class Tx11AdoConnection;

struct AuditKey {
    int date = 0;  // YYYYMMDD
    int time = 0;  // the Log_time form (SecLog.h LogTimeOf)
};

// `count` consecutive keys of the user, the first at `when` or, when that
// was given already, just after the user's last key of that day (read from
// secLog the first time the user writes on that day, so rows of an earlier
// run count too). Past the day's last hundredth the times go on counting
// (24000000 and up) rather than move the row to another day. Throws
// sql::SqlError when the first read fails.
AuditKey NextAuditKeys(Tx11AdoConnection& conn, int userId, const QDateTime& when, int count = 1);

// The Log_time following `logTime` by `hundredths`, carried through seconds,
// minutes and hours.
int AddHundredths(int logTime, int hundredths);

// Forgets every sequence (tests that write rows behind the server's back).
void ResetAuditKeys();

} // namespace prismara
