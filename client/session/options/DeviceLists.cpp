/*
 * Lists printers and scanners on a pool thread and finds a stored choice again in such a list. The
 * lookups go from the most reliable mark to the least: device name or text first, stored index
 * last.
 */
#include "client/session/options/DeviceLists.h"

#include "platform/devices/scanner/ScannerList.h"
#include "platform/report/ReportRender.h"

#include <QtConcurrent/QtConcurrentRun>

namespace prismara {

QFuture<AttachedDevices> ListAttachedDevices()
{
    return QtConcurrent::run([] {
        AttachedDevices found;
        found.printers = report::availablePrinterNames();
        try {
            // A scanner failure is kept as text in the result, so the printers already found still
            // reach the caller.
            found.scanners = devices::ListScanners();
        } catch (const std::exception& e) {
            found.scannerError = QString::fromUtf8(e.what());
        }
        return found;
    });
}

int FindPrinter(const QStringList& printers, const DeviceChoice& stored)
{
    const QString name = stored.name.trimmed();
    if (!name.isEmpty() && printers.contains(name))
        return int(printers.indexOf(name));
    // With two printers a stored index of 1 is accepted, 2 gives -1.
    return stored.index >= 0 && stored.index < printers.size() ? stored.index : -1;
}

int FindScanner(const QList<devices::ScannerDevice>& scanners, const DeviceChoice& stored)
{
    // The device name is tried over the whole list before any display text, so an exact device
    // wins over an earlier scanner with the same text.
    for (int i = 0; i < scanners.size(); ++i)
        if (!stored.device.isEmpty() && scanners[i].name == stored.device)
            return i;
    for (int i = 0; i < scanners.size(); ++i)
        if (!stored.name.trimmed().isEmpty() && scanners[i].displayText() == stored.name.trimmed())
            return i;
    return stored.index >= 0 && stored.index < scanners.size() ? stored.index : -1;
}

} // namespace prismara
