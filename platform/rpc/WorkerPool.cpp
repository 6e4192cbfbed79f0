#include "platform/rpc/WorkerPool.h"

#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace prismara::rpc {

namespace {

// Threads left running at a stop; kept so they stay reachable while they
// finish the call they are in.
QList<std::shared_ptr<WorkerLane>>& leftRunning()
{
    static QList<std::shared_ptr<WorkerLane>> lanes;
    return lanes;
}
QMutex leftRunningMutex;

} // namespace

bool hasSpareDescriptors(int count)
{
    QList<int> probes;
    for (int i = 0; i < count; ++i) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            break;
        probes.append(fd);
    }
    for (const int fd : probes)
        ::close(fd);
    return probes.size() == count;
}

void WorkerLane::post(std::function<void()> work)
{
    if (!ended)
        QMetaObject::invokeMethod(m_executor, std::move(work), Qt::QueuedConnection);
}

WorkerPool::WorkerPool(int maxThreads) : m_maxThreads(std::max(1, maxThreads)) {}

WorkerPool::~WorkerPool()
{
    stop(QDeadlineTimer(QDeadlineTimer::Forever));
}

std::shared_ptr<WorkerLane> WorkerPool::startLane()
{
    // A thread's event loop needs descriptors of its own (its wake-up); a
    // thread that could not get them is not started half-made.
    if (!hasSpareDescriptors(8))
        return nullptr;
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("rpc-worker"));
    auto* executor = new QObject;
    executor->moveToThread(thread);
    thread->start();
    if (!thread->isRunning()) {
        delete executor;
        delete thread;
        return nullptr;
    }
    // Returns once the loop runs, so the next check for spare descriptors
    // sees the ones it took.
    QMetaObject::invokeMethod(executor, [] {}, Qt::BlockingQueuedConnection);
    return std::make_shared<WorkerLane>(thread, executor);
}

std::shared_ptr<WorkerLane> WorkerPool::assign(bool* shortOfThreads)
{
    QMutexLocker lock(&m_mutex);
    if (shortOfThreads)
        *shortOfThreads = false;
    auto least = std::min_element(m_lanes.cbegin(), m_lanes.cend(), [](const auto& a, const auto& b) {
        return a->sessions.load() < b->sessions.load();
    });
    if (least != m_lanes.cend() && (*least)->sessions.load() == 0)
        return *least;
    if (m_lanes.size() < m_maxThreads) {
        std::shared_ptr<WorkerLane> lane = m_retryAfter.hasExpired() ? startLane() : nullptr;
        if (lane) {
            m_lanes.append(lane);
            return lane;
        }
        if (m_retryAfter.hasExpired())
            m_retryAfter = QDeadlineTimer(1000);
        if (shortOfThreads)
            *shortOfThreads = true;
    }
    return least == m_lanes.cend() ? nullptr : *least;
}

int WorkerPool::stop(QDeadlineTimer deadline)
{
    QList<std::shared_ptr<WorkerLane>> lanes;
    {
        QMutexLocker lock(&m_mutex);
        lanes.swap(m_lanes);
    }
    // The quit goes behind the work already posted (the sessions' clean-ups).
    for (const auto& lane : lanes) {
        QThread* thread = lane->thread();
        lane->post([thread] { thread->quit(); });
    }
    int left = 0;
    for (const auto& lane : lanes) {
        if (lane->thread()->wait(deadline)) {
            lane->ended = true;
            delete lane->executor();
            delete lane->thread();
        } else {
            ++left;
            QMutexLocker lock(&leftRunningMutex);
            leftRunning().append(lane);
        }
    }
    return left;
}

int WorkerPool::threadCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_lanes.size());
}

} // namespace prismara::rpc
