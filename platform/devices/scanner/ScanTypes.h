#pragma once

// What the scanner layer hands to its callers: devices, the options the
// dialog offers, the settings of one scan and how a scan ended.

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace prismara::devices {

// A scanner failure: the device is gone, busy, or refused an option.
class DeviceError : public std::runtime_error {
public:
    explicit DeviceError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct ScannerDevice {
    QString name;   // the backend's device name, e.g. "test:0": what settings keep
    QString vendor;
    QString model;
    QString type;
    // "vendor model (name)" for lists.
    QString displayText() const;
};

// The three options the scanner dialog offers (others stay as the device
// sets them). Empty lists or a zero range: the device has no such option.
struct ScannerOptionSummary {
    QStringList sources;
    QString source;
    QStringList modes;
    QString mode;
    QList<int> resolutions;   // a list of values, or empty when a range is given
    int minResolution = 0;
    int maxResolution = 0;
    int resolution = 0;
};

struct ScanSettings {
    QString source;        // empty: as the device is set
    QString mode;
    int resolution = 0;    // dpi; 0: as the device is set
    int pageLimit = 0;     // pages of one feeder run; 0: until the feeder is empty
    // Any further device option by its name, set before the scan starts.
    QMap<QString, QVariant> extraOptions;
};

// A feeder source reads page after page until the feeder is empty; any
// other source reads one page.
bool IsFeederSource(const QString& source);

struct ScanOutcome {
    enum Result { Completed, Cancelled, Failed };
    Result result = Completed;
    int pages = 0;       // pages received (and handed over) before the end
    QString error;       // for Failed: what the device said, e.g. "Document feeder jammed"
};

} // namespace prismara::devices

Q_DECLARE_METATYPE(prismara::devices::ScannerOptionSummary)
Q_DECLARE_METATYPE(prismara::devices::ScanSettings)
Q_DECLARE_METATYPE(prismara::devices::ScanOutcome)
