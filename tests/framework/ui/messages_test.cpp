/*
 * Checks the message routines in both of their forms: with a box, where a test presenter stands in
 * for the user, and headless, where the text goes to the log and questions take their default
 * answer. Further tests show the box itself to check its layout, keys and size. The rest cover
 * errors arriving from elsewhere: guarded slots, other threads and the core error reporter, with a
 * silent abort expected to leave no trace.
 */
#include "UiTestSupport.h"

#include "framework/core/ErrorHook.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Headless.h"
#include "framework/ui/Q11FormMsg.h"
#include "framework/ui/SilentAbort.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>

#include <functional>

namespace prismara {
namespace {

using testing::UiTest;

class MessagesTest : public UiTest {};

TEST_F(MessagesTest, HeadlessRoutinesLogTheirTextsInBothLanguages)
{
    // The expected lines exist only when no box can open, so the test stops here on a platform
    // with a real screen.
    ASSERT_TRUE(IsHeadless()) << "tests run on the offscreen platform";
    const struct {
        bool arabic;
        // Held as a function so that it runs after the case's language is set; the words "Are you
        // sure?" and their Arabic form are chosen at the time of the call.
        std::function<void()> call;
        QString line;
    } cases[] = {
        {false, [] { ShowMsg(QStringLiteral("Saved")); }, QStringLiteral("ShowMsg: Saved")},
        {false, [] { ShowError(QStringLiteral("Disk full")); }, QStringLiteral("ShowError: Disk full")},
        {false, [] { Sure(QStringLiteral("Delete the card.")); },
         QStringLiteral("Sure: Delete the card. Are you sure? -> Yes (default answer)")},
        {false, [] { SelectYes(QStringLiteral("Replace?"), false); },
         QStringLiteral("SelectYes: Replace? -> No (default answer)")},
        {true, [] { ShowMsg(QStringLiteral("تم الحفظ")); }, QStringLiteral("ShowMsg: تم الحفظ")},
        {true, [] { Sure(QStringLiteral("حذف البطاقة."), false); },
         QStringLiteral("Sure: حذف البطاقة. هل أنت متأكد؟ -> No (default answer)")},
    };
    for (const auto& c : cases) {
        // Starts each case with no log, so the comparison below also proves that exactly one line
        // was written.
        QFile::remove(LogFileName());
        UseArabic(c.arabic);
        c.call();
        EXPECT_EQ(LogLines(), QStringList{c.line});
    }
}

TEST_F(MessagesTest, HeadlessQuestionsAnswerTheirDefault)
{
    EXPECT_TRUE(Sure(QStringLiteral("x"), true));
    EXPECT_FALSE(Sure(QStringLiteral("x"), false));
    EXPECT_TRUE(SelectYes(QStringLiteral("x"), true));
    EXPECT_FALSE(SelectYes(QStringLiteral("x"), false));
}

TEST_F(MessagesTest, SilentAbortShowsNothing)
{
    int boxes = 0;
    // Counts the boxes and answers OK, so a box that should not appear shows up as a wrong count.
    SetMessageBoxPresenterForTesting([&](TQ11FormMsg&) { return ++boxes, TQ11FormMsg::kResultOk; });
    // The abort text is recognised whatever its letter case, even when it arrives as an ordinary
    // string.
    for (const QString& text : {QStringLiteral("Operation aborted"), QStringLiteral("OPERATION ABORTED"),
                                QString::fromUtf8(EAbortSilent().what())})
        ShowError(text);
    ReportException(QStringLiteral("Save"), std::make_exception_ptr(EAbortSilent()));
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(LogLines().isEmpty());

    EXPECT_THROW(ShowErrorAbort(QStringLiteral("Operation aborted")), EAbortSilent);
    // Both calls throw, but only a real message opens a box first, so the count ends at 1.
    EXPECT_THROW(ShowErrorAbort(QStringLiteral("No printer")), EAbortSilent);
    EXPECT_EQ(boxes, 1);
}

TEST_F(MessagesTest, RoutinesBuildTheBoxOfTheirKind)
{
    // A copy of what the box looked like, taken inside the presenter because the box may be gone
    // once the routine returns.
    struct Seen {
        TQ11FormMsg::Kind kind;
        QString title, text;
        bool ok, yes, no, cancel;
    };
    const struct {
        bool arabic;
        std::function<void()> call;
        Seen seen;
    } cases[] = {
        {false, [] { ShowMsg(QStringLiteral("Done")); },
         {TQ11FormMsg::Information, QStringLiteral("Information"), QStringLiteral("Done"), true, false, false, false}},
        {false, [] { ShowError(QStringLiteral("Bad")); },
         {TQ11FormMsg::Error, QStringLiteral("Error"), QStringLiteral("Bad"), true, false, false, false}},
        {false, [] { Sure(QStringLiteral("Delete?")); },
         {TQ11FormMsg::Question, QStringLiteral("Alert"), QStringLiteral("Delete? Are you sure?"), false, true, true, false}},
        {true, [] { SelectYes(QStringLiteral("استبدال؟")); },
         {TQ11FormMsg::Question, QStringLiteral("تنبيه"), QStringLiteral("استبدال؟"), false, true, true, false}},
        {true, [] { ShowError(QStringLiteral("خطأ ما")); },
         {TQ11FormMsg::Error, QStringLiteral("خطأ"), QStringLiteral("خطأ ما"), true, false, false, false}},
    };
    for (const auto& c : cases) {
        UseArabic(c.arabic);
        // Starts empty for each case, so a routine that opens no box fails on the title instead of
        // passing with the previous case's values.
        Seen seen{};
        SetMessageBoxPresenterForTesting([&](TQ11FormMsg& box) {
            // The box has not been shown by this presenter, and isVisible would be false for every
            // button. isHidden tells only whether a button was explicitly hidden, which is what
            // the button choice controls.
            seen = {box.kind(), box.windowTitle(), box.text(), !box.BtnOk()->isHidden(), !box.BtnYes()->isHidden(),
                    !box.BtnNo()->isHidden(), !box.BtnCancel()->isHidden()};
            return TQ11FormMsg::kResultOk;
        });
        c.call();
        EXPECT_EQ(seen.kind, c.seen.kind) << c.seen.text.toStdString();
        EXPECT_EQ(seen.title, c.seen.title);
        EXPECT_EQ(seen.text, c.seen.text);
        EXPECT_EQ(seen.ok, c.seen.ok);
        EXPECT_EQ(seen.yes, c.seen.yes);
        EXPECT_EQ(seen.no, c.seen.no);
        EXPECT_EQ(seen.cancel, c.seen.cancel);
    }
}

TEST_F(MessagesTest, QuestionsAreTrueOnlyForYes)
{
    // The 0 matches neither answer and must still count as no, so an unexpected result never
    // confirms a question.
    for (int result : {TQ11FormMsg::kResultOk, TQ11FormMsg::kResultCancel, 0}) {
        SetMessageBoxPresenterForTesting([result](TQ11FormMsg&) { return result; });
        EXPECT_EQ(Sure(QStringLiteral("x")), result == TQ11FormMsg::kResultOk);
        EXPECT_EQ(SelectYes(QStringLiteral("x")), result == TQ11FormMsg::kResultOk);
    }
}

TEST_F(MessagesTest, ArabicBoxPutsYesOnTheRightAndEnglishOnTheLeft)
{
    for (bool arabic : {false, true}) {
        UseArabic(arabic);
        TQ11FormMsg box(nullptr, TQ11FormMsg::Question, QStringLiteral("Delete?"));
        box.UseButtons(TQ11FormMsg::YesNo, true);
        // The buttons get their final places only once the box is shown and its events have run;
        // positions read earlier would say nothing about the layout.
        box.show();
        QApplication::processEvents();
        // Measured in the box's own coordinates, so the two stay comparable even if the buttons
        // sit inside another container.
        const int yes = box.BtnYes()->mapTo(&box, QPoint()).x();
        const int no = box.BtnNo()->mapTo(&box, QPoint()).x();
        EXPECT_EQ(yes > no, arabic);
        EXPECT_EQ(box.BtnYes()->text(), arabic ? QStringLiteral("نعم") : QStringLiteral("Yes"));
        EXPECT_EQ(box.BtnNo()->text(), arabic ? QStringLiteral("لا") : QStringLiteral("No"));
        EXPECT_EQ(box.Info()->font().bold(), arabic);
    }
}

TEST_F(MessagesTest, EnterAnswersWithTheDefaultButtonAndEscapeWithNo)
{
    // In a box with only Yes and No, the No button ends with kResultCancel, the same result as
    // Escape. The three-button box has its own kResultNo instead.
    const struct {
        bool defaultYes;
        int key;
        int result;
    } cases[] = {
        {true, Qt::Key_Return, TQ11FormMsg::kResultOk},
        {false, Qt::Key_Return, TQ11FormMsg::kResultCancel},
        {true, Qt::Key_Escape, TQ11FormMsg::kResultCancel},
    };
    for (const auto& c : cases) {
        TQ11FormMsg box(nullptr, TQ11FormMsg::Question, QStringLiteral("Go on?"));
        box.UseButtons(TQ11FormMsg::YesNo, c.defaultYes);
        box.show();
        box.activateWindow();
        QApplication::processEvents();
        // The key goes to the focused widget, as a real key press would, since Enter depends on
        // which button has the focus. If nothing has it, the box receives the key directly.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&box),
                        Qt::Key(c.key));
        EXPECT_EQ(box.result(), c.result) << "defaultYes " << c.defaultYes << " key " << c.key;
    }
}

TEST_F(MessagesTest, YesNoCancelBoxTellsTheThreeAnswersApart)
{
    const struct {
        const char* button;
        int result;
    } cases[] = {{"BtnYes", TQ11FormMsg::kResultOk}, {"BtnNo", TQ11FormMsg::kResultNo},
                 {"BtnCancel", TQ11FormMsg::kResultCancel}};
    for (const auto& c : cases) {
        SetMessageBoxPresenterForTesting([&](TQ11FormMsg& box) {
            // isVisibleTo asks whether a button would appear once the box is shown, so it works
            // here before the box is on screen.
            for (QPushButton* b : {box.BtnYes(), box.BtnNo(), box.BtnCancel()})
                EXPECT_TRUE(b->isVisibleTo(&box)) << b->objectName().toStdString();
            EXPECT_FALSE(box.BtnOk()->isVisibleTo(&box));
            // The click stores the answer in the box, and the presenter passes that on, so the
            // real button wiring is tested and not a made-up result.
            box.findChild<QPushButton*>(QLatin1String(c.button))->click();
            return box.result();
        });
        EXPECT_EQ(AskYesNoCancel(QStringLiteral("Save Changes to a.png?")), c.result) << c.button;
    }
    // Without a presenter the routine falls back to the headless answer. A false default then
    // means No, not Cancel, so nothing is called off by accident.
    SetMessageBoxPresenterForTesting({});
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("x"), true), TQ11FormMsg::kResultOk) << "headless: the default";
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("x"), false), TQ11FormMsg::kResultNo);
}

