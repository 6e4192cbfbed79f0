/*
 * Paints a tool button with a coloured strip on its leading edge. Width, colour and position are
 * worked out afresh at each paint, and the button face is drawn beside the strip.
 */
#include "client/app/SideStripButton.h"

#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace prismara {

int SideStripWidth(const QWidget* button)
{
    const int dpi = button->logicalDpiX();
    // Integer scaling: 120 dpi gives 4 * 120 / 96 = 5 pixels, 144 dpi gives 6.
    return dpi > 96 ? 4 * dpi / 96 : 4;
}

QColor SideStripColour(const QWidget* button)
{
    const QWidget* window = button->window();
    const auto* exitButton = window ? window->findChild<QPushButton*>(QStringLiteral("btnExit")) : nullptr;
    if (!exitButton)
        return {};
    exitButton->ensurePolished();   // the style sheet sets the palette when it polishes
    QColor colour = exitButton->palette().color(QPalette::Active, QPalette::ButtonText);
    colour.setAlpha(255);
    return colour;
}

QRect SideStripRect(const QWidget* button)
{
    const QRect strip(0, 0, SideStripWidth(button), button->height());
    // Mirrors the strip for right to left: on a button 100 wide, a strip of 4 moves from x 0 to x
    // 96.
    return QStyle::visualRect(button->layoutDirection(), button->rect(), strip);
}

void TSideStripButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QColor colour = SideStripColour(this);
    const QRect strip = SideStripRect(this);
    if (colour.isValid()) {
        // The face starts beside the strip, so the icon never lies under it.
        const int inset = strip.width() + 2;
        // Without a valid colour the face keeps the full width and no strip is drawn.
        option.rect = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(inset, 0, 0, 0));
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    if (colour.isValid())
        painter.fillRect(strip, colour);
}

} // namespace prismara
