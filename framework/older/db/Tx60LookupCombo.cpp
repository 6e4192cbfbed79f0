/*
 * Shows one list of texts with parallel codes and, in the data-aware class, carries the chosen
 * code to and from a dataset field. The field link calls showField when the field is to be shown
 * and updateRecord when a pending entry is to be written. User changes set m_pending, and a
 * successful write clears it and sets m_wroteSinceEntry. RestoreText relies on that second flag
 * and on the value saved at focus entry to undo a write.
 */
#include "framework/older/db/Tx60LookupCombo.h"

#include "framework/controls/FontMap.h"
#include "framework/controls/InputErrors.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/core/TextHelpers.h"
#include "framework/older/Tx60DataStore.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <exception>

namespace prismara {

// ---- Tx60CustomLookupCombo

Tx60CustomLookupCombo::Tx60CustomLookupCombo(QWidget* parent) : Tx11CustomLookupCombo(parent)
{
    setFont(MappedFont("Tahoma", 8));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, WinColor(0xFFFFFF));
    setPalette(pal);
}

void Tx60CustomLookupCombo::setDataStore(Tx60DataStore* store)
{
    m_store = store;
    if (store)
        store->AddControl(this, QStringLiteral("Data"));
}

QObject* Tx60CustomLookupCombo::DataStoreObject() const
{
    return m_store;
}

void Tx60CustomLookupCombo::setDataStoreObject(QObject* store)
{
    setDataStore(qobject_cast<Tx60DataStore*>(store));
}

void Tx60CustomLookupCombo::setItems(const QStringList& items)
{
    // The same list serves both languages. The present codes are kept, so a longer item list can
    // leave its last items without a code until new codes are set.
    Tx11CustomLookupCombo::setEntries(items, items, Values());
}

void Tx60CustomLookupCombo::setEntries(const QStringList& items, const QStringList& values)
{
    Tx11CustomLookupCombo::setEntries(items, items, values);
}

int Tx60CustomLookupCombo::itemWithoutCode() const
{
    const int i = itemIndexOf(currentText());
    // With three items and two codes, item 2 returns 2, while items 0 and 1 return -1. A text not
    // in the list gives -1 as well, so callers must test for that separately.
    return i >= 0 && i >= Values().size() ? i : -1;
}

QString Tx60CustomLookupCombo::MissingCodeText(int index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}

// ---- Tx60DBFixedLookupCombo

Tx60DBFixedLookupCombo::Tx60DBFixedLookupCombo(QWidget* parent) : Tx60CustomLookupCombo(parent)
{
    setLimitToList(true);
    m_link = new Tx11FieldLink(this, {[this] { showField(); }, [this] { updateRecord(); }});
    // A choice from the list goes into the field at once (the base marks the
    // entry changed first).
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { updateRecord(); });
}

void Tx60DBFixedLookupCombo::showField()
{
    if (!m_link->active())
        return;
    const QVariant v = m_link->value();
    if (m_link->kind() == TxFieldKind::Boolean)
        setData(v.isNull() ? QString() : v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    else
        setData(v.toString());
    // The text now comes from the field itself, so there is nothing left to write back.
    m_pending = false;
}

void Tx60DBFixedLookupCombo::userChanged()
{
    Tx60CustomLookupCombo::userChanged();
    m_pending = true;
}

bool Tx60DBFixedLookupCombo::updateRecord()
{
    if (!m_pending || !m_link->active())
        return true;
    const QString text = currentText();
    if (!IsBlank(text) && itemIndexOf(text) < 0)
        return true; // not an item: leaving refuses it, nothing is written
    const int missing = itemWithoutCode();
    if (missing >= 0) {
        m_link->dataSource()->refuseRecordUpdate();
        ReportControlError(MissingCodeText(missing), this, true);
        return false;
    }
    const QString code = Data();
    // Outside Boolean fields an empty code leaves this variant invalid, so clearing the combo
    // writes null and not an empty string.
    QVariant value;
    if (m_link->kind() == TxFieldKind::Boolean)
        value = code.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    else if (!code.isEmpty())
        value = code;
    try {
        m_link->write(value);
    } catch (const std::exception& e) {
        m_link->dataSource()->refuseRecordUpdate();
        ReportControlError(QString::fromUtf8(e.what()), this, true);
        return false;
    }
    // Reached after a successful write; a refused one returns earlier and leaves the entry pending
    // for another try.
    m_pending = false;
    m_wroteSinceEntry = true;
    return true;
}

void Tx60DBFixedLookupCombo::RestoreText()
{
    Tx60CustomLookupCombo::RestoreText();
    m_pending = false;
    if (!m_wroteSinceEntry || !m_link->active())
        return;
    try {
        m_link->write(m_entryValue);
        // Cleared after the write succeeds, so that a failed restore can be tried again with the
        // next Esc.
        m_wroteSinceEntry = false;
    } catch (const std::exception& e) {
        ReportControlError(QString::fromUtf8(e.what()), this);
    }
}

void Tx60DBFixedLookupCombo::keyPressEvent(QKeyEvent* event)
{
    // Delete empties the text like Backspace; both are a change to write.
    const bool clears = event->key() == Qt::Key_Delete;
    Tx60CustomLookupCombo::keyPressEvent(event);
    if (clears)
        userChanged();
}

void Tx60DBFixedLookupCombo::focusInEvent(QFocusEvent* event)
{
    if (IsUserFocusMove(event)) {
        // Saved before the base handler runs and before any typing, as the value RestoreText puts
        // back.
        m_entryValue = m_link->value();
        m_wroteSinceEntry = false;
    }
    Tx60CustomLookupCombo::focusInEvent(event);
}

void Tx60DBFixedLookupCombo::focusOutEvent(QFocusEvent* event)
{
    Tx60CustomLookupCombo::focusOutEvent(event);
    // The base handler may have put the focus back on the combo; the user is then still editing,
    // and nothing is written yet.
    if (IsUserFocusMove(event) && !hasFocus())
        updateRecord();
}

} // namespace prismara
