#include "server/core/DataModule.h"

namespace prismara {

TDM& DM()
{
    static TDM module;
    return module;
}

} // namespace prismara
