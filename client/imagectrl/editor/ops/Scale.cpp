/*
 * Resamples a picture to a given size. ScalePicture brings the source to ARGB32 and then chooses
 * between Qt's nearest-pixel scaling, the area average of ShrinkByArea and Qt's smooth scaling.
 */
#include "client/imagectrl/editor/ops/Scale.h"

#include "client/imagectrl/editor/ops/Pixels.h"

#include <vector>

namespace prismara::editor {

namespace {

// Each target pixel averages the block of source pixels it covers, colours
// weighted by their alpha so transparent pixels lend no colour.
QImage ShrinkByArea(const QImage& source, int width, int height)
{
    const int W = source.width(), H = source.height();
    QImage result(width, height, QImage::Format_ARGB32);
    // Block edges along a row, rounded down: 10 source columns onto 4 give 0, 2, 5, 7, 10.
    // Neighbouring blocks share an edge, so no column is skipped or counted twice. The 64-bit
    // product cannot overflow.
    std::vector<int> x0(std::size_t(width) + 1);
    for (int x = 0; x <= width; ++x)
        x0[std::size_t(x)] = int(std::int64_t(x) * W / width);
    std::vector<std::int64_t> sums(std::size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        const int ya = int(std::int64_t(y) * H / height), yb = int(std::int64_t(y + 1) * H / height);
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = ya; sy < yb; ++sy) {
            const Pixel* row = Row(source, sy);
            for (int x = 0; x < width; ++x) {
                std::int64_t* s = &sums[std::size_t(x) * 4];
                for (int sx = x0[std::size_t(x)]; sx < x0[std::size_t(x) + 1]; ++sx) {
                    const Pixel p = row[sx];
                    const int a = ChA(p);
                    s[0] += a;
                    s[1] += std::int64_t(a) * ChR(p);
                    s[2] += std::int64_t(a) * ChG(p);
                    s[3] += std::int64_t(a) * ChB(p);
                }
            }
        }
        Pixel* out = Row(result, y);
        for (int x = 0; x < width; ++x) {
            const std::int64_t* s = &sums[std::size_t(x) * 4];
            const std::int64_t count = std::int64_t(yb - ya) * (x0[std::size_t(x) + 1] - x0[std::size_t(x)]);
            // A fully transparent block has no alpha to divide by and becomes transparent black.
            if (s[0] == 0 || count == 0) {
                out[x] = 0;
                continue;
            }
            // Colours divide by the alpha sum, alpha by the pixel count, both rounded. One opaque
            // red and one transparent pixel give full red with alpha 128.
            auto channel = [&](std::int64_t weighted) { return int((weighted + s[0] / 2) / s[0]); };
            out[x] = MakePixel(channel(s[1]), channel(s[2]), channel(s[3]), int((s[0] + count / 2) / count));
        }
    }
    return result;
}

} // namespace

QImage ScalePicture(const QImage& source, int width, int height, ResizeFilter filter)
{
    if (width <= 0 || height <= 0 || source.isNull())
        return {};
    const QImage argb = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    if (filter == ResizeFilter::Box)
        return argb.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Neither side may grow here, so that each block holds at least one source pixel.
    if (width <= argb.width() && height <= argb.height())
        return ShrinkByArea(argb, width, height);
    // Smooth scaling can return premultiplied pixels, hence the conversion back.
    return argb.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
}

} // namespace prismara::editor
