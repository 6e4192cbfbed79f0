/*
 * Polls running TCP calls and cancels those whose peer is gone. Each tick fetches the session list
 * anew, so sessions may come and go between looks, then runs the extra callback if there is one.
 */
#include "platform/rpc/PeerWatch.h"

#include "platform/rpc/Session.h"

#include <QTimer>

namespace prismara::rpc {

PeerWatch::PeerWatch(QObject* parent, SessionList sessions, std::function<void()> alongside, int intervalMs)
    : QObject(parent),
      m_sessions(std::move(sessions)),
      m_alongside(std::move(alongside)),
      m_timer(new QTimer(this)),
      m_intervalMs(intervalMs)
{
    connect(m_timer, &QTimer::timeout, this, [this] {
        check();
        if (m_alongside)
            m_alongside();
    });
}

void PeerWatch::start()
{
    m_timer->start(m_intervalMs);
}

void PeerWatch::stop()
{
    m_timer->stop();
}

int PeerWatch::check()
{
    int cancelled = 0;
    for (const std::shared_ptr<Session>& session : m_sessions()) {
        if (session->transport() != Session::Transport::Tcp || !session->isBusy())
            continue;
        CallCancel& call = session->callCancel();
        // A call already cancelled is skipped, so later looks do not count it again.
        if (!call.cancelled() && call.peerGone()) {
            call.cancel();
            ++cancelled;
        }
    }
    return cancelled;
}

} // namespace prismara::rpc
