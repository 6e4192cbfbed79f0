#pragma once

#include "platform/rpc/FrameChannel.h"
#include "platform/rpc/ServerRegistry.h"

#include <QObject>
#include <functional>
#include <optional>
#include <memory>

class QTcpSocket;

namespace prismara::rpc {

class Session;

// The server end of one TCP connection, on its session's thread: reads
// calls, receives their streams, runs them, relays callbacks, answers. When a
// call signs the session in on a gate lane, the connection (its socket with
// it) moves to the session's work lane before the next call is read.
class TcpServerConnection : public QObject {
public:
    TcpServerConnection(Session& session, const ServerRegistry& registry, QTcpSocket* socket,
                        const ChannelLimits& limits, LogSink log, std::function<void()> onClosed);
    ~TcpServerConnection() override;

private:
    void onReadyRead();
    // False while an anonymous call's streams are still coming: they are
    // gathered as they arrive instead of waited for on the shared thread.
    bool readyToRun(const Message& call);
    void handle(const Message& message);
    // After the call that signed the session in: reading stops here and goes
    // on on the work lane's thread.
    bool moveWhenSignedIn();
    void moveToWorkLane();
    void fail(const QString& reason);
    void closeConnection();

    Session& m_session;
    const ServerRegistry& m_registry;
    QTcpSocket* m_socket;
    FrameChannel m_channel;
    LogSink m_log;
    std::function<void()> m_onClosed;
    std::optional<Message> m_waiting;  // a call whose streams are still coming
    bool m_inCall = false;
    bool m_moving = false;
    bool m_moveQueued = false;  // counted in the thread's waiting moves
    bool m_closed = false;
};

} // namespace prismara::rpc
