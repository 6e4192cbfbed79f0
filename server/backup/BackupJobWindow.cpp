/*
 * Runs a backup job and returns its failure as text, either directly or behind a modal window.
 * Run() starts a timer and enters exec(); the timer's startJob() hands the job to a worker thread,
 * and the watcher's finished signal brings the error text back and closes the dialog. Progress
 * travels the other way, as calls queued to the GUI thread. Exceptions are turned into text on the
 * thread that runs the job.
 */
#include "server/backup/BackupJobWindow.h"
#include "server/backup/BackupError.h"

#include "framework/core/Language.h"
#include "framework/ui/Headless.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace prismara {

QString RunJobDirectly(const BackupJob& job)
{
    try {
        job([](int, int) {});
        return {};
    } catch (const BackupError& e) {
        // Caught before std::exception, its base class, so the message is taken as the original
        // QString.
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

TBackupJobWindow::TBackupJobWindow(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setLayoutDirection(IsArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    caption_ = new QLabel(caption, this);
    caption_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 0); // busy until the job reports a count
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(picture);
    layout->addWidget(caption_);
    layout->addWidget(bar_);
    setMinimumWidth(360);
    timer_ = new QTimer(this);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &TBackupJobWindow::startJob);
}

QString TBackupJobWindow::Run(const BackupJob& job)
{
    job_ = job;
    error_.clear();
    // Set before exec(), so reject() is already blocked during the half second before the job
    // starts.
    running_ = true;
    timer_->start();
    exec();
    return error_;
}

void TBackupJobWindow::reject()
{
    if (!running_)
        QDialog::reject();
}

void TBackupJobWindow::startJob()
{
    // The timer repeats by default; stopping it here keeps the job from being started a second
    // time.
    timer_->stop();
    QPointer<QProgressBar> bar = bar_;
    // Called on the worker thread, where widgets must not be touched, so the bar is changed by a
    // queued call on its own thread.
    const BackupProgressFn progress = [bar](int done, int total) {
        QMetaObject::invokeMethod(bar, [bar, done, total] {
            if (!bar)
                return;
            // A total of 0 would make the range 0 to 0, which Qt draws as the busy bar; the
            // minimum of 1 prevents that.
            bar->setRange(0, std::max(total, 1));
            bar->setValue(done);
        }, Qt::QueuedConnection);
    };
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        // The text must be stored before accept(), because accept() ends exec() and Run() then
        // returns error_.
        error_ = watcher->result();
        watcher->deleteLater();
        running_ = false;
        accept();
    });
    const BackupJob job = job_;
    watcher->setFuture(QtConcurrent::run([job, progress]() -> QString {
        try {
            job(progress);
            return {};
        } catch (const BackupError& e) {
            return e.message();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }));
}

QString RunBackupJob(const std::function<TBackupJobWindow*()>& makeWindow, const BackupJob& job)
{
    if (!CanShowModalBoxes() || !makeWindow)
        return RunJobDirectly(job);
    std::unique_ptr<TBackupJobWindow> window(makeWindow());
    return window->Run(job);
}

} // namespace prismara
