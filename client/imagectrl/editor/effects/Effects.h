#pragma once

// The effects of the filter gallery. Each changes an ARGB32 picture in place
// (ops/Pixels.h); pictures of any size, including 0 x 0 and 1 x 1, are safe.

#include "client/imagectrl/editor/ops/Pixels.h"

class QRandomGenerator;

namespace prismara::editor {

// Bilinear sample at a point, wrapping round the edges so points outside
// the picture take pixels from the opposite side. Opaque.
Pixel WrappedBilinearSample(const QImage& image, float sx, float sy);

void AddMonoNoise(QImage& image, int range, QRandomGenerator& random);
void AddColorNoise(QImage& image, int range, QRandomGenerator& random);
void GaussianBlur(QImage& image, int extraPasses);
void SplitBlur(QImage& image, int distance);
void Posterize(QImage& image, int step);
void Solarize(QImage& image, int threshold);
void Mosaic(QImage& image, int block);
void Twist(QImage& image, int amount);
void FishEye(QImage& image, int amount);
void WaveH(QImage& image, int amplitude, int period, int kind);
void AddBorder(QImage& image, int width, int height);
void Emboss(QImage& image);
void DitherBW(QImage& image);
void ScrollPicture(QImage& image, int dx, int dy);
// A one-pixel-wide (or high) picture counts as position 0 along that side.
void Gradient(QImage& image, int start, int end, int kind);
void AverageBlur(QImage& image);
void Median(QImage& image);
void Wave2(QImage& image, int amplitude, int wavelength, int kind);
void GreyScaleErosion(QImage& image);
void GreyScaleDilation(QImage& image);
void GreyScaleOpening(QImage& image);
void GreyScaleClosing(QImage& image);
void ItAndMiss(QImage& image);
void Kuwahara(QImage& image);
void Outline(QImage& image);
void Tile(QImage& image, int tilesPerSide);

} // namespace prismara::editor
