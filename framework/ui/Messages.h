#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace prismara {

class TQ11FormMsg;

// The bilingual message routines. The caller passes the text already in the
// interface language; titles, buttons and the question suffix follow the
// interface language.
//
// Where no box may open (a thread other than the GUI thread, or a headless
// program, see Headless.h) the text goes to the program log as
// "<routine>: <text>" and a question returns its default answer: Sure and
// SelectYes answer defaultYes, exactly what pressing Enter in the box gives.

// Information box with Ok; then the focus goes to control when given.
void ShowMsg(const QString& text, QWidget* control = nullptr);
// Error box with Ok; nothing at all for the text "Operation aborted" (any
// letter case). Then the focus goes to control when given.
void ShowError(const QString& text, QWidget* control = nullptr);
// ShowError, then the silent abort (EAbortSilent).
[[noreturn]] void ShowErrorAbort(const QString& text, QWidget* control = nullptr);
// Asks text followed by "Are you sure?" (Arabic "هل أنت متأكد؟"); true for Yes.
bool Sure(const QString& text, bool defaultYes = true);
// Asks text unchanged; true for Yes.
bool SelectYes(const QString& text, bool defaultYes = true);

// Asks text unchanged with Yes, No and Cancel; returns
// TQ11FormMsg::kResultOk (Yes), kResultNo or kResultCancel.
int AskYesNoCancel(const QString& text, bool defaultYes = true);

// Appends one line to the program log: the trace indent in blanks, then text.
void WriteTrace(const QString& text);
// The routines above trace their texts only while this switch is on (it
// starts off).
void SetMessageTrace(bool on);
void SetTraceIndent(int blanks);

// Makes core's ReportError show the error box.
void InstallMessageBoxErrorReporter();

// Test seam: when set (on the GUI thread), the routines build their box and
// hand it to the presenter instead of running it modally, headless or not.
// The presenter returns the modal result (TQ11FormMsg::kResultOk or
// kResultCancel). Pass an empty function to remove it.
using MessageBoxPresenter = std::function<int(TQ11FormMsg&)>;
void SetMessageBoxPresenterForTesting(MessageBoxPresenter presenter);

} // namespace prismara
