/*
 * Keeps one picture and paints it fitted and centred whenever the widget is redrawn.
 */
#include "client/imagectrl/PicturePreview.h"

#include <QPainter>

namespace prismara {

PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void PicturePreview::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void PicturePreview::paintEvent(QPaintEvent*)
{
    // Without a picture only the dark background shows.
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 400 x 200 picture in a 480 x 300 widget becomes 480 x 240 and starts 30 pixels down.
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, m_picture);
}

} // namespace prismara
