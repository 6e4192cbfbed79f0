#pragma once

namespace prismara {

// Ends the process at once with exit code 0: no forms are closed, no
// destructors or end-of-run code run. Waits (briefly) for a log or INI write
// in progress so that neither file is left half written. Does not return.
[[noreturn]] void HardExit() noexcept;

} // namespace prismara
