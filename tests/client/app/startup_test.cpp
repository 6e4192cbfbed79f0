/*
 * Drives the client's start from the version check through login, settings and user switching, and
 * checks what ends the program and what lets it go on. Tests that need a server start one and
 * write the client ini, create the main form with its timer stopped, and call TimerTimer
 * themselves, so that start-up runs at a known moment. TimerTimer blocks while a dialog is modal,
 * so a timer prepared beforehand has to answer from inside the dialog's event loop. The fixture
 * catches message boxes and program ends and keeps them as a list and a counter. CurrentUser,
 * FormatSettings and the layout direction are global to the process, so tests reset or restore
 * what they depend on.
 */
#include "tests/support/server/ServerProcess.h"
#include "tests/support/server/SqliteFile.h"
#include "OtherVersionServer.h"

#include "client/app/ClientMainForm.h"
#include "client/app/StartUp.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/SecLogin.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/skin/SkinnedButtons.h"
#include "framework/skin/WinColor.h"
#include "framework/ui/AppAbout.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "framework/ui/Tx11Form.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace prismara {
namespace {

using testing::ServerProcess;
using testing::OtherVersionServer;

// Answers the login dialog with the given passwords, one per showing.
class LoginDriver {
public:
    // The defaults fit the administrator login with the OK button; pressReturn sends the Return
    // key to the password box instead.
    explicit LoginDriver(QStringList passwords, QString userName = QStringLiteral("Admin"), bool pressReturn = false)
        : passwords_(std::move(passwords)), userName_(std::move(userName)), pressReturn_(pressReturn)
    {
        timer_.setInterval(20);
        // The slot captures this. The timer is a member and dies with the driver, so no tick can
        // reach a destroyed object.
        QObject::connect(&timer_, &QTimer::timeout, [this] { poke(); });
        timer_.start();
    }
    int dialogsSeen() const { return seen_; }
    bool passwordBoxHadFocus() const { return passwordFocus_; }
    // The login box as first seen showed the skin's own OK button.
    bool okWasSkinned() const { return skinnedOk_; }

private:
    // Runs every 20 ms and does nothing unless a login dialog is the active modal window. The
    // driver can therefore be created long before the dialog appears, and message boxes or other
    // dialogs do not use up a password.
    void poke()
    {
        auto* login = qobject_cast<TSecLogin*>(QApplication::activeModalWidget());
        if (!login)
            return;
        // One dialog can be met by several ticks, for example after a wrong password. Comparing
        // with the last pointer keeps it from being counted twice.
        if (login != last_) {
            last_ = login;
            ++seen_;
            // Has to be read before the user name is filled in below, otherwise it would be true
            // for any dialog. What is recorded is that the box already held the expected name; a
            // later dialog overwrites the result.
            passwordFocus_ = login->XUserName()->text() == userName_;
            auto* ok = login->findChild<TsSpeedButtonMod*>(QStringLiteral("btnOk"));
            // The skin shows its own button and hides the plain one, so both halves must hold:
            // btnOk visible and BtnOk hidden.
            skinnedOk_ = ok && ok->isVisible() && login->BtnOk()->isHidden();
        }
        // Out of passwords: cancel, so that an unexpected further login attempt ends instead of
        // blocking the test forever.
        if (passwords_.isEmpty()) {
            login->BtnCancel()->click();
            return;
        }
        login->XUserName()->setText(userName_);
        // The password leaves the list before the dialog is confirmed, so the next tick goes on
        // with the next one. With {"wrong", "123"} the first confirmation fails and the second
        // logs in.
        login->XPassword()->setText(passwords_.takeFirst());
        if (pressReturn_) {
            login->XPassword()->setFocus();
            QTest::keyClick(login->XPassword(), Qt::Key_Return);
        } else {
            // click() works on a hidden button too, so this path also serves a skinned dialog.
            login->BtnOk()->click();
        }
    }

