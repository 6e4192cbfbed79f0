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

void WorkerLane::bind(const QString& owner)
{
    ++sessions;
    if (owner.isEmpty())
        return;
    QMutexLocker lock(&m_ownersMutex);
    ++m_owners[owner];
}

void WorkerLane::unbind(const QString& owner)
{
    --sessions;
    if (owner.isEmpty())
        return;
    QMutexLocker lock(&m_ownersMutex);
    auto it = m_owners.find(owner);
    if (it != m_owners.end() && --*it <= 0)
        m_owners.erase(it);
}

int WorkerLane::sessionsOf(const QString& owner) const
{
    QMutexLocker lock(&m_ownersMutex);
    return m_owners.value(owner);
}

QList<QString> WorkerLane::owners() const
{
    QMutexLocker lock(&m_ownersMutex);
    return m_owners.keys();
}

WorkerPool::WorkerPool(int maxThreads, int maxLanesPerOwner, QString threadName)
    : m_maxThreads(std::max(1, maxThreads)),
      m_maxLanesPerOwner(std::max(0, maxLanesPerOwner)),
      m_threadName(std::move(threadName))
{
}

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
    thread->setObjectName(m_threadName);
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

std::shared_ptr<WorkerLane> WorkerPool::pick(const QString& owner, bool* fresh) const
{
    // A lane with no call running first: a call there may be long, or a
    // login asleep in its throttle.
    const auto fewest = [](const QList<std::shared_ptr<WorkerLane>>& lanes) -> std::shared_ptr<WorkerLane> {
        auto it = std::min_element(lanes.cbegin(), lanes.cend(), [](const auto& a, const auto& b) {
            const bool aRuns = a->running.load() > 0;
            const bool bRuns = b->running.load() > 0;
            return aRuns != bRuns ? bRuns : a->sessions.load() < b->sessions.load();
        });
        return it == lanes.cend() ? nullptr : *it;
    };
    *fresh = false;
    const bool shared = m_maxLanesPerOwner > 0;
    if (shared && !owner.isEmpty()) {
        QList<std::shared_ptr<WorkerLane>> mine;
        for (const auto& lane : m_lanes) {
            if (lane->sessionsOf(owner) > 0)
                mine.append(lane);
        }
        if (mine.size() >= m_maxLanesPerOwner)
            return fewest(mine);
    }
    // Lanes holding a session of another user at his share are the last
    // choice: that user's long calls may be running there.
    QList<std::shared_ptr<WorkerLane>> open;
    QList<std::shared_ptr<WorkerLane>> crowded;
    QHash<QString, int> lanesOf;
    if (shared) {
        for (const auto& lane : m_lanes) {
            for (const QString& o : lane->owners())
                ++lanesOf[o];
        }
    }
    for (const auto& lane : m_lanes) {
        const QList<QString> owners = shared ? lane->owners() : QList<QString>();
        const bool full = std::any_of(owners.cbegin(), owners.cend(), [&](const QString& o) {
            return o != owner && lanesOf.value(o) >= m_maxLanesPerOwner;
        });
        (full ? crowded : open).append(lane);
    }
    const std::shared_ptr<WorkerLane> best = fewest(open);
    if (best && best->sessions.load() == 0)
        return best;
    *fresh = true;
    return best ? best : fewest(crowded);
}

std::shared_ptr<WorkerLane> WorkerPool::assign(const QString& owner, bool* shortOfThreads)
{
    QMutexLocker lock(&m_mutex);
    if (shortOfThreads)
        *shortOfThreads = false;
    if (m_stopped)
        return nullptr;
    bool fresh = false;
    std::shared_ptr<WorkerLane> lane = pick(owner, &fresh);
    if (fresh && m_lanes.size() < m_maxThreads) {
        std::shared_ptr<WorkerLane> started = m_retryAfter.hasExpired() ? startLane() : nullptr;
        if (started) {
            m_lanes.append(started);
            lane = started;
        } else {
            if (m_retryAfter.hasExpired())
                m_retryAfter = QDeadlineTimer(1000);
            if (shortOfThreads)
                *shortOfThreads = true;
        }
    }
    if (lane)
        lane->bind(owner);
    return lane;
}

int WorkerPool::stop(QDeadlineTimer deadline)
{
    QList<std::shared_ptr<WorkerLane>> lanes;
    {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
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
