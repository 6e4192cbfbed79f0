/*
 * Runs a child program to its end and folds every failure to start or finish normally into -1. The
 * text overload only splits its parameters and hands them on.
 */
#include "framework/core/Process.h"

#include <QProcess>

namespace prismara {

int RunProcess(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty())
        return -1;
    QProcess process;
    // The child writes where we write; it gets no input from us.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return -1;
    if (!process.waitForFinished(-1))
        return -1;
    // After a crash exitCode() is not meaningful, so this test comes first.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

int RunProcess(const QString& program, const QString& params)
{
    return RunProcess(program, QProcess::splitCommand(params));
}

} // namespace prismara
