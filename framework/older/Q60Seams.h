#pragma once
// The framework's silent abort as the older set raises it, kept in one place.
#include <stdexcept>

namespace prismara {

struct Q60SilentAbort : std::runtime_error {
    Q60SilentAbort() : std::runtime_error("Operation aborted") {}
};

// Ends the current action; shown nowhere.
[[noreturn]] void Q60RaiseSilentAbort();

} // namespace prismara
