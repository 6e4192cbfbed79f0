/*
 * Places a card surface with one ruler along its top edge and one along its left edge. The
 * constructor creates the three widgets and fixes the default size; after that, a size set through
 * fixSurfaceSize, or a move or resize seen by the event filter, leads to placeRulers, which
 * derives both ruler positions from the surface geometry.
 */
#include "client/carddesign/designer/DesignSidePanel.h"
#include "client/carddesign/ScreenRuler.h"

#include <QEvent>
#include <QVBoxLayout>

namespace prismara {

namespace {
constexpr int kMargin = 46;   // room for the rulers left of and above the surface
constexpr int kGap = 5;

QWidget* RulerPanel(QWidget* parent, int sides)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* ruler = new TScreenRulerMainForm(panel, true);
    ruler->SetRulerUnit(2);
    ruler->SetTickSides(sides);
    layout->addWidget(ruler);
    return panel;
}
} // namespace

TDesignSidePanel::TDesignSidePanel(const QString& surfaceName, QWidget* parent) : QWidget(parent)
{
    // Rulers and surface are placed by hand; the surface keeps left-to-right
    // coordinates in both languages, as the stored positions do.
    setLayoutDirection(Qt::LeftToRight);
    surface_ = new QWidget(this);
    surface_->setObjectName(surfaceName);
    surface_->setAutoFillBackground(true);
    setSurfaceColor(Qt::white);
    surface_->move(kMargin, kMargin);
    top_ = RulerPanel(this, SideBottom);
    left_ = RulerPanel(this, SideRight);
    // The thickness is fixed first because placeRulers reads it back from the widgets.
    // fixSurfaceSize comes last in the constructor since it needs the surface and both rulers to
    // exist.
    top_->setFixedHeight(kRulerThickness);
    left_->setFixedWidth(kRulerThickness);
    surface_->installEventFilter(this);
    fixSurfaceSize(0, 0);
}

void TDesignSidePanel::fixSurfaceSize(int width, int height)
{
    // Width and height fall back to their defaults separately. The minimum size adds the margin on
    // both ends, so the default surface needs 418 by 299.
    surface_->setFixedSize(width > 0 ? width : kDefaultWidth, height > 0 ? height : kDefaultHeight);
    setMinimumSize(surface_->width() + 2 * kMargin, surface_->height() + 2 * kMargin);
    placeRulers();
}

void TDesignSidePanel::setSurfaceColor(const QColor& color)
{
    QPalette palette = surface_->palette();
    palette.setColor(QPalette::Window, color);
    surface_->setPalette(palette);
}

void TDesignSidePanel::setRulersVisible(bool visible)
{
    top_->setVisible(visible);
    left_->setVisible(visible);
}

bool TDesignSidePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == surface_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeRulers();
    return QWidget::eventFilter(watched, event);
}

void TDesignSidePanel::placeRulers()
{
    const QRect s = surface_->geometry();
    // Each ruler takes the surface's length so that both start and end together. With the surface
    // at 46, a thickness of 34 and a gap of 5, the top ruler starts at y 7, inside the margin.
    top_->setGeometry(s.left(), s.top() - top_->height() - kGap, s.width(), top_->height());
    left_->setGeometry(s.left() - left_->width() - kGap, s.top(), left_->width(), s.height());
}

} // namespace prismara
