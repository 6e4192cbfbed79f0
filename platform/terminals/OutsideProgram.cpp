/*
 * Starts one program, blocks the calling thread until it ends or its time limit passes, and
 * reports the outcome in a ProgramResult, whose exitCode stays -1 unless the program ended by
 * itself.
 */
#include "platform/terminals/OutsideProgram.h"

#include <QFileInfo>
#include <QProcess>

namespace prismara::terminals {

ProgramResult RunOutsideProgram(const ProgramRun& run)
{
    ProgramResult result;
    if (run.program.isEmpty()) {
        result.error = QStringLiteral("No program is configured");
        return result;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // A program that reads its input meets the end at once instead of waiting for an operator.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!run.workingFolder.isEmpty())
        process.setWorkingDirectory(run.workingFolder);
    process.start(run.program, run.arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(30000)) {
        result.error = QStringLiteral("Cannot start %1: %2").arg(QFileInfo(run.program).fileName(), process.errorString());
        return result;
    }
    result.started = true;
    // A limit of 0 or less becomes -1, which makes Qt wait without end.
    if (!process.waitForFinished(run.timeLimitMs > 0 ? run.timeLimitMs : -1)) {
        result.timedOut = process.state() != QProcess::NotRunning;
        process.kill();
        // kill() does not wait, so this gives the process up to 5 s to be gone before the QProcess
        // is destroyed.
        process.waitForFinished(5000);
        result.error = QStringLiteral("%1 did not end within %2 s and was stopped")
                           .arg(QFileInfo(run.program).fileName())
                           .arg(run.timeLimitMs / 1000.0);
        result.timedOut = true;
        return result;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        result.crashed = true;
        result.error = QStringLiteral("%1 ended abnormally").arg(QFileInfo(run.program).fileName());
        return result;
    }
    result.exitCode = process.exitCode();
    return result;
}

} // namespace prismara::terminals
