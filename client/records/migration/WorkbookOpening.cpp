/*
 * Runs OpenWorkbookSource on a worker thread while the calling thread waits for it. The wait
 * begins with short sleeps and, for a longer read, goes on in a local event loop with a progress
 * box. Progress and cancelling cross between the threads as atomics. The source or the exception
 * is taken over after the join and handed to the caller.
 */
#include "client/records/migration/WorkbookOpening.h"
#include "client/records/migration/WorkbookLimits.h"
#include "framework/core/Language.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace prismara {

namespace {

// What the worker and the window share; the window reads it on a timer.
struct Reading {
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::unique_ptr<MigrationSource> source;
    std::exception_ptr error;
};

} // namespace

std::unique_ptr<MigrationSource> OpenWorkbookInBackground(QWidget* owner, const QString& fileName)
{
    auto reading = std::make_shared<Reading>();
    std::thread worker([reading, fileName] {
        try {
            reading->source = OpenWorkbookSource(fileName, [reading](qint64 done, qint64 total) {
                reading->done = done;
                reading->total = total;
                // Cancelling takes effect here, at the next progress call; a false return stops
                // the read.
                return !reading->cancel.load();
            });
        } catch (...) {
            reading->error = std::current_exception();
        }
        // Set last, after the source or the error is stored, so whoever sees it true finds the
        // outcome in place.
        reading->finished = true;
    });
    // A small workbook is read before anything would be seen.
    for (int i = 0; i < 30 && !reading->finished; ++i)
        QThread::msleep(10);
    // Up to 30 sleeps of 10 ms have passed by now, about 300 ms without a window.
    if (!reading->finished) {
        QProgressDialog box(LangText(QStringLiteral("جار قراءة ملف إكسل ..."), QStringLiteral("Reading the Excel file ...")),
                            LangText(QStringLiteral("إلغاء"), QStringLiteral("Cancel")), 0, 1000, owner);
        box.setWindowTitle(LangText(QStringLiteral("فتح ملف إكسل"), QStringLiteral("Open Excel")));
        box.setWindowModality(Qt::WindowModal);
        box.setMinimumDuration(0);
        // Without these two the box would reset and hide itself at 1000, while the worker may
        // still be busy.
        box.setAutoClose(false);
        box.setAutoReset(false);
        box.setObjectName(QStringLiteral("WorkbookReading"));
        box.show();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            // The loop keeps running after Cancel until the worker reports its end, as the thread
            // must be joined in any case.
            if (box.wasCanceled())
                reading->cancel = true;
            if (reading->finished) {
                loop.quit();
                return;
            }
            const qint64 total = reading->total.load();
            // Scaled to thousandths: 30 of 120 units shows 250. While the total is still 0 the bar
            // is left alone, which also avoids dividing by zero.
            if (total > 0)
                box.setValue(int(std::min<qint64>(1000, reading->done.load() * 1000 / total)));
        });
        poll.start(50);
        loop.exec();
    }
    worker.join();
    // An exception cannot cross threads by itself; the one kept by the worker, a cancelled read
    // included, is thrown again here.
    if (reading->error)
        std::rethrow_exception(reading->error);
    return std::move(reading->source);
}

} // namespace prismara
