#include "framework/core/Rounding.h"

#include <cmath>

namespace prismara {

std::int64_t RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even
    // unless someone changed it; be explicit instead of relying on that.
    const double floorValue = std::floor(value);
    const double diff = value - floorValue;
    double result;
    if (diff > 0.5)
        result = floorValue + 1.0;
    else if (diff < 0.5)
        result = floorValue;
    else
        result = std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
    return static_cast<std::int64_t>(result);
}

} // namespace prismara
