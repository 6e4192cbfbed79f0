/*
 * Lets one thread stop the work of a call running on another. CallScope makes the session's
 * CallCancel current on the calling thread, a Hook created inside it installs a stop function, and
 * cancel() sets the flag and runs that function, all under one mutex.
 */
#include "platform/rpc/CallCancel.h"

#include "platform/rpc/Session.h"

#include <poll.h>

namespace prismara::rpc {

namespace {

thread_local CallCancel* t_current = nullptr;

} // namespace

void CallCancel::cancel()
{
    QMutexLocker lock(&m_mutex);
    m_cancelled = true;
    if (m_stop)
        m_stop();
}

void CallCancel::cancel(quint64 ticket)
{
    QMutexLocker lock(&m_mutex);
    if (ticket == 0)
        return;
    if (ticket != m_runningTicket) {
        // Ticket 7 cancelled while 6 runs is only noted here; the scope that later opens with 7
        // starts out cancelled.
        m_cancelledTicket = ticket;
        return;
    }
    m_cancelled = true;
    if (m_stop)
        m_stop();
}

void CallCancel::setPeerDescriptor(qintptr descriptor)
{
    QMutexLocker lock(&m_mutex);
    m_descriptor = descriptor;
}

bool CallCancel::peerGone()
{
    QMutexLocker lock(&m_mutex);
    if (m_descriptor < 0)
        return false;
    // The zero timeout keeps the poll from blocking while the mutex is held.
    pollfd fd{int(m_descriptor), POLLRDHUP, 0};
    if (::poll(&fd, 1, 0) <= 0)
        return false;
    return (fd.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

CallCancel::CallScope::CallScope(Session& session, quint64 ticket) : m_previous(t_current)
{
    CallCancel& cancel = session.callCancel();
    QMutexLocker lock(&cancel.m_mutex);
    m_outerTicket = cancel.m_runningTicket;
    // A nested scope on the same session keeps the outer call's ticket and flag, so a cancel
    // already received is not lost.
    if (m_previous != &cancel) {
        cancel.m_runningTicket = ticket;
        cancel.m_cancelled = ticket != 0 && ticket == cancel.m_cancelledTicket;
    }
    t_current = &cancel;
}

CallCancel::CallScope::~CallScope()
{
    CallCancel* cancel = t_current;
    t_current = m_previous;
    QMutexLocker lock(&cancel->m_mutex);
    cancel->m_runningTicket = m_outerTicket;
}

CallCancel* CallCancel::current()
{
    return t_current;
}

CallCancel::Hook::Hook(std::function<void()> stop) : m_owner(current())
{
    if (!m_owner)
        return;
    QMutexLocker lock(&m_owner->m_mutex);
    m_outer = std::exchange(m_owner->m_stop, std::move(stop));
    // Catches a cancel that came before there was anything to stop.
    if (m_owner->m_cancelled && m_owner->m_stop)
        m_owner->m_stop();
}

CallCancel::Hook::~Hook()
{
    if (!m_owner)
        return;
    QMutexLocker lock(&m_owner->m_mutex);
    m_owner->m_stop = std::move(m_outer);
}

} // namespace prismara::rpc
