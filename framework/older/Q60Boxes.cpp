/*
 * Builds a Q60Box for each kind of message and hands it to a presenter, which shows it and returns
 * the answer. Errors and questions first pass through SoundOrSpeak; notices go straight to Show.
 * The presenter is shared state that a host can replace, but it serves the GUI thread alone.
 * StandardPresenter opens the framework's dialog, or writes to the log where no modal box can
 * open.
 */
#include "framework/older/Q60Boxes.h"

#include "framework/ui/Headless.h"
#include "framework/ui/Q11FormMsg.h"
#include "framework/ui/SilentAbort.h"

#include "framework/older/Q60Log.h"
#include "framework/older/Q60Speech.h"
#include "framework/older/Q60Text.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QThread>

namespace prismara {

namespace {

// Set once the log switch exists as a setting; nothing turns it on today.
constexpr bool kLogErrors = false;

// Without an application object this is false, so Show falls back to StandardPresenter.
bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The framework's message box, dressed as the older set's: its caption, and
// the side and button language of the text it shows.
bool StandardPresenter(const Q60Box& box)
{
    if (!CanShowModalBoxes()) {
        // No one to ask: errors go to the log, questions take their default.
        const bool question = box.kind == Q60BoxKind::Confirm || box.kind == Q60BoxKind::ConfirmPlain;
        // The captions carry padding blanks, so they are trimmed here: " Error " is logged as
        // "Error: " and the text.
        AppendLogLine(box.caption.trimmed() + QStringLiteral(": ") + box.text
                      + (question ? (box.defaultYes ? QStringLiteral(" -> Yes (default answer)")
                                                    : QStringLiteral(" -> No (default answer)"))
                                  : QString()));
        return !question || box.defaultYes;
    }
    // Confirm and ConfirmPlain both become Question; they differ only in the text that Ask has
    // already built.
    const TQ11FormMsg::Kind kind = box.kind == Q60BoxKind::Error    ? TQ11FormMsg::Error
                                 : box.kind == Q60BoxKind::Notice ? TQ11FormMsg::Information
                                                                  : TQ11FormMsg::Question;
    const bool question = kind == TQ11FormMsg::Question;
    // The active window is the parent and may be destroyed while exec runs, taking the dialog with
    // it. The QPointer is then null and the delete below does nothing.
    QPointer<TQ11FormMsg> dialog = new TQ11FormMsg(QApplication::activeWindow(), kind, box.text);
    dialog->UseButtons(question ? TQ11FormMsg::YesNo : TQ11FormMsg::OkOnly, box.defaultYes);
    dialog->setWindowTitle(box.caption);
    dialog->setLayoutDirection(box.arabic ? Qt::RightToLeft : Qt::LeftToRight);
    dialog->BtnOk()->setText(box.arabic ? QStringLiteral("موافق") : QStringLiteral("Ok"));
    dialog->BtnYes()->setText(box.arabic ? QStringLiteral("نعم") : QStringLiteral("Yes"));
    dialog->BtnNo()->setText(box.arabic ? QStringLiteral("لا") : QStringLiteral("No"));
    dialog->raise();
    dialog->activateWindow();
    const int result = dialog->exec();
    delete dialog.data();
    // Errors and notices answer true however they are closed. For a question, any result but
    // kResultOk counts as No.
    return !question || result == TQ11FormMsg::kResultOk;
}

Q60BoxPresenter& Presenter()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static Q60BoxPresenter presenter = StandardPresenter;
    return presenter;
}

// A replaced presenter serves the GUI thread only; other threads never ask.
bool Show(const Q60Box& box)
{
    return OnGuiThread() ? Presenter()(box) : StandardPresenter(box);
}

void SoundOrSpeak(const Q60Box& box)
{
    // Testing the switch first also prevents a loop: SpeakText with speech off reports through
    // ShowErrorMsg, which comes back here. With speech on, Arabic text is neither spoken nor
    // beeped.
    if (Q60SpeechIsOn()) {
        if (!box.arabic) SpeakText(box.text);
    } else {
        QApplication::beep();
    }
}

bool Ask(const QString& text, bool defaultYes, bool withQuestion)
{
    Q60Box box;
    box.kind = withQuestion ? Q60BoxKind::Confirm : Q60BoxKind::ConfirmPlain;
    // The language is taken from the caller's text before the question is appended, so caption,
    // question and buttons agree.
    box.arabic = ContainsArabic(text);
    box.caption = box.arabic ? QStringLiteral(" تنبيه ") : QStringLiteral(" Alert ");
    box.text = text;
    if (withQuestion)
        box.text += box.arabic ? QStringLiteral("\nهل أنت متأكد ؟") : QStringLiteral("\nAre you sure ?");
    box.defaultYes = defaultYes;
    SoundOrSpeak(box);
    return Show(box);
}

} // namespace

Q60BoxPresenter SetQ60BoxPresenter(Q60BoxPresenter presenter)
{
    // The moved-from function must not be called, so the next line assigns a new one at once. Call
    // this on the GUI thread, where Show reads the presenter. Passing the returned value back
    // later restores the earlier presenter.
    Q60BoxPresenter previous = std::move(Presenter());
    Presenter() = presenter ? std::move(presenter) : Q60BoxPresenter(StandardPresenter);
    return previous;
}

void ShowErrorMsg(const QString& text)
{
    if (kLogErrors)
        AppendLogLine(QStringLiteral("Error (") + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)
                      + QStringLiteral("): ") + text);
    Q60Box box;
    box.kind = Q60BoxKind::Error;
    box.arabic = ContainsArabic(text);
    box.caption = box.arabic ? QStringLiteral(" خطأ ") : QStringLiteral(" Error ");
    box.text = text;
    SoundOrSpeak(box);
    Show(box);
}

void ShowErrorMsgAbort(const QString& text)
{
    // The box is closed before Abort runs, so the user has seen the message by the time the action
    // ends.
    ShowErrorMsg(text);
    Abort();
}

void ShowErrorMsgPick(const QString& arabic, const QString& english, Qt::LayoutDirection mode)
{
    // The mode picks the text only; the box's direction still follows from the characters in that
    // text.
    ShowErrorMsg(mode == Qt::RightToLeft ? arabic : english);
}

void ShowErrorMsgPickAbort(const QString& arabic, const QString& english, Qt::LayoutDirection mode)
{
    ShowErrorMsgPick(arabic, english, mode);
    Abort();
}

void ShowQ60Notice(const QString& caption, const QString& text)
{
    // The arabic flag keeps its default, so a notice is laid out left to right with an "Ok"
    // button.
    Q60Box box;
    box.kind = Q60BoxKind::Notice;
    box.caption = caption;
    box.text = text;
    Show(box);
}

bool ConfirmMsg(const QString& text, bool defaultYes)
{
    return Ask(text, defaultYes, true);
}

bool ConfirmMsgPlain(const QString& text, bool defaultYes)
{
    return Ask(text, defaultYes, false);
}

} // namespace prismara
