#include "framework/controls/KeyRouter.h"

#include "framework/controls/ShortCuts.h"

#include <QApplication>
#include <QKeyEvent>

namespace prismara {

Tx11KeyRouter::Tx11KeyRouter(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("Tx11KeyRouter"));
    qApp->installEventFilter(this);
}

Tx11KeyRouter* Tx11KeyRouter::forWindow(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* existing = window->findChild<Tx11KeyRouter*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Tx11KeyRouter(window);
}

void Tx11KeyRouter::hook(Tx11HotKey* hotKey)
{
    unhook(hotKey);
    m_chain.append(hotKey);
}

void Tx11KeyRouter::unhook(Tx11HotKey* hotKey)
{
    m_chain.removeAll(QPointer<Tx11HotKey>(hotKey));
}

bool Tx11KeyRouter::dispatch(QKeyEvent* event)
{
    const int pressed = ShortCutOfKeyEvent(event);
    if (pressed == 0)
        return false;
    // Copy: acting may open a dialog, destroy buttons or hook new ones.
    const QVector<QPointer<Tx11HotKey>> chain = m_chain;
    for (auto it = chain.crbegin(); it != chain.crend(); ++it)
        if (*it && (*it)->tryKey(pressed))
            return true;
    return false;
}

bool Tx11KeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || m_chain.isEmpty() || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != m_window)
        return false;
    // A key the chain passes on is offered again as Qt hands it up to the
    // parents; the chain refuses it the same way each time, so that is harmless.
    auto* key = static_cast<QKeyEvent*>(event);
    if (!dispatch(key))
        return false;
    key->accept();
    return true;
}

Tx11HotKey::Tx11HotKey(QWidget* control, std::function<void()> act)
    : QObject(control), m_control(control), m_act(std::move(act))
{
    control->installEventFilter(this);
}

Tx11HotKey::~Tx11HotKey()
{
    if (m_router)
        m_router->unhook(this);
}

void Tx11HotKey::setShortCut(int shortCut)
{
    m_shortCut = shortCut;
    rehook();
}

bool Tx11HotKey::tryKey(int pressed)
{
    if (m_shortCut == 0 || pressed != m_shortCut || !m_control->isEnabled())
        return false;
    if (m_act)
        m_act();
    return true;
}

void Tx11HotKey::rehook()
{
    Tx11KeyRouter* router = nullptr;
    if (m_polished && m_shortCut != 0)
        router = Tx11KeyRouter::forWindow(m_control->window());
    if (router == m_router)
        return;
    if (m_router)
        m_router->unhook(this);
    m_router = router;
    if (m_router)
        m_router->hook(this);
}

bool Tx11HotKey::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control)
        return false;
    // Polish is Qt's "about to be shown for the first time"; Show and
    // ParentChange catch controls that moved to another window since.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        m_polished = true;
        rehook();
    } else if (event->type() == QEvent::ParentChange && m_polished) {
        rehook();
    }
    return false;
}

} // namespace prismara
