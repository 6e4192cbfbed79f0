/*
 * Runs an RPC server inside the test process that reports the version it was given and refuses
 * each login while counting it. The constructor registers the methods and starts listening, so the
 * port can be written to the client's settings as soon as the object exists.
 */
#include "OtherVersionServer.h"

#include "tests/support/server/ServerProcess.h"

#include "platform/rpc/Session.h"

namespace prismara::testing {

using namespace rpc;

namespace {

struct NoState {};

} // namespace

OtherVersionServer::OtherVersionServer(const QString& version) : attempts_(std::make_shared<std::atomic<int>>(0))
{
    auto registry = std::make_shared<ServerRegistry>();
    registry->addClass<NoState>(QStringLiteral("TMethodAdmin"), [](Session&) { return std::make_unique<NoState>(); })
        .method(QStringLiteral("GetVersion"), {}, [version](NoState&, Call&) { return Values{Value::text(version)}; })
        .method(QStringLiteral("GetConnectionType"), {},
                [](NoState&, Call&) { return Values{Value::boolean(true), Value::boolean(true)}; });
    // The handler shares ownership of the counter instead of capturing this, so it stays valid as
    // long as the handler does.
    auto attempts = attempts_;
    registry->addClass<NoState>(QStringLiteral("TUserSecurity"), [](Session&) { return std::make_unique<NoState>(); })
        .method(QStringLiteral("Login_User"), {ValueType::Text, ValueType::Text}, [attempts](NoState&, Call&) {
            ++*attempts;
            return Values{Value::boolean(false)};
        });
    ServerConfig config;
    config.address = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free one; the real number is known after start().
    config.tcpPort = 0;
    server_ = std::make_unique<RpcServer>(registry, config);
    server_->start();
}

OtherVersionServer::~OtherVersionServer()
{
    server_->stop();
}

void OtherVersionServer::writeClientIni() const
{
    PointClientAt(server_->tcpPort());
}

} // namespace prismara::testing
