/*
 * Passes error texts to one replaceable function guarded by a mutex, or to the log when none is
 * set.
 */
#include "framework/core/ErrorHook.h"

#include "framework/core/Log.h"

#include <QMutex>
#include <QMutexLocker>

namespace prismara {
namespace {

QMutex& hookMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(const QString&)>& hook()
{
    static std::function<void(const QString&)> reporter;
    return reporter;
}

} // namespace

void ReportError(const QString& text)
{
    std::function<void(const QString&)> reporter;
    {
        QMutexLocker lock(&hookMutex());
        // Copied so that it runs outside the lock: a reporter may then report or replace itself
        // without a deadlock.
        reporter = hook();
    }
    if (reporter)
        reporter(text);
    else
        WriteLogLine(QStringLiteral("Error: ") + text);
}

void SetErrorReporter(std::function<void(const QString&)> reporter)
{
    QMutexLocker lock(&hookMutex());
    hook() = std::move(reporter);
}

} // namespace prismara
