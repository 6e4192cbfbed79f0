/*
 * Builds a check box whose captions come from a bilingual pair, which writes them through the
 * setCaption callback, and which can register its checked state with a data store. Return and
 * Enter move the focus instead of reaching QCheckBox.
 */
#include "framework/older/Tx60CheckBox.h"

#include "framework/controls/FocusMoves.h"
#include "framework/older/Q60.h"
#include "framework/older/Tx60DataStore.h"
#include "framework/older/Tx60Fonts.h"

#include <QKeyEvent>

namespace prismara {

Tx60CheckBox::Tx60CheckBox(QWidget* parent) : QCheckBox(parent), m_link(this)
{
    Tx11Bilingual::Access access;
    access.setCaption = [this](const QString& text) { setText(text); };
    m_bi = new Tx11Bilingual(this, access);
    MakeEnglishFontBold(*m_bi, this);
}

QString Tx60CheckBox::About() const
{
    return QString::fromLatin1(kQ60About);
}

void Tx60CheckBox::setDataStore(Tx60DataStore* store)
{
    m_store = store;
    // A null store only clears the pointer; nothing is registered.
    if (store) store->AddControl(this, QStringLiteral("checked"));
}

void Tx60CheckBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        MoveFocus(this, true);
        // Accepting the event keeps it from travelling on to the parent widget.
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

} // namespace prismara
