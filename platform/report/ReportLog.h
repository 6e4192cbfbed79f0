#pragma once

#include <QString>

#include <functional>

namespace prismara::report {

// Where the report module writes its log lines; the program passes its own
// log writer, tests collect the lines. An empty sink drops them.
using LogSink = std::function<void(const QString& line)>;

inline void writeLog(const LogSink& sink, const QString& line)
{
    if (sink)
        sink(line);
}

} // namespace prismara::report
