#pragma once

// Small generated pictures for the editor tests.

#include "client/imagectrl/editor/ops/Pixels.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace prismara::editor::testing {

inline QImage Picture(int w, int h, const std::vector<Pixel>& pixels)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Row(image, y)[x] = pixels[std::size_t(y * w + x)];
    return image;
}

inline QImage Uniform(int w, int h, Pixel p) { return FilledImage(w, h, p); }

// Every pixel different: channels from the position, varied alpha.
inline QImage Pattern(int w, int h, int seed = 0)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Row(image, y)[x] = MakePixel((x * 37 + y * 11 + seed) & 255, (x * 5 + y * 53 + seed * 3) & 255,
                                         (x * 91 + y * 7 + seed * 7) & 255, (x * 13 + y * 29 + 40) & 255);
    return image;
}

inline std::vector<Pixel> Pixels(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    std::vector<Pixel> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.push_back(Row(std::as_const(image), y)[x]);
    return out;
}

inline Pixel At(const QImage& image, int x, int y) { return Row(image, y)[x]; }

} // namespace prismara::editor::testing
