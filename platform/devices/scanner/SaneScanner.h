#pragma once

// One open SANE scanner. Every call blocks: use it from one worker thread
// (ScannerWorker does), except cancel(), which any thread may call.

#include "platform/devices/scanner/ScanTypes.h"

#include <QImage>

#include <atomic>
#include <functional>

namespace prismara::devices {

class SaneScanner {
public:
    // Opens the device; throws DeviceError (missing, busy, no permission).
    explicit SaneScanner(const QString& deviceName);
    ~SaneScanner();
    SaneScanner(const SaneScanner&) = delete;
    SaneScanner& operator=(const SaneScanner&) = delete;

    const QString& deviceName() const { return m_name; }

    ScannerOptionSummary optionSummary() const;
    // Sets an option by its name: texts, numbers (whole or fractional) and
    // yes/no values. Throws DeviceError for an unknown, inactive or
    // read-only option and for a value the device refuses.
    void setOption(const QString& name, const QVariant& value);
    QVariant option(const QString& name) const;

    struct Callbacks {
        // Each page as it is complete; return false to stop after it.
        std::function<bool(const QImage& page)> page;
        // Percent of the current page received.
        std::function<void(int percent)> progress;
    };
    // Applies the settings and reads pages: one from a flatbed, until the
    // feeder is empty (or pageLimit) from a feeder. Pages already handed to
    // callbacks.page stay the caller's whatever happens later; a jam, an
    // I/O error or a cancel ends the run with the count of pages received.
    ScanOutcome scan(const ScanSettings& settings, const Callbacks& callbacks);

    // Asks a running scan to stop; safe from any thread.
    void cancel();

private:
    int optionIndex(const QString& name) const;
    void applySettings(const ScanSettings& settings);
    enum class PageEnd { Page, NoDocuments, Cancelled, Error };
    PageEnd readPage(QImage& page, QString& error, const Callbacks& callbacks);

    QString m_name;
    void* m_handle = nullptr;
    std::atomic<bool> m_cancelled{false};
};

} // namespace prismara::devices
