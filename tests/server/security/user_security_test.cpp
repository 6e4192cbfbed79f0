/*
 * Runs the user administration module against a real database on both engines and checks its
 * answers together with the rows it leaves in secUsers and secLog. A login binds the user to the
 * session, and later calls take their rights from there, so the order of logins within a test
 * matters. Users and groups share the secUsers table; ali (7) is the administrator, sara (8) and
 * omar (9) are ordinary users, and 3 and 4 are groups. Missing rights raise an RpcError, while
 * other refusals return false.
 */
#include "server/security/UserSecurity.h"

#include "framework/core/IntDates.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Session.h"
#include "server/core/SessionUser.h"
#include "common/wire/WireText.h"
#include "server/security/PasswordHash.h"
#include "server/security/SecLog.h"
#include "tests/server/security/SecurityFixture.h"

using namespace prismara;
using namespace prismara::testing;

namespace {

// The session outlives the module built on it, because members are destroyed in reverse order of
// declaration.
class UserSecurity : public SecurityFixture {
protected:
    rpc::Session session{rpc::Session::Transport::Tcp, QStringLiteral("127.0.0.1")};
    std::unique_ptr<TUserSecurity> module;

    void SetUp() override
    {
        SecurityFixture::SetUp();
        module = std::make_unique<TUserSecurity>(session, *conn_);
    }
    bool login(const QString& name, const QString& password)
    {
        return module->Login_User(EncodeSqlText(name), EncodeSqlText(password));
    }
    // Meant for a user with a single log row; the tests call it while that holds.
    QString remarkOf(int userId) { return value("secLog", "OP_Remarks", QStringLiteral("User_id = %1").arg(userId)).toString(); }
};

TEST_P(UserSecurity, LoginWritesItsAuditRowAndBindsTheSession)
{
    EXPECT_FALSE(login("ali", "pass1"));  // letter case of the password counts
    EXPECT_FALSE(SessionUser(session).has_value());
    // The checks that follow read the only row for user 0, so the test stops here if the number of
    // rows is wrong.
    ASSERT_EQ(count("secLog"), 1);
    // A failed login has no known user, so it is logged under id 0 with the name as it was typed.
    EXPECT_EQ(remarkOf(0), u"Log in Failed of User Name :ali");
    EXPECT_EQ(value("secLog", "Op_security", "User_id = 0").toInt(), 32);
    EXPECT_EQ(value("secLog", "Log_date", "User_id = 0").toInt(), DateToYMD(QDate::currentDate()));

    EXPECT_TRUE(login("ALI", "Pass1"));  // the name ignores letter case
    // The remark keeps the typed "ALI", while the session below holds the stored spelling "ali".
    EXPECT_EQ(remarkOf(7), u"Log in  success of User Name :ALI");
    EXPECT_EQ(value("secLog", "Op_Table", "User_id = 7").toInt(), 0);
    const auto user = SessionUser(session);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->User_id, 7);
    EXPECT_EQ(user->User_name, u"ali");
    EXPECT_TRUE(user->ClearUserLog);

    EXPECT_FALSE(login("Admins", ""));  // groups never log in
    EXPECT_FALSE(login("nobody", "x"));
    // The three are the wrong password, the group and the unknown name; a group's name is logged
    // like any other failure.
    EXPECT_EQ(count("secLog", "User_id = 0"), 3);
}

// The login is the moment of replacement because only then is the plain password at hand and known
// to be right.
TEST_P(UserSecurity, AnOlderPasswordIsReplacedByAHashOnFirstLogin)
{
    const QString before = value("secUsers", "User_pass", "User_id = 7").toString();
    EXPECT_FALSE(IsPasswordHash(before));
    EXPECT_TRUE(login("ali", "Pass1"));
    const QString after = value("secUsers", "User_pass", "User_id = 7").toString();
    EXPECT_TRUE(IsPasswordHash(after));
    // This second login is checked against the new hash, which shows that the replacement still
    // fits the same password.
    EXPECT_TRUE(login("ali", "Pass1"));
    EXPECT_EQ(value("secUsers", "User_pass", "User_id = 7").toString(), after);  // hashed once
    EXPECT_FALSE(login("ali", "Pass2"));
    // IsAccountValid takes plain text here, unlike Login_User, which gets encoded text through the
    // helper.
    EXPECT_TRUE(module->IsAccountValid("ali", "Pass1"));
    EXPECT_FALSE(module->IsAccountValid("ali", before));  // the stored text is not the password
}