    QTimer timer_;
    QStringList passwords_;
    QString userName_;
    bool pressReturn_ = false;
    TSecLogin* last_ = nullptr;
    int seen_ = 0;
    bool passwordFocus_ = false;
    bool skinnedOk_ = false;
};

// Gives each test its own application folder, and so its own ini, and replaces the two things that
// would stop an unattended run: ending the program and showing message boxes.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolderForTesting(dir_.path());
        // Start-up asks for the end of the program through this hook. Counting the calls keeps the
        // test process alive and lets a test tell one end from none or two.
        SetProgramEnder([this] { ++ended_; });
        // No box appears on screen: the text is stored in order and the answer is OK or Cancel as
        // answerYes_ says at that moment.
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            boxes_ << box.text();
            return answerYes_ ? TQ11FormMsg::kResultOk : TQ11FormMsg::kResultCancel;
        });
        // The logged-in user is global, so a name left by an earlier test could make a failed
        // login look like a good one.
        CurrentUser = TzSecUserInfo{};
    }
    void TearDown() override
    {
        // Close the connection while the hooks are still in place. They capture the fixture, so
        // they are taken out before it is destroyed.
        client::DM().CloseConnection();
        SetMessageBoxPresenterForTesting({});
        SetProgramEnder({});
        SetAppFolderForTesting(QString());
    }
    std::unique_ptr<TClientMainForm> makeMainForm()
    {
        auto form = std::make_unique<TClientMainForm>();
        // Without this the form's own timer could run the start step a second time inside a
        // dialog's event loop, next to the direct TimerTimer call.
        form->Timer()->stop();
        return form;
    }

    QTemporaryDir dir_;
    int ended_ = 0;
    bool answerYes_ = true;
    QStringList boxes_;
};

TEST_F(StartUpTest, WrongServerVersionEndsBeforeLogin)
{
    OtherVersionServer server(QStringLiteral("1.0.62"));
    server.writeClientIni();
    // The driver holds a usable password on purpose: a login box shown by mistake would be
    // answered and counted, and not just hang.
    LoginDriver driver({QStringLiteral("123")});
    auto form = makeMainForm();
    EXPECT_FALSE(form->TimerTimer());
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(driver.dialogsSeen(), 0);
    EXPECT_EQ(server.loginAttempts(), 0);
    ASSERT_FALSE(boxes_.isEmpty());
    EXPECT_EQ(boxes_.last(), QStringLiteral("The Server version and client version are not the same."));
}

TEST_F(StartUpTest, ThreeWrongPasswordsEndTheProgram)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    LoginDriver driver({QStringLiteral("bad1"), QStringLiteral("bad2"), QStringLiteral("bad3")});
    auto form = makeMainForm();
    EXPECT_FALSE(form->TimerTimer());
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(boxes_.count(QStringLiteral("Incorrect user name or password.")), 3);
    // The name is stored only after a successful login, so three failures leave the ini without
    // one and the settings unloaded.
    EXPECT_TRUE(ReadIniSetting(QStringLiteral("Login"), QStringLiteral("User name"), QString()).toString().isEmpty());
    EXPECT_FALSE(GeneralSettingsLoaded());
}

TEST_F(StartUpTest, RightPasswordLogsInRemembersTheUserAndCreatesMissingSettings)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    LoginDriver driver({QStringLiteral("wrong"), QStringLiteral("123")});
    auto form = makeMainForm();
    EXPECT_TRUE(form->TimerTimer());
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(boxes_.count(QStringLiteral("Incorrect user name or password.")), 1);
    EXPECT_EQ(CurrentUser.User_name, QStringLiteral("Admin"));
    EXPECT_TRUE(CurrentUser.Print_Report);
    EXPECT_EQ(ReadIniSetting(QStringLiteral("Login"), QStringLiteral("User name"), QString()).toString(),
              QStringLiteral("Admin"));
    EXPECT_TRUE(GeneralSettingsLoaded());
    const QString db = server.databaseFile();
    // These values are read from the database file and not through the client, which proves that
    // the missing rows were really written there.
    EXPECT_GE(testing::SettingsRowCount(db), 31);
    EXPECT_EQ(testing::SettingValue(db, 109), QStringLiteral("5"));
    EXPECT_EQ(testing::SettingValue(db, 118), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(testing::SettingValue(db, 128), QStringLiteral("True"));
}

TEST_F(StartUpTest, StoredSettingsAreReadAndEmptyValuesGiveDefaults)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    const QString db = server.databaseFile();
    // The rows may already exist. Deleting them first leaves exactly one row per id with the
    // values inserted below.
    testing::ExecSql(db, QStringLiteral("delete from Settings where Setting_id in (109, 119, 130)"));
    testing::ExecSql(db, QStringLiteral("insert into Settings values (109, 'BadgeDigits', '7', 0, 0)"));
    testing::ExecSql(db, QStringLiteral("insert into Settings values (130, 'OverTimeScale', '1.5', 0, 0)"));
    testing::ExecSql(db, QStringLiteral("insert into Settings values (119, 'DateSeparator', '', 0, 0)"));
    server.writeClientIni();
    LoginDriver driver({QStringLiteral("123")});
    auto form = makeMainForm();
    ASSERT_TRUE(form->TimerTimer());
    EXPECT_EQ(GeneralSetup.BadgeDigits, 7);
    EXPECT_DOUBLE_EQ(GeneralSetup.OverTimeScale, 1.5);
    // The default replaces the empty value in memory only; the last check of the test confirms
    // that the row stays empty.
    EXPECT_EQ(GeneralSetup.DateSeparator, QStringLiteral("-"));
    EXPECT_EQ(testing::SettingValue(db, 119), QString());   // the row itself is not changed
}

