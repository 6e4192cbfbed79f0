/*
 * Starts SANE on first use, lists its devices and picks one of them. ListScanners() holds the
 * global mutex while it starts the library and copies the device list; ChooseScanner() works on
 * that copy and needs no lock.
 */
#include "platform/devices/scanner/SaneLibrary.h"

#include "platform/devices/scanner/ScanTypes.h"
#include "platform/devices/scanner/ScannerList.h"

#include <sane/sane.h>

namespace prismara::devices {

namespace sane {

std::mutex& GlobalMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The caller must hold GlobalMutex(): the flag has no guard of its own, and locking here would
// deadlock callers that already hold this non-recursive mutex. The flag is set after success, so a
// failed start is tried again on the next call.
void EnsureStarted()
{
    static bool started = false;
    if (started)
        return;
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    if (status != SANE_STATUS_GOOD)
        throw DeviceError(QStringLiteral("The scanner library cannot start: %1").arg(StatusText(status)));
    started = true;
}

QString StatusText(int status)
{
    return QString::fromUtf8(sane_strstatus(SANE_Status(status)));
}

} // namespace sane

QList<ScannerDevice> ListScanners()
{
    std::lock_guard lock(sane::GlobalMutex());
    sane::EnsureStarted();
    const SANE_Device** list = nullptr;
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD)
        throw DeviceError(QStringLiteral("Scanners cannot be listed: %1").arg(sane::StatusText(status)));
    QList<ScannerDevice> devices;
    // The array ends with a null pointer and belongs to SANE, so its strings are copied while the
    // lock is still held.
    for (int i = 0; list && list[i]; ++i)
        devices.append({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                        QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)});
    return devices;
}

// A matching name wins over the index, and the first match wins among duplicates. Otherwise a
// valid index is used, or else 0: with two devices, an unknown name and index 5 give 0. An empty
// list gives -1.
int ChooseScanner(const QList<ScannerDevice>& devices, const QString& name, int index)
{
    if (devices.isEmpty())
        return -1;
    for (int i = 0; i < devices.size(); ++i)
        if (!name.isEmpty() && devices[i].name == name)
            return i;
    return index >= 0 && index < devices.size() ? index : 0;
}

} // namespace prismara::devices
