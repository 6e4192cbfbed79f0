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

// The same doubling applies to each client address, and failures of the whole
// process above failuresPerSecond make every attempt wait up to one second
// more. The wait of an attempt is the longest of its name's and its address's
// plus that; so failures from elsewhere delay a user's login by at most
// maxMs + 1 s.
// The wait the next attempt for this name (and address) must make now.
int LoginDelayMs(const QString& userName, const QString& address = {});
// Sleeps the calling (session) thread for LoginDelayMs(userName, address).
void WaitBeforeLoginAttempt(const QString& userName, const QString& address = {});
void RecordLoginFailure(const QString& userName, const QString& address = {});
// Clears the name's failures and the address's.
void RecordLoginSuccess(const QString& userName, const QString& address = {});
// Forgets every name (tests).
void ResetLoginThrottle();

} // namespace prismara
