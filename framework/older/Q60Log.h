#pragma once
#include <QString>

namespace prismara {

// Appends text as one line to the program's .LOG file, creating it when
// missing. Like every log write it never fails the caller's work.
void AppendLogLine(const QString& text);

} // namespace prismara
