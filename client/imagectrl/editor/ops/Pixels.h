#pragma once

// Pixel access shared by the editor's routines. Every routine works on a
// QImage in Format_ARGB32 (not premultiplied): one 32-bit value a pixel, blue
// in the low byte and alpha in the high byte.

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace prismara::editor {

using Pixel = std::uint32_t;

inline int ChB(Pixel p) { return int(p & 0xFF); }
inline int ChG(Pixel p) { return int((p >> 8) & 0xFF); }
inline int ChR(Pixel p) { return int((p >> 16) & 0xFF); }
inline int ChA(Pixel p) { return int(p >> 24); }
inline Pixel MakePixel(int r, int g, int b, int a = 255)
{
    return (Pixel(a) << 24) | (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}
inline int Clamp255(int v) { return std::clamp(v, 0, 255); }
inline int Clamp255(std::int64_t v) { return int(std::clamp<std::int64_t>(v, 0, 255)); }

// Converts in place when the picture is in another format.
inline void EnsureArgb32(QImage& image)
{
    if (!image.isNull() && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
}

inline Pixel* Row(QImage& image, int y) { return reinterpret_cast<Pixel*>(image.scanLine(y)); }
inline const Pixel* Row(const QImage& image, int y) { return reinterpret_cast<const Pixel*>(image.constScanLine(y)); }

// A new picture of the size, every pixel set to fill.
inline QImage FilledImage(int width, int height, Pixel fill)
{
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32);
    if (!image.isNull())
        image.fill(fill);
    return image;
}

// Float to whole number, halves to even; NaN gives 0 and the result is kept
// within the int range, so no conversion is undefined.
int RoundToInt(double value);

} // namespace prismara::editor
