#pragma once

// A 256-bin histogram of one channel and the levels stretch taken from its
// percentiles.

#include <QImage>

#include <array>
#include <cstdint>

namespace prismara::editor {

class THistogram {
public:
    // Channel kinds: 0 blue, 1 green, 2 red, 3 the largest of the three,
    // 4 their mean; any other kind counts every pixel in bin 0.
    void Fill(const QImage& image, int kind);
    void Clear() { counts_.fill(0); }
    std::int64_t Count() const;
    std::int64_t At(int bin) const { return counts_[std::size_t(bin)]; }
    std::int64_t Largest() const;
    // The smallest bin at which the running share reaches p percent, at
    // most 254; 0 for an empty histogram.
    int Percentile(double p) const;

private:
    std::array<std::int64_t, 256> counts_{};
};

struct LevelsStretch {
    int low = 0;
    double gain = 1.0;
};

// Low bin from the low percentile, gain so that the span up to the high
// percentile fills 0..255 (factor 1), 1.0 when the span is 0.
LevelsStretch StretchFromHistogram(const THistogram& histogram, double lowPercent = 1.0, double highPercent = 99.0,
                                   double factor = 1.0);

// Every channel := round(gain x (value - low)) within 0..255; opaque.
void CreateHistoStretchBitmap(QImage& image, const LevelsStretch& stretch);

// Draws the histogram on a white surface of the given size: grey bars,
// ticks every 10 bins, four guide lines and the labels "0" and "250".
// A zero size gives a null picture; an empty histogram only the white.
QImage DrawHistogram(const THistogram& histogram, QSize size);

} // namespace prismara::editor
