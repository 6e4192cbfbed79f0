/*
 * Appends lines to a file chosen by the current date at each call; a mutex keeps threads from
 * mixing their lines, and a line is dropped when the file cannot be opened.
 */
#include "framework/data/SqlErrorLog.h"
#include "framework/core/AppPaths.h"

#include <QFile>
#include <QMutex>

namespace prismara {

QString ErrorLogFileName(const QDate& day)
{
    return AppFolder() + ExeBaseName() + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

void WriteErrorLog(const QString& line)
{
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    QFile file(ErrorLogFileName(QDate::currentDate()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write(line.toUtf8());
    file.write("\n");
}

} // namespace prismara
