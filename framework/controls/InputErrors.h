#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace prismara {

// How a control reports refused input (a bad number, a bad time, a failed
// data action): the framework's error box, then the focus back on `control`.
// With `abort`, the action that was taking the focus away is cancelled too
// (see ReleaseFocus). Never throws.
void ReportControlError(const QString& text, QWidget* control, bool abort = false);

// Tests replace the box with a recorder; pass an empty function to restore.
using ControlErrorSink = std::function<void(const QString& text, QWidget* control)>;
void SetControlErrorSinkForTesting(ControlErrorSink sink);

// The two input messages of the entry controls, in the interface language.
QString IncorrectNumberText();
QString IncorrectTimeText();

} // namespace prismara
