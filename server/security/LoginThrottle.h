#pragma once
// Repeated failed logins for one user name slow down: each failure doubles
// the wait before the next attempt for that name (process-wide, letter case
// ignored), up to a cap; a success clears it.
#include <QString>

namespace prismara {

struct LoginDelayLimits {
    int firstMs = 500;   // wait after the first failure
    int maxMs = 8000;    // the cap
    int failuresPerSecond = 20;  // process-wide, before every attempt waits; 0: no cap
};

void SetLoginDelayLimits(const LoginDelayLimits& limits);
// The limits from the server INI file: section "Security", keys
// "LoginDelayFirstMs", "LoginDelayMaxMs" and "LoginFailuresPerSecond"
// (defaults above; 0 switches the delay, or the process-wide cap, off).
LoginDelayLimits ReadLoginDelayLimits();
LoginDelayLimits CurrentLoginDelayLimits();

// The same doubling applies to each client address (across its sessions),
// and the whole process takes at most failuresPerSecond failures a second;
// while failures come in at half that rate or more, attempts in progress
// count too, and an attempt waits up to one second more for its turn there
// (a rush of logins without failures is not held back). The wait of an attempt is the
// longest of its name's and its address's plus that; attempts running in
// parallel for one name or address queue one delay apart. An attempt is never
// made to wait longer than maxMs + 1 s: past that it is refused at once.
// The wait the next attempt for this name (and address) must make now.
int LoginDelayMs(const QString& userName, const QString& address = {});
// The longest wait an attempt is given (0 with the delay off).
int LoginWaitBoundMs();
// Books the attempt's turn and sleeps the calling (session) thread until it;
// false, at once, when the turn lies past the bound: the attempt must not run
// (and counts as neither failure nor success).
[[nodiscard]] bool WaitBeforeLoginAttempt(const QString& userName, const QString& address = {});
void RecordLoginFailure(const QString& userName, const QString& address = {});
// Clears the name's failures; the address's stay (they may be others').
void RecordLoginSuccess(const QString& userName, const QString& address = {});
// Forgets every name (tests).
void ResetLoginThrottle();

} // namespace prismara
