#pragma once
// Runs a terminal maker's program: an argument list (no shell, nothing in
// the arguments is interpreted), a working folder, and a time limit after
// which the program is killed.

#include <QString>
#include <QStringList>

namespace prismara::terminals {

struct ProgramRun {
    QString program;
    QStringList arguments;
    QString workingFolder; // empty: the caller's
    int timeLimitMs = 300000;
};

struct ProgramResult {
    bool started = false;
    bool timedOut = false;
    bool crashed = false;
    int exitCode = -1;
    QString error; // why it did not start or end normally

    // Started and ended by itself, whatever its exit code.
    bool ran() const { return started && !timedOut && !crashed; }
};

ProgramResult RunOutsideProgram(const ProgramRun& run);

} // namespace prismara::terminals