// A name that is hostile or too long must neither break the insert nor go unlogged.
TEST_P(UserSecurity, EveryFailedNameLeavesItsRow)
{
    const QString tricky = QStringLiteral("x'; DELETE FROM secLog; --");
    const QString longName = QString(300, u'n');
    EXPECT_FALSE(login(tricky, "p"));
    EXPECT_FALSE(login(longName, "p"));
    // Had the quote in the first name ended the SQL text, its DELETE would have emptied the log or
    // the insert would have failed.
    EXPECT_EQ(count("secLog", "User_id = 0"), 2);
    EXPECT_EQ(count("secLog", QStringLiteral("OP_Remarks = 'Log in Failed of User Name :x''; DELETE FROM secLog; --'")), 1);
    // Remarks are cut at 100 characters: the prefix takes 28, so 72 of the 300 letters remain.
    const QString cut = (QStringLiteral("Log in Failed of User Name :") + longName).left(100);
    EXPECT_EQ(count("secLog", QStringLiteral("OP_Remarks = '%1'").arg(cut)), 1);
}

// One user cannot have two rows at the same date and time, so a later row moves on to the next
// free hundredth: the three land on 9050725, 9050726 and 9050727, in the order written.
TEST_P(UserSecurity, RowsInTheSameHundredthAreAllKept)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 5, 7, 250));
    for (int i = 0; i < 3; ++i)
        WriteSecLogAt(*conn_, at, 7, 0, 8, QStringLiteral("row %1").arg(i), 2, 12.5);
    EXPECT_EQ(count("secLog", "User_id = 7 AND Log_date = 20240305"), 3);
    EXPECT_EQ(value("secLog", "OP_Remarks", "Log_time = 9050725").toString(), u"row 0");
    EXPECT_EQ(value("secLog", "OP_Remarks", "Log_time = 9050727").toString(), u"row 2");
    // The last argument goes to Auto_No and keeps its fraction.
    EXPECT_DOUBLE_EQ(value("secLog", "Auto_No", "Log_time = 9050726").toDouble(), 12.5);
    WriteSecLogAt(*conn_, at, 8, 0, 0, QStringLiteral("other user, same time"));
    // Another user's row does not have to move, so two rows now share 9050725.
    EXPECT_EQ(count("secLog", "Log_time = 9050725"), 2);
}

TEST_P(UserSecurity, AccountTextsAndNameChecks)
{
    EXPECT_EQ(module->GetAccountInfo("sara"),
              u"8|sara|3|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|TRUE|FALSE|FALSE|FALSE|FALSE");
    EXPECT_TRUE(module->GetAccountInfo("Admins").startsWith(u"3|Admins|0|TRUE"));
    // An unknown name or id gives an empty text, not an error, so callers must test for it.
    EXPECT_EQ(module->GetAccountInfo("nobody"), QString());
    EXPECT_EQ(module->GetUserInfo(8), module->GetAccountInfo("SARA"));
    EXPECT_EQ(module->GetUserInfo(99), QString());
    // The text goes out to callers, so it must not carry the stored password.
    EXPECT_FALSE(module->GetUserInfo(7).contains(value("secUsers", "User_pass", "User_id = 7").toString()));

    // A user may keep his own name; the same name for user 8 is taken, whatever its letter case.
    EXPECT_TRUE(module->IsUserNameValid(7, "ali"));
    EXPECT_FALSE(module->IsUserNameValid(8, "Ali"));
    EXPECT_TRUE(module->IsUserNameValid(8, "new name"));

    // Starting values that no row holds show whether the call really writes its two results.
    int features = -1, opTable = 77;
    module->GetUserMainPerm(4, features, opTable);
    EXPECT_EQ(features, 2);
    EXPECT_EQ(opTable, 96);
    module->GetUserMainPerm(99, features, opTable);
    // For a missing row the features are cleared but the table rights keep the value from the
    // previous call, so callers should set opTable before calling.
    EXPECT_EQ(features, 0);
    EXPECT_EQ(opTable, 96);  // no row: left as it was
    module->GetUserMainPerm(3, features, opTable);
    EXPECT_EQ(features, 4095);  // the stored masks, every bit
}

