#pragma once

// The scanners SANE can reach, and the choice of one by name. Lists can take
// a few seconds when network backends are configured: call them off the
// user-interface thread where that matters (the scanner dialog does).

#include "platform/devices/scanner/ScanTypes.h"

namespace prismara::devices {

// Every scanner SANE knows, local and network. Throws DeviceError when SANE
// cannot start.
QList<ScannerDevice> ListScanners();

// The device named name; when no device has that name, the one at index
// (the older setting), else the first. -1 with an empty list.
int ChooseScanner(const QList<ScannerDevice>& devices, const QString& name, int index);

} // namespace prismara::devices
