/*
 * Maps the older button's plain numbers to the shared data action's enums and back. The action
 * holds the sole copy of both settings; the button itself stores neither.
 */
#include "framework/older/db/Tx60DBBitBtn.h"

namespace prismara {

Tx60DBBitBtn::Tx60DBBitBtn(QWidget* parent) : Tx60BitBtn(parent), m_action(new Tx11DataAction(this, true))
{
    m_action->setEnabledWhen(txEditing);  // the older button started with Editing
}

void Tx60DBBitBtn::setDataAction(int action)
{
    // A number outside the list leaves both action and rule untouched, so the cast below gets a
    // listed value.
    if (action < at_UserOnClick || action > at_Last)
        return;
    // Both units list the same actions in the same order.
    const TxEnabledWhenType kept = m_action->enabledWhen();
    m_action->setAction(TxActionType(action));
    // setAction may have replaced the rule, so the one saved beforehand goes back.
    if (action == at_UserOnClick)
        m_action->setEnabledWhen(kept);
}

int Tx60DBBitBtn::EnabledWhen() const
{
    switch (m_action->enabledWhen()) {
    case txBrowsing:
        return Browsing;
    case txBrowsingNotEmpty:
        return BrowsingNotEmpty;
    default:
        return Editing;
    }
}

void Tx60DBBitBtn::setEnabledWhen(int when)
{
    switch (when) {
    case Browsing:
        m_action->setEnabledWhen(txBrowsing);
        break;
    case BrowsingNotEmpty:
        m_action->setEnabledWhen(txBrowsingNotEmpty);
        break;
    default:
        m_action->setEnabledWhen(txEditing);
        break;
    }
}

} // namespace prismara