TEST_P(UserSecurity, CanDeleteUserRules)
{
    // Ali and sara belong to group 3, so it cannot go; group 5, added next, has no members.
    EXPECT_FALSE(module->CanDeleteUser(3, true));   // group with users
    run("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (5, 0, 'Empty')");
    EXPECT_TRUE(module->CanDeleteUser(5, true));
    EXPECT_TRUE(module->CanDeleteUser(8, false));   // no Doc_Store table: no documents
    // Leaves ali as the only user. The group rows that remain do not count as users.
    run("DELETE FROM secUsers WHERE User_id IN (8, 9)");
    EXPECT_FALSE(module->CanDeleteUser(7, false));  // the last user stays
}

TEST_P(UserSecurity, RightsChangesNeedTheAdministrationRights)
{
    const QString example = QStringLiteral(
        "8|sara|3|TRUE|FALSE|TRUE|FALSE|FALSE|FALSE|TRUE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE");
    EXPECT_THROW(module->UpdateAccountInfo(8, example), rpc::RpcError);  // nobody logged in
    ASSERT_TRUE(login("sara", "sesame"));
    // Being logged in is not enough, not even for changing one's own account.
    EXPECT_THROW(module->UpdateAccountInfo(8, example), rpc::RpcError);
    EXPECT_THROW(module->OverrideChildrenPremissions(3, 0, 0), rpc::RpcError);
    EXPECT_THROW(module->CLearUserLog(7, 0, 99999999), rpc::RpcError);
    // The refused calls must have stopped before writing anything.
    EXPECT_EQ(value("secUsers", "Features", "User_id = 8").toInt(), 0);

    // Logging in again on the same session replaces sara, so the same calls now run with ali's
    // rights.
    ASSERT_TRUE(login("ali", "Pass1"));
    EXPECT_TRUE(module->UpdateAccountInfo(8, example));
    // The text's first and third flags give 1 + 4 = 5, its seventh gives the 1 in Op_Table.
    EXPECT_EQ(value("secUsers", "Features", "User_id = 8").toInt(), 5);
    EXPECT_EQ(value("secUsers", "Op_Table", "User_id = 8").toInt(), 1);
    EXPECT_EQ(value("secUsers", "Parent_id", "User_id = 8").toInt(), 3);  // untouched

    // The group's users take the group's masks.
    EXPECT_TRUE(module->OverrideChildrenPremissions(4, 0, 0));
    // The zeros passed are not what omar receives: he gets 2 and 96, the masks stored for group 4.
    EXPECT_EQ(value("secUsers", "Features", "User_id = 9").toInt(), 2);
    EXPECT_EQ(value("secUsers", "Op_Table", "User_id = 9").toInt(), 96);

    // No folder-rights table in our databases: a clear failure.
    EXPECT_FALSE(module->CopyUserPermitions(7, 8));
    EXPECT_FALSE(module->ErrorMessage().isEmpty());
}

TEST_P(UserSecurity, ClearingTheLogLeavesARowOfItsOwn)
{
    WriteSecLogAt(*conn_, QDateTime(QDate(2024, 1, 10), QTime(8, 0)), 8, 0, 8, "in range");
    WriteSecLogAt(*conn_, QDateTime(QDate(2024, 2, 10), QTime(8, 0)), 8, 0, 8, "after");
    ASSERT_TRUE(login("ali", "Pass1"));
    // Both dates are in year-month-day form. The January row falls in the range and goes, while
    // the one of 10 February stays, hence the count of 1.
    EXPECT_TRUE(module->CLearUserLog(8, 20240101, 20240131));
    EXPECT_EQ(count("secLog", "User_id = 8"), 1);
    // The clearing is logged under the administrator who did it, with the user and the range in
    // the remark, so a cleared log still shows that it was cleared.
    EXPECT_EQ(count("secLog", "User_id = 7 AND OP_Remarks = 'Clear log of user 8 from 20240101 to 20240131'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, UserSecurity, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
