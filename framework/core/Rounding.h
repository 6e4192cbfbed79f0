#pragma once
#include <cstdint>

namespace prismara {

// The original rounded half to even ("banker's rounding"): 2.5 -> 2, 3.5 -> 4.
// Every place that rounds the way the original did goes through here, never qRound.
std::int64_t RoundHalfEven(double value);

} // namespace prismara
