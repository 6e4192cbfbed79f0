/*
 * Keeps an Arabic and an English version of a control's caption, font and hint, and shows the one
 * matching its layout direction. Setters store their value and show it at once only if its
 * direction is current. A direction change reaches the event filter, which shows the other set and
 * then runs the control's own extras.
 */
#include "framework/controls/Bilingual.h"

#include "framework/core/TextHelpers.h"

#include <QEvent>

namespace prismara {

// The control becomes the QObject parent, so it deletes this helper along with itself and nobody
// else should.
Tx11Bilingual::Tx11Bilingual(QWidget* control, Access access, bool hasHints)
    : QObject(control), m_control(control), m_access(std::move(access)), m_hasHints(hasHints),
      m_fontA(control->font()), m_fontE(control->font())
{
    control->installEventFilter(this);
}

bool Tx11Bilingual::rightToLeft() const
{
    // A control already gone counts as left to right.
    return IsRightToLeft(m_control);
}

void Tx11Bilingual::showCaption(const QString& text)
{
    if (m_access.setCaption)
        m_access.setCaption(text);
}

void Tx11Bilingual::showFont(const QFont& font)
{
    if (!m_control)
        return;
    if (m_access.setFont)
        m_access.setFont(font);
    else
        m_control->setFont(font);
}

void Tx11Bilingual::showHint(const QString& text)
{
    if (!m_control)
        return;
    if (m_access.setHint)
        m_access.setHint(text);
    else
        m_control->setToolTip(text);
}

void Tx11Bilingual::setCaption_a(const QString& value)
{
    // Stored in either direction, so the value is ready for a later swap. Unlike a swap, a direct
    // set also shows a blank caption.
    m_captionA = value;
    if (rightToLeft())
        showCaption(value);
}

void Tx11Bilingual::setCaption_e(const QString& value)
{
    m_captionE = value;
    if (!rightToLeft())
        showCaption(value);
}

void Tx11Bilingual::setFont_a(const QFont& value)
{
    m_fontA = value;
    if (rightToLeft())
        showFont(value);
}

void Tx11Bilingual::setFont_e(const QFont& value)
{
    m_fontE = value;
    if (!rightToLeft())
        showFont(value);
}

void Tx11Bilingual::setHint_a(const QString& value)
{
    m_hintA = value;
    if (rightToLeft())
        showHint(value);
}

void Tx11Bilingual::setHint_e(const QString& value)
{
    m_hintE = value;
    if (!rightToLeft())
        showHint(value);
}

void Tx11Bilingual::applyDirection()
{
    if (!m_control)
        return;
    const bool rtl = rightToLeft();
    const QString& caption = rtl ? m_captionA : m_captionE;
    // A blank version keeps what is shown, so a control designed in one
    // language only does not go empty in the other.
    if (!IsBlank(caption) || !m_access.setCaption) {
        if (m_access.setCaption)
            showCaption(caption);
        showFont(rtl ? m_fontA : m_fontE);
    }
    if (m_hasHints)
        showHint(rtl ? m_hintA : m_hintE);
    // Runs last, so the extras see the new caption, font and hint in place and can override them.
    if (m_access.afterSwap)
        m_access.afterSwap(rtl);
}

bool Tx11Bilingual::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && event->type() == QEvent::LayoutDirectionChange)
        applyDirection();
    // Returning false lets the control handle the event itself too.
    return false;
}

} // namespace prismara
