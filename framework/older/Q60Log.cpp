#include "framework/older/Q60Log.h"

#include "framework/older/Q60Seams.h"

#include <QFile>
#include <QMutex>

namespace prismara {

void AppendLogLine(const QString& text)
{
    static QMutex lock;
    QMutexLocker guard(&lock);
    QFile file(Q60LogFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw Q60LogError(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()).toStdString());
    const QByteArray line = text.toUtf8() + '\n';
    if (file.write(line) != line.size())
        throw Q60LogError(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()).toStdString());
}

} // namespace prismara
