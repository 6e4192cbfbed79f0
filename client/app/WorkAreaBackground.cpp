#include "client/app/WorkAreaBackground.h"

#include "framework/skin/Skins.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace prismara {

QSize CoverSize(const QSize& picture, const QSize& area)
{
    const qint64 pw = picture.width();
    const qint64 ph = picture.height();
    if (pw <= 0 || ph <= 0)
        return {};
    const qint64 w = area.width();
    const qint64 h = area.height();
    return QSize(int(std::max(pw * h / ph, w)), int(std::max(ph * w / pw, h)));
}

namespace {

// One faint card: rounded outline, a photo box and a few text lines.
void drawCard(QPainter& p, QPointF centre, qreal angle, qreal scale)
{
    const QRectF card(-170, -107, 340, 214);   // the proportions of an ID card
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.scale(scale, scale);
    p.setPen(QPen(QColor(120, 150, 190, 70), 2));
    p.setBrush(QColor(255, 255, 255, 95));
    p.drawRoundedRect(card, 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 180, 215, 60));
    p.drawRoundedRect(QRectF(card.left() + 22, card.top() + 48, 84, 104), 6, 6);
    p.drawRect(QRectF(card.left(), card.top() + 16, card.width(), 14));
    p.setBrush(QColor(140, 165, 200, 50));
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(card.left() + 126, card.top() + 56 + i * 24, i == 3 ? 110 : 180, 9), 4, 4);
    p.restore();
}

QImage drawPicture()
{
    QImage image(1440, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(0, 0, image.width(), image.height());
    base.setColorAt(0, QColor(0xF7, 0xFA, 0xFD));
    base.setColorAt(0.55, QColor(0xEA, 0xF1, 0xF9));
    base.setColorAt(1, QColor(0xDA, 0xE5, 0xF3));
    p.fillRect(image.rect(), base);

    // Soft light falling from the top left.
    QRadialGradient glow(QPointF(260, 180), 700);
    glow.setColorAt(0, QColor(255, 255, 255, 150));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    // A wide gentle wave across the lower half.
    QPainterPath wave;
    wave.moveTo(0, 760);
    wave.cubicTo(360, 640, 760, 900, 1440, 700);
    wave.lineTo(1440, 1000);
    wave.lineTo(0, 1000);
    wave.closeSubpath();
    p.fillPath(wave, QColor(190, 210, 235, 55));

    // A loose stack of cards, kept in the part that stays visible on the
    // usual window shapes.
    drawCard(p, QPointF(700, 560), -9, 1.0);
    drawCard(p, QPointF(820, 610), 4, 1.0);
    drawCard(p, QPointF(560, 690), 13, 0.85);
    drawCard(p, QPointF(1180, 300), -4, 0.7);
    drawCard(p, QPointF(230, 860), 7, 0.6);
    p.end();
    return image;
}

} // namespace

const QImage& WorkAreaPicture()
{
    static const QImage picture = drawPicture();
    return picture;
}

TWorkArea::TWorkArea(QWidget* parent)
    : QMdiArea(parent), picture_(WorkAreaPicture())
{
    // Without scroll bars the area's minimum would cover every work
    // window's, and the main window would grow past the screen: a window
    // larger than the area scrolls instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TWorkArea::SetPicture(const QImage& picture)
{
    picture_ = picture;
    scaled_ = QPixmap();
    scaledFor_ = QSize();
    viewport()->update();
}

void TWorkArea::KeepInside(QMdiSubWindow* window)
{
    if (!window || window->isMaximized() || window->isMinimized())
        return;
    // The room without scroll bars: windows inside it never call for them.
    const QRect room = Room();
    const QRect at = window->geometry();
    // Never below what the window's own layout needs: squeezed, its controls
    // would cover one another. A window larger than the area scrolls.
    QSize least;
    if (const QWidget* content = window->widget())
        least = content->minimumSizeHint().expandedTo(content->minimumSize()) + (at.size() - content->size());
    const QSize size = at.size().boundedTo(room.size()).expandedTo(least);
    const QPoint place(std::clamp(at.x(), 0, std::max(0, room.width() - size.width())),
                       std::clamp(at.y(), 0, std::max(0, room.height() - size.height())));
    if (size != at.size() || place != at.topLeft())
        window->setGeometry(QRect(place, size));
}

void TWorkArea::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    for (QMdiSubWindow* window : subWindowList())
        KeepInside(window);
}

void TWorkArea::paintEvent(QPaintEvent* event)
{
    // The picture belongs to the skinned look; errors leave the plain brush.
    const QSize area = viewport()->size();
    if (picture_.isNull() || ActiveSkinName().isEmpty() || area.isEmpty()) {
        QMdiArea::paintEvent(event);
        return;
    }
    if (scaledFor_ != area) {
        const QSize size = CoverSize(picture_.size(), area);
        scaled_ = size.isEmpty()
            ? QPixmap()
            : QPixmap::fromImage(picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaledFor_ = area;
    }
    if (scaled_.isNull()) {
        QMdiArea::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, scaled_);
}

} // namespace prismara
