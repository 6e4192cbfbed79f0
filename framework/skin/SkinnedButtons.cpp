/*
 * Sets up the skinned buttons: constructors attach the hand cursor, the skin section or the data
 * action, and the glyph setters turn a pixmap into the button's icon.
 */
#include "framework/skin/SkinnedButtons.h"

#include "framework/core/Cursors.h"

#include <QStyle>

namespace prismara {

TsSpeedButtonMod::TsSpeedButtonMod(QWidget* parent) : QToolButton(parent), m_parts(this, true)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setCursor(TxHandCursor);
}

void TsSpeedButtonMod::setGlyph(const QPixmap& glyph)
{
    m_glyph = glyph;
    setIcon(QIcon(glyph));
    // A null pixmap clears the icon but has size 0 by 0, so the former icon size is kept for the
    // next glyph.
    if (!glyph.isNull())
        setIconSize(glyph.size());
}

TsBitBtnMod::TsBitBtnMod(QWidget* parent) : QPushButton(parent), m_parts(this, false)
{
    setCursor(TxHandCursor);
}

void TsBitBtnMod::setGlyph(const QPixmap& glyph)
{
    setIcon(QIcon(glyph));
    if (!glyph.isNull())
        setIconSize(glyph.size());
}

TsButtonMod::TsButtonMod(QWidget* parent) : QPushButton(parent), m_parts(this, false)
{
    setCursor(TxHandCursor);
    setSkinSection(QString::fromLatin1(kHugeButtonSection));
}

void TsButtonMod::setSkinSection(const QString& section)
{
    setProperty(kSkinSectionProperty, section);
    // A sheet selecting on the property needs the style polished again.
    style()->unpolish(this);
    // Qt does not re-evaluate a sheet when a dynamic property changes, so the section must be set
    // before this call.
    style()->polish(this);
}

// The base constructor runs first, so the action is attached to a finished speed button.
TsDBSpeedButtonMod::TsDBSpeedButtonMod(QWidget* parent)
    : TsSpeedButtonMod(parent), m_action(new Tx11DataAction(this, true))
{
}

TsDBButtonMod::TsDBButtonMod(QWidget* parent) : TsButtonMod(parent), m_action(new Tx11DataAction(this, true)) {}

} // namespace prismara
