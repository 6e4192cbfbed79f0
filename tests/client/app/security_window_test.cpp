// The users-and-groups window, its editors and the user picker, driven as an
// administrator would against the real server.
#include "SecurityTestSupport.h"
#include "tests/support/server/SqliteFile.h"

#include "client/app/ClientMainForm.h"
#include "client/session/DataModule.h"
#include "client/session/WorkWindows.h"
#include "client/session/pickers/PickDate.h"
#include "client/session/security/AccountEditors.h"
#include "client/session/security/GroupsUsersSec.h"
#include "client/session/security/RightsPanels.h"
#include "client/session/security/SelectUser.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/db/Tx11DbTreeView.h"
#include "framework/ui/SilentAbort.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace prismara {
namespace {

using testing::OnNextDialog;

// Drives the users-and-groups window and its dialogs by their own buttons and checks three things
// after each step: the message boxes, the tree, and the rows in the server's database. SetUp logs
// in as Admin, and most tests then call open() and select() before a click. takeBoxes() hands over
// the messages collected so far and empties the list, so a check sees just what came since the
// last one. Some rows are written straight to the database to set up states, or to change them
// behind the window's back.
class SecurityWindow : public testing::RealServerTest {
protected:
    void SetUp() override
    {
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
    }
    void TearDown() override
    {
        // The window goes while the server is still there. If it was not opened or is already
        // gone, the QPointer is null and the delete does nothing.
        delete window_;
        RealServerTest::TearDown();
    }
    // The fixture owns the window and deletes it in TearDown. Call this once per test, since a
    // second call would lose the first window.
    TGroupsUsersSec& open()
    {
        window_ = new TGroupsUsersSec;
        window_->show();
        return *window_;
    }
    // Lists the nodes from top to bottom, each group followed by what lies under it, so comparing
    // two lists checks order as well as content. Needs open() first.
    QStringList treeTexts() const
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(window_->Tree()); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }
    void select(const QString& text)
    {
        const auto found = window_->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        // A text that is missing or found twice fails here, before a click can act on the wrong
        // node.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        window_->Tree()->setCurrentItem(found.first());
    }
    // Answers 0 when there is no such row, which the tests use to prove that nothing was stored.
    // The name is put between the quotes as it is, so it must not contain a single quote.
    int idOf(const QString& name)
    {
        return testing::QueryInt(dbFile(), QStringLiteral("Select User_id From secUsers Where User_name = '") + name
                                               + QStringLiteral("'"));
    }

    QPointer<TGroupsUsersSec> window_;
};

TEST_F(SecurityWindow, TreeAndTaskMenuFollowTheSelectedNode)
{
    TGroupsUsersSec& w = open();
    EXPECT_EQ(w.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("Administrators المديرين"), QStringLiteral("Admin")}));

    // With no current node the menu has nothing to act on: the user gets a message and
    // EAbortSilent ends the action.
    w.Tree()->clearSelection();
    w.Tree()->setCurrentItem(nullptr);
    EXPECT_THROW(w.PrepareTaskMenu(), EAbortSilent);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Please select user or group first.")});

    select(QStringLiteral("Admin"));
    // The menu is fitted to the node at the moment of this call, so it is prepared again after
    // each selection. A user can be modified and has a log but takes no children; for a group it
    // is the other way round with the log and the two add items.
    w.PrepareTaskMenu();
    EXPECT_FALSE(w.Action(QStringLiteral("mAddGroup"))->isVisible());
    EXPECT_FALSE(w.Action(QStringLiteral("mAddUser"))->isVisible());
    EXPECT_TRUE(w.Action(QStringLiteral("mModify"))->isVisible());
    EXPECT_TRUE(w.Action(QStringLiteral("mLog"))->isVisible());
    select(QStringLiteral("Administrators المديرين"));
    w.PrepareTaskMenu();
    EXPECT_TRUE(w.Action(QStringLiteral("mAddGroup"))->isVisible());
    EXPECT_TRUE(w.Action(QStringLiteral("mAddUser"))->isVisible());
    EXPECT_FALSE(w.Action(QStringLiteral("mLog"))->isVisible());
}

