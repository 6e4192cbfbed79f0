#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace prismara::rpc {

struct ServerClassInfo;

// One client session: a TCP connection, or an HTTP session named by its
// Pragma id. Its calls run one after the other on its own thread; its
// server-class instances live and die on that thread.
class Session {
public:
    enum class Transport { Tcp, Http };

    Session(Transport transport, QString peerAddress);
    ~Session();  // calls shutdown()

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const QString& id() const { return m_id; }
    Transport transport() const { return m_transport; }
    const QString& peerAddress() const { return m_peer; }

    // The server's own per-session values (for example the logged-in user).
    QVariant data(const QString& key) const;
    void setData(const QString& key, const QVariant& value);
    void removeData(const QString& key);

    // The session's instance of a server class, made on first use. Only on
    // the session's thread.
    void* instanceOf(const ServerClassInfo& serverClass);

    // Runs work on the session's thread, after the work posted before it.
    void post(std::function<void()> work);
    QThread* thread() const { return m_thread; }

    // Runs on the session's thread when it ends, before the instances go.
    void addCleanup(std::function<void()> cleanup);

    // Ends the session: waits for the running call, destroys the instances
    // and the cleanup objects on the session's thread, stops the thread.
    // Never from the session's own thread.
    void shutdown();

    // False when the system had no thread to give the session; such a
    // session never runs a call and ends without waiting.
    bool started() const { return m_started; }

    // Cuts the session's connection from any thread, so a call blocked on
    // its peer returns at once. The connection sets it while it is open.
    void setInterrupt(std::function<void()> interrupt);
    void interrupt();

    // Idle time, for the expiry of HTTP sessions.
    void touch();
    qint64 idleMs() const;
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }

private:
    QString m_id;
    Transport m_transport;
    QString m_peer;

    mutable QMutex m_dataMutex;
    QVariantHash m_data;

    QHash<QString, std::shared_ptr<void>> m_instances;
    QList<std::function<void()>> m_cleanups;

    QThread* m_thread = nullptr;
    QObject* m_executor = nullptr;
    bool m_stopped = false;
    bool m_started = false;
    QMutex m_interruptMutex;
    std::function<void()> m_interrupt;

    mutable QMutex m_clockMutex;
    QElapsedTimer m_idle;
    std::atomic<bool> m_busy{false};
};

} // namespace prismara::rpc
