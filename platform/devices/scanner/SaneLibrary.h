#pragma once

// SANE is started once for the process (sane_init reads SANE_CONFIG_DIR then)
// and its global calls are serialised: sane_init, sane_get_devices and
// sane_open are not safe to run from two threads at once.

#include <QString>

#include <mutex>

namespace prismara::devices::sane {

// Starts SANE on first use; throws DeviceError when it cannot.
void EnsureStarted();
std::mutex& GlobalMutex();
// The text of a SANE status, e.g. "Document feeder jammed".
QString StatusText(int status);

} // namespace prismara::devices::sane
