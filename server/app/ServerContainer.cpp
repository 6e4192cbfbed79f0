/*
 * Owns the RPC server and takes it through its life: the registry is built once, Start copies the
 * endpoint and limits into a configuration, AcceptCalls releases the calls held until then, and
 * Stop ends it. SetEndpoint must come before Start, since a running server keeps the values it was
 * started with. AcceptCalls belongs after the database is open and its administrator exists.
 */
#include "server/app/ServerContainer.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/ui/Headless.h"
#include "framework/ui/Messages.h"
#include "server/app/DatedLog.h"
#include "server/app/SessionLimits.h"
#include "server/core/LongStatements.h"
#include "server/core/UserSessions.h"
#include "server/methods/MethodAdmin.h"
#include "server/core/SessionUser.h"
#include "server/security/LoginGuard.h"
#include "server/security/UserSecurity.h"

#include <QDir>

namespace prismara {

std::shared_ptr<rpc::ServerRegistry> BuildServerRegistry()
{
    auto registry = std::make_shared<rpc::ServerRegistry>();
    RegisterUserSecurity(*registry);
    RegisterMethodAdmin(*registry);
    registry->setCallGuard(&LoginGuard);
    // Signed in means that SessionUser finds a user for the session; the owner below rests on the
    // same lookup, so the two agree.
    registry->setSignedInCheck([](rpc::Session& session) { return SessionUser(session).has_value(); });
    registry->setOwnerOf([](rpc::Session& session) {
        const std::optional<TzSecUserInfo> user = SessionUser(session);
        // Sessions of one user share the same owner text, the user id in decimal; a session
        // without a login has an empty one.
        return user ? QString::number(user->User_id) : QString();
    });
    return registry;
}

TServerContainer::TServerContainer() : registry_(BuildServerRegistry()) {}

TServerContainer::~TServerContainer()
{
    Stop();
}

void TServerContainer::SetEndpoint(const ServerEndpoint& endpoint)
{
    endpoint_ = endpoint;
}

void TServerContainer::Start()
{
    rpc::ServerConfig config;
    // An empty address leaves the configuration's own default in place, and likewise an HTTP port
    // of 0 or less leaves httpPort unset.
    if (!endpoint_.address.isEmpty())
        config.address = QHostAddress(endpoint_.address);
    // The cast keeps 16 bits, so the port must lie within 0 to 65535; 65536 would become 0.
    config.tcpPort = quint16(endpoint_.tcpPort);
    if (endpoint_.httpPort > 0)
        config.httpPort = quint16(endpoint_.httpPort);
    config.certificateFile = endpoint_.certificateFile;
    config.privateKeyFile = endpoint_.privateKeyFile;
    // Streams arriving from clients live in a folder of their own under Temp,
    // out of reach of the Temp timer; each is removed when its call is done.
    const QString streams = TempFolder() + QStringLiteral("streams/");
    QDir().mkpath(streams);
    config.limits.tempFolder = streams;
    config.log = [](const QString& line) { WriteLogLine(line); };
    // Set before the server starts, so the watch callback below finds the limits in place.
    SetLongStatementLimits(ReadLongStatementLimits());
    config.watch = [] { CheckLongStatements(); };
    // A call answered before the database is open (or while its first
    // administrator is being made) would fail falsely: a login would count
    // as a wrong password.
    config.holdUntilAccepting = true;
    const SessionLimits limits = ReadSessionLimits();
    config.maxWorkerThreads = limits.workerThreads;
    config.workerThreadsPerUser = limits.workerThreadsPerUser;
    config.loginWorkerThreads = limits.loginWorkerThreads;
    config.maxAnonymousSessions = limits.maxAnonymous;
    config.maxAnonymousSessionsPerAddress = limits.maxAnonymousPerAddress;
    // The limit per user is handed to the user sessions, not to the server configuration like the
    // others.
    SetMaxSessionsPerUser(limits.maxPerUser);
    WriteLogLine(QStringLiteral("Sessions: %1 without a login (%2 per address), %3 per user; %4 file handles; "
                                "threads: %5 for logins, %6 for work (%7 per user)")
                     .arg(limits.maxAnonymous)
                     .arg(limits.maxAnonymousPerAddress)
                     .arg(limits.maxPerUser)
                     .arg(limits.fileHandles)
                     .arg(limits.loginWorkerThreads)
                     .arg(limits.workerThreads)
                     .arg(limits.workerThreadsPerUser));
    // The server is stored before it starts. If start throws, the object remains, which is why
    // Running also asks isRunning.
    server_ = std::make_unique<rpc::RpcServer>(registry_, config);
    server_->start();
}

void TServerContainer::AcceptCalls()
{
    if (server_)
        server_->acceptCalls();
}

// Does nothing without a server, so the destructor can call it after an explicit Stop.
void TServerContainer::Stop()
{
    if (server_) {
        server_->stop();
        // Must be read between stop and reset: the count is about calls that outlast the stop, and
        // the server object is gone afterwards.
        leftRunning_ = server_->callsLeftRunning();
        server_.reset();
    }
}

bool TServerContainer::Running() const
{
    return server_ && server_->isRunning();
}

QString ServerStartErrorText()
{
    return LangText(QStringLiteral("المنفذ الخاص بالخادم مستخدم بالفعل"),
                    QStringLiteral("Could not bind socket. Address and port are already in use"));
}

void ShowServerStartError()
{
    // Without a desktop nobody could see or close a message box, so the text goes to the log and
    // standard error.
    if (CanShowModalBoxes())
        ShowMsg(ServerStartErrorText());
    else
        ReportStartupProblem(ServerStartErrorText());
}

} // namespace prismara
