/*
 * Builds this platform's backend table from four factories that can be called but return null
 * pointers.
 */
#include "platform/terminals/vendors/VendorInterfaces.h"

namespace prismara::terminals {

VendorBackends PlatformVendorBackends()
{
    VendorBackends b;
    // A callable lambda is needed: calling an empty std::function would throw
    // std::bad_function_call.
    b.handPunch = [] { return std::unique_ptr<IHandPunchDll>(); };
    b.iGuard = [] { return std::unique_ptr<IIGuardDll>(); };
    b.vp = [] { return std::unique_ptr<IVpDll>(); };
    b.amano = [] { return std::unique_ptr<IAmanoControl>(); };
    return b;
}

} // namespace prismara::terminals
