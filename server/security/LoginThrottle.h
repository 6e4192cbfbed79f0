#pragma once
// Repeated failed logins for one user name slow down: each failure doubles
// the wait before the next attempt for that name (process-wide, letter case
// ignored), up to a cap; a success clears it.
#include <QString>

namespace prismara {

struct LoginDelayLimits {
    int firstMs = 500;   // wait after the first failure
    int maxMs = 8000;    // the cap
};

void SetLoginDelayLimits(const LoginDelayLimits& limits);
// The limits from the server INI file: section "Security", keys
// "LoginDelayFirstMs" and "LoginDelayMaxMs" (defaults above; 0 switches the
// delay off).
LoginDelayLimits ReadLoginDelayLimits();
LoginDelayLimits CurrentLoginDelayLimits();

// The wait the next attempt for this name must make now.
int LoginDelayMs(const QString& userName);
// Sleeps the calling (session) thread for LoginDelayMs(userName).
void WaitBeforeLoginAttempt(const QString& userName);
void RecordLoginFailure(const QString& userName);
void RecordLoginSuccess(const QString& userName);
// Forgets every name (tests).
void ResetLoginThrottle();

} // namespace prismara
