/*
 * Requests both write holds with a limit of 2000 ms each, then ends the process even if a step
 * throws.
 */
#include "framework/core/HardExit.h"

#include "framework/core/IniSettings.h"
#include "framework/core/Log.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace prismara {

void HardExit() noexcept
{
    try {
        constexpr int kWaitMs = 2000;
        HoldLogWritesForExit(kWaitMs);
        HoldIniWritesForExit(kWaitMs);
        if (QCoreApplication::instance())
            QCoreApplication::quit();
    } catch (...) {
    }
    // _exit() does not flush stdio buffers, so pending output is written out here.
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace prismara
