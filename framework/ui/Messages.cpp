/*
 * Shows the program's information, error and question boxes, and answers for the user where no box
 * can open. The public routines trace their text if tracing is on and then go through RunBox,
 * which chooses between a presenter, a modal box and a log line with the default answer. ShowMsg
 * and ShowError move the focus only after the box has closed. The trace settings are atomic
 * because these routines may be called from other threads, whereas the presenter is read only on
 * the GUI thread.
 */
#include "framework/ui/Messages.h"

#include "framework/core/ErrorHook.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/ui/Headless.h"
#include "framework/ui/Q11FormMsg.h"
#include "framework/ui/SilentAbort.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>

namespace prismara {

namespace {

std::atomic<bool> g_trace{false};
std::atomic<int> g_traceIndent{0};
MessageBoxPresenter g_presenter; // GUI thread only

struct Titles {
    const char16_t* english;
    const char16_t* arabic;
};
constexpr Titles kInfoTitle{u"Information", u"معلومات"};
constexpr Titles kErrorTitle{u"Error", u"خطأ"};
constexpr Titles kAlertTitle{u"Alert", u"تنبيه"};

QString TitleOf(const Titles& titles)
{
    return QString::fromUtf16(IsArabicUi() ? titles.arabic : titles.english);
}

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void TraceIfOn(const char* routine, const QString& text)
{
    if (g_trace.load())
        WriteTrace(QLatin1String(routine) + QLatin1String(": ") + text);
}

// Runs one box and returns its modal result; where no box may open, logs the
// text and returns the result of the default button.
int RunBox(const char* routine, TQ11FormMsg::Kind kind, const Titles& title, const QString& text,
           TQ11FormMsg::Buttons buttons, bool defaultYes)
{
    // The result for No depends on the buttons: a Yes/No box gives kResultCancel, a box with three
    // buttons kResultNo. Yes and Ok are both kResultOk, which is what Sure and SelectYes compare
    // with.
    const int defaultResult = (buttons == TQ11FormMsg::OkOnly || defaultYes) ? TQ11FormMsg::kResultOk
                              : buttons == TQ11FormMsg::YesNoCancel       ? TQ11FormMsg::kResultNo
                                                                          : TQ11FormMsg::kResultCancel;
    // The thread is tested first, so another thread never touches g_presenter. A presenter also
    // takes precedence over the check for a display.
    const bool presenter = OnGuiThread() && g_presenter;
    if (!presenter && !CanShowModalBoxes()) {
        QString line = QLatin1String(routine) + QLatin1String(": ") + text;
        if (buttons != TQ11FormMsg::OkOnly)
            line += defaultYes ? QLatin1String(" -> Yes (default answer)") : QLatin1String(" -> No (default answer)");
        WriteLogLine(line);
        return defaultResult;
    }
    // On the heap under the active window, so the box stays above it; the
    // guard covers a window that goes away while the box is open.
    QPointer<TQ11FormMsg> box = new TQ11FormMsg(QApplication::activeWindow(), kind, text);
    box->UseButtons(buttons, defaultYes);
    box->setWindowTitle(TitleOf(title));
    int result = TQ11FormMsg::kResultCancel;
    if (presenter) {
        const MessageBoxPresenter present = g_presenter; // the presenter may replace itself
        result = present(*box);
    } else {
        result = box->exec();
    }
    // If the parent window has already destroyed the box, the guard is null and deleting it does
    // nothing.
    delete box.data();
    return result;
}

// Failures of moving the focus (a hidden or disabled control) are ignored.
void FocusControl(QWidget* control)
{
    // Widgets may only be used on the GUI thread, so a call from elsewhere leaves the focus alone.
    if (!control || !OnGuiThread())
        return;
    if (control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

} // namespace

void ShowMsg(const QString& text, QWidget* control)
{
    // The control may be destroyed while the box is open; the guard then turns null and
    // FocusControl does nothing.
    QPointer<QWidget> target(control);
    TraceIfOn("ShowMsg", text);
    RunBox("ShowMsg", TQ11FormMsg::Information, kInfoTitle, text, TQ11FormMsg::OkOnly, true);
    FocusControl(target);
}

void ShowError(const QString& text, QWidget* control)
{
    // Tested before tracing, so an aborted operation leaves no trace line either.
    if (IsOperationAbortedText(text))
        return;
    QPointer<QWidget> target(control);
    TraceIfOn("ShowError", text);
    RunBox("ShowError", TQ11FormMsg::Error, kErrorTitle, text, TQ11FormMsg::OkOnly, true);
    FocusControl(target);
}

void ShowErrorAbort(const QString& text, QWidget* control)
{
    // The throw follows even when ShowError shows nothing or only logs, so callers can rely on not
    // getting control back.
    ShowError(text, control);
    throw EAbortSilent();
}

bool Sure(const QString& text, bool defaultYes)
{
    const QString question = IsArabicUi() ? QStringLiteral("هل أنت متأكد؟") : QStringLiteral("Are you sure?");
    // The question is part of the text that is traced, logged and shown: "Delete the record."
    // becomes "Delete the record. Are you sure?".
    const QString asked = text + QLatin1Char(' ') + question;
    TraceIfOn("Sure", asked);
    return RunBox("Sure", TQ11FormMsg::Question, kAlertTitle, asked, TQ11FormMsg::YesNo, defaultYes)
        == TQ11FormMsg::kResultOk;
}

int AskYesNoCancel(const QString& text, bool defaultYes)
{
    TraceIfOn("AskYesNoCancel", text);
    return RunBox("AskYesNoCancel", TQ11FormMsg::Question, kAlertTitle, text, TQ11FormMsg::YesNoCancel, defaultYes);
}

bool SelectYes(const QString& text, bool defaultYes)
{
    TraceIfOn("SelectYes", text);
    return RunBox("SelectYes", TQ11FormMsg::Question, kAlertTitle, text, TQ11FormMsg::YesNo, defaultYes)
        == TQ11FormMsg::kResultOk;
}

void WriteTrace(const QString& text)
{
    // Writes whether or not the trace switch is on; only TraceIfOn tests that. A negative indent
    // counts as none.
    WriteLogLine(QString(std::max(0, g_traceIndent.load()), QLatin1Char(' ')) + text);
}

void SetMessageTrace(bool on)
{
    g_trace.store(on);
}

void SetTraceIndent(int blanks)
{
    g_traceIndent.store(blanks);
}

void InstallMessageBoxErrorReporter()
{
    // Core code can report errors through this hook without depending on the user interface.
    SetErrorReporter([](const QString& text) { ShowError(text); });
}

void SetMessageBoxPresenterForTesting(MessageBoxPresenter presenter)
{
    g_presenter = std::move(presenter);
}

} // namespace prismara
