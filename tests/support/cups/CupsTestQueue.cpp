#include "tests/support/cups/CupsTestQueue.h"

#include "platform/report/ReportRender.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace prismara::testing {
namespace {

constexpr int kWaitMs = 60000;

// True while the scheduler still lists an unfinished job on the queue.
bool QueueBusy(const QString& queue)
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    if (!lpstat.waitForFinished(10000) || lpstat.exitCode() != 0)
        return true;
    return !lpstat.readAllStandardOutput().trimmed().isEmpty();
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
    if (queue.name_.isEmpty() || qEnvironmentVariable("PRISMARA_CUPS_PDF_DIR").isEmpty() || !queue.folder_.exists()
        || !report::availablePrinterNames().contains(queue.name_))
        return std::nullopt;
    return queue;
}

QStringList CupsTestQueue::pdfs() const
{
    return folder_.entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

QString CupsTestQueue::waitForNewPdf(const QStringList& before) const
{
    QElapsedTimer timer;
    timer.start();
    QString job;
    while (job.isEmpty() && timer.elapsed() < kWaitMs) {
        for (const QString& name : pdfs())
            if (!before.contains(name))
                job = folder_.filePath(name);
        if (job.isEmpty())
            QThread::msleep(200);
    }
    if (job.isEmpty())
        return {};
    // Finished when the scheduler has no job left and the size holds still.
    qint64 size = -1;
    while (timer.elapsed() < 2 * kWaitMs) {
        const qint64 now = QFileInfo(job).size();
        if (!QueueBusy(name_) && now > 0 && now == size)
            return job;
        size = now;
        QThread::msleep(200);
    }
    return {};
}

} // namespace prismara::testing
