#pragma once
// What one read of one terminal works with: the terminal's settings and
// kind, the general settings that matter to readers, where the outside
// programs and the makers' libraries come from, and the time limits. Each
// kind's reader and converter takes it and leaves the reason of a failure
// in `error`.

#include "client/attendance/ClockSettings.h"
#include "platform/terminals/vendors/VendorInterfaces.h"

#include <QString>
#include <memory>

namespace prismara {

// The makers' programs, configurable in the INI section "Terminal Programs"
// (keys Acroprint, IDTI, Suprema, DuoPass: program paths; "Time Limit":
// seconds). By default the programs are looked for in the program folder.
struct TerminalPrograms {
    QString acroprint, idti, suprema, duoPass;
    int timeLimitMs = 300000;
    static TerminalPrograms FromIni();
};

// The hand reader's channel outlives a read (the library keeps it open).
struct HandPunchChannel {
    std::unique_ptr<terminals::IHandPunchDll> dll;
    int channel = 0;
    quint8 connection = 0;
};

struct ReadContext {
    TClock_Setting settings;
    quint8 kind = 0;
    bool clockReset = false; // erase the terminal's log after a good read
    int badgeDigits = 5;
    TerminalPrograms programs;
    terminals::VendorBackends vendors;
    HandPunchChannel* handPunch = nullptr;
    int settleMs = 1000;         // pause after a read, as the terminals expect
    int terminalWaitMs = 5000;   // each wait for a network answer
    int statusWaitMs = 60000;    // each wait for a maker's control or library
    QString error;

    bool Fail(const QString& why)
    {
        error = why;
        return false;
    }
};

} // namespace prismara