TEST_F(SecurityWindow, NewGroupStartsWithAdministrationRightsAndNamesAreChecked)
{
    TGroupsUsersSec& w = open();
    select(QStringLiteral("Admin"));
    // A name that exists in another letter case is refused; the dialog keeps
    // what was typed. A blank name is refused too.
    OnNextDialog<TGroupDetails>([this](TGroupDetails& d) {
        TRightsPanels* r = d.RightsPanels();
        for (const char* flag : {"GGAdd", "GGDelete", "GAddUser", "GDeleteUser", "GEditPerm", "GViewUserLog"})
            EXPECT_TRUE(r->box(QLatin1String(flag))->isChecked()) << flag;
        for (const char* flag : {"TCreateEditTable", "TAdd_Data", "Print_Report"})
            EXPECT_FALSE(r->box(QLatin1String(flag))->isChecked()) << flag;
        // box() answers null for a right the panels do not offer. ClearUserLog is such a right in
        // the group editor.
        EXPECT_EQ(r->box(QStringLiteral("ClearUserLog")), nullptr);
        d.NameEdit()->setText(QStringLiteral("   "));
        d.BtnSave()->click();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Invalid group name")});
        d.NameEdit()->setText(QStringLiteral("ADMIN"));
        d.BtnSave()->click();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Group name already Exist")});
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("ADMIN"));
        d.NameEdit()->setText(QStringLiteral("  Clerks "));
        r->box(QStringLiteral("GGDelete"))->setChecked(false);
        r->box(QStringLiteral("GDeleteUser"))->setChecked(false);
        r->box(QStringLiteral("TAdd_Data"))->setChecked(true);
        r->box(QStringLiteral("Print_Report"))->setChecked(true);
        d.BtnSave()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    w.AddGroupClick();
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("Clerks")));
    const int clerks = idOf(QStringLiteral("Clerks"));
    // Ids 1 and 2 belong to the built-in group and to Admin, and 0 would mean that the group was
    // not stored.
    ASSERT_GT(clerks, 2);
    qint32 features = 0, opTable = 0;
    UserSecurityClient().GetUserMainPerm(clerks, features, opTable);
    // Of the six administration bits, 63 in all, the two cleared delete rights are missing: 63 - 2
    // - 8 = 53. The masks are read back from the server, not from the dialog.
    EXPECT_EQ(features, 1 + 4 + 16 + 32);
    // The two rights checked by hand, TAdd_Data and Print_Report, make up 72.
    EXPECT_EQ(opTable, 8 + 64);
}

TEST_F(SecurityWindow, UserChecksStoreNothingUntilTheyPass)
{
    TGroupsUsersSec& w = open();
    select(QStringLiteral("Administrators المديرين"));
    OnNextDialog<TUserDetails>([this](TUserDetails& d) {
        EXPECT_EQ(d.GroupEdit()->text(), QStringLiteral("Administrators المديرين"));
        // These limits cut long input in the edits themselves; a later test types 19 digits into
        // the phone edit and finds 15 stored.
        EXPECT_EQ(d.PhoneEdit()->maxLength(), 15);
        EXPECT_EQ(d.EmailEdit()->maxLength(), 128);
        EXPECT_EQ(d.NameEdit()->maxLength(), 50);
        // The new user's administration rights start as its group's.
        EXPECT_TRUE(d.RightsPanels()->box(QStringLiteral("GEditPerm"))->isChecked());
        EXPECT_FALSE(d.RightsPanels()->box(QStringLiteral("TAdd_Data"))->isChecked());
        // Each row breaks one rule and keeps the others, so the message shows which check
        // answered. Two empty passwords are equal and still refused. The last two rows show that
        // names are compared without regard to letter case and that users and groups share one set
        // of names.
        const struct { const char *name, *pass, *confirm, *box; } refusals[] = {
            {"  ", "p", "p", "Invalid user name"},
            {"ali", "", "", "Password is empty"},
            {"ali", "one", "two", "Password not the same"},
            {"aDmIn", "p", "p", "User name already exist"},
            {"administrators المديرين", "p", "p", "User name already exist"},
        };
        for (const auto& r : refusals) {
            d.NameEdit()->setText(QString::fromUtf8(r.name));
            d.PasswordEdit()->setText(QString::fromUtf8(r.pass));
            d.ConfirmEdit()->setText(QString::fromUtf8(r.confirm));
            d.BtnSave()->click();
            EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf8(r.box)}) << r.name;
            EXPECT_TRUE(d.isVisible());
            // A refusal leaves the typed password in place, so the operator corrects only what was
            // wrong.
            EXPECT_EQ(d.PasswordEdit()->text(), QString::fromUtf8(r.pass));
        }
        d.BtnCancel()->click();
    });
    w.AddUserClick();
    EXPECT_EQ(idOf(QStringLiteral("ali")), 0);
    EXPECT_EQ(treeTexts().size(), 2);
}

