/*
 * Ties shown items to codes by position: the value at index i belongs to item i of both the Arabic
 * and the English list. Data goes from the shown text to its code and setData from a code to its
 * item, both ignoring case, which lets a change of direction swap the lists and keep the choice.
 * The text present when the user enters is remembered for Escape. On leaving, a combo limited to
 * its list takes the focus back if its text matches no item.
 */
#include "framework/core/TextHelpers.h"
#include "framework/controls/Tx11LookupCombo.h"

#include "framework/controls/FixedSize.h"
#include "framework/controls/FocusMoves.h"
#include "framework/controls/FontMap.h"
#include "framework/controls/Tx11Edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace prismara {

Tx11CustomLookupCombo::Tx11CustomLookupCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFont(MappedFont("Microsoft Sans Serif", 8));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, WinColor(0xF0FFFF));
    setPalette(pal);
    setFixedSize(1);
    Tx11Bilingual::Access access;
    access.afterSwap = [this](bool) { showListOfDirection(); };
    m_bi = new Tx11Bilingual(this, access);
    // Neither activated nor textEdited fires for changes made by code, so userChanged runs from
    // here only for what the user does.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { userChanged(); });
    if (lineEdit())
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { userChanged(); });
}

void Tx11CustomLookupCombo::setFixedSize(int preset)
{
    m_fixedSize = preset;
    ApplyFixedSize(this, preset);
}

void Tx11CustomLookupCombo::replaceShownItems(const QStringList& items)
{
    // The code must be read before the list is cleared, since Data finds it through the shown
    // text. With values A and B, choosing the second English item gives B, which then selects the
    // second Arabic item.
    const QString code = Data();
    // Listeners of the combo do not see the passing empty state as a change.
    const QSignalBlocker block(this);
    QComboBox::clear();
    addItems(items);
    setCurrentIndex(-1);
    setData(code);
}

void Tx11CustomLookupCombo::setItems_a(const QStringList& items)
{
    m_itemsA = items;
    // The list of the other direction is only stored, and appears when the direction changes.
    if (IsRightToLeft(this))
        replaceShownItems(items);
}

void Tx11CustomLookupCombo::setItems_e(const QStringList& items)
{
    m_itemsE = items;
    if (!IsRightToLeft(this))
        replaceShownItems(items);
}

void Tx11CustomLookupCombo::setEntries(const QStringList& arabic, const QStringList& english,
                                       const QStringList& values)
{
    m_values = values;
    m_itemsA = arabic;
    m_itemsE = english;
    showListOfDirection();
}

void Tx11CustomLookupCombo::showListOfDirection()
{
    replaceShownItems(IsRightToLeft(this) ? m_itemsA : m_itemsE);
}

int Tx11CustomLookupCombo::itemIndexOf(const QString& text) const
{
    // With duplicate texts the first one wins, so Data returns the code of the first.
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString Tx11CustomLookupCombo::Data() const
{
    if (m_values.isEmpty())
        return QString();
    const int i = itemIndexOf(currentText());
    // There may be fewer values than items; an item past their end has no code.
    return i >= 0 && i < m_values.size() ? m_values[i] : QString();
}

void Tx11CustomLookupCombo::setData(const QString& code)
{
    int index = -1;
    for (int i = 0; i < m_values.size(); ++i)
        if (m_values[i].compare(code, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    // A value without a shown item counts as not found.
    if (index >= count())
        index = -1;
    setCurrentIndex(index);
    // The edit line can hold text that belongs to no item, so it is emptied as well.
    if (index < 0 && isEditable())
        setEditText(QString());
}

void Tx11CustomLookupCombo::Clear()
{
    QComboBox::clear();
    m_values.clear();
    if (isEditable())
        setEditText(QString());
}

bool Tx11CustomLookupCombo::isListOpen() const
{
    return view() && view()->isVisible();
}

void Tx11CustomLookupCombo::RestoreText()
{
    if (IsBlank(m_entryText)) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(QString());
    } else {
        const int i = itemIndexOf(m_entryText);
        if (i >= 0)
            setCurrentIndex(i);
        // Set after the index so that the exact entry text returns: "abc" stays "abc" even if the
        // matching item reads "ABC".
        if (isEditable())
            setEditText(m_entryText);
    }
    if (isListOpen())
        hidePopup();
}

void Tx11CustomLookupCombo::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is not tested, so arrows on the keypad still count as plain.
    const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                              Qt::AltModifier)) == 0;
    const bool open = isListOpen();
    switch (event->key()) {
    case Qt::Key_Insert:
        QComboBox::keyPressEvent(event);
        return;
    case Qt::Key_Backspace:
        // Clears text and code at once: a fixed list has no half-typed entries.
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(QString());
        event->accept();
        // Called by hand because the changes above come from code and raise neither of the
        // connected signals.
        userChanged();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the list open, Enter only closes it; the focus moves on when it is already closed.
        if (open)
            hidePopup();
        else
            MoveFocus(this, true);
        event->accept();
        return;
    case Qt::Key_Escape:
        if (plain) {
            RestoreText();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(QString());
        event->accept();
        return;
    case Qt::Key_Space:
        if (!open) {
            showPopup();
            event->accept();
            return;
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Swallowed while closed, as QComboBox would otherwise change the selection unseen in the
        // list.
        if (!open) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With the list closed the arrows move between controls instead of stepping through the
        // items; in an open list they go to the base class.
        if (!open && plain) {
            MoveFocus(this, event->key() == Qt::Key_Down);
            event->accept();
            return;
        }
        break;
    default:
        // A typed character opens the list, which then picks the first item
        // starting with what is typed.
        if (!open && plain && !event->text().isEmpty() && event->text()[0].isPrint()) {
            showPopup();
            // An empty combo shows no popup, and the character then goes on to the base class as
            // ordinary typing.
            if (isListOpen()) {
                view()->keyboardSearch(event->text());
                event->accept();
                return;
            }
        }
        break;
    }
    QComboBox::keyPressEvent(event);
}

void Tx11CustomLookupCombo::focusInEvent(QFocusEvent* event)
{
    // Coming back from another window or a popup keeps the remembered text, so Escape still undoes
    // everything since the user entered.
    if (IsUserFocusMove(event))
        m_entryText = currentText();
    QComboBox::focusInEvent(event);
}

void Tx11CustomLookupCombo::focusOutEvent(QFocusEvent* event)
{
    // The base class completes the loss of focus before the focus may be pulled back below.
    QComboBox::focusOutEvent(event);
    if (!IsUserFocusMove(event) || !m_limitToList)
        return;
    const QString text = currentText();
    // Blank text may be left; only text that matches no item holds the user here.
    if (!IsBlank(text) && itemIndexOf(text) < 0) {
        QApplication::beep();
        setFocus(Qt::OtherFocusReason);
    }
}

} // namespace prismara
