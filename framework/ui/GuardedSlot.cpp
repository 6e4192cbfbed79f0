/*
 * Turns a caught exception into a log line and an error box. It is rethrown here to find its type,
 * and the silent abort ends the matter without a report.
 */
#include "framework/ui/GuardedSlot.h"

#include "framework/core/Log.h"
#include "framework/ui/Messages.h"
#include "framework/ui/SilentAbort.h"

namespace prismara {

void ReportException(const QString& context, std::exception_ptr error) noexcept
{
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const EAbortSilent&) {
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unexpected error");
    }
    try {
        // Logged before the box opens, so the record does not depend on the box.
        WriteLogLine(context + QLatin1String(": ") + message);
        ShowError(message);
    } catch (...) {
        // Reporting must never throw back into the event loop.
    }
}

} // namespace prismara