TEST_F(SecurityWindow, GroupSaveHandsItsRightsToItsUsers)
{
    // Both rows go in before open(), so the tree already holds them when it is first filled.
    testing::ExecSql(dbFile(), QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                              "Values (10, 0, 'Clerks', 63, 72)"));
    testing::ExecSql(dbFile(), QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                              "Values (11, 10, 'sami', 0, 133)"));
    TGroupsUsersSec& w = open();
    select(QStringLiteral("Clerks"));
    OnNextDialog<TGroupDetails>([](TGroupDetails& d) {
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("Clerks"));
        // GEditPerm is bit 16, so the group's mask goes from 63 to 47.
        d.RightsPanels()->box(QStringLiteral("GEditPerm"))->setChecked(false);
        d.BtnSave()->click();
    });
    w.ModifyClick();
    qint32 features = 0, opTable = 0;
    UserSecurityClient().GetUserMainPerm(11, features, opTable);
    // The server hands both masks of the group to each of its users; each
    // keeps his own ClearUserLog bit (128), which a group does not carry.
    EXPECT_EQ(features, 63 - 16);
    // sami starts with 133 = 128 + 4 + 1. Bits 4 and 1 are not in the group's 72 and disappear,
    // while 128 stays, which gives 200.
    EXPECT_EQ(opTable, 72 | 128);
}

TEST_F(SecurityWindow, RefusedDeletesLeaveTheTreeAndSayWhy)
{
    TGroupsUsersSec& w = open();
    const QStringList before = treeTexts();
    select(QStringLiteral("Administrators المديرين"));
    // A group that still has members is refused with an exception, while the only user below is
    // refused with a message and a normal return. In both cases the single box shows that no
    // confirmation was asked first.
    EXPECT_THROW(w.DeleteClick(), EAbortSilent);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("This Group contain groups or users")});
    select(QStringLiteral("Admin"));   // the only user
    w.DeleteClick();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You can't delete this record it has related data")});
    EXPECT_EQ(treeTexts(), before);

    testing::ExecSql(dbFile(), QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                              "Values (20, 0, 'Empty group', 0, 0)"));
    // The row was inserted behind the window, so the tree has to be read again before the node can
    // be selected.
    w.ReloadTree();
    select(QStringLiteral("Empty group"));
    // answerYes_ decides how the confirmation question is answered. After "no" the group must
    // still be in the tree; after "yes" both the node and the row must be gone.
    answerYes_ = false;
    w.DeleteClick();
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("Empty group")));
    answerYes_ = true;
    w.DeleteClick();
    ASSERT_EQ(takeBoxes().size(), 2);   // the two questions
    EXPECT_FALSE(treeTexts().contains(QStringLiteral("Empty group")));
    EXPECT_EQ(idOf(QStringLiteral("Empty group")), 0);

    // A delete the server refuses (the row went meanwhile) keeps the tree
    // as it was and shows the server's text.
    testing::ExecSql(dbFile(), QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                              "Values (21, 0, 'Gone group', 0, 0)"));
    w.ReloadTree();
    const QStringList withGone = treeTexts();
    select(QStringLiteral("Gone group"));
    // The tree was loaded with this row, so the node can still be selected although the server no
    // longer has it.
    testing::ExecSql(dbFile(), QStringLiteral("Delete From secUsers Where User_id = 21"));
    // Empties the list so that the count below covers this delete alone. answerYes_ is still true,
    // so the question is passed and the request reaches the server.
    takeBoxes();
    w.DeleteClick();
    const QStringList shown = takeBoxes();
    ASSERT_EQ(shown.size(), 2);   // the question, then the server's text
    EXPECT_FALSE(shown.last().isEmpty());
    EXPECT_EQ(treeTexts(), withGone);
}

