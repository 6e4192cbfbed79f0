#pragma once
// The printers and scanners the options dialog offers, listed off the GUI
// thread (CUPS and SANE may each take seconds), and the stored choice found
// again in a fresh list.
#include "client/session/options/ProgramOptions.h"
#include "platform/devices/scanner/ScanTypes.h"

#include <QFuture>
#include <QList>
#include <QStringList>

namespace prismara {

struct AttachedDevices {
    QStringList printers;
    QList<devices::ScannerDevice> scanners;
    QString scannerError;   // SANE could not start or list: the list is empty
};

// Both lists, read on a pool thread.
QFuture<AttachedDevices> ListAttachedDevices();

// Where the stored choice is in the list: by name first (CUPS and SANE keep
// no order), else at the stored index, else -1 (none chosen).
int FindPrinter(const QStringList& printers, const DeviceChoice& stored);
int FindScanner(const QList<devices::ScannerDevice>& scanners, const DeviceChoice& stored);

} // namespace prismara
