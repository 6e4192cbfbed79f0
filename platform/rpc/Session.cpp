#include "platform/rpc/Session.h"

#include "platform/rpc/ServerRegistry.h"

#include <QMutexLocker>
#include <QThread>
#include <QUuid>

namespace prismara::rpc {

Session::Session(Transport transport, QString peerAddress)
    : m_id(QUuid::createUuid().toString(QUuid::Id128).toUpper()),
      m_transport(transport),
      m_peer(std::move(peerAddress))
{
    m_idle.start();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("rpc-session"));
    m_executor = new QObject;
    m_executor->moveToThread(m_thread);
    m_thread->start();
    m_started = m_thread->isRunning();
    // Returns once the thread runs its event loop, which holds descriptors
    // of its own: the server's check for spare descriptors then sees them
    // taken before it makes the next session.
    if (m_started)
        QMetaObject::invokeMethod(m_executor, [] {}, Qt::BlockingQueuedConnection);
}

Session::~Session()
{
    shutdown();
    delete m_executor;
    delete m_thread;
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
    QMetaObject::invokeMethod(m_executor, std::move(work), Qt::QueuedConnection);
}

void Session::addCleanup(std::function<void()> cleanup)
{
    m_cleanups.append(std::move(cleanup));
}

void Session::shutdown()
{
    if (m_stopped)
        return;
    m_stopped = true;
    Q_ASSERT(QThread::currentThread() != m_thread);
    if (!m_started) {
        m_cleanups.clear();
        m_instances.clear();
        return;
    }
    QMetaObject::invokeMethod(
        m_executor,
        [this] {
            for (auto& cleanup : m_cleanups)
                cleanup();
            m_cleanups.clear();
            m_instances.clear();
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

void Session::setInterrupt(std::function<void()> interrupt)
{
    QMutexLocker lock(&m_interruptMutex);
    m_interrupt = std::move(interrupt);
}

void Session::interrupt()
{
    QMutexLocker lock(&m_interruptMutex);
    if (m_interrupt)
        m_interrupt();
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
