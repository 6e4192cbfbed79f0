/*
 * Draws the objects of a prepared page and measures memos and QR codes for layout. Everything is
 * in report units: the caller scales the painter to its device, then paintPage fills the paper and
 * hands each object to paintView, which picks the painting function by kind. Those functions share
 * one order: background, content between save and restore, then the frame, so the frame lies on
 * top and is untouched by the content's clip or rotation. The measuring functions repeat the
 * padding and size formulas of the painting ones, so a change to either side has to be made in
 * both.
 */
#include "platform/report/ViewPainter.h"

#include "platform/report/CodeSymbols.h"
#include "platform/report/FontMap.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportUnits.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace prismara::report {

namespace {

// Padding between a memo's edge and its text, in report units, used for painting and measuring
// alike.
constexpr double kGapX = 2;
constexpr double kGapY = 1;

// The resolution of the device itself, without the painter's scaling, so a preview's zoom doesn't
// show up here. Without a device it is 96.
double deviceDpi(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device ? device->logicalDpiY() : kUnitsPerInch;
}

// A 96-dpi device, so measurements come out in report units.
const QPaintDevice* measuringDevice()
{
    // Built once per thread and kept until the thread ends, so the returned pointer can be held by
    // font metrics on that thread. 3780 dots per metre round to 96 dpi.
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

QTextOption memoTextOption(const TfrxMemoView& memo, bool wrap)
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    switch (memo.HAlign) {
    case TextHAlign::Left: horizontal = Qt::AlignLeft; break;
    case TextHAlign::Right: horizontal = Qt::AlignRight; break;
    case TextHAlign::Center: horizontal = Qt::AlignHCenter; break;
    case TextHAlign::Justify: horizontal = Qt::AlignJustify; break;
    }
    // AlignAbsolute keeps left as left for right-to-left text; Qt would otherwise mirror the two
    // sides.
    QTextOption option(horizontal | Qt::AlignAbsolute);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTextDirection(memo.RTLReading ? Qt::RightToLeft : Qt::LeftToRight);
    return option;
}

bool quarterTurn(int rotation)
{
    // Brings negative and large angles into 0..359, as % keeps the sign in C++: -90 becomes 270
    // and 450 becomes 90.
    const int r = ((rotation % 360) + 360) % 360;
    return r == 90 || r == 270;
}

Qt::PenStyle penStyle(FrameStyle style)
{
    switch (style) {
    case FrameStyle::Dash: return Qt::DashLine;
    case FrameStyle::Dot: return Qt::DotLine;
    case FrameStyle::DashDot: return Qt::DashDotLine;
    case FrameStyle::DashDotDot: return Qt::DashDotDotLine;
    case FrameStyle::Solid:
    case FrameStyle::Double: return Qt::SolidLine;
    }
    return Qt::SolidLine;
}

void paintFrame(QPainter& painter, const TfrxView& view)
{
    const TfrxFrame& frame = view.Frame;
    if (!frame.any())
        return;
    QPen pen(frame.Color, frame.Width, penStyle(frame.Style));
    // Square caps extend each line by half its width, which fills the corners where two edges
    // meet.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    const QRectF r = view.rect();
    if (frame.Left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.Top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame.Right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (frame.Bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

// Rotates the painter about the rectangle's centre and returns the
// rectangle to draw in, with width and height exchanged for quarter turns.
QRectF rotatedFrame(QPainter& painter, const QRectF& rect, int rotation)
{
    // The painter stays moved and turned afterwards, so callers wrap this in save and restore. A
    // 100 x 20 rectangle at 90 degrees comes back as 20 x 100 with its top left at (-10, -50),
    // around the new origin. Angles other than quarter turns keep the size.
    if (rotation % 360 == 0)
        return rect;
    painter.translate(rect.center());
    painter.rotate(-rotation);   // positive angles turn counter-clockwise, as designed
    const QSizeF size = quarterTurn(rotation) ? rect.size().transposed() : rect.size();
    return QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
}

void paintMemo(QPainter& painter, const TfrxMemoView& memo)
{
    const QRectF rect = memo.rect();
    if (memo.Color.isValid())
        painter.fillRect(rect, memo.Color);
    if (!memo.Text.isEmpty()) {
        painter.save();
        // Clipped before rotating, so the limit is the memo's upright rectangle. Intersecting
        // preserves a clip set by the caller, such as the preview's page edge.
        painter.setClipRect(rect, Qt::IntersectClip);
        const QRectF box = rotatedFrame(painter, rect, memo.Rotation);
        const QRectF textRect = box.adjusted(kGapX, kGapY, -kGapX, -kGapY);
        painter.setFont(reportFont(memo.Font, deviceDpi(painter)));
        painter.setPen(memo.Font.Color);
        const QTextOption option = memoTextOption(memo, memo.WordWrap);
        QRectF target = textRect;
        if (memo.VAlign != TextVAlign::Top) {
            // Measured with the font set above and the same option as the drawing, so line breaks
            // agree.
            const double needed = painter.boundingRect(textRect, memo.Text, option).height();
            // With 38 units of height and 20 of text, 18 are spare: bottom moves the text down by
            // 18, the middle by 9. Text that is too tall gives a negative value, so bottom
            // alignment shows its last lines and centring cuts both ends equally.
            const double spare = textRect.height() - needed;
            target.translate(0, memo.VAlign == TextVAlign::Bottom ? spare : spare / 2);
        }
        painter.drawText(target, memo.Text, option);
        painter.restore();
    }
    paintFrame(painter, memo);
}

void paintPicture(QPainter& painter, const TfrxPictureView& view)
{
    const QRectF rect = view.rect();
    if (view.Color.isValid())
        painter.fillRect(rect, view.Color);
    const QImage& image = view.picture();
    if (!image.isNull() && !rect.isEmpty()) {
        // Unstretched, one image pixel takes one report unit, and whatever exceeds the rectangle
        // is clipped.
        QSizeF size = image.size();
        // Keeping the aspect ratio, a 200 x 100 image in a 50 x 50 rectangle becomes 50 x 25;
        // centring then moves it down by 12.5.
        if (view.Stretched)
            size = view.KeepAspectRatio ? size.scaled(rect.size(), Qt::KeepAspectRatio) : rect.size();
        QPointF origin = rect.topLeft();
        if (view.Center)
            origin += QPointF((rect.width() - size.width()) / 2, (rect.height() - size.height()) / 2);
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(origin, size), image);
        painter.restore();
    }
    paintFrame(painter, view);
}

void paintBarcode(QPainter& painter, const TfrxBarCodeView& view)
{
    const QRectF rect = view.rect();
    if (view.Color.isValid())
        painter.fillRect(rect, view.Color);
    const BarcodeShape shape = encodeBarcode(view.BarType, view.Text, view.ShowText);
    // Text that can't be encoded still leaves the background and the frame.
    if (shape.ok() && !rect.isEmpty()) {
        painter.save();
        const QRectF box = rotatedFrame(painter, rect, view.Rotation);
        // The two axes scale independently so the symbol fills the box. A shape of 100 x 50 in a
        // box of 200 x 150 gets factors 2 and 3.
        const double sx = box.width() / shape.size.width();
        const double sy = box.height() / shape.size.height();
        auto map = [&](QPointF p) { return QPointF(box.left() + p.x() * sx, box.top() + p.y() * sy); };
        QPainterPath bars;
        for (const QRectF& bar : shape.bars)
            bars.addRect(QRectF(map(bar.topLeft()), map(bar.bottomRight())));
        // Smoothing would leave grey edges on the bars; the same holds for QR modules.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(bars, Qt::black);
        painter.setPen(Qt::black);
        for (const auto& label : shape.labels) {
            TfrxFont font;
            // With sy = 2, a font size of 8 is 16 units high, which makes 12 points.
            font.Name = QStringLiteral("Arial");
            // zint's font size is in X-dimensions; draw it at the scaled height
            font.Size = label.fontSize * sy * kPointsPerInch / kUnitsPerInch;
            painter.setFont(reportFont(font, deviceDpi(painter)));
            const QPointF base = map(label.baseline);
            const double width = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(label.text);
            // The baseline point is the centre of the text for 0, its right end for 2, and its
            // left end otherwise. At 100 with a width of 30, x becomes 85, 70 or 100.
            const double x = label.hAlign == 0 ? base.x() - width / 2 : label.hAlign == 2 ? base.x() - width : base.x();
            painter.drawText(QPointF(x, base.y()), label.text);
        }
        painter.restore();
    }
    paintFrame(painter, view);
}

void paintQrCode(QPainter& painter, const TfrxQRcode& view)
{
    const QRectF rect = view.rect();
    if (view.Color.isValid())
        painter.fillRect(rect, view.Color);
    const QrMatrix matrix = encodeQr(view.Text);
    if (matrix.size > 0) {
        const double module = std::max(1, view.CodeParams.PixelSize);
        const int margin = std::max(0, view.CodeParams.Margin);
        // The size follows from the code parameters, not from the view's rectangle. 21 modules
        // with a margin of 4 and 3 units per module make (21 + 8) * 3 = 87. qrCodeSide returns the
        // same figure.
        const double side = (matrix.size + 2 * margin) * module;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The white square includes the margin, so the code keeps its light border on a coloured
        // background.
        painter.fillRect(QRectF(rect.topLeft(), QSizeF(side, side)), Qt::white);
        QPainterPath dark;
        const QPointF origin = rect.topLeft() + QPointF(margin * module, margin * module);
        for (int y = 0; y < matrix.size; ++y) {
            int x = 0;
            while (x < matrix.size) {
                if (!matrix.dark(x, y)) {
                    ++x;
                    continue;
                }
                const int start = x;
                // Joins neighbouring dark modules into one bar: columns 2 to 5 at 3 units each
                // give a width of 12. The bounds test comes first so that dark() isn't asked
                // beyond the row.
                while (x < matrix.size && matrix.dark(x, y))
                    ++x;
                dark.addRect(origin.x() + start * module, origin.y() + y * module, (x - start) * module, module);
            }
        }
        // Merges bars that touch between rows, which avoids hairline seams when the page is
        // scaled.
        painter.fillPath(dark.simplified(), Qt::black);
        painter.restore();
    }
    paintFrame(painter, view);
}

} // namespace

// Returns the outer size the text needs, padding included. A negative width, or a memo without
// word wrap, measures unwrapped lines, though line breaks in the text still count.
QSizeF measureMemo(const TfrxMemoView& memo, double width)
{
    const QFont font = reportFont(memo.Font, kUnitsPerInch);
    const QFontMetricsF metrics(font, measuringDevice());
    const bool turned = quarterTurn(memo.Rotation);
    // An empty memo is measured as a space and so keeps the height of one line.
    const QString text = memo.Text.isEmpty() ? QStringLiteral(" ") : memo.Text;
    QSizeF size;
    if (width < 0 || !memo.WordWrap) {
        size = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft, text).size();
    } else {
        // Turned text runs along the memo's height, so that is where it wraps and the given width
        // plays no part. The lower bound of 1 covers memos narrower than their padding.
        const double textWidth = std::max(1.0, (turned ? memo.Height : width) - 2 * kGapX);
        size = metrics.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::AlignLeft | Qt::TextWordWrap, text).size();
    }
    size += QSizeF(2 * kGapX, 2 * kGapY);
    // Text of 80 x 15 needs 84 x 17; turned by 90 degrees it takes 17 x 84 on the page.
    return turned ? size.transposed() : size;
}

