/*
 * Sets the older label defaults in the constructor, on top of those of the base label. The two
 * colours are read from the palette once, at construction, so they are starting values that later
 * setters can replace.
 */
#include "framework/older/Tx60Label.h"

#include "framework/older/Q60.h"
#include "framework/older/Tx60Fonts.h"

#include <QPalette>

namespace prismara {

Tx60CustomLabel::Tx60CustomLabel(QWidget* parent) : Tx11CustomLabel(parent)
{
    MakeEnglishFontBold(bilingual(), this);
    setColor(palette().color(QPalette::Base));
    setTextColor(palette().color(QPalette::WindowText));
    setAlignment(Qt::AlignLeft);
    setTextLayout(tlTop);
    setAutoSize(false);
    setTransparent(false);
    setShowAccelChar(true);
    setTextStyle(TxNormal);
    resize(65, 15);
}

QString Tx60CustomLabel::About() const
{
    return QString::fromLatin1(kQ60About);
}

} // namespace prismara
