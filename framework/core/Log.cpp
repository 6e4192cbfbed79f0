/*
 * Appends each line under one mutex, opening and closing the file within the call, so lines from
 * different threads do not mix. The exit hold keeps that mutex locked, and later log calls then
 * block.
 */
#include "framework/core/Log.h"

#include "framework/core/AppPaths.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace prismara {
namespace {

QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

void WriteLogLine(const QString& line) noexcept
{
    try {
        const QByteArray data = line.toUtf8() + '\n';
        QMutexLocker lock(&logMutex());
        QFile file(LogFileName());
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(data);
    } catch (...) {
    }
}

bool HoldLogWritesForExit(int timeoutMs)
{
    return logMutex().tryLock(timeoutMs);
}

} // namespace prismara
