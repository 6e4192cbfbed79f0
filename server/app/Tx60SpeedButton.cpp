/*
 * Shows one of two caption and font pairs by layout direction, and turns a key press anywhere in
 * its window into a click. The setters store both pairs but touch the visible text or font just
 * for the current direction; ApplyLanguage() swaps them when the direction changes. SetHotKey()
 * puts the button on the application as an event filter, and a matching key calls click(), so
 * mouse and keyboard both end in AfterClick().
 */
#include "server/app/Tx60SpeedButton.h"

#include <QApplication>
#include <QKeyEvent>

namespace prismara {

Tx60SpeedButton::Tx60SpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setCursor(Qt::PointingHandCursor);
    fontA_ = font();
    fontE_ = font();
    fontE_.setBold(true);
    // The hot key's click() emits the same signal, so the focus moves on for keyboard users too.
    connect(this, &QToolButton::clicked, this, [this] { AfterClick(); });
}

Tx60SpeedButton::~Tx60SpeedButton()
{
    // The application-wide filter goes with the object; nothing can reach a
    // freed button through it.
    if (hooked_ && qApp)
        qApp->removeEventFilter(this);
}

void Tx60SpeedButton::SetCaption_a(const QString& caption)
{
    captionA_ = caption;
    if (layoutDirection() == Qt::RightToLeft)
        setText(caption);
}

void Tx60SpeedButton::SetCaption_e(const QString& caption)
{
    captionE_ = caption;
    if (layoutDirection() != Qt::RightToLeft)
        setText(caption);
}

void Tx60SpeedButton::SetFont_a(const QFont& font)
{
    fontA_ = font;
    if (layoutDirection() == Qt::RightToLeft)
        setFont(font);
}

void Tx60SpeedButton::SetFont_e(const QFont& font)
{
    fontE_ = font;
    if (layoutDirection() != Qt::RightToLeft)
        setFont(font);
}

void Tx60SpeedButton::SetHotKey(const QKeySequence& key)
{
    hotKey_ = key;
    if (toolTip().trimmed().isEmpty())
        setToolTip(key.toString(QKeySequence::NativeText));
    // Filters installed later run first: the button made last sees a key
    // first, as the form-wide key chain did.
    if (!hooked_ && qApp) {
        qApp->installEventFilter(this);
        hooked_ = true;
    }
}

void Tx60SpeedButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        ApplyLanguage();
}

void Tx60SpeedButton::ApplyLanguage()
{
    // Both captions are needed for a swap; a button with one blank caption keeps the text and font
    // it shows, whatever the direction.
    if (captionA_.trimmed().isEmpty() || captionE_.trimmed().isEmpty())
        return;
    const bool arabic = layoutDirection() == Qt::RightToLeft;
    setText(arabic ? captionA_ : captionE_);
    setFont(arabic ? fontA_ : fontE_);
}

void Tx60SpeedButton::AfterClick()
{
    if (focusControl_ && focusControl_->isEnabled() && focusControl_->isVisible())
        focusControl_->setFocus();
}

bool Tx60SpeedButton::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees events of all kinds of objects, so the cast
    // below needs the widget test first.
    if (event->type() != QEvent::KeyPress || hotKey_.isEmpty() || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != window() || !isEnabled() || !isVisible())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == 0 || key->key() == Qt::Key_unknown)
        return false;
    // With Return as the hot key, keypad Enter arrives as Key_Enter plus KeypadModifier; the mask
    // strips that modifier and the key matches. Ctrl+Enter still has ControlModifier left and does
    // not.
    const QKeySequence pressed(key->keyCombination());
    // Enter on the keypad counts as Return.
    const bool match = pressed == hotKey_
        || (key->key() == Qt::Key_Enter && hotKey_ == QKeySequence(Qt::Key_Return)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
    if (!match)
        return false;
    click();
    return true;
}

} // namespace prismara
