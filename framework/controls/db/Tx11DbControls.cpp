/*
 * Binds a label, an edit, a check box and a drop list to one field each through a Tx11FieldLink.
 * The link calls back to show the field's value, and in the edit also to collect text that is
 * still pending. The edit holds typed text until the focus leaves or the link asks for it, while
 * the check box and the drop list write at once when the user changes them, so they leave the
 * second callback empty. Exceptions from a write are caught and shown with ReportControlError.
 */
#include "framework/controls/db/Tx11DbControls.h"

#include "framework/controls/DigitInput.h"
#include "framework/controls/InputErrors.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11EditButton.h"
#include "framework/core/TextHelpers.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>

namespace prismara {

namespace {

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Empty parts are kept, so the order and position of the values stay as written: "Yes; Y;" gives
// "Yes", "Y" and an empty text.
QStringList SplitValues(const QString& list)
{
    QStringList out;
    for (const QString& part : list.split(';'))
        out << part.trimmed();
    return out;
}

bool ListContains(const QString& list, const QString& text)
{
    for (const QString& v : SplitValues(list))
        if (v.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// ---- Tx11dbText

Tx11dbText::Tx11dbText(QWidget* parent) : Tx11CustomLabel(parent)
{
    // A field's value is data: an "&" in it is shown, never an accelerator.
    setShowAccelChar(false);
    m_link = new Tx11FieldLink(this, {[this] { setText(m_link->text()); }, {}});
}

// Both names are stored, but only the one for the current direction is bound; changeEvent binds
// the other when the direction turns.
void Tx11dbText::setDataField_a(const QString& field)
{
    m_fieldA = field;
    if (IsRightToLeft(this))
        m_link->setField(field);
}

void Tx11dbText::setDataField_e(const QString& field)
{
    m_fieldE = field;
    if (!IsRightToLeft(this))
        m_link->setField(field);
}

void Tx11dbText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        const QString& field = IsRightToLeft(this) ? m_fieldA : m_fieldE;
        if (!IsBlank(field))
            m_link->setField(field);
    }
    Tx11CustomLabel::changeEvent(event);
}

// ---- Tx11dbEdit

Tx11dbEdit::Tx11dbEdit(QWidget* parent) : Tx11Edit(parent)
{
    m_link = new Tx11FieldLink(this, {[this] { showField(); }, [this] { updateRecord(); }});
    // textEdited comes from the user's typing and not from setText, so showing another record does
    // not mark the edit as modified.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_showing)
            m_modified = true;
    });
}

// Loads the field afresh and drops any typed text that was not written. The entry kind is set on
// each call because the bound field, and with it the number filter, may have changed.
void Tx11dbEdit::showField()
{
    m_showing = true;
    switch (m_link->kind()) {
    case TxFieldKind::Integer:
        setDataEntry(DeInteger);
        // A 64-bit field takes values beyond the 32-bit range.
        setWideIntegers(m_link->dataSource()->isLargeInteger(m_link->field()));
        break;
    case TxFieldKind::Float: setDataEntry(DeFloat); break;
    default: setDataEntry(DeAnything); break;
    }
    setText(m_link->text());
    // Typing is possible only with an active link to a source that can be modified.
    setReadOnly(!m_link->active() || (m_link->dataSource() && !m_link->dataSource()->canModify()));
    m_modified = false;
    m_showing = false;
}

// With nothing typed, or no active link, there is nothing to write and the call counts as a
// success. On a failure m_modified stays true, so the text is kept and the next attempt checks it
// again.
bool Tx11dbEdit::updateRecord()
{
    if (!m_modified || !m_link->active())
        return true;
    if (!hasValidNumber()) {
        // The source is told of the refusal before the error box opens, so that a post in progress
        // can learn that this control did not deliver its value.
        m_link->dataSource()->refuseRecordUpdate();
        ReportControlError(IncorrectNumberText(), this, true);
        return false;
    }
    const QString typed = WithAsciiDigits(text()).trimmed();
    QVariant value;
    // A blank number is written as null, not as 0, while a text field takes the text untrimmed:
    // two spaces become null in an Integer field but stay two spaces in a Text field. Decimals are
    // read in the C locale, so "1.5" means the same whatever the user's locale.
    if (typed.isEmpty() && m_link->kind() != TxFieldKind::Text)
        value = QVariant();
    else if (m_link->kind() == TxFieldKind::Integer)
        value = m_link->dataSource()->isLargeInteger(m_link->field()) ? QVariant(typed.toLongLong())
                                                                       : QVariant(typed.toInt());
    else if (m_link->kind() == TxFieldKind::Float)
        value = QLocale::c().toDouble(typed);
    else
        value = text();
    try {
        m_link->write(value);
        // Cleared only after the write has returned, because an exception must leave the text
        // pending.
        m_modified = false;
        return true;
    } catch (const std::exception& e) {
        m_link->dataSource()->refuseRecordUpdate();
        ReportControlError(ErrorText(e), this, true);
        return false;
    }
}

