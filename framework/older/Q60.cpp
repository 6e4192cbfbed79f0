#include "framework/older/Q60.h"

#include "framework/core/AppPaths.h"

namespace prismara {

void InitQ60()
{
    // The same process settings as the framework's own start-up; the hand
    // cursor it would have loaded is the framework's (none ships here).
    InitAppPaths();
}

} // namespace prismara
