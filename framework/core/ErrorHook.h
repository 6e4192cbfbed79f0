#pragma once
#include <QString>

#include <functional>

namespace prismara {

// Framework code below the user interface reports errors through here. The
// UI layer installs the bilingual error box; until then (and in headless
// programs) the text goes to the log as "Error: <text>".
void ReportError(const QString& text);

// An empty function restores the default. Safe from any thread; the reporter
// itself decides how to reach the main thread.
void SetErrorReporter(std::function<void(const QString&)> reporter);

} // namespace prismara
