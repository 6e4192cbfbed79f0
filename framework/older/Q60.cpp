#include "framework/older/Q60.h"

namespace prismara {

void InitQ60()
{
    // Nothing of its own: the framework's start-up makes the process settings
    // and installs the hand cursor that the older set would have loaded.
}

} // namespace prismara