TEST_F(StartUpTest, StoredUserNameIsOfferedAgain)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    WriteIniSetting(QStringLiteral("Login"), QStringLiteral("User name"), QStringLiteral("Admin"));
    LoginDriver driver({QStringLiteral("123")});
    auto form = makeMainForm();
    EXPECT_TRUE(form->TimerTimer());
    // Despite its name, this getter reports that the box opened with the stored user name already
    // in it.
    EXPECT_TRUE(driver.passwordBoxHadFocus());
}

TEST_F(StartUpTest, LoginBoxAndMainWindowTakeTheTheme)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    // Written before the form is created, because the colour is expected as soon as the form is
    // shown, before any login.
    WriteIniSetting(QStringLiteral("MainTheme"), QStringLiteral("SetupData.MenuBackground"), 0x00336699);
    // Uses Return because the plain OK button is hidden under the skin; the key must still reach
    // the login.
    LoginDriver driver({QStringLiteral("123")}, QStringLiteral("Admin"), true);
    auto form = makeMainForm();
    form->show();
    EXPECT_EQ(form->palette().color(form->backgroundRole()), ColorFromWin(0x00336699));
    EXPECT_TRUE(form->TimerTimer());
    EXPECT_TRUE(driver.okWasSkinned());
    EXPECT_EQ(CurrentUser.User_name, QStringLiteral("Admin")); // Return still logs in
}

TEST_F(StartUpTest, LoginSetsTheLongTimeFormat)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    const TFormatSettings saved = FormatSettings;
    // A different format is set first, so the check below cannot pass on a value that was already
    // right. The checks after this use EXPECT, which goes on after a failure, so the saved
    // settings are put back in any case.
    FormatSettings.LongTimeFormat = QStringLiteral("h:n");
    LoginDriver driver({QStringLiteral("123")});
    auto form = makeMainForm();
    EXPECT_TRUE(form->TimerTimer());
    EXPECT_EQ(FormatSettings.LongTimeFormat, QStringLiteral("hh:nn:ss"));
    // Two-letter fields pad with zeros: 13, 5 and 9 give 13:05:09.
    EXPECT_EQ(FormatTimeText(QTime(13, 5, 9), true), QStringLiteral("13:05:09"));
    FormatSettings = saved;
}

TEST_F(StartUpTest, ReturnInThePasswordBoxLogsIn)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    LoginDriver driver({QStringLiteral("123")}, QStringLiteral("Admin"), true);
    auto form = makeMainForm();
    EXPECT_TRUE(form->TimerTimer());
    EXPECT_EQ(driver.dialogsSeen(), 1);
    EXPECT_EQ(CurrentUser.User_name, QStringLiteral("Admin"));
}

TEST_F(StartUpTest, AdministratorRepairsTheDatabaseAndSeesTheServerVersion)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    LoginDriver driver({QStringLiteral("123")});
    auto form = makeMainForm();
    ASSERT_TRUE(form->TimerTimer());

    form->RepairDbClick();
    ASSERT_FALSE(boxes_.isEmpty());
    EXPECT_EQ(boxes_.last(), QStringLiteral("Process done"));
    // isHidden() reads the bar's own state. isVisible() would be false here anyway, because the
    // form was never shown.
    EXPECT_TRUE(form->ProgressBar()->isHidden());

    QString shownVersion;
    // Queued before AboutClick, which blocks: the call runs inside the About box's event loop,
    // reads the version and closes the box. If no About box is active, the text stays empty and
    // the check below fails.
    QTimer::singleShot(0, [&] {
        if (auto* about = qobject_cast<TAppAbout*>(QApplication::activeModalWidget())) {
            shownVersion = about->Version()->text();
            about->BtnOk()->click();
        }
    });
    form->AboutClick();
    EXPECT_TRUE(shownVersion.contains(QStringLiteral("1.0.63"))) << shownVersion.toStdString();
}

// A child window that can veto its closing, like a form with unsaved work.
class RefusingChild : public QWidget {
public:
    bool refuse = true;
protected:
    void closeEvent(QCloseEvent* e) override { refuse ? e->ignore() : e->accept(); }
};

