/*
 * Hosts a button as a child of a line edit and keeps it in place through an event filter, so the
 * edit's class needs no resize code of its own. A click passes from the button through the
 * picker's signal to ButtonClick, which notifies listeners and then focuses the edit.
 */
#include "framework/controls/Tx11EditButton.h"

#include "framework/controls/InnerPart.h"

#include "framework/controls/Tx11Buttons.h"

#include <QEvent>

namespace prismara {

namespace {
constexpr int kPickerWidth = 18;
}

Tx11PickerButton::Tx11PickerButton(QLineEdit* edit) : QObject(edit), m_edit(edit)
{
    m_button = new Tx11BitBtn(edit);
    MarkInnerPart(m_button);
    m_button->setCaptions(QStringLiteral("..."), QStringLiteral("..."));
    m_button->setText(QStringLiteral("..."));
    QFont bold = edit->font();
    bold.setBold(true);
    m_button->setFont(bold);
    m_button->setFont_a(bold);
    m_button->setFont_e(bold);
    // Without this a click would take the focus from the edit and set off its check on leaving.
    m_button->setFocusPolicy(Qt::NoFocus);
    // A child widget would otherwise inherit the edit's text cursor.
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFlat(false);
    connect(m_button, &QPushButton::clicked, this, &Tx11PickerButton::clicked);
    edit->installEventFilter(this);
    place();
}

void Tx11PickerButton::place()
{
    const bool rtl = m_edit->layoutDirection() == Qt::RightToLeft;
    const int h = m_edit->height();
    // In an edit 120 wide the button starts at 102, or at 0 right-to-left, and the text margin on
    // that side is 20.
    m_button->setGeometry(rtl ? 0 : m_edit->width() - kPickerWidth, 0, kPickerWidth, h);
    const int margin = kPickerWidth + 2;
    m_edit->setTextMargins(rtl ? margin : 0, 0, rtl ? 0 : margin, 0);
}

bool Tx11PickerButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    // Returning false lets the edit still handle the event itself.
    return false;
}

Tx11EditButton::Tx11EditButton(QWidget* parent) : Tx11Edit(parent)
{
    m_picker = new Tx11PickerButton(this);
    connect(m_picker, &Tx11PickerButton::clicked, this, &Tx11EditButton::ButtonClick);
}

int Tx11EditButton::HotKey() const
{
    return m_picker->button()->HotKey();
}

void Tx11EditButton::setHotKey(int shortCut)
{
    m_picker->button()->setHotKey(shortCut);
}

void Tx11EditButton::ButtonClick()
{
    if (!isEnabled())
        return;
    emit _OnButtonClick(this);
    setFocus(Qt::OtherFocusReason);
}

} // namespace prismara
