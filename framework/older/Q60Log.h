#pragma once
#include <QString>
#include <stdexcept>

namespace prismara {

struct Q60LogError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Appends text as one line to the program's .LOG file, creating it when
// missing. Raises Q60LogError when the file cannot be written.
void AppendLogLine(const QString& text);

} // namespace prismara
