#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QThread;

namespace prismara::rpc {

// One worker thread of the pool with its event loop. Every session is bound
// to one lane for its life: its socket, its calls and its server-class
// instances (and so the thread's database connection) stay on that thread.
class WorkerLane {
public:
    WorkerLane(QThread* thread, QObject* executor) : m_thread(thread), m_executor(executor) {}

    // Runs work on the lane's thread, after the work posted before it.
    void post(std::function<void()> work);
    QThread* thread() const { return m_thread; }
    QObject* executor() const { return m_executor; }

    // Sessions bound to the lane.
    std::atomic<int> sessions{0};
    // Set once the thread has ended; work posted after it is dropped.
    std::atomic<bool> ended{false};

private:
    QThread* m_thread;
    QObject* m_executor;
};

// A bounded set of worker threads shared by all sessions, so an idle session
// costs no thread. A new session gets an unused lane, else a new thread while
// under the bound, else the lane with the fewest sessions. Out of threads, the
// sessions share the lanes that exist.
class WorkerPool {
public:
    explicit WorkerPool(int maxThreads);
    ~WorkerPool();  // stop() without a deadline

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // A lane for a new session; null only when no thread exists and none can
    // be started. `short` tells whether a thread was wanted and could not be
    // started (out of threads or descriptors).
    std::shared_ptr<WorkerLane> assign(bool* shortOfThreads = nullptr);

    // Ends every thread after the work already posted to it. A thread still
    // running a call at the deadline is left to finish on its own; the count
    // of those is returned.
    int stop(QDeadlineTimer deadline);

    int threadCount() const;

private:
    std::shared_ptr<WorkerLane> startLane();

    const int m_maxThreads;
    mutable QMutex m_mutex;
    // After a thread could not be started, the next try waits a moment.
    QDeadlineTimer m_retryAfter;
    QList<std::shared_ptr<WorkerLane>> m_lanes;
};

// True when the process can still open `count` more descriptors.
bool hasSpareDescriptors(int count);

} // namespace prismara::rpc