// Side length in report units including the margin, or 0 if the text yields no code.
double qrCodeSide(const TfrxQRcode& qr)
{
    const QrMatrix matrix = encodeQr(qr.Text);
    if (matrix.size == 0)
        return 0;
    return (matrix.size + 2 * std::max(0, qr.CodeParams.Margin)) * std::max(1, qr.CodeParams.PixelSize);
}

// An invisible view loses its background and frame too. The casts are unchecked, so kind() must
// match the object's actual class.
void paintView(QPainter& painter, const TfrxView& view)
{
    if (!view.Visible)
        return;
    switch (view.kind()) {
    case ViewKind::Memo: paintMemo(painter, static_cast<const TfrxMemoView&>(view)); break;
    case ViewKind::Picture: paintPicture(painter, static_cast<const TfrxPictureView&>(view)); break;
    case ViewKind::Barcode: paintBarcode(painter, static_cast<const TfrxBarCodeView&>(view)); break;
    case ViewKind::QRCode: paintQrCode(painter, static_cast<const TfrxQRcode&>(view)); break;
    }
}

// Expects the origin at the paper's top left corner and a scale of one report unit. Without a
// valid page colour, whatever the caller painted stays visible.
void paintPage(QPainter& painter, const PreparedPage& page)
{
    if (page.Color.isValid())
        painter.fillRect(QRectF(QPointF(0, 0), unitsFromMm(QSizeF(page.PaperWidth, page.PaperHeight))), page.Color);
    // Drawn in stored order, so later objects cover earlier ones.
    for (const auto& object : page.Objects)
        paintView(painter, *object);
}

} // namespace prismara::report
