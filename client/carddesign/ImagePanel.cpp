/*
 * A widget that shows one card element's picture, caption and border, along with the helpers that
 * choose its pen style and picture file. Setters store a value and request a repaint; paintEvent
 * draws picture or background first, then the caption, then the border on top. setElement loads a
 * record into the widget and element() reads it back with the current geometry.
 */
#include "client/carddesign/ImagePanel.h"

#include "client/carddesign/DesignFormat.h"

#include <QPainter>

namespace prismara {

Qt::PenStyle QtPenStyle(int penStyle)
{
    switch (penStyle) {
    case PenSolid: return Qt::SolidLine;
    case PenDash: return Qt::DashLine;
    case PenDot: return Qt::DotLine;
    case PenDashDot: return Qt::DashDotLine;
    case PenDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::NoPen;
    }
}

QString SurfacePictureFile(const TObject_Data& record)
{
    if (!record.PictureFile.isEmpty())
        return record.PictureFile;
    const QString placeholder = PlaceholderPictureFor(record.Kind);
    return placeholder.isEmpty() ? EmptyPicturePlaceholder() : placeholder;
}

TImagePanel::TImagePanel(QWidget* parent) : QWidget(parent)
{
    // The panel does not promise to fill its area, so the parent shows through see-through pixels.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TImagePanel::setPicture(const QImage& picture)
{
    m_picture = picture;
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
    update();
}

// A file that cannot be read still replaces the old picture with a null one, so the panel then
// paints its background colour at an unchanged size.
bool TImagePanel::loadPicture(const QString& fileName)
{
    QImage image(fileName);
    setPicture(image);
    return !image.isNull();
}

void TImagePanel::setTransparent(bool on)
{
    m_transparent = on;
    update();
}

void TImagePanel::setAutoSize(bool on)
{
    m_autoSize = on;
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
    update();
}

void TImagePanel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TImagePanel::setAlignment(Qt::Alignment horizontal)
{
    // Vertical flags are dropped because paintEvent centres the caption vertically itself.
    m_alignment = horizontal & Qt::AlignHorizontal_Mask;
    update();
}

void TImagePanel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TImagePanel::setRectangle(bool on, int penStyle, const QColor& color)
{
    m_rectangle = on;
    m_rectStyle = penStyle;
    m_rectColor = color;
    update();
}

void TImagePanel::setElement(const TObject_Data& record)
{
    m_element = record;
    // The geometry comes first so that auto-size can override it, and setAutoSize precedes
    // loadPicture so that the new picture is not sized by the previous element's flag.
    setGeometry(record.Left, record.Top, record.Width, record.Height);
    setRectangle(true, record.BorderStyle, record.BorderColor);
    setTransparent(record.Transparent);
    setAutoSize(record.AutoSize);
    loadPicture(SurfacePictureFile(record));
    setToolTip(ElementHint(record));
    setCursor(Qt::PointingHandCursor);
}

TObject_Data TImagePanel::element() const
{
    // Starting from the stored record keeps the fields the widget has no state for; the position
    // and size reflect any move or resize since setElement.
    TObject_Data r = m_element;
    r.Left = x();
    r.Top = y();
    r.Width = width();
    r.Height = height();
    r.BorderStyle = m_rectStyle;
    r.BorderColor = m_rectColor;
    r.Transparent = m_transparent;
    r.AutoSize = m_autoSize;
    return r;
}

void TImagePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    if (!m_picture.isNull()) {
        QImage shown = m_picture;
        if (m_transparent) {
            // The bottom-left pixel's colour is the see-through colour.
            shown = m_picture.convertToFormat(QImage::Format_ARGB32);
            // The mask leaves alpha out of the comparison. With a white corner, every white pixel
            // becomes fully transparent, including those inside the picture.
            const QRgb key = shown.pixel(0, shown.height() - 1) & RGB_MASK;
            for (int y = 0; y < shown.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
                for (int x = 0; x < shown.width(); ++x)
                    if ((line[x] & RGB_MASK) == key)
                        line[x] = 0;
            }
        }
        painter.drawImage(area, shown);
    } else {
        painter.fillRect(area, m_color);
    }
    if (!m_caption.isEmpty()) {
        painter.setFont(font());
        const int lineHeight = painter.fontMetrics().height();
        // A strip one text line high, centred in the panel: height 40 and line height 16 put its
        // top at 12.
        const QRect line(area.left(), (area.height() - lineHeight) / 2, area.width(), lineHeight);
        painter.drawText(line, int(m_alignment | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextSingleLine), m_caption);
    }
    if (m_rectangle && QtPenStyle(m_rectStyle) != Qt::NoPen) {
        painter.setPen(QPen(m_rectColor, 1, QtPenStyle(m_rectStyle)));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so a 100 x
        // 50 panel draws 99 x 49 to keep the right and bottom edges visible.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
}

} // namespace prismara