TEST_F(MessagesTest, BoxGrowsWithItsText)
{
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    TQ11FormMsg shortBox(nullptr, TQ11FormMsg::Information, QStringLiteral("Done"));
    // The designed height is the lower limit, which a one-word text does not exceed.
    EXPECT_EQ(shortBox.height(), TQ11FormMsg::kDesignedHeight);

    const QString longText = QString(QStringLiteral("A long message that wraps over several lines. ")).repeated(40);
    TQ11FormMsg longBox(nullptr, TQ11FormMsg::Information, longText);
    EXPECT_GT(longBox.height(), TQ11FormMsg::kDesignedHeight);
    // The division comes first and drops the remainder: on a screen 800 pixels wide, 800 / 3 * 2
    // is 532, and the designed width is allowed on top of that.
    EXPECT_LE(longBox.width(), screenWidth / 3 * 2 + TQ11FormMsg::kDesignedWidth);
    EXPECT_GT(longBox.width(), screenWidth / 3);
    // Centred across, a third of the way down.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(longBox.x(), (screen.width() - longBox.width()) / 2);
    // It is the free height that is divided: a box 200 pixels high on a screen of 800 starts at
    // (800 - 200) / 3 = 200.
    EXPECT_EQ(longBox.y(), (screen.height() - longBox.height()) / 3);
}

