#pragma once
#include <QString>

namespace prismara {

// One line "YYYYMMDD:HHMM: <line>" in the program's .LOG file.
void WriteDatedLogLine(const QString& line) noexcept;
// The dated line's text without writing it (for tests and standard error).
QString DatedLogLine(const QString& line);

// A start-up message that an operator must see even without a desktop: the
// dated log line, and the same text on standard error.
void ReportStartupProblem(const QString& text) noexcept;

} // namespace prismara
