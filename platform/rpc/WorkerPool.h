#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QThread;

namespace prismara::rpc {

// One worker thread of a pool with its event loop. A session is bound to one
// lane at a time: its socket, its calls and its server-class instances (and
// so the thread's database connection) stay on that thread. It changes lanes
// only once, from a gate lane to a work lane when it signs in.
class WorkerLane {
public:
    WorkerLane(QThread* thread, QObject* executor) : m_thread(thread), m_executor(executor) {}

    // Runs work on the lane's thread, after the work posted before it.
    void post(std::function<void()> work);
    QThread* thread() const { return m_thread; }
    QObject* executor() const { return m_executor; }

    // Counts a session as bound to the lane; `owner` names the user of a
    // signed-in one (empty: nobody's).
    void bind(const QString& owner);
    void unbind(const QString& owner);
    int sessionsOf(const QString& owner) const;
    QList<QString> owners() const;

    // Sessions bound to the lane, and how many of them are in a call.
    std::atomic<int> sessions{0};
    std::atomic<int> running{0};
    // Set once the thread has ended; work posted after it is dropped.
    std::atomic<bool> ended{false};

private:
    QThread* m_thread;
    QObject* m_executor;
    mutable QMutex m_ownersMutex;
    QHash<QString, int> m_owners;
};

// A bounded set of worker threads shared by sessions, so an idle session
// costs no thread. A new session gets an unused lane, else a new thread while
// under the bound, else the lane with the fewest sessions. Out of threads, the
// sessions share the lanes that exist.
// With a share per user, one user's sessions are kept to that many lanes (his
// further ones share his own), and another user's session goes to a lane free
// of users at their share when there is one: one user's long calls cannot
// occupy every lane.
class WorkerPool {
public:
    // `maxLanesPerOwner` 0: no share per user.
    explicit WorkerPool(int maxThreads, int maxLanesPerOwner = 0,
                        QString threadName = QStringLiteral("rpc-worker"));
    ~WorkerPool();  // stop() without a deadline

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // A lane for a session of `owner` (empty: nobody's), already counted as
    // bound (the session unbinds it); null only when no thread exists and
    // none can be started, or once stopped. `short` tells whether a thread
    // was wanted and could not be started (out of threads or descriptors).
    // Safe from any thread.
    std::shared_ptr<WorkerLane> assign(const QString& owner = {}, bool* shortOfThreads = nullptr);

    // Ends every thread after the work already posted to it. A thread still
    // running a call at the deadline is left to finish on its own; the count
    // of those is returned. No lane is assigned afterwards.
    int stop(QDeadlineTimer deadline);

    int threadCount() const;

private:
    std::shared_ptr<WorkerLane> startLane();
    // The lane for `owner` among those that exist, with the rule of shares;
    // `fresh` tells whether a new thread would serve him better.
    std::shared_ptr<WorkerLane> pick(const QString& owner, bool* fresh) const;

    const int m_maxThreads;
    const int m_maxLanesPerOwner;
    const QString m_threadName;
    bool m_stopped = false;
    mutable QMutex m_mutex;
    // After a thread could not be started, the next try waits a moment.
    QDeadlineTimer m_retryAfter;
    QList<std::shared_ptr<WorkerLane>> m_lanes;
};

// True when the process can still open `count` more descriptors.
bool hasSpareDescriptors(int count);

} // namespace prismara::rpc
