#pragma once
#include <QString>

namespace prismara {

// Appends line (plus a line break, no time stamp) to LogFileName(). Safe from
// any thread; never throws: a log that cannot be written is not a reason to
// fail the work that wanted to log.
void WriteLogLine(const QString& line) noexcept;

// Waits for a log write in progress and keeps new ones from starting; only
// for the exit path that ends the process right after.
bool HoldLogWritesForExit(int timeoutMs);

} // namespace prismara
