// The server ends under a logged-in client (after a restore its service
// starts it again): the next call tells the operator what happened.
#include "SecurityTestSupport.h"

#include "client/session/DataModule.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

class ServerGone : public RealServerTest {};

TEST_F(ServerGone, TheNextCallSaysTheServerMayBeRestarting)
{
    ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
    EXPECT_FALSE(MethodAdminClient().GetVersion().isEmpty());
    server_.reset();
    for (const bool arabic : {false, true}) {
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QString text;
        try {
            MethodAdminClient().GetVersion();
        } catch (const rpc::TransportError& e) {
            text = e.message();
        }
        EXPECT_TRUE(text.contains(arabic ? QStringLiteral("قد يكون الخادم يعيد التشغيل")
                                         : QStringLiteral("the server may be restarting")))
            << text.toStdString();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace prismara::testing
