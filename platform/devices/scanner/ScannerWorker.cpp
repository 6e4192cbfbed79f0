/*
 * Runs blocking SANE work as jobs on one thread and brings each outcome back as a signal. open and
 * scan set m_busy and post runOpen or runScan to m_context; each job ends by posting a call to
 * this, which clears m_busy and emits. Jobs run one after another, so a scan queued behind an open
 * uses the device that open stored in m_scanner.
 */
#include "platform/devices/scanner/ScannerWorker.h"

#include "platform/devices/scanner/SaneScanner.h"
#include "platform/devices/scanner/ScannerList.h"

#include <QMetaObject>

namespace prismara::devices {

ScannerWorker::ScannerWorker(QObject* parent) : QObject(parent), m_context(new QObject)
{
    qRegisterMetaType<ScannerOptionSummary>();
    qRegisterMetaType<ScanSettings>();
    qRegisterMetaType<ScanOutcome>();
    qRegisterMetaType<QList<ScannerDevice>>();
    m_thread.setObjectName(QStringLiteral("Scanner"));
    // A job runs on the thread its target object lives in, so m_context is moved before any job is
    // posted. It has no parent because Qt cannot move an object that has one.
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

ScannerWorker::~ScannerWorker()
{
    // Without this, the wait below would last until a running scan ended by itself.
    cancel();
    // The scanner closes on its own thread, the last queued job.
    QMetaObject::invokeMethod(m_context, [this] {
        std::lock_guard lock(m_scannerMutex);
        m_scanner.reset();
    });
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void ScannerWorker::open(const QString& deviceName, int index)
{
    // Set before the job is posted, so busy() is already true when open returns.
    m_busy = true;
    QMetaObject::invokeMethod(m_context, [this, deviceName, index] { runOpen(deviceName, index); });
}

void ScannerWorker::scan(const ScanSettings& settings)
{
    m_busy = true;
    QMetaObject::invokeMethod(m_context, [this, settings] { runScan(settings); });
}

void ScannerWorker::cancel()
{
    // Held across the call so that runOpen cannot destroy the scanner in the middle of it.
    std::lock_guard lock(m_scannerMutex);
    if (m_scanner)
        m_scanner->cancel();
}

void ScannerWorker::runOpen(const QString& deviceName, int index)
{
    try {
        {
            // The old scanner goes first: if listing or opening then throws, m_scanner stays null
            // and a later scan reports that none is open.
            std::lock_guard lock(m_scannerMutex);
            m_scanner.reset();
        }
        const QList<ScannerDevice> devices = ListScanners();
        const int chosen = ChooseScanner(devices, deviceName, index);
        if (chosen < 0)
            throw DeviceError(QStringLiteral("No scanner was found"));
        // Built in a local without the lock, so cancel() does not block during a slow open.
        auto scanner = std::make_unique<SaneScanner>(devices[chosen].name);
        const ScannerOptionSummary options = scanner->optionSummary();
        {
            std::lock_guard lock(m_scannerMutex);
            m_scanner = std::move(scanner);
        }
        QMetaObject::invokeMethod(this, [this, devices, name = devices[chosen].name, options] {
            m_busy = false;
            emit opened(devices, name, options);
        });
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        QMetaObject::invokeMethod(this, [this, text] {
            m_busy = false;
            emit openFailed(text);
        });
    }
}

void ScannerWorker::runScan(const ScanSettings& settings)
{
    ScanOutcome outcome;
    SaneScanner* scanner = nullptr;
    {
        std::lock_guard lock(m_scannerMutex);
        // The pointer stays valid after unlocking because only jobs on this thread replace
        // m_scanner. Holding the lock during the scan would shut cancel() out.
        scanner = m_scanner.get();
    }
    if (!scanner) {
        outcome.result = ScanOutcome::Failed;
        outcome.error = QStringLiteral("No scanner is open");
    } else {
        SaneScanner::Callbacks callbacks;
        callbacks.page = [this](const QImage& page) {
            QMetaObject::invokeMethod(this, [this, page] { emit pageReceived(page); });
            return true;
        };
        // Repeated percentages are dropped: 10, 10, 11 posts two signals. Starting at -1 lets 0
        // through.
        int last = -1;
        callbacks.progress = [this, &last](int percent) {
            if (percent == last)
                return;
            last = percent;
            QMetaObject::invokeMethod(this, [this, percent] { emit progress(percent); });
        };
        outcome = scanner->scan(settings, callbacks);
    }
    QMetaObject::invokeMethod(this, [this, outcome] {
        m_busy = false;
        emit scanFinished(outcome);
    });
}

} // namespace prismara::devices
