#pragma once

// The scanner on its own thread, so the window stays responsive while SANE
// lists, opens and reads. Calls are queued to the thread in order; results
// come back as signals on the caller's thread. Pages arrive one by one, so
// those received before a jam or an I/O error are kept by the caller.

#include "platform/devices/scanner/ScanTypes.h"

#include <QImage>
#include <QObject>
#include <QThread>

#include <memory>
#include <mutex>

namespace prismara::devices {

class SaneScanner;

class ScannerWorker : public QObject {
    Q_OBJECT
public:
    explicit ScannerWorker(QObject* parent = nullptr);
    // Cancels a running scan and waits for the thread to end.
    ~ScannerWorker() override;

    // Lists the devices, then opens the one named deviceName (the device at
    // index when no device has that name) and reports its options.
    void open(const QString& deviceName, int index);
    void scan(const ScanSettings& settings);
    // Stops a running scan after the data in flight; safe at any time.
    void cancel();
    bool busy() const { return m_busy; }

signals:
    void opened(const QList<prismara::devices::ScannerDevice>& devices, const QString& chosen,
                const prismara::devices::ScannerOptionSummary& options);
    void openFailed(const QString& error);
    void pageReceived(const QImage& page);
    void progress(int percent);
    void scanFinished(const prismara::devices::ScanOutcome& outcome);

private:
    void runOpen(const QString& deviceName, int index);
    void runScan(const ScanSettings& settings);

    QThread m_thread;
    QObject* m_context;   // lives on m_thread; queued work runs through it
    std::mutex m_scannerMutex;
    std::unique_ptr<SaneScanner> m_scanner;   // touched on m_thread only, guarded for cancel()
    bool m_busy = false;
};

} // namespace prismara::devices
