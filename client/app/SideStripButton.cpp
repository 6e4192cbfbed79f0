#include "client/app/SideStripButton.h"

#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace prismara {

int SideStripWidth(const QWidget* button)
{
    const int dpi = button->logicalDpiX();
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
    return QStyle::visualRect(button->layoutDirection(), button->rect(), strip);
}

void TSideStripButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    const QColor colour = SideStripColour(this);
    if (!colour.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(SideStripRect(this), colour);
}

} // namespace prismara
