/*
 * Stamps messages with the current date and time for the log and, for start-up problems, repeats
 * them unstamped on standard error.
 */
#include "server/app/DatedLog.h"

#include "framework/core/IntDates.h"
#include "framework/core/Log.h"

#include <QDateTime>
#include <cstdio>

namespace prismara {

QString DatedLogLine(const QString& line)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The line goes in last, so a "%1" inside it is not taken for a place marker.
    return QStringLiteral("%1:%2: %3").arg(DateToYMD(now.date())).arg(TimeToHHMM(now.time())).arg(line);
}

void WriteDatedLogLine(const QString& line) noexcept
{
    try {
        WriteLogLine(DatedLogLine(line));
    } catch (...) {
    }
}

void ReportStartupProblem(const QString& text) noexcept
{
    try {
        // Swallows its own failures, so standard error still gets the text when the log cannot be
        // written.
        WriteDatedLogLine(text);
        const QByteArray bytes = (text + u'\n').toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    } catch (...) {
    }
}

} // namespace prismara
