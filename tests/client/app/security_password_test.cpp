// The administrator's whole round with a new clerk: group, user and password
// through the editors, then the clerk's own session.
#include "SecurityTestSupport.h"
#include "tests/support/server/SqliteFile.h"

#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/security/AccountEditors.h"
#include "client/session/security/GroupsUsersSec.h"
#include "client/session/security/RightsPanels.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/db/Tx11DbTreeView.h"
#include "framework/ui/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

namespace prismara {
namespace {

using testing::OnNextDialog;

// Takes a new account from creation to use: the administrator's editors make a group and a user,
// then logins and direct server calls show what that user may do. Both halves work on one test
// server and its database file, and the global CurrentUser holds the rights of the account that
// logged in last. Each test begins with addClerksAndAli, which ends logged out, so the test logs
// in again before it opens a window or reads rights. A dialog's handler is set before the click
// that opens the dialog.
class SecurityWithPasswordCall : public testing::RealServerTest {
protected:
    void select(TGroupsUsersSec& w, const QString& text)
    {
        // The search goes below the top level because users are nodes under their group. One match
        // is required: with none, first() has no item to give, and with two the test could act on
        // the wrong account.
        const auto found = w.Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        w.Tree()->setCurrentItem(found.first());
    }
    // As the administrator: group "Clerks" with some rights and user "ali"
    // in it with the password typed twice.
    void addClerksAndAli()
    {
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        TGroupsUsersSec w;
        select(w, QStringLiteral("Admin"));
        OnNextDialog<TGroupDetails>([](TGroupDetails& d) {
            d.NameEdit()->setText(QStringLiteral("Clerks"));
            // A new group starts with these six rights checked, and a new user starts with those
            // of his group. They are cleared here because the login test expects ali to have
            // neither GEditPerm nor GAddUser.
            for (const char* flag : {"GGAdd", "GGDelete", "GAddUser", "GDeleteUser", "GEditPerm", "GViewUserLog"})
                d.RightsPanels()->box(QLatin1String(flag))->setChecked(false);
            d.RightsPanels()->box(QStringLiteral("TAdd_Data"))->setChecked(true);
            d.BtnSave()->click();
        });
        w.AddGroupClick();
        select(w, QStringLiteral("Clerks"));
        OnNextDialog<TUserDetails>([](TUserDetails& d) {
            // The blanks around the name are dropped on saving: the tree search and the later
            // logins use plain "ali".
            d.NameEdit()->setText(QStringLiteral(" ali "));
            d.PasswordEdit()->setText(QStringLiteral("s3cret ع"));
            d.ConfirmEdit()->setText(QStringLiteral("s3cret ع"));
            d.RightsPanels()->box(QStringLiteral("TAdd_Data"))->setChecked(true);
            // The group was not given Print_Report, so finding it after the login shows that ali's
            // own choice was stored.
            d.RightsPanels()->box(QStringLiteral("Print_Report"))->setChecked(true);
            d.BtnSave()->click();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        w.AddUserClick();
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_EQ(w.Tree()->findItems(QStringLiteral("ali"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
        logout();
    }
};

TEST_F(SecurityWithPasswordCall, NewClerkLogsInWithOnlyHisRights)
{
    addClerksAndAli();
    EXPECT_FALSE(loginAs(QStringLiteral("ali"), QString()));
    logout();
    EXPECT_FALSE(loginAs(QStringLiteral("ali"), QStringLiteral("s3cret")));
    logout();
    // The blank and the Arabic letter at the end are part of the password, which is why "s3cret"
    // alone was refused just before.
    ASSERT_TRUE(loginAs(QStringLiteral("ali"), QStringLiteral("s3cret ع")));
    EXPECT_TRUE(CurrentUser.TAdd_Data);
    EXPECT_TRUE(CurrentUser.Print_Report);
    EXPECT_FALSE(CurrentUser.GEditPerm);
    EXPECT_FALSE(CurrentUser.GAddUser);
    EXPECT_FALSE(CurrentUser.Delete_Data);

    // No security window for him...
    EXPECT_THROW(ShowUsersAndGroups(), EAbortSilent);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You have no premission to do this task")});
    // ...and no other path to his own rights: the server refuses them too.
    EXPECT_THROW(UserSecurityClient().OverrideChildrenPremissions(CurrentUser.Parent_id, 4095, 4095), rpc::RpcError);
    // Editing and posting the row is expected to succeed on the client. The refusal has to come
    // from ApplyRemoteDelta, which hands the change to the server.
    dataset::ClientDataSet mine;
    OpenRemoteDataSet(mine, QStringLiteral("TUserDetails"),
                      QStringLiteral("Select User_id, Features, Op_Table From secUsers Where User_ID = ")
                          + QString::number(CurrentUser.User_id),
                      true);
    ASSERT_TRUE(mine.isActive());
    mine.edit();
    mine.setValue(QStringLiteral("Features"), 4095);
    mine.post();
    EXPECT_ANY_THROW(ApplyRemoteDelta(mine, QStringLiteral("TUserDetails")));
    // This refusal arrives as a false answer, not as an exception like the two before it.
    EXPECT_FALSE(UserSecurityClient().SetUserPassword(1, QString(), QStringLiteral("x")));
    logout();
    // A fresh login fills CurrentUser again, so a right that had slipped into the database would
    // show here. It also proves that ali's password still works.
    ASSERT_TRUE(loginAs(QStringLiteral("ali"), QStringLiteral("s3cret ع")));
    EXPECT_FALSE(CurrentUser.GEditPerm);
}

// The server refuses the new user (his group went meanwhile): neither the
// row nor a password is stored, and the editor stays open with the reason.
TEST_F(SecurityWithPasswordCall, ARefusedNewUserLeavesNoRowBehind)
{
    addClerksAndAli();
    ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
    TGroupsUsersSec w;
    select(w, QStringLiteral("Clerks"));
    const int before = testing::QueryInt(dbFile(), QStringLiteral("Select Count(*) From secUsers"));
    QStringList shown;
    OnNextDialog<TUserDetails>([&](TUserDetails& d) {
        // The rows change behind the open editor, which still believes in the selected group. ali
        // moves to group 1 first, so that deleting Clerks does not leave him without a parent.
        testing::ExecSql(dbFile(), QStringLiteral("Update secUsers Set Parent_id = 1 Where User_name = 'ali'"));
        testing::ExecSql(dbFile(), QStringLiteral("Delete From secUsers Where User_name = 'Clerks'"));
        d.NameEdit()->setText(QStringLiteral("omar"));
        d.PasswordEdit()->setText(QStringLiteral("pw 1"));
        d.ConfirmEdit()->setText(QStringLiteral("pw 1"));
        d.BtnSave()->click();
        shown = takeBoxes();
        EXPECT_TRUE(d.isVisible());
        // The refused save left the editor open, so the handler closes it itself.
        d.reject();
    });
    w.AddUserClick();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("There is no group"))) << shown.first().toStdString();
    // Clerks was still counted in "before", so its removal gives one row less. A leftover "omar"
    // row would bring the count back to "before".
    EXPECT_EQ(testing::QueryInt(dbFile(), QStringLiteral("Select Count(*) From secUsers")), before - 1);
    EXPECT_EQ(testing::QueryInt(dbFile(), QStringLiteral("Select Count(*) From secUsers Where User_name = 'omar'")), 0);
}

TEST_F(SecurityWithPasswordCall, EmptyEditsKeepThePasswordAndNewOnesReplaceIt)
{
    addClerksAndAli();
    ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
    TGroupsUsersSec w;
    select(w, QStringLiteral("ali"));
    OnNextDialog<TUserDetails>([](TUserDetails& d) {
        // The editor does not show the stored password. Both edits stay empty on this save, and
        // the login below proves that empty means "keep".
        EXPECT_EQ(d.PasswordEdit()->text(), QString());
        d.PhoneEdit()->setText(QStringLiteral("0123456789"));
        d.BtnSave()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    w.ModifyClick();
    logout();
    ASSERT_TRUE(loginAs(QStringLiteral("ali"), QStringLiteral("s3cret ع")));
    logout();

    ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
    TGroupsUsersSec again;
    select(again, QStringLiteral("ali"));
    OnNextDialog<TUserDetails>([this](TUserDetails& d) {
        // The phone number shows that the earlier save did store something, so the kept password
        // was not just the result of a save that did nothing.
        EXPECT_EQ(d.PhoneEdit()->text(), QStringLiteral("0123456789"));
        d.PasswordEdit()->setText(QStringLiteral("new one"));
        d.ConfirmEdit()->setText(QStringLiteral("new two"));
        d.BtnSave()->click();
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Password not the same")});
        // Only the confirmation is corrected; the first password edit still holds "new one" after
        // the refusal.
        d.ConfirmEdit()->setText(QStringLiteral("new one"));
        d.BtnSave()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    again.ModifyClick();
    logout();
    // Both logins are needed: the old password must stop working and the new one must start.
    EXPECT_FALSE(loginAs(QStringLiteral("ali"), QStringLiteral("s3cret ع")));
    logout();
    EXPECT_TRUE(loginAs(QStringLiteral("ali"), QStringLiteral("new one")));
}

} // namespace
} // namespace prismara
