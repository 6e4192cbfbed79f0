// What a call registers to be stopped, and which call a cancel reaches: the
// one running, a ticketed one still waiting its turn, never a later one; and
// no stop runs once its hook is gone.
#include "platform/rpc/CallCancel.h"
#include "platform/rpc/Session.h"

#include <gtest/gtest.h>

namespace prismara::rpc {
namespace {

TEST(CallCancel, ReachesTheRegisteredStopOnlyWhileItLives)
{
    Session session(Session::Transport::Tcp, QStringLiteral("127.0.0.1"));
    CallCancel& cancel = session.callCancel();
    int stops = 0;
    {
        // Outside a call a hook registers nothing.
        const CallCancel::Hook idle([&] { ++stops; });
        cancel.cancel();
        EXPECT_EQ(stops, 0);
    }
    {
        const CallCancel::CallScope call(session);
        EXPECT_FALSE(cancel.cancelled());  // an earlier cancel does not hold
        EXPECT_EQ(CallCancel::current(), &cancel);
        {
            const CallCancel::Hook outer([&] { stops += 10; });
            {
                const CallCancel::Hook inner([&] { ++stops; });
                cancel.cancel();
                EXPECT_EQ(stops, 1);
            }
            // The enclosing hook is back; a hook made after a cancel runs at once.
            cancel.cancel();
            EXPECT_EQ(stops, 11);
            const CallCancel::Hook late([&] { stops += 100; });
            EXPECT_EQ(stops, 111);
        }
        cancel.cancel();
        EXPECT_EQ(stops, 111);
    }
    EXPECT_EQ(CallCancel::current(), nullptr);
}

TEST(CallCancel, ATicketReachesItsOwnCallOnly)
{
    Session session(Session::Transport::Http, QStringLiteral("127.0.0.1"));
    CallCancel& cancel = session.callCancel();
    const quint64 first = cancel.issueTicket();
    const quint64 second = cancel.issueTicket();
    const quint64 third = cancel.issueTicket();
    {
        const CallCancel::CallScope call(session, first);
        cancel.cancel(second);  // still waiting: marked for when it runs
        EXPECT_FALSE(cancel.cancelled());
        cancel.cancel(first);
        EXPECT_TRUE(cancel.cancelled());
    }
    {
        const CallCancel::CallScope call(session, second);
        EXPECT_TRUE(cancel.cancelled());
    }
    {
        // The connection of the first call closing late reaches no other.
        const CallCancel::CallScope call(session, third);
        cancel.cancel(first);
        EXPECT_FALSE(cancel.cancelled());
    }
}

} // namespace
} // namespace prismara::rpc
