#pragma once

#include "platform/rpc/CallCancel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace prismara::rpc {

struct ServerClassInfo;
class WorkerLane;

// Where a signed-in session is to move: a work lane already counted for it
// under `owner`, its user.
struct LaneChoice {
    std::shared_ptr<WorkerLane> lane;
    QString owner;
};

// One client session: a TCP connection, or an HTTP session named by its
// Pragma id. Its calls run one after the other on the worker lane it is bound
// to; its server-class instances live and die on that lane's thread. An idle
// session holds no thread of its own. A session that starts on a gate lane
// moves once, when it has signed in, to a work lane.
class Session {
public:
    enum class Transport { Tcp, Http };

    // Without a lane (tools, tests) posted work runs at once on the caller.
    // A lane comes counted for the session (WorkerPool::assign), with no owner.
    Session(Transport transport, QString peerAddress, std::shared_ptr<WorkerLane> lane = nullptr);
    ~Session();  // runs the clean-ups if close() did not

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
    QThread* thread() const;
    // Like post, but work that finds the session moved to another lane
    // before it starts follows it there.
    static void run(const std::shared_ptr<Session>& session, std::function<void()> work);

    // Set before the first call of a session on a gate lane: gives its work
    // lane once it has signed in, else nothing.
    void setLanePicker(std::function<LaneChoice(Session&)> picker) { m_picker = std::move(picker); }
    bool onGateLane() const { return bool(m_picker); }
    // On the session's thread, after a call was answered: the work lane to
    // move to now, or none.
    LaneChoice pickLane();
    // On the session's thread: binds the session to the chosen lane. Its
    // instances go here, on the thread that made them (nothing but the
    // login has run). `carry` moves what else lives on the old thread (the
    // connection) to the new one while no work of the session can start.
    void moveTo(const LaneChoice& choice, const std::function<void(QThread* to)>& carry = {});

    // Runs on the session's thread when it ends, before the instances go.
    void addCleanup(std::function<void()> cleanup);

    // Ends the session without waiting: the clean-ups and the instances go on
    // the session's thread, after the work already posted there.
    static void close(const std::shared_ptr<Session>& session);

    // Cuts the session's connection from any thread, so a call blocked on
    // its peer returns at once. The connection sets it while it is open.
    void setInterrupt(std::function<void()> interrupt);
    void interrupt();
    // Stops the running call's statement from any thread (CallCancel.h).
    CallCancel& callCancel() { return m_callCancel; }

    // Idle time, for the expiry of HTTP sessions.
    void touch();
    qint64 idleMs() const;
    // A busy session counts as a running call on its lane, so new sessions
    // go to lanes with none (a login asleep in its throttle holds a lane).
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The server is stopping: calls that have not started are answered with
    // a failure and not run, so every call that ran can still answer.
    void setStopping() { m_stopping = true; }
    bool isStopping() const { return m_stopping; }

private:
    void cleanUp();

    QString m_id;
    Transport m_transport;
    QString m_peer;
    mutable QMutex m_laneMutex;
    std::shared_ptr<WorkerLane> m_lane;
    QString m_owner;  // under which the lane counts the session
    std::function<LaneChoice(Session&)> m_picker;

    mutable QMutex m_dataMutex;
    QVariantHash m_data;

    QHash<QString, std::shared_ptr<void>> m_instances;
    QList<std::function<void()>> m_cleanups;
    bool m_cleanedUp = false;

    QMutex m_interruptMutex;
    std::function<void()> m_interrupt;
    CallCancel m_callCancel;

    mutable QMutex m_clockMutex;
    QElapsedTimer m_idle;
    std::atomic<bool> m_busy{false};
    std::shared_ptr<WorkerLane> m_busyLane;  // the lane its running call counts on
    std::atomic<bool> m_stopping{false};
};

} // namespace prismara::rpc
