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

// The same doubling applies to each client address (across its sessions).
// The whole process checks at most failuresPerSecond wrong passwords a
// second: failures of the last second and attempts in progress together
// stay below it, an attempt waits up to one second more for a place there,
// and a success gives its place back at once (a rush of right passwords is
// not held back). Attempts running in parallel for one name or address
// queue one delay apart. An attempt is never made to wait longer than
// maxMs + 1 s: one whose name or address would make it wait past maxMs is
// refused at once, one that finds no place in the cap within the second is
// refused then.
// The wait the next attempt for this name (and address) must make now (at
// most, for the cap's part).
int LoginDelayMs(const QString& userName, const QString& address = {});
// The longest wait an attempt is given (0 with the delay off).
int LoginWaitBoundMs();
// Books the attempt's turn and sleeps the calling (session) thread until it
// and until the cap has a place; false when the turn lies past the bound (at
// once) or no place came: the attempt must not run (and counts as neither
// failure nor success). An admitted attempt ends with RecordLoginFailure or
// RecordLoginSuccess on the same thread; one that ends with neither (its
// check could not run) gives its place back at the thread's next attempt,
// or 5 s later.
[[nodiscard]] bool WaitBeforeLoginAttempt(const QString& userName, const QString& address = {});
void RecordLoginFailure(const QString& userName, const QString& address = {});
// Clears the name's failures; the address's stay (they may be others').
void RecordLoginSuccess(const QString& userName, const QString& address = {});
// Forgets every name (tests).
void ResetLoginThrottle();

} // namespace prismara
