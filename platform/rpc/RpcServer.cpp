/*
 * Runs a ServerCore on a thread of its own and steers it from outside. Each command is queued to
 * that thread and blocks until it has run there, so calling start, acceptCalls or stop from the
 * listener thread itself, for example from the watch callback, would deadlock. The port and
 * session getters read the core's atomics directly and give 0 while no core exists.
 */
#include "platform/rpc/RpcServer.h"

#include "platform/rpc/RpcError.h"
#include "platform/rpc/ServerCore.h"

#include <QThread>

namespace prismara::rpc {

RpcServer::RpcServer(std::shared_ptr<const ServerRegistry> registry, ServerConfig config)
    : m_registry(std::move(registry)), m_config(std::move(config))
{
}

RpcServer::~RpcServer()
{
    stop();
}

void RpcServer::start()
{
    if (m_core)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("rpc-listener"));
    m_core = new ServerCore(m_registry, m_config);
    m_core->moveToThread(m_thread);
    m_thread->start();
    QString error;
    QMetaObject::invokeMethod(m_core, [this, &error] { error = m_core->listen(); }, Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        // Clears m_core and the thread too, so a failed start can be tried again.
        stop();
        throw RpcError(error);
    }
}

void RpcServer::acceptCalls()
{
    if (m_core)
        QMetaObject::invokeMethod(m_core, [this] { m_core->setHeld(false); }, Qt::BlockingQueuedConnection);
}

void RpcServer::stop()
{
    if (!m_core)
        return;
    // The core's timers and listeners belong to its thread, so it is deleted there, after its
    // count has been copied out.
    QMetaObject::invokeMethod(
        m_core,
        [this] {
            m_core->shutdown();
            m_callsLeftRunning = m_core->callsLeftRunning;
            delete m_core;
        },
        Qt::BlockingQueuedConnection);
    m_core = nullptr;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

quint16 RpcServer::tcpPort() const
{
    return m_core ? m_core->tcpPort.load() : 0;
}

quint16 RpcServer::httpPort() const
{
    return m_core ? m_core->httpPort.load() : 0;
}

int RpcServer::sessionCount() const
{
    return m_core ? m_core->sessionCount.load() : 0;
}

} // namespace prismara::rpc