TEST_F(MessagesTest, GuardedSlotReportsFailuresAndSwallowsTheSilentAbort)
{
    QPushButton button;
    int calls = 0;
    bool lastChecked = false;
    // The wrapper passes the checked flag on to a function that takes it; the second connection
    // below shows that one without parameters is accepted too.
    QObject::connect(&button, &QPushButton::clicked, &button, GuardedSlot(QStringLiteral("Print"), [&](bool checked) {
        ++calls;
        lastChecked = checked;
        // The first click fails with an ordinary error and the second with a silent abort, so one
        // slot covers both ways out.
        if (calls == 1)
            throw std::runtime_error("Printer offline");
        Abort();
    }));
    QObject::connect(&button, &QPushButton::clicked, &button,
                     GuardedSlot(QStringLiteral("Count"), [&] { ++calls; }));
    button.click();
    button.click();
    // Two clicks reach two slots each. The second slot runs although the first one threw, because
    // the wrapper lets no exception out into Qt's signal handling.
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(lastChecked);
    // Both lines belong to the first click: one with the name given to the slot, one from the
    // error routine. The abort on the second click adds nothing.
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("Print: Printer offline"), QStringLiteral("ShowError: Printer offline")}));
}

TEST_F(MessagesTest, OtherThreadsNeverOpenABox)
{
    int boxes = 0;
    SetMessageBoxPresenterForTesting([&](TQ11FormMsg&) { return ++boxes, TQ11FormMsg::kResultOk; });
    // Starts as true so that the false expected below must come from the worker's call.
    bool answer = true;
    QThread* worker = QThread::create([&] {
        ShowError(QStringLiteral("from a session"));
        answer = Sure(QStringLiteral("Go?"), false);
    });
    worker->start();
    // Waiting for the thread to end makes it sound to read boxes and answer afterwards without a
    // lock.
    worker->wait();
    delete worker;
    // A presenter is set, yet it must not be called: off the main thread the routines take the
    // headless path, writing to the log and returning the default.
    EXPECT_EQ(boxes, 0);
    EXPECT_FALSE(answer);
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("ShowError: from a session"),
                                       QStringLiteral("Sure: Go? Are you sure? -> No (default answer)")}));
}

