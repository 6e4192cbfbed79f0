#include "framework/controls/InputErrors.h"

#include "framework/controls/FocusMoves.h"
#include "framework/core/Language.h"
#include "framework/ui/Messages.h"

#include <QApplication>
#include <QWidget>

namespace prismara {

namespace {

ControlErrorSink& Sink()
{
    static ControlErrorSink sink;
    return sink;
}

} // namespace

void SetControlErrorSinkForTesting(ControlErrorSink sink)
{
    Sink() = std::move(sink);
}

void ReportControlError(const QString& text, QWidget* control, bool abort)
{
    if (abort)
        AbortPendingAction();
    try {
        if (Sink())
            Sink()(text, control);
        else
            ShowError(text); // the framework's bilingual error box
    } catch (...) {
        // A box that fails to show must not take the control down with it.
    }
    if (control && control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

QString IncorrectNumberText()
{
    return LangText(QString::fromUtf8("الرقم غير صحيح."), QStringLiteral("Incorrect number."));
}

QString IncorrectTimeText()
{
    return LangText(QString::fromUtf8("الوقت غير صحيح."), QStringLiteral("Incorrect time."));
}

} // namespace prismara
