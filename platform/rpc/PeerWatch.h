#pragma once
// On the listener thread: while a TCP session runs a call nobody reads its
// socket, so a client that closed its connection mid-call would leave the
// call's statement running to its time limit. The watch looks at the
// connections of busy TCP sessions a few times a second (without reading
// them) and cancels the call of each whose peer hung up.
#include <QObject>
#include <functional>
#include <memory>

class QTimer;

namespace prismara::rpc {

class Session;

class PeerWatch : public QObject {
public:
    using SessionList = std::function<QList<std::shared_ptr<Session>>()>;
    // `alongside` runs at each look too (ServerConfig::watch).
    PeerWatch(QObject* parent, SessionList sessions, std::function<void()> alongside = {}, int intervalMs = 250);
    void start();
    void stop();
    // One look at every busy TCP session; the number of calls cancelled.
    int check();

private:
    SessionList m_sessions;
    std::function<void()> m_alongside;
    QTimer* m_timer;
    int m_intervalMs;
};

} // namespace prismara::rpc