TEST_F(MessagesTest, CoreErrorsReachTheErrorBox)
{
    int boxes = 0;
    SetMessageBoxPresenterForTesting([&](TQ11FormMsg& box) {
        // These checks run only if a box is opened, so the count at the end is what proves that
        // they ran at all.
        EXPECT_EQ(box.kind(), TQ11FormMsg::Error);
        EXPECT_EQ(box.text(), QStringLiteral("INI file is read-only"));
        return ++boxes, TQ11FormMsg::kResultOk;
    });
    InstallMessageBoxErrorReporter();
    ReportError(QStringLiteral("INI file is read-only"));
    // TearDown resets the presenter but not this reporter, so the test has to remove it itself.
    SetErrorReporter({});
    EXPECT_EQ(boxes, 1);
}

TEST_F(MessagesTest, HeadlessSwitchAndTrace)
{
    SetHeadless(true);
    EXPECT_TRUE(IsHeadless());
    EXPECT_FALSE(CanShowModalBoxes());
    // The fixture does not reset the switch or the trace indent, so both are put back here.
    SetHeadless(false);

    SetTraceIndent(2);
    WriteTrace(QStringLiteral("step"));
    SetTraceIndent(0);
    // An indent of 2 puts two spaces before the text, and LogLines keeps them.
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("  step")});
}

} // namespace
} // namespace prismara
