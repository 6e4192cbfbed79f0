/*
 * Connects tests to a private CUPS scheduler and picks up the PDFs its queue prints.
 * UseCupsTestScheduler copies the scheduler's settings into the environment, which Find then reads
 * to locate the queue and its output folder. A test lists the PDFs before printing and passes that
 * list on, so waitForNewPdf can recognise the new file and poll until it is complete.
 */
#include "tests/support/cups/CupsTestQueue.h"

#include "platform/report/ReportRender.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace prismara::testing {
namespace {

constexpr int kWaitMs = 60000;

// True while the scheduler still lists the job (by its number, or any job of
// the queue when the number is not known) as unfinished.
bool JobBusy(const QString& queue, const QString& jobNumber)
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    // When lpstat fails or takes over ten seconds the job counts as busy, so the caller polls
    // again instead of taking an unfinished file.
    if (!lpstat.waitForFinished(10000) || lpstat.exitCode() != 0)
        return true;
    const QString listed = QString::fromUtf8(lpstat.readAllStandardOutput());
    if (jobNumber.isEmpty())
        return !listed.trimmed().isEmpty();
    // The trailing whitespace keeps job 12 from matching job 123, and the queue name is escaped
    // because it may hold pattern characters.
    const QRegularExpression job(QStringLiteral("^%1-%2\\s").arg(QRegularExpression::escape(queue), jobNumber),
                                 QRegularExpression::MultilineOption);
    return listed.contains(job);
}

} // namespace

bool UseCupsTestScheduler()
{
    QFile env(qEnvironmentVariable("PRISMARA_CUPS_STATE") + QStringLiteral("/cups.env"));
    if (!env.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : env.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            qputenv(line.left(eq).constData(), line.mid(eq + 1).trimmed());
    }
    return true;
}

std::optional<CupsTestQueue> CupsTestQueue::Find()
{
    CupsTestQueue queue;
    queue.name_ = qEnvironmentVariable("PRISMARA_CUPS_QUEUE");
    queue.folder_ = QDir(qEnvironmentVariable("PRISMARA_CUPS_PDF_DIR"));
    // The folder variable is tested by itself because a QDir made from an empty path means the
    // current directory, which exists.
    if (queue.name_.isEmpty() || qEnvironmentVariable("PRISMARA_CUPS_PDF_DIR").isEmpty() || !queue.folder_.exists()
        || !report::availablePrinterNames().contains(queue.name_))
        return std::nullopt;
    return queue;
}

QStringList CupsTestQueue::pdfs() const
{
    return folder_.entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

QString CupsTestQueue::waitForNewPdf(const QStringList& before, const QString& titleStart) const
{
    QElapsedTimer timer;
    timer.start();
    QString job;
    while (job.isEmpty() && timer.elapsed() < kWaitMs) {
        for (const QString& name : pdfs())
            if (!before.contains(name) && name.startsWith(titleStart))
                job = folder_.filePath(name);
        if (job.isEmpty())
            QThread::msleep(200);
    }
    if (job.isEmpty())
        return {};
    // "<title>-job_<number>.pdf": finished once the scheduler no longer lists
    // that job and the file's size holds still.
    const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("-job_(\\d+)\\.pdf$")).match(job);
    qint64 size = -1;
    // The timer still runs from the start of the call, so both waits together end after two
    // minutes.
    while (timer.elapsed() < 2 * kWaitMs) {
        const qint64 now = QFileInfo(job).size();
        // Starting from size -1 forces at least two looks, 200 ms apart, before a file is
        // accepted.
        if (!JobBusy(name_, number.captured(1)) && now > 0 && now == size)
            return job;
        size = now;
        QThread::msleep(200);
    }
    return {};
}

} // namespace prismara::testing
