/*
 * Finds one named line in the kernel's status text and returns its number.
 */
#include "bench/support/ProcessMemory.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace prismara::bench {

long StatusKiB(const char* field, qint64 pid)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole name match; "VmRSS:   2048 kB" then trims to "2048 kB" and gives
    // 2048.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace prismara::bench
