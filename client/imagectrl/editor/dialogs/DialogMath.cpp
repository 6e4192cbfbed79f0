/*
 * Holds the calculations behind the tool dialogs, apart from any widget: reading number boxes, the
 * contrast preview, the linked resize fields, the default selection and the skew. The resize
 * setters store the edited value, derive its partner if the fields are linked, then recompute the
 * other pair, size or percent. Target is where the resulting size is checked against the pixel
 * limit.
 */
#include "client/imagectrl/editor/dialogs/DialogMath.h"

#include "platform/imaging/PixelLimit.h"
#include "client/imagectrl/editor/ops/BasicOps.h"
#include "framework/controls/DigitInput.h"

#include <QLocale>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace prismara::editor {

int BoxWholeNumber(const QString& text, int lo, int hi)
{
    // Text that is not a number, or overflows int, counts as 0 and is then clamped: with the range
    // 1 to 500, "abc" gives 1 and "700" gives 500.
    bool ok = false;
    const int value = WithAsciiDigits(text.trimmed()).toInt(&ok);
    return std::clamp(ok ? value : 0, lo, hi);
}

std::optional<double> BoxDecimal(const QString& text)
{
    bool ok = false;
    QLocale c = QLocale::c();
    // With group separators rejected, "1,000" is an error instead of being read as 1000.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double value = c.toDouble(WithAsciiDigits(text.trimmed()), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QImage ContrastPreview(const QImage& start, int contrast, int brightness, int gamma)
{
    // Working on a copy of the start picture keeps repeated previews from piling up; a value of
    // 100 becomes the factor 1.0.
    QImage result = start.copy();
    ApplyContrast(result, contrast / 100.0);
    ApplyBrightness(result, brightness / 100.0);
    ApplyGamma(result, gamma / 100.0);
    return result;
}

std::optional<ResizeValues> ResizeValues::ForSource(QSize source)
{
    if (source.width() <= 0 || source.height() <= 0)
        return std::nullopt;
    ResizeValues v;
    v.sourceWidth = v.width = source.width();
    v.sourceHeight = v.height = source.height();
    v.ratio = double(source.width()) / source.height();
    return v;
}

void ResizeValues::PercentsFromSize()
{
    // For a source 800 wide, width 400 gives 400 / 8 = 50 percent. ForSource refuses empty
    // sources, which keeps these divisors above zero.
    widthPercent = RoundToInt(width / (sourceWidth / 100.0));
    heightPercent = RoundToInt(height / (sourceHeight / 100.0));
}

void ResizeValues::SizeFromPercents()
{
    width = RoundToInt(sourceWidth / 100.0 * widthPercent);
    height = RoundToInt(sourceHeight / 100.0 * heightPercent);
}

bool ResizeValues::SetWidth(int value)
{
    width = value;
    if (keepAspect)
        height = RoundToInt(width / ratio);
    // Percents are rounded, so the size is not derived back from them: 333 of 1000 shows 33
    // percent, which would return 330.
    PercentsFromSize();
    return true;
}

bool ResizeValues::SetHeight(int value)
{
    height = value;
    if (keepAspect)
        width = RoundToInt(height * ratio);
    PercentsFromSize();
    return true;
}

bool ResizeValues::SetWidthPercent(int value)
{
    widthPercent = value;
    // Linked percents are simply made equal; the ratio and keepAspect play no part here.
    if (synchron)
        heightPercent = widthPercent;
    SizeFromPercents();
    return true;
}

bool ResizeValues::SetHeightPercent(int value)
{
    heightPercent = value;
    if (synchron)
        widthPercent = heightPercent;
    SizeFromPercents();
    return true;
}

bool ResizeValues::SetRatio(double value)
{
    // Written as a negated comparison so that NaN is refused as well. An accepted ratio changes
    // the height even without keepAspect: width 800 at ratio 2 gives 400.
    if (!(value > 0) || !std::isfinite(value))
        return false;
    ratio = value;
    height = RoundToInt(width / ratio);
    PercentsFromSize();
    return true;
}

std::optional<QSize> ResizeValues::Target() const
{
    const QSize size(width, height);
    if (!imaging::WithinPixelLimit(size))
        return std::nullopt;
    return size;
}

QRect DefaultSelection(QSize picture)
{
    // The middle half of the picture: 400 by 200 gives a 200 by 100 rectangle at (100, 50).
    return QRect(RoundToInt(picture.width() / 4.0), RoundToInt(picture.height() / 4.0),
                 RoundToInt(picture.width() / 2.0), RoundToInt(picture.height() / 2.0));
}

QImage SkewPicture(const QImage& source, const std::array<QPointF, 4>& quad)
{
    if (source.isNull())
        return {};
    const QPolygonF to({quad[0], quad[1], quad[2], quad[3]});
    const QRectF bounds = to.boundingRect();
    // Both end pixels count, hence the + 1: corners from -10.5 to 89 span -11 to 89, which is 101
    // columns.
    const QSize size(int(std::ceil(bounds.right())) - int(std::floor(bounds.left())) + 1,
                     int(std::ceil(bounds.bottom())) - int(std::floor(bounds.top())) + 1);
    if (!imaging::WithinPixelLimit(size))
        return {};
    const double W = source.width() - 1, H = source.height() - 1;
    // Corners run clockwise from the top left, and quad must use the same order. The minimum of 1
    // keeps a picture one pixel wide or high from collapsing into a line that has no mapping.
    const QPolygonF from({QPointF(0, 0), QPointF(std::max(W, 1.0), 0), QPointF(std::max(W, 1.0), std::max(H, 1.0)),
                          QPointF(0, std::max(H, 1.0))});
    QTransform map;
    // The shift brings the leftmost and topmost corners onto the canvas, for example -10.5 + 11 =
    // 0.5.
    if (!QTransform::quadToQuad(from, to.translated(-std::floor(bounds.left()), -std::floor(bounds.top())), map))
        return {};
    QImage canvas(size, QImage::Format_ARGB32);
    // Starting fully transparent leaves the canvas outside the skewed picture empty.
    canvas.fill(0u);
    QPainter painter(&canvas);
    painter.setTransform(map);
    painter.drawImage(QPointF(0, 0), source);
    painter.end();
    return canvas;
}

} // namespace prismara::editor