TEST_F(StartUpTest, SwitchUserClosesChildrenThenLogsInAgain)
{
    ServerProcess server;
    ASSERT_TRUE(server.started()) << server.output().toStdString();
    server.writeClientIni();
    // One password for the first login and one for the switch. The refused switch must not use the
    // second.
    LoginDriver driver({QStringLiteral("123"), QStringLiteral("123")});
    auto form = makeMainForm();
    ASSERT_TRUE(form->TimerTimer());
    auto* child = new RefusingChild;
    // The MDI area wraps the child in a subwindow and owns it from here on. The pointer is not
    // used again after the second SwitchUser, which closes it.
    form->MdiArea()->addSubWindow(child)->show();
    form->SwitchUser();
    EXPECT_EQ(driver.dialogsSeen(), 1);   // a child refused: nothing else happened
    EXPECT_TRUE(client::DM().Connected());
    child->refuse = false;
    form->SwitchUser();
    EXPECT_TRUE(form->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(driver.dialogsSeen(), 2);
    EXPECT_TRUE(client::DM().Connected());
    EXPECT_EQ(CurrentUser.User_name, QStringLiteral("Admin"));
    EXPECT_EQ(ended_, 0);
}

TEST_F(StartUpTest, LanguageSwitchWritesTheIniAndEnds)
{
    // The direction belongs to the application and may be left over from another test. The switch
    // is expected to go from left-to-right to the other language.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    auto form = makeMainForm();
    answerYes_ = false;
    form->LanguageClick();
    EXPECT_EQ(ended_, 0);
    answerYes_ = true;
    form->LanguageClick();
    EXPECT_EQ(ended_, 1);
    // The value written is the one that gives right-to-left at the next start, as the following
    // test shows.
    EXPECT_EQ(ReadIniSetting(QStringLiteral("Global"), QStringLiteral("GUI"), 0).toString(), QStringLiteral("1"));
}

TEST_F(StartUpTest, ArabicIniGivesRightToLeftAndTheSideMenuFollowsTheMenus)
{
    // The main form applies the language while it is constructed, so the setting has to be there
    // first.
    WriteIniSetting(QStringLiteral("Global"), QStringLiteral("GUI"), 1);
    auto form = makeMainForm();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    QStringList names;
    for (const TCmpData& c : form->Commands())
        names << c.ItemName;
    EXPECT_FALSE(names.contains(QStringLiteral("mCardDesign2")));
    EXPECT_EQ(names.first(), QStringLiteral("mSetupData1"));
    EXPECT_EQ(names.last(), QStringLiteral("mUserReport"));
    form->GroupClick(0);   // "System control" has no visible commands
    EXPECT_TRUE(form->CommandButtons().isEmpty());
    // so its group is not offered at all; the others are.
    EXPECT_TRUE(form->findChild<QToolButton*>(QStringLiteral("Group0"))->isHidden());
    EXPECT_FALSE(form->findChild<QToolButton*>(QStringLiteral("Group3"))->isHidden());
    form->GroupClick(3);
    EXPECT_EQ(form->CommandButtons().size(), 10);
    form->GroupClick(3);   // the open group again closes the panel
    EXPECT_EQ(form->CurrentGroup(), -1);
    // TearDown does not reset the direction, so it is put back here for the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(StartUpTest, FirstStartOpensAtAWorkingSizeAndAStoredSizeWins)
{
    auto form = makeMainForm();
    // The section name comes from the form's placement helper and is fetched now, because the form
    // is destroyed before the name is used.
    const QString section = form->findChild<Tx11Form*>()->PlacementSection();
    form->show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The order matters: first cut to the screen, then raised to the minimum, so the minimum wins
    // on a small screen. On an 800 x 600 area 1024 x 700 becomes 800 x 600, unless the minimum is
    // larger.
    EXPECT_EQ(form->size(), QSize(1024, 700).boundedTo(area.size()).expandedTo(form->minimumSize()));
    // The first form is gone before the size is written, so the next form starts from exactly
    // these values.
    form.reset();

    const QSize stored(760, 500);   // above the layout minimum
    WriteIniSetting(section, QStringLiteral("Width"), stored.width());
    WriteIniSetting(section, QStringLiteral("Height"), stored.height());
    form = makeMainForm();
    form->show();
    EXPECT_EQ(form->size(), stored.boundedTo(area.size()));
}

TEST_F(StartUpTest, NoServerOffersTheDialogAndCancelEnds)
{
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("TCP"), 1);   // nothing listens there
    QTimer cancel;
    cancel.setInterval(20);
    // Message boxes are answered by the fixture's hook, so this timer only has to reject real
    // dialogs. It keeps ticking because the moment at which one opens is not known.
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    cancel.start();
    auto form = makeMainForm();
    EXPECT_FALSE(form->TimerTimer());
    EXPECT_EQ(ended_, 1);
    ASSERT_FALSE(boxes_.isEmpty());
    EXPECT_TRUE(boxes_.first().startsWith(QStringLiteral("Connection to ")));
}

} // namespace
} // namespace prismara
