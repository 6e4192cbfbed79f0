/*
 * Checks that a user stored in an rpc::Session comes back unchanged and that the rights checks
 * read that stored user. Each test builds its own session, without a server or database, and
 * starts with no user in it. The first walks through storing, reading and clearing; the second
 * compares a right the user holds with one it lacks.
 */
#include "server/core/Rights.h"
#include "server/core/SessionUser.h"

#include "platform/rpc/RpcError.h"
#include "platform/rpc/Session.h"

#include <gtest/gtest.h>

using namespace prismara;

TEST(SessionUser, KeepsRightsIntactWhateverTheNameHolds)
{
    rpc::Session session(rpc::Session::Transport::Tcp, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(SessionUser(session).has_value());
    EXPECT_THROW(RequireSessionUser(session), rpc::RpcError);

    TzSecUserInfo user;
    user.User_id = 7;
    // The separators and TRUE words in the name would shift the flags if the user were kept as
    // joined text; comparing the whole struct reveals that.
    user.User_name = QStringLiteral("ali|TRUE|TRUE");
    user.Parent_id = 3;
    user.GGAdd = true;
    user.ClearUserLog = true;
    SetSessionUser(session, user);

    const auto back = SessionUser(session);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, user);

    ClearSessionUser(session);
    EXPECT_FALSE(SessionUser(session).has_value());
}

TEST(SessionUser, RequireRightRefusesWithoutTheFlag)
{
    rpc::Session session(rpc::Session::Transport::Tcp, QStringLiteral("127.0.0.1"));
    EXPECT_THROW(RequireRight(session, &TzSecUserInfo::ClearUserLog, QStringLiteral("clear the log")), rpc::RpcError);

    TzSecUserInfo user;
    user.User_id = 2;
    user.Delete_Data = true;
    SetSessionUser(session, user);
    EXPECT_NO_THROW(RequireRight(session, &TzSecUserInfo::Delete_Data, QStringLiteral("delete records")));
    try {
        RequireRight(session, &TzSecUserInfo::ClearUserLog, QStringLiteral("clear the log"));
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Access denied: clear the log"));
    }
}
