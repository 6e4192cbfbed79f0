#pragma once
// Stopping a session's running call from another thread: the listener's peer
// watch when a TCP client went away mid-call, the HTTP service when the
// connection of a running request closed, and the stop once its grace is
// over. The call's code registers what stops its current work (a database
// statement) for as long as that work can be stopped that way.
#include <QMutex>
#include <QtGlobal>
#include <atomic>
#include <functional>

namespace prismara::rpc {

class Session;

class CallCancel {
public:
    // Stops the current call's work; runs the registered stop (once more for
    // each registered after it) until the call ends.
    void cancel();
    bool cancelled() const { return m_cancelled; }

    // HTTP: a call is named by a ticket when it is posted, so a request
    // whose connection closed cancels its own call only, whether it runs
    // already or is still waiting its turn, and never a later one.
    quint64 issueTicket() { return ++m_lastTicket; }
    void cancel(quint64 ticket);

    // The connection's descriptor while it is open (-1: none). Set and
    // cleared on the session's thread; the peer watch reads it under the
    // lock, so a closed descriptor reused elsewhere is never looked at.
    void setPeerDescriptor(qintptr descriptor);
    // True when the peer hung up or the connection failed. Reads nothing.
    bool peerGone();

    // Marks the span of one call on the calling thread: current() names it,
    // and a cancel of an earlier call no longer holds.
    class CallScope {
    public:
        explicit CallScope(Session& session, quint64 ticket = 0);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        CallCancel* m_previous;
        quint64 m_outerTicket = 0;
    };
    // The cancel of the call running on this thread, or null.
    static CallCancel* current();

    // Registers stop on the current call, if any, while it lives; when the
    // call was already cancelled, stop runs at once. The destructor waits for
    // a stop in progress, so stop never runs after its resource went.
    class Hook {
    public:
        explicit Hook(std::function<void()> stop);
        ~Hook();
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;

    private:
        CallCancel* m_owner;
        std::function<void()> m_outer;  // the hook of an enclosing scope
    };

private:
    QMutex m_mutex;
    std::function<void()> m_stop;
    qintptr m_descriptor = -1;
    std::atomic<bool> m_cancelled{false};
    std::atomic<quint64> m_lastTicket{0};
    quint64 m_runningTicket = 0;    // of the call running now
    quint64 m_cancelledTicket = 0;  // cancelled before it ran
};

} // namespace prismara::rpc
