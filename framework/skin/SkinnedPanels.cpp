/*
 * Paints a panel in layers: paintEvent fills the background through the virtual paintBackground,
 * centres the caption over it and then lets QFrame draw on top. The setters only store a value and
 * call update(), so a change shows at the next paint event. The gradient panel replaces just the
 * background step and shares the rest.
 */
#include "framework/skin/SkinnedPanels.h"

#include "framework/core/Gradient.h"
#include "framework/skin/WinColor.h"

#include <QPainter>

namespace prismara {

TsPanelMod::TsPanelMod(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    Tx11Bilingual::Access access;
    access.setCaption = [this](const QString& text) { setCaption(text); };
    m_bi = new Tx11Bilingual(this, access, true);
}

void TsPanelMod::setCaption(const QString& text)
{
    m_caption = text;
    update();
}

void TsPanelMod::setColor(const QColor& c)
{
    m_color = c;
    update();
}

void TsPanelMod::setFontColor(const QColor& c)
{
    m_fontColor = c;
    update();
}

void TsPanelMod::paintBackground(QPainter& painter)
{
    // An invalid colour fills nothing, so whatever Qt painted behind the panel stays visible.
    if (m_color.isValid())
        painter.fillRect(rect(), m_color);
}

void TsPanelMod::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QFrame::paintEvent opens its own; a widget
        // takes only one active painter at a time.
        QPainter painter(this);
        paintBackground(painter);
        if (!m_caption.isEmpty()) {
            painter.setFont(font());
            painter.setPen(m_fontColor.isValid() ? m_fontColor : palette().color(QPalette::WindowText));
            painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
        }
    }
    QFrame::paintEvent(event);
}

TsGradientPanelMod::TsGradientPanelMod(QWidget* parent)
    : TsPanelMod(parent), m_color1(defaultColor1()), m_color2(defaultColor2())
{
}

QColor TsGradientPanelMod::defaultColor1()
{
    return ColorFromWin(0xFFFFFF);
}

QColor TsGradientPanelMod::defaultColor2()
{
    // The palette is asked when this runs, so a panel keeps the button colour it was constructed
    // with.
    return ColorFromWin(clBtnFace);
}

void TsGradientPanelMod::setColor1(const QColor& c)
{
    m_color1 = c;
    update();
}

void TsGradientPanelMod::setColor2(const QColor& c)
{
    m_color2 = c;
    update();
}

void TsGradientPanelMod::setUseSkinColor(bool on)
{
    m_useSkinColor = on;
    update();
}

void TsGradientPanelMod::paintBackground(QPainter& painter)
{
    if (m_useSkinColor) {
        // The skin's look: the sheet's window colour, lighter at the top.
        const QColor base = palette().color(QPalette::Window);
        // lighter(112) raises the brightness by 12 percent; a white base cannot get lighter and
        // gives a flat fill. Color1 and Color2 keep their values but are not used here.
        PaintGradient(painter, width(), height(), base.lighter(112), base, TxTopToBottom);
        return;
    }
    PaintGradient(painter, width(), height(), m_color1, m_color2, TxTopToBottom);
}

} // namespace prismara
