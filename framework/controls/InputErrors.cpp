#include "framework/controls/InputErrors.h"

#include "framework/controls/FocusMoves.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace prismara {

namespace {

ControlErrorSink& Sink()
{
    static ControlErrorSink sink;
    return sink;
}

void ShowBox(const QString& text, QWidget* control)
{
    QMessageBox box(QMessageBox::Critical, UiText("Error", QString::fromUtf8("خطأ")), text,
                    QMessageBox::Ok, control ? control->window() : nullptr);
    box.setLayoutDirection(QApplication::layoutDirection());
    box.exec();
}

} // namespace

QString UiText(const QString& english, const QString& arabic)
{
    return QApplication::layoutDirection() == Qt::RightToLeft ? arabic : english;
}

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
            ShowBox(text, control);
    } catch (...) {
        // A box that fails to show must not take the control down with it.
    }
    if (control && control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

QString IncorrectNumberText()
{
    return UiText(QStringLiteral("Incorrect number."), QString::fromUtf8("الرقم غير صحيح."));
}

QString IncorrectTimeText()
{
    return UiText(QStringLiteral("Incorrect time."), QString::fromUtf8("الوقت غير صحيح."));
}

} // namespace prismara