void Tx11dbEdit::focusOutEvent(QFocusEvent* event)
{
    // updateRecord makes the number check and reports by itself here, so the event goes straight
    // to QLineEdit and past the handler of Tx11Edit.
    if (IsUserFocusMove(event) && m_modified) {
        QLineEdit::focusOutEvent(event);
        updateRecord();
        return;
    }
    Tx11Edit::focusOutEvent(event);
}

void Tx11dbEdit::keyPressEvent(QKeyEvent* event)
{
    // Esc takes back what was typed into a record being edited.
    if (event->key() == Qt::Key_Escape && m_modified) {
        // Showing the field also clears m_modified, so a second Esc takes the normal path.
        // Accepting the event keeps the first one from reaching the parent, where it could close a
        // dialog.
        showField();
        event->accept();
        return;
    }
    Tx11Edit::keyPressEvent(event);
}

// ---- Tx11dbEditButton

Tx11dbEditButton::Tx11dbEditButton(QWidget* parent) : Tx11dbEdit(parent)
{
    m_picker = new Tx11PickerButton(this);
    connect(m_picker, &Tx11PickerButton::clicked, this, &Tx11dbEditButton::ButtonClick);
}

QWidget* Tx11dbEditButton::innerButton() const
{
    return m_picker->button();
}

int Tx11dbEditButton::HotKey() const
{
    return m_picker->button()->HotKey();
}

void Tx11dbEditButton::setHotKey(int shortCut)
{
    m_picker->button()->setHotKey(shortCut);
}

// The call is virtual even through the connection, so a subclass can replace what the picker does.
// The focus returns to the edit after the handlers have run.
void Tx11dbEditButton::ButtonClick()
{
    if (!isEnabled())
        return;
    emit _OnButtonClick(this);
    setFocus(Qt::OtherFocusReason);
}

// ---- Tx11dbCheckBox

Tx11dbCheckBox::Tx11dbCheckBox(QWidget* parent) : Tx11CheckBox(parent)
{
    m_link = new Tx11FieldLink(this, {[this] { showField(); }, {}});
}

// An inactive link, a null Boolean and a text outside ValueChecked all show as unchecked. With
// ValueChecked "Yes;Y", a field holding " y " shows as checked.
void Tx11dbCheckBox::showField()
{
    bool on = false;
    if (m_link->active()) {
        const QVariant v = m_link->value();
        if (m_link->kind() == TxFieldKind::Boolean)
            on = !v.isNull() && v.toBool();
        else if (ListContains(m_valueChecked, v.toString()))
            on = true;
    }
    // Listeners to the box's signals must not take a move to another record for a click by the
    // user.
    const QSignalBlocker block(this);
    setChecked(on);
    update();
}

// Qt calls this for a click. A box without an active link toggles as a plain one; otherwise the
// record must enter editing and take the value before the mark changes, so a refused write leaves
// the old mark.
void Tx11dbCheckBox::nextCheckState()
{
    if (!m_link->active()) {
        Tx11CheckBox::nextCheckState();
        return;
    }
    if (m_readOnly)
        return;
    QString error;
    if (!m_link->ensureEditing(&error))
        return; // no toggle when the record cannot be edited
    const bool on = !isChecked();
    // Turning the box on with ValueChecked "Yes;Y" writes "Yes", the first value of the list.
    try {
        if (m_link->kind() == TxFieldKind::Boolean)
            m_link->write(on);
        else
            m_link->write(SplitValues(on ? m_valueChecked : m_valueUnchecked).value(0));
    } catch (const std::exception& e) {
        ReportControlError(ErrorText(e), this);
        return;
    }
    setChecked(on);
}

// ---- Tx11dbFixedDropList

Tx11dbFixedDropList::Tx11dbFixedDropList(QWidget* parent) : Tx11CustomLookupCombo(parent)
{
    setLimitToList(true);
    m_link = new Tx11FieldLink(this, {[this] { showField(); }, {}});
}

void Tx11dbFixedDropList::showField()
{
    if (!m_link->active()) {
        setData(QString());
        return;
    }
    const QVariant v = m_link->value();
    // A null Boolean gives an empty code, which keeps it apart from false.
    if (m_link->kind() == TxFieldKind::Boolean)
        setData(v.isNull() ? QString() : v.toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
    else
        setData(v.toString());
}

void Tx11dbFixedDropList::userChanged()
{
    Tx11CustomLookupCombo::userChanged();
    if (!m_link->active())
        return;
    const QString code = Data();
    try {
        // "-1", "1" and "true" in any letter case mean true and any other code means false, but an
        // empty code writes null.
        if (m_link->kind() == TxFieldKind::Boolean) {
            const bool on = code == "-1" || code == "1" || code.compare("true", Qt::CaseInsensitive) == 0;
            m_link->write(code.isEmpty() ? QVariant() : QVariant(on));
        } else {
            m_link->write(code.isEmpty() ? QVariant() : QVariant(code));
        }
    } catch (const std::exception& e) {
        ReportControlError(ErrorText(e), this);
    }
}

} // namespace prismara
