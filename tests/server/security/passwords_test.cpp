// Setting passwords through the server, and the logins that must fail:
// empty stored passwords, expired accounts.
#include "server/security/UserSecurity.h"

#include "common/wire/WireText.h"
#include "platform/rpc/Session.h"
#include "server/core/SessionUser.h"
#include "server/security/PasswordHash.h"
#include "tests/server/security/SecurityFixture.h"

#include <QDate>

using namespace prismara;
using namespace prismara::testing;

namespace {

// Drives a TUserSecurity module over one session and one database connection. A successful login
// decides whose rights the following calls run with, so tests switch the acting user simply by
// logging in again on the same session.
class Passwords : public SecurityFixture {
protected:
    rpc::Session session{rpc::Session::Transport::Tcp, QStringLiteral("127.0.0.1")};
    std::unique_ptr<TUserSecurity> module;

    void SetUp() override
    {
        // The base set-up must run first, because the module is built on the connection it
        // provides.
        SecurityFixture::SetUp();
        module = std::make_unique<TUserSecurity>(session, *conn_);
    }
    bool login(const QString& name, const QString& password)
    {
        // Login_User takes both texts in their EncodeSqlText form; setPassword below encodes its
        // passwords the same way.
        return module->Login_User(EncodeSqlText(name), EncodeSqlText(password));
    }
    bool setPassword(int userId, const QString& oldPassword, const QString& newPassword)
    {
        return module->SetUserPassword(userId, EncodeSqlText(oldPassword), EncodeSqlText(newPassword));
    }
    // Reads the column straight from the table, so the tests see what was really stored rather
    // than what the module reports.
    QString stored(int userId) { return value("secUsers", "User_pass", QStringLiteral("User_id = %1").arg(userId)).toString(); }
};

// The acting user is whoever logged in last: first sara (8), later ali (7), who has GEditPerm.
TEST_P(Passwords, OwnPasswordNeedsTheOldOneAndOthersNeedGEditPerm)
{
    ASSERT_TRUE(login("sara", "sesame"));  // no GEditPerm
    const QString before = stored(8);
    // In order: her own with a wrong old password, omar's, the administrator's, her own with an
    // empty new password, an id without a user, and group 3. The second gives "sesame", which is
    // omar's right password too, so knowing it does not replace the missing right.
    struct Attempt {
        int user;
        const char* oldPassword;
        const char* newPassword;
    };
    // Refused, each with its reason, and nothing stored.
    for (const Attempt& a : {Attempt{8, "wrong", "n3w \u0633"}, Attempt{9, "sesame", "n3w"}, Attempt{7, "", "n3w"},
                             Attempt{8, "sesame", ""}, Attempt{42, "sesame", "n3w"}, Attempt{3, "", "n3w"}}) {
        SCOPED_TRACE(a.user);
        EXPECT_FALSE(setPassword(a.user, QString::fromUtf8(a.oldPassword), QString::fromUtf8(a.newPassword)));
        EXPECT_FALSE(module->ErrorMessage().isEmpty());
    }
    EXPECT_EQ(stored(8), before);
    // A group must not gain a password either, since it shares the secUsers table with the users.
    EXPECT_EQ(count("secUsers", "User_id = 3 AND User_pass IS NOT NULL"), 0);

    // Her own, with the old password: only a hash is stored.
    EXPECT_TRUE(setPassword(8, "sesame", "n3w \u0633"));
    EXPECT_TRUE(IsPasswordHash(stored(8)));
    EXPECT_FALSE(stored(8).contains(QStringLiteral("n3w")));
    EXPECT_TRUE(login("sara", "n3w \u0633"));
    // The old password stops working as soon as the new one is stored.
    EXPECT_FALSE(login("sara", "sesame"));

    // An administrator sets anyone's without knowing it.
    ASSERT_TRUE(login("ali", "Pass1"));
    EXPECT_TRUE(setPassword(9, QString(), "fresh"));
    EXPECT_TRUE(login("omar", "fresh"));
    // The audit row belongs to the user who made the change (7); the one whose password changed
    // (9) appears only in the remark.
    EXPECT_EQ(count("secLog", "OP_Remarks = 'Password changed of user :9' AND User_id = 7"), 1);
}

TEST_P(Passwords, ANewUserComesWithHisPasswordOrNotAtAll)
{
    // Fixes the arguments that do not vary between cases. The 8 ends up in Op_Table and "555" in
    // Phone, which the query after the successful call checks.
    const auto add = [this](int id, int group, const char* name, const char* password) {
        return module->AddUserWithPassword(id, group, QString::fromUtf8(name), 0, 8, QStringLiteral("555"),
                                           QString(), false, 0, EncodeSqlText(QString::fromUtf8(password)));
    };
    // A clerk may not; refusals for the group, the name and the password store nothing.
    ASSERT_TRUE(login("sara", "sesame"));
    // A missing right raises an exception, while bad input from someone who has the right returns
    // false and leaves a message. Callers have to handle both.
    EXPECT_ANY_THROW(add(20, 4, "nour", "pw"));
    ASSERT_TRUE(login("ali", "Pass1"));
    struct Refused {
        int group;
        const char* name;
        const char* password;
    };
    // Group 42 does not exist and 8 is a user, not a group. "SARA" collides with sara because
    // names ignore letter case, a name of one space counts as empty, and the last case has no
    // password.
    for (const Refused& r : {Refused{42, "nour", "pw"}, Refused{8, "nour", "pw"}, Refused{4, "SARA", "pw"},
                             Refused{4, " ", "pw"}, Refused{4, "nour", ""}}) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(add(20, r.group, r.name, r.password));
        EXPECT_FALSE(module->ErrorMessage().isEmpty());
    }
    // The refused calls share id 20, so one leftover row would show here and would also get in the
    // way of the successful call below.
    EXPECT_EQ(count("secUsers", "User_id = 20"), 0);

