/*
 * Hands the older set's log lines to the framework's WriteLogLine unchanged.
 */
#include "framework/older/Q60Log.h"

#include "framework/core/Log.h"

namespace prismara {

void AppendLogLine(const QString& text)
{
    WriteLogLine(text);
}

} // namespace prismara