TEST_F(SecurityWindow, EditingAUserWithEmptyPasswordsKeepsThePasswordAndTakesTheExpiry)
{
    TGroupsUsersSec& w = open();
    select(QStringLiteral("Admin"));
    OnNextDialog<TUserDetails>([](TUserDetails& d) {
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("Admin"));
        EXPECT_EQ(d.PasswordEdit()->text(), QString());
        EXPECT_FALSE(d.ExpireDateButton()->isEnabled());
        d.ExpiresBox()->click();
        EXPECT_TRUE(d.ExpireDateButton()->isEnabled());
        // This handler is set inside the first one, because the calendar opens from the user
        // editor while that is still open. It has to be in place before the click on the date
        // button.
        OnNextDialog<TTFormCalendar>([](TTFormCalendar& c) {
            EXPECT_FALSE(c.State().hijri());
            c.EdtDay()->setText(QStringLiteral("31"));
            c.EdtMonth()->setText(QStringLiteral("4"));
            c.EdtYear()->setText(QStringLiteral("2030"));
            c.BtnOk()->click();
        });
        d.ExpireDateButton()->click();
        EXPECT_EQ(d.ExpireDate(), 20300430);   // the 31st of a 30-day month is its last day
        EXPECT_EQ(d.ExpireDateEdit()->text(), QStringLiteral("2030-04-30"));
        d.PhoneEdit()->setText(QStringLiteral("0123456789012345678"));   // longer than the column
        d.BtnSave()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    w.ModifyClick();
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The date is stored as one number made of year, month and day, so 2030-04-30 becomes
    // 20300430.
    EXPECT_EQ(testing::QueryInt(dbFile(), QStringLiteral("Select Expire_date From secUsers Where User_id = 2")),
              20300430);
    EXPECT_EQ(testing::QueryInt(dbFile(), QStringLiteral("Select Expires From secUsers Where User_id = 2")), 1);
    EXPECT_EQ(testing::QueryInt(dbFile(), QStringLiteral("Select length(Phone) From secUsers Where User_id = 2")), 15);
    logout();
    // Both password edits were left empty on saving, so the old password must still open a
    // session.
    EXPECT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
}

TEST_F(SecurityWindow, RightsAreCheckedOnTheClientBeforeAnyChange)
{
    // Only "View user log": the window opens, every change is refused.
    CurrentUser = TzSecUserInfo{};
    CurrentUser.User_id = 2;
    CurrentUser.GViewUserLog = true;
    TGroupsUsersSec& w = open();
    select(QStringLiteral("Admin"));
    w.PrepareTaskMenu();
    EXPECT_TRUE(w.Action(QStringLiteral("mLog"))->isVisible());
    EXPECT_THROW(w.AddGroupClick(), EAbortSilent);
    EXPECT_THROW(w.ModifyClick(), EAbortSilent);
    EXPECT_THROW(w.DeleteClick(), EAbortSilent);
    EXPECT_THROW(w.OptionsClick(), EAbortSilent);
    // The boxes come in the order of the four calls. Adding and deleting use one wording,
    // modifying and options the other, so the list also shows that no call was skipped.
    EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("You don't have permission to do this task"),
                                        QStringLiteral("You have no premission to do this task"),
                                        QStringLiteral("You don't have permission to do this task"),
                                        QStringLiteral("You have no premission to do this task")}));

    // "Add/edit group" without "Edit permissions" opens the editor but cannot store.
    CurrentUser.GGAdd = true;
    select(QStringLiteral("Administrators المديرين"));
    OnNextDialog<TGroupDetails>([this](TGroupDetails& d) {
        // Without GEditPerm the rights are shown but cannot be changed, and saving is refused even
        // with a valid name.
        EXPECT_FALSE(d.RightsPanels()->box(QStringLiteral("GGAdd"))->isEnabled());
        d.NameEdit()->setText(QStringLiteral("Clerks"));
        d.BtnSave()->click();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You have no premission to do this task")});
        EXPECT_TRUE(d.isVisible());
    });
    w.AddGroupClick();
    EXPECT_EQ(idOf(QStringLiteral("Clerks")), 0);

    // No administration right at all: the window does not open.
    CurrentUser = TzSecUserInfo{};
    // Print_Report is a right, but not an administration right, so it must not open the window.
    CurrentUser.Print_Report = true;
    EXPECT_THROW(ShowUsersAndGroups(), EAbortSilent);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You have no premission to do this task")});
    // The window from open() still exists here, so this lookup does not count windows made
    // directly.
    EXPECT_EQ(FindWorkWindow(QString::fromLatin1(kSecurityWindowKind)), nullptr);
}