    // The spaces around the name are trimmed before storing: " nour " becomes 'nour', the form the
    // log remark and the later login use.
    EXPECT_TRUE(add(20, 4, " nour ", "n3w \u0633"));
    EXPECT_EQ(count("secUsers", "User_id = 20 AND Parent_id = 4 AND User_name = 'nour' AND Op_Table = 8 AND Phone = '555'"), 1);
    EXPECT_TRUE(IsPasswordHash(stored(20)));
    EXPECT_EQ(count("secLog", "OP_Remarks = 'New user :nour' AND User_id = 7"), 1);
    EXPECT_TRUE(login("nour", "n3w \u0633"));
}

TEST_P(Passwords, EmptyStoredPasswordsNeverLogIn)
{
    // Covers both kinds of empty: NULL for sara and an empty string for omar.
    run(QStringLiteral("UPDATE secUsers SET User_pass = NULL WHERE User_id = 8;"
                       "UPDATE secUsers SET User_pass = '' WHERE User_id = 9"));
    // The empty password is the critical case, since a plain comparison would find it equal to
    // omar's stored empty string.
    for (const char* password : {"", " ", "x"}) {
        EXPECT_FALSE(login("sara", QString::fromLatin1(password)));
        EXPECT_FALSE(login("omar", QString::fromLatin1(password)));
        EXPECT_FALSE(module->IsAccountValid(QStringLiteral("omar"), QString::fromLatin1(password)));
    }
    EXPECT_FALSE(SessionUser(session).has_value());
}

TEST_P(Passwords, AnExpiredAccountIsRefusedWithAMessageAndARow)
{
    const QDate today = QDate::currentDate();
    // Packs a date into the integer form of Expire_date: 5 March 2024 gives 2024 * 10000 + 3 * 100
    // + 5 = 20240305.
    const auto ymd = [](QDate d) { return d.year() * 10000 + d.month() * 100 + d.day(); };
    // The first arg() fills both places marked %1 with yesterday, the second fills %2 with today.
    // Ali gets yesterday's date too, but with Expires at 0.
    run(QStringLiteral("UPDATE secUsers SET Expires = 1, Expire_date = %1 WHERE User_id = 8;"
                       "UPDATE secUsers SET Expires = 1, Expire_date = %2 WHERE User_id = 9;"
                       "UPDATE secUsers SET Expires = 0, Expire_date = %1 WHERE User_id = 7")
            .arg(ymd(today.addDays(-1)))
            .arg(ymd(today)));
    // The password is right, so only the expiry can cause this refusal.
    EXPECT_FALSE(login("sara", "sesame"));
    EXPECT_TRUE(module->ErrorMessage().contains(QStringLiteral("expired")));
    // The row carries the account's own id, unlike a failed name or password, which is logged
    // under user 0.
    EXPECT_EQ(count("secLog", "User_id = 8 AND OP_Remarks LIKE 'Log in refused, account expired%'"), 1);
    EXPECT_FALSE(SessionUser(session).has_value());
    EXPECT_TRUE(login("omar", "sesame"));  // expires at the end of today
    EXPECT_TRUE(login("ali", "Pass1"));    // a date without the flag does not count
}

TEST_P(Passwords, GroupRightsKeepEachMembersClearUserLog)
{
    // Bit 128 of Op_Table is the clear-log right. Omar gets it here while his group 4 holds 96
    // without it.
    run(QStringLiteral("UPDATE secUsers SET Op_Table = 128 WHERE User_id = 9"));
    ASSERT_TRUE(login("ali", "Pass1"));
    EXPECT_TRUE(module->OverrideChildrenPremissions(4, 0, 0));
    // With zeros passed he takes the group's stored 96 and keeps his own 128, 224 together.
    EXPECT_EQ(value("secUsers", "Op_Table", "User_id = 9").toInt(), 96 + 128);
    EXPECT_TRUE(module->OverrideChildrenPremissions(4, 2, 255));
    // Of the 255 passed only the lower 127 comes from the call; the 128 is the bit he already had.
    EXPECT_EQ(value("secUsers", "Op_Table", "User_id = 9").toInt(), 255);
    run(QStringLiteral("UPDATE secUsers SET Op_Table = 0 WHERE User_id = 9"));
    EXPECT_TRUE(module->OverrideChildrenPremissions(4, 2, 255));
    EXPECT_EQ(value("secUsers", "Op_Table", "User_id = 9").toInt(), 127);  // no bit to give
}

// Both ways of changing rights must refuse here, otherwise nobody could grant the right again.
TEST_P(Passwords, TheLastAdministratorKeepsGEditPerm)
{
    ASSERT_TRUE(login("ali", "Pass1"));
    // ali is the only user with GEditPerm (bit 16); group 3's override would strip it.
    EXPECT_FALSE(module->OverrideChildrenPremissions(3, 1, 0));
    // Features stay at the full 4095, so the refused call has not written part of its change.
    EXPECT_EQ(value("secUsers", "Features", "User_id = 7").toInt(), 4095);
    EXPECT_FALSE(module->UpdateAccountInfo(
        7, QStringLiteral("7|ali|3|TRUE|FALSE|FALSE|FALSE|FALSE|FALSE|TRUE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE")));
    EXPECT_EQ(value("secUsers", "Features", "User_id = 7").toInt(), 4095);
}

INSTANTIATE_TEST_SUITE_P(Engines, Passwords, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
