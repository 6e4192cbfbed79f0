#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <functional>

namespace prismara::rpc {

// Hands work from worker threads to an object on another thread, and drops
// it once the object has cut the relay (in its destructor, on its own
// thread). A worker left running past a stop can so never reach a deleted
// object.
template <class T>
class Relay {
public:
    explicit Relay(T* target) : m_target(target) {}

    void post(std::function<void(T&)> work)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_target)
            return;
        T* target = m_target;
        // Events still queued when the target is deleted are dropped with it.
        QMetaObject::invokeMethod(target, [target, work = std::move(work)] { work(*target); }, Qt::QueuedConnection);
    }

    void cut()
    {
        QMutexLocker lock(&m_mutex);
        m_target = nullptr;
    }

private:
    QMutex m_mutex;
    T* m_target;
};

} // namespace prismara::rpc
