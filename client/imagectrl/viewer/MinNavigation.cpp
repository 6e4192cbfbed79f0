/*
 * Draws a scaled copy of the viewer's picture, frames the part on show and turns mouse positions
 * back into picture points for the viewer. Refresh works out the copy, its place and its scale,
 * which painting and the mouse then share. The viewer's viewChanged signal leads to a repaint and
 * does not rebuild the copy, so a new picture needs a call of Refresh.
 */
#include "client/imagectrl/viewer/MinNavigation.h"

#include "client/imagectrl/viewer/ZSImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace prismara {

TMinNavigation::TMinNavigation(QWidget* parent) : QWidget(parent)
{
    setFixedSize(140, 140);
    setCursor(Qt::PointingHandCursor);
}

void TMinNavigation::SetImage(TZSImage* viewer)
{
    if (m_viewer)
        disconnect(m_viewer, nullptr, this, nullptr);
    m_viewer = viewer;
    if (viewer)
        connect(viewer, &TZSImage::viewChanged, this, qOverload<>(&QWidget::update));
    Refresh();
}

void TMinNavigation::Refresh()
{
    m_miniature = QImage();
    m_rect = QRect();
    m_scale = 0;
    if (m_viewer && !m_viewer->Picture().isNull()) {
        const QImage& picture = m_viewer->Picture();
        // Five pixels stay free on each side. A 1300 x 650 picture gets min(130 / 1300, 130 / 650)
        // = 0.1, so the miniature is 130 x 65 at (5, 37).
        m_scale = std::min(double(width() - 10) / picture.width(), double(height() - 10) / picture.height());
        // A very long, thin picture would round to no width or height; one pixel is kept.
        const QSize size(std::max(1, int(picture.width() * m_scale)), std::max(1, int(picture.height() * m_scale)));
        m_miniature = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_rect = QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    update();
}

void TMinNavigation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color);
    painter.setPen(BorderColor);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_miniature.isNull())
        return;
    painter.drawImage(m_rect.topLeft(), m_miniature);
    if (m_viewer) {
        const QRect visible = m_viewer->OrigBitmapRect();
        const QRectF shown(m_rect.left() + visible.left() * m_scale, m_rect.top() + visible.top() * m_scale,
                           visible.width() * m_scale, visible.height() * m_scale);
        painter.setPen(QPen(Qt::red, 1));
        painter.drawRect(shown.adjusted(0, 0, -1, -1));
    }
}

void TMinNavigation::moveViewer(QPoint p)
{
    if (!m_viewer || m_miniature.isNull() || m_scale <= 0)
        return;
    // Nothing to move while the whole picture is in view.
    if (m_viewer->OrigBitmapRect().size() == m_viewer->Picture().size())
        return;
    // A drag that leaves the miniature goes on along its nearest edge.
    const QPoint inside(std::clamp(p.x(), m_rect.left(), m_rect.right()), std::clamp(p.y(), m_rect.top(), m_rect.bottom()));
    m_viewer->CenterOn(QPointF((inside.x() - m_rect.left()) / m_scale, (inside.y() - m_rect.top()) / m_scale));
    update();
}

void TMinNavigation::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        moveViewer(event->position().toPoint());
}

void TMinNavigation::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        moveViewer(event->position().toPoint());
}

} // namespace prismara
