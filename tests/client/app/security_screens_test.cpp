// Pictures of the security window, the user editor, the calendar and the
// table picker in both languages, for people to look at. Runs only when
// PRISMARA_SHOT_DIR names a folder (scripts/screenshots-security.sh).
#include "SecurityTestSupport.h"
#include "tests/support/server/SqliteFile.h"

#include "client/app/ClientMainForm.h"
#include "client/session/DataModule.h"
#include "client/session/WorkWindows.h"
#include "framework/core/IniSettings.h"
#include "client/session/pickers/PickDate.h"
#include "client/session/pickers/SelectTable.h"
#include "client/session/security/AccountEditors.h"
#include "client/session/security/GroupsUsersSec.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/db/Tx11DbTreeView.h"

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QTest>

namespace prismara {
namespace {

// Fills the test database with a small group, two users and table names, then saves a PNG of each
// window once per language. Nothing compares the pictures; the test fails only if a window cannot
// be opened or a file cannot be saved. The language setting and the layout direction are both in
// place before the windows of a pass are built. The fixed ids 10 and 11 tie the inserted rows to
// the editors opened later.
class SecurityScreens : public testing::RealServerTest {
protected:
    void SetUp() override
    {
        folder_ = qEnvironmentVariable("PRISMARA_SHOT_DIR");
        // The skip comes before the base SetUp, so no server is started. GoogleTest still calls
        // TearDown after a skip, and the empty folder_ tells it to leave the base alone.
        if (folder_.isEmpty())
            GTEST_SKIP() << "PRISMARA_SHOT_DIR is not set";
        QDir().mkpath(folder_);
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        // Parent_id 0 makes Clerks a group, and 10 puts both users in it. The texts hold Arabic
        // names, hence fromUtf8.
        for (const char* sql : {
                 "Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table, Phone, Email) "
                 "Values (10, 0, 'Clerks', 5, 72, null, null)",
                 "Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table, Phone, Email, Expires, "
                 "Expire_date) Values (11, 10, 'ali', 5, 200, '0501234567', 'ali@example.com', 1, 20261231)",
                 "Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                 "Values (12, 10, 'سامي', 5, 72)",
                 "Create Table Visitors (AutoNo integer)",
                 "Insert Into Table_List (Table_id, Table_Name) Values (11, 'Visitors')",
                 "Insert Into Table_List (Table_id, Table_Name) Values (12, 'طلاب')",
             })
            testing::ExecSql(dbFile(), QString::fromUtf8(sql));
    }
    void TearDown() override
    {
        // The direction belongs to the whole application and would otherwise carry over into later
        // tests.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        if (!folder_.isEmpty())
            RealServerTest::TearDown();
    }
    void shoot(QWidget& w, const QString& name)
    {
        w.show();
        w.raise();
        // The event loop needs time to lay out and paint the window before it is grabbed.
        QTest::qWait(400);
        EXPECT_TRUE(w.grab().save(folder_ + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
    }
    void allWindows(const QString& lang)
    {
        WriteIniSetting(QStringLiteral("Global"), QStringLiteral("GUI"), lang == QLatin1String("ar") ? 1 : 0);
        {
            TClientMainForm main;
            // A timer tick during the wait could change the picture.
            main.Timer()->stop();
            main.resize(1024, 700);
            main.show();
            main.MenuItem(QStringLiteral("mSecurity"))->trigger();
            auto* security = qobject_cast<TGroupsUsersSec*>(FindWorkWindow(QString::fromLatin1(kSecurityWindowKind)));
            ASSERT_NE(security, nullptr);
            const auto ali = security->Tree()->findItems(QStringLiteral("ali"), Qt::MatchExactly | Qt::MatchRecursive);
            // A missing user does not stop the run; the picture is then taken without this
            // selection.
            if (!ali.isEmpty())
                security->Tree()->setCurrentItem(ali.first());
            shoot(main, QStringLiteral("security-window-") + lang);
        }
        {
            TUserDetails user;
            ASSERT_TRUE(user.Open(11, 10, 0));
            // Typed only so that the edit looks filled in; the dialog is not saved.
            user.PasswordEdit()->setText(QStringLiteral("secret"));
            shoot(user, QStringLiteral("user-dialog-") + lang);
        }
        {
            TGroupDetails group;
            ASSERT_TRUE(group.Open(10));
            shoot(group, QStringLiteral("group-dialog-") + lang);
        }
        {
            // This calendar and the next get the same number and differ only in the flag.
            TTFormCalendar calendar(20240310, false);
            shoot(calendar, QStringLiteral("calendar-gregorian-") + lang);
        }
        {
            TTFormCalendar calendar(20240310, true);
            shoot(calendar, QStringLiteral("calendar-hijri-") + lang);
        }
        {
            TTableSearch picker(true);
            shoot(picker, QStringLiteral("table-picker-") + lang);
        }
    }

    QString folder_;
};

TEST_F(SecurityScreens, EnglishAndArabic)
{
    QApplication::setLayoutDirection(Qt::LeftToRight);
    allWindows(QStringLiteral("en"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    allWindows(QStringLiteral("ar"));
}

} // namespace
} // namespace prismara
