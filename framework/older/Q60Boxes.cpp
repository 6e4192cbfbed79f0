#include "framework/older/Q60Boxes.h"

#include "framework/older/Q60Log.h"
#include "framework/older/Q60Seams.h"
#include "framework/older/Q60Speech.h"
#include "framework/older/Q60Text.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace prismara {

namespace {

// Set once the log switch exists as a setting; nothing turns it on today.
constexpr bool kLogErrors = false;

bool CanShowBox()
{
    return Q60CanShowDialogs();
}

} // namespace

bool Q60CanShowDialogs()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

namespace {

bool StandardPresenter(const Q60Box& box)
{
    if (!CanShowBox()) {
        // No one to ask: errors go to the log, questions take their default.
        if (box.kind == Q60BoxKind::Error || box.kind == Q60BoxKind::Notice) {
            AppendLogLine(box.caption.trimmed() + QStringLiteral(": ") + box.text);
            return true;
        }
        return box.defaultYes;
    }
    const QMessageBox::Icon icon = box.kind == Q60BoxKind::Error    ? QMessageBox::Critical
                                 : box.kind == Q60BoxKind::Notice ? QMessageBox::Information
                                                                  : QMessageBox::Question;
    QMessageBox mb(icon,
                   box.caption, box.text, QMessageBox::NoButton, QApplication::activeWindow());
    mb.setWindowModality(Qt::ApplicationModal);
    mb.setLayoutDirection(box.arabic ? Qt::RightToLeft : Qt::LeftToRight);
    if (box.kind == Q60BoxKind::Error || box.kind == Q60BoxKind::Notice) {
        mb.addButton(box.arabic ? QStringLiteral("موافق") : QStringLiteral("OK"), QMessageBox::AcceptRole);
        mb.exec();
        return true;
    }
    QPushButton* yes = mb.addButton(box.arabic ? QStringLiteral("نعم") : QStringLiteral("Yes"), QMessageBox::YesRole);
    QPushButton* no = mb.addButton(box.arabic ? QStringLiteral("لا") : QStringLiteral("No"), QMessageBox::NoRole);
    mb.setDefaultButton(box.defaultYes ? yes : no);
    mb.setEscapeButton(no);
    mb.raise();
    mb.activateWindow();
    mb.exec();
    return mb.clickedButton() == yes;
}

Q60BoxPresenter& Presenter()
{
    static Q60BoxPresenter presenter = StandardPresenter;
    return presenter;
}

void SoundOrSpeak(const Q60Box& box)
{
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
    box.arabic = ContainsArabic(text);
    box.caption = box.arabic ? QStringLiteral(" تنبيه ") : QStringLiteral(" Alert ");
    box.text = text;
    if (withQuestion)
        box.text += box.arabic ? QStringLiteral("\nهل أنت متأكد ؟") : QStringLiteral("\nAre you sure ?");
    box.defaultYes = defaultYes;
    SoundOrSpeak(box);
    return Presenter()(box);
}

} // namespace

Q60BoxPresenter SetQ60BoxPresenter(Q60BoxPresenter presenter)
{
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
    Presenter()(box);
}

void ShowErrorMsgAbort(const QString& text)
{
    ShowErrorMsg(text);
    Q60RaiseSilentAbort();
}

void ShowErrorMsgPick(const QString& arabic, const QString& english, Qt::LayoutDirection mode)
{
    ShowErrorMsg(mode == Qt::RightToLeft ? arabic : english);
}

void ShowErrorMsgPickAbort(const QString& arabic, const QString& english, Qt::LayoutDirection mode)
{
    ShowErrorMsgPick(arabic, english, mode);
    Q60RaiseSilentAbort();
}

void ShowQ60Notice(const QString& caption, const QString& text)
{
    Q60Box box;
    box.kind = Q60BoxKind::Notice;
    box.caption = caption;
    box.text = text;
    Presenter()(box);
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
