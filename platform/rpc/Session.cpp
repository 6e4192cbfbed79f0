/*
 * Ties a client's state to the worker lane whose thread runs its work, and lets that lane change
 * while work is queued. Work enters through post or run, which hand it to the lane bound at that
 * moment; moveTo swaps the lane, and run sends on what the old one still held. Instances and
 * clean-ups have no mutex and belong to the session's thread, while lane, data, interrupt and idle
 * clock each have their own. close queues cleanUp behind earlier work, and the destructor covers a
 * session that was never closed.
 */
#include "platform/rpc/Session.h"

#include "platform/rpc/ServerRegistry.h"
#include "platform/rpc/WorkerPool.h"

#include <QMutexLocker>
#include <QThread>
#include <QUuid>

namespace prismara::rpc {

Session::Session(Transport transport, QString peerAddress, std::shared_ptr<WorkerLane> lane)
    : m_id(QUuid::createUuid().toString(QUuid::Id128).toUpper()),
      m_transport(transport),
      m_peer(std::move(peerAddress)),
      m_lane(std::move(lane))
{
    m_idle.start();
}

Session::~Session()
{
    setBusy(false);
    // After close() has run its job, the flag in cleanUp makes this a no-op.
    cleanUp();
    if (m_lane)
        m_lane->unbind(m_owner);
}

QVariant Session::data(const QString& key) const
{
    QMutexLocker lock(&m_dataMutex);
    return m_data.value(key);
}

void Session::setData(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&m_dataMutex);
    m_data.insert(key, value);
}

void Session::removeData(const QString& key)
{
    QMutexLocker lock(&m_dataMutex);
    m_data.remove(key);
}

void* Session::instanceOf(const ServerClassInfo& serverClass)
{
    auto it = m_instances.find(serverClass.name);
    if (it == m_instances.end())
        it = m_instances.insert(serverClass.name, serverClass.create(*this));
    return it->get();
}

void Session::post(std::function<void()> work)
{
    // Copied out so the lock is free when work runs: without a lane it runs right here, and may
    // itself call post or thread, which take the same mutex.
    std::shared_ptr<WorkerLane> lane;
    {
        QMutexLocker lock(&m_laneMutex);
        lane = m_lane;
    }
    if (lane)
        lane->post(std::move(work));
    else
        work();
}

QThread* Session::thread() const
{
    QMutexLocker lock(&m_laneMutex);
    return m_lane ? m_lane->thread() : QThread::currentThread();
}

void Session::run(const std::shared_ptr<Session>& session, std::function<void()> work)
{
    session->post([session, work = std::move(work)]() mutable {
        // Tested when the job starts, not when it is posted. Work posted to lane A before a move
        // to B finds the threads differ on A and is posted again, to B. Without a lane thread()
        // gives the caller, so nothing is sent on.
        if (session->thread() != QThread::currentThread()) {
            run(session, std::move(work));
            return;
        }
        work();
    });
}

LaneChoice Session::pickLane()
{
    return m_picker ? m_picker(*this) : LaneChoice{};
}

void Session::moveTo(const LaneChoice& choice, const std::function<void(QThread* to)>& carry)
{
    // Nothing has changed yet, so the picker stays and a later call can try again.
    if (!choice.lane)
        return;
    m_instances.clear();
    m_picker = {};
    std::shared_ptr<WorkerLane> old;
    QString oldOwner;
    {
        // Work posted meanwhile waits here, then goes to the new lane; work
        // already on the old lane follows (see run()).
        QMutexLocker lock(&m_laneMutex);
        if (carry)
            carry(choice.lane->thread());
        old = std::exchange(m_lane, choice.lane);
        oldOwner = std::exchange(m_owner, choice.owner);
    }
    if (old)
        old->unbind(oldOwner);
}

void Session::addCleanup(std::function<void()> cleanup)
{
    m_cleanups.append(std::move(cleanup));
}

void Session::close(const std::shared_ptr<Session>& session)
{
    if (!session)
        return;
    // The job holds the session, so it also dies on its own thread, the
    // one it lives on then.
    run(session, [session] { session->cleanUp(); });
}

void Session::cleanUp()
{
    if (m_cleanedUp)
        return;
    // Set before the loop, so a clean-up that leads back here does not run the list twice.
    m_cleanedUp = true;
    for (auto& cleanup : m_cleanups)
        cleanup();
    m_cleanups.clear();
    m_instances.clear();
}

void Session::setInterrupt(std::function<void()> interrupt)
{
    QMutexLocker lock(&m_interruptMutex);
    m_interrupt = std::move(interrupt);
}

void Session::interrupt()
{
    // Held during the call: once setInterrupt({}) returns, the old function is no longer running.
    // The function must not call setInterrupt itself, or it would deadlock.
    QMutexLocker lock(&m_interruptMutex);
    if (m_interrupt)
        m_interrupt();
}

void Session::setBusy(bool busy)
{
    QMutexLocker lock(&m_laneMutex);
    // Only a change counts: true twice adds one to running, and false on an idle session takes
    // nothing off.
    if (m_busy.exchange(busy) == busy)
        return;
    // The call ends on the lane it started on, even when the session moved
    // meanwhile (an HTTP login).
    if (busy) {
        m_busyLane = m_lane;
        if (m_busyLane)
            ++m_busyLane->running;
    } else if (m_busyLane) {
        --m_busyLane->running;
        m_busyLane.reset();
    }
}

void Session::touch()
{
    QMutexLocker lock(&m_clockMutex);
    m_idle.restart();
}

qint64 Session::idleMs() const
{
    QMutexLocker lock(&m_clockMutex);
    return m_idle.elapsed();
}

} // namespace prismara::rpc
