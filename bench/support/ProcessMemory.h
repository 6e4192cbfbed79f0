#pragma once
// A process's memory as the kernel counts it (/proc/<pid>/status), for the
// benches that watch a server's or their own footprint.
#include <QtGlobal>

namespace prismara::bench {

// The field ("VmRSS", "VmHWM", ...) in KiB of process `pid` (0: this
// process); -1 when the process or the field is gone.
long StatusKiB(const char* field, qint64 pid = 0);

inline long ResidentKiB(qint64 pid = 0) { return StatusKiB("VmRSS", pid); }
inline long PeakKiB(qint64 pid = 0) { return StatusKiB("VmHWM", pid); }

} // namespace prismara::bench
