#pragma once

// The editor's basic pixel operations. Plain functions on ARGB32 pictures
// (ops/Pixels.h); any other format is converted first. Unless a routine says
// otherwise the pixels it writes are opaque.

#include "client/imagectrl/editor/ops/Pixels.h"

#include <QString>

#include <cstdint>

namespace prismara::editor {

// Q := P combined with Q channel by channel (mode names "additive",
// "subtract", "multiply", "divide", "darkest", "lightest", "average",
// "difference", any letter case); an unknown mode leaves Q unchanged. Only
// the area both pictures cover is combined.
void ImageArithmetic(const QImage& P, QImage& Q, const QString& mode);

void ApplyContrast(QImage& image, double x);   // x in -1..1
void ApplyBrightness(QImage& image, double x); // x in -1..1
void ApplyGamma(QImage& image, double g);      // g limited to 0..5
// Stretches each channel to 0..255; a channel that holds one value keeps it.
void AutoContrast(QImage& image);

// Turns the picture about its centre (positive angles counter-clockwise on
// screen), nearest neighbour. A quarter turn swaps width and height and
// keeps every pixel; other angles turn inside the picture's own frame, with
// uncovered corners opaque black.
void RotateBitmap(QImage& image, int degrees);
void FlipHorizontal(QImage& image);
void FlipVertical(QImage& image);

// White when level < (R + G + B) / 3, else black; opaque.
void Threshold(QImage& image, int level);

void AdjustRGB(QImage& image, int dR, int dG, int dB);
void AdjustHSL(QImage& image, int dH, int dS, int dL);
void AdjustCMYK(QImage& image, int dC, int dM, int dY, int dK);

struct Hsl {
    int h = 0, s = 0, l = 0;
};
// Whole-number HSL on a 0..255 scale (hue one full turn).
Hsl RGBToHSL(Pixel pixel);
// The RGB of an HSL triple with alpha 0 (callers put the alpha they want).
Pixel HSLToRGB(int h, int s, int l);

// Distinct RGB values, alpha ignored.
std::int64_t CountColors(const QImage& image);

// Grey (61 R + 174 G + 21 B) / 256 in R, G and B, opaque.
void Greyscale(QImage& image);
// Every pixel XOR 0x00FFFFFF: the colour inverted, alpha kept.
void InvertColors(QImage& image);
// Every pixel := white with alpha 0.
void ClearToTransparentWhite(QImage& image);

} // namespace prismara::editor
