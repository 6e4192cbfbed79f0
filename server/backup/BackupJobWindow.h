#pragma once
// The small windows that show while a backup, archive or restore works. The
// work runs on a worker thread so the window keeps painting; the window
// closes itself when the work ends. Without a display the work runs directly.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

namespace prismara {

// progress(done, total); callable from the worker thread.
using BackupProgressFn = std::function<void(int, int)>;
using BackupJob = std::function<void(const BackupProgressFn& progress)>;

class TBackupJobWindow : public QDialog {
    Q_OBJECT
public:
    // caption: the window's text in the interface language.
    explicit TBackupJobWindow(const QString& caption, QWidget* parent = nullptr);

    // Shows the window modally and runs job once its timer fires. Returns the
    // job's error text, empty on success.
    QString Run(const BackupJob& job);

    QProgressBar* progressBar() const { return bar_; }
    QTimer* timer() const { return timer_; }

protected:
    // Esc and closing do nothing while the work runs: it cannot be left half done.
    void reject() override;

private:
    void startJob();

    QLabel* caption_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QTimer* timer_ = nullptr;
    BackupJob job_;
    QString error_;
    bool running_ = false;
};

// Runs job inside the window makeWindow builds when a modal window may open
// (a display, the GUI thread), otherwise directly on the calling thread.
// Returns the error text, empty on success.
QString RunBackupJob(const std::function<TBackupJobWindow*()>& makeWindow, const BackupJob& job);

// The job's error text (empty on success), without any window.
QString RunJobDirectly(const BackupJob& job);

} // namespace prismara