TEST_F(SecurityWindow, UserPickerAnswersGroupsAndUsers)
{
    // Neither start value is a possible answer, so the checks below prove that SelectUser filled
    // in both.
    int id = -1;
    QString name = QStringLiteral("stale");
    OnNextDialog<TSelectUser>([](TSelectUser& d) {
        const auto found = d.Tree()->findItems(QStringLiteral("Admin"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        d.Tree()->setCurrentItem(found.first());
        d.BtnOk()->click();
    });
    ASSERT_TRUE(SelectUser(id, name));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(name, QStringLiteral("Admin"));

    // The top node is the group itself; a group can be picked just like a user.
    OnNextDialog<TSelectUser>([](TSelectUser& d) {
        d.Tree()->setCurrentItem(d.Tree()->topLevelItem(0));
        d.BtnOk()->click();
    });
    ASSERT_TRUE(SelectUser(id, name));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(name, QStringLiteral("Administrators المديرين"));

    OnNextDialog<TSelectUser>([](TSelectUser& d) { d.BtnCancel()->click(); });
    // After Cancel the id keeps its earlier value while the name is emptied, so a caller has to go
    // by the returned bool and not by the id.
    EXPECT_FALSE(SelectUser(id, name));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(name, QString());
}

TEST_F(SecurityWindow, SecurityMenuHostsOneWindowAsAnMdiChild)
{
    TClientMainForm form;
    form.Timer()->stop();
    form.MenuItem(QStringLiteral("mSecurity"))->trigger();
    // The second trigger must find the open window again and not add another one.
    form.MenuItem(QStringLiteral("mSecurity"))->trigger();
    ASSERT_EQ(form.MdiArea()->subWindowList().size(), 1);
    auto* window = qobject_cast<TGroupsUsersSec*>(form.MdiArea()->subWindowList().first()->widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWorkWindow(QString::fromLatin1(kSecurityWindowKind)), window);
    window->BtnClose()->click();
    QApplication::processEvents();
    // processEvents does not carry out deleteLater requests posted at this loop level, so they are
    // sent explicitly. Without this the closed window could still be in the MDI area when it is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(FindWorkWindow(QString::fromLatin1(kSecurityWindowKind)), nullptr);
}

} // namespace
} // namespace prismara
