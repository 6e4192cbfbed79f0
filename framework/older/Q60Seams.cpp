/*
 * Ends an action by throwing Q60SilentAbort, which unwinds to whoever catches it.
 */
#include "framework/older/Q60Seams.h"

namespace prismara {

void Q60RaiseSilentAbort()
{
    throw Q60SilentAbort();
}

} // namespace prismara
