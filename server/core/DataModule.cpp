#include "server/core/DataModule.h"

namespace prismara {

TDM& DM()
{
    // Never destroyed: sessions' threads may still hold per-thread
    // connections while static destructors run, and the connection's
    // destructor needs thread-local state that is gone by then. The program
    // closes the connection itself in its orderly shut-down.
    static TDM* module = new TDM;
    return *module;
}

} // namespace prismara
