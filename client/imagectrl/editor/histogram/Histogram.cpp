/*
 * Counts a picture's pixels into brightness bins, derives a contrast stretch from the counts,
 * applies it and draws the counts as a chart. Fill must run before the percentiles or the chart
 * mean anything; StretchFromHistogram then turns two percentiles into an offset and a gain for
 * CreateHistoStretchBitmap.
 */
#include "client/imagectrl/editor/histogram/Histogram.h"

#include "client/imagectrl/editor/ops/Pixels.h"

#include <QFontMetrics>
#include <QPainter>

#include <numeric>

namespace prismara::editor {

void THistogram::Fill(const QImage& source, int kind)
{
    Clear();
    const QImage image = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x) {
            const Pixel p = row[x];
            int bin = 0;
            switch (kind) {
            case 0: bin = ChB(p); break;
            case 1: bin = ChG(p); break;
            case 2: bin = ChR(p); break;
            case 3: bin = std::max({ChB(p), ChG(p), ChR(p)}); break;
            case 4: bin = (ChB(p) + ChG(p) + ChR(p)) / 3; break;
            // Any other kind counts every pixel in bin 0.
            default: break;
            }
            ++counts_[std::size_t(bin)];
        }
    }
}

// The 64-bit start value sets the type std::accumulate sums in; a plain 0 would add up in int.
std::int64_t THistogram::Count() const { return std::accumulate(counts_.begin(), counts_.end(), std::int64_t(0)); }

std::int64_t THistogram::Largest() const { return *std::max_element(counts_.begin(), counts_.end()); }

int THistogram::Percentile(double p) const
{
    const std::int64_t total = Count();
    if (total == 0)
        return 0;
    std::int64_t running = 0;
    int bin = 0;
    // Stopping at 254 means the result is never 255, even if the share is not reached earlier.
    // With 10 pixels in bin 50 and 90 in bin 200, the 50th percentile is 200.
    for (; bin < 254; ++bin) {
        running += counts_[std::size_t(bin)];
        if (double(running) / double(total) >= p / 100.0)
            break;
    }
    return bin;
}

LevelsStretch StretchFromHistogram(const THistogram& histogram, double lowPercent, double highPercent, double factor)
{
    LevelsStretch s;
    s.low = histogram.Percentile(lowPercent);
    const int d = histogram.Percentile(highPercent) - s.low;
    // A factor of 0 gives a gain of 1 and a factor of 1 widens the span to 255: low 50 and high
    // 200 give (105 + 150) / 150 = 1.7. Equal percentiles would divide by zero, so gain then keeps
    // its initial value.
    if (d != 0)
        s.gain = double(RoundToInt((255 - d) * factor) + d) / d;
    return s;
}

void CreateHistoStretchBitmap(QImage& image, const LevelsStretch& stretch)
{
    EnsureArgb32(image);
    // One mapping serves all three channels; values below low come out negative and are clamped to
    // 0.
    auto map = [&](int v) { return Clamp255(RoundToInt(stretch.gain * (v - stretch.low))); };
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = MakePixel(map(ChR(row[x])), map(ChG(row[x])), map(ChB(row[x])));
    }
}

QImage DrawHistogram(const THistogram& histogram, QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    const int w = size.width(), h = size.height();
    QImage surface = FilledImage(w, h, 0xFFFFFFFFu);
    const std::int64_t M = histogram.Largest();
    // An empty histogram gives a plain white picture and avoids dividing by zero below.
    if (M < 1)
        return surface;
    QPainter painter(&surface);
    for (int x = 0; x < w; ++x) {
        // Rounding can reach 256 on wide charts, as at x = 1023 of 1024, hence the limit.
        const int b = std::min(RoundToInt(x / (w / 256.0)), 255);
        painter.setPen(QColor(b, b, b));
        const int top = h - RoundToInt(double(histogram.At(b)) * h / double(M)) - 1;
        painter.drawLine(x, h - 1, x, top);
    }
    painter.setPen(Qt::black);
    // Ticks stand every 10 levels, with a longer one every 50.
    for (int i = 0; i <= 25; ++i) {
        const int x = RoundToInt(i * 10.0 * w / 256.0);
        painter.drawLine(x, h - 1, x, h - 1 - (i % 5 == 0 ? 8 : 4));
    }
    for (int j = 1; j <= 4; ++j)
        painter.drawLine(0, j * h / 5, w, j * h / 5);
    const QFontMetrics metrics(painter.font());
    // Places the labels just above the 8-pixel ticks.
    const int baseline = h - metrics.height() - 8 + metrics.ascent();
    painter.drawText(2, baseline, QStringLiteral("0"));
    painter.drawText(w - metrics.horizontalAdvance(QStringLiteral("250 ")), baseline, QStringLiteral("250"));
    return surface;
}

} // namespace prismara::editor
