/*
 * Changes the colours, tones or geometry of a picture in place, keeping no state between calls.
 * Contrast, brightness and gamma share one path: BuildTable works a formula out for the 256
 * possible channel values, and ApplyTable then maps the pixels through the result. AutoContrast
 * measures the picture first and builds a table for each channel. AdjustHSL goes through RGBToHSL
 * and returns by HSLToRGB, while ImageArithmetic reads one picture and writes its result into the
 * other. CountColors only reads.
 */
#include "client/imagectrl/editor/ops/BasicOps.h"

#include <array>
#include <bitset>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace prismara::editor {

int RoundToInt(double value)
{
    // std::clamp would hand a NaN straight back, and converting that to int is undefined, so it is
    // caught first.
    if (std::isnan(value))
        return 0;
    // Both int limits are exact as doubles, so a value clamped to them still fits after the cast.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // nearbyint rounds halves to even under the default rounding mode.
    return int(std::clamp(std::nearbyint(value), lo, hi));
}

namespace {

using Table = std::array<std::uint8_t, 256>;

// One table serves red, green and blue alike. MakePixel is called without an alpha, so the pixels
// come out opaque.
void ApplyTable(QImage& image, const Table& t)
{
    EnsureArgb32(image);
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = MakePixel(t[ChR(row[x])], t[ChG(row[x])], t[ChB(row[x])]);
    }
}

// f takes a channel value scaled to 0..1 and must answer on the 0..255 scale; results outside that
// range, or NaN, are brought into it here. The formula runs 256 times however large the picture
// is.
template <typename F>
Table BuildTable(F f)
{
    Table t{};
    for (int i = 0; i < 256; ++i) {
        const float v = float(i) / 255.0f;
        t[i] = std::uint8_t(Clamp255(RoundToInt(double(f(v)))));
    }
    return t;
}

enum class Mode { Additive, Subtract, Multiply, Divide, Darkest, Lightest, Average, Difference, None };

// The position of a name is cast straight to Mode, so the list must keep the order of the enum,
// and a new mode needs its name at the matching place and a higher loop limit.
Mode ModeOf(const QString& name)
{
    static const char* const names[] = {"additive", "subtract", "multiply", "divide",
                                        "darkest",  "lightest", "average",  "difference"};
    for (int i = 0; i < 8; ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return Mode(i);
    return Mode::None;
}

// p comes from the picture that is read and q from the one that is overwritten, which matters for
// Divide. Examples for p = 200, q = 100: Additive 255 (300 capped), Subtract 44, Multiply 78,
// Divide 255 (510 capped), Average 150, Difference 100. Divide by a zero q gives 0.
int Combine(Mode mode, int p, int q)
{
    switch (mode) {
    case Mode::Additive: return std::min(p + q, 255);
    case Mode::Subtract: return std::max(p + q - 256, 0);
    case Mode::Multiply: return (p * q) >> 8;
    case Mode::Divide: return q == 0 ? 0 : std::min(255, RoundToInt(double(p) * 255.0 / q));
    case Mode::Darkest: return std::min(p, q);
    case Mode::Lightest: return std::max(p, q);
    case Mode::Average: return (p + q) >> 1;
    case Mode::Difference: return std::abs(p - q);
    case Mode::None: break;
    }
    return q;
}

} // namespace

void ImageArithmetic(const QImage& source, QImage& Q, const QString& mode)
{
    // The mode is checked before any conversion, so an unknown name leaves even the format of Q as
    // it was.
    const Mode m = ModeOf(mode);
    if (m == Mode::None)
        return;
    QImage P = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    EnsureArgb32(Q);
    const int w = std::min(P.width(), Q.width());
    const int h = std::min(P.height(), Q.height());
    for (int y = 0; y < h; ++y) {
        // as_const selects the read-only Row, which does not detach. If both arguments are the
        // same picture, P keeps the old pixels while the writable Row gives Q a copy of its own.
        const Pixel* pr = Row(std::as_const(P), y);
        Pixel* qr = Row(Q, y);
        for (int x = 0; x < w; ++x)
            qr[x] = MakePixel(Combine(m, ChR(pr[x]), ChR(qr[x])), Combine(m, ChG(pr[x]), ChG(qr[x])),
                              Combine(m, ChB(pr[x]), ChB(qr[x])));
    }
}

// Scales the distance from mid-grey by 1 + x. With x = 0.5 a value of 100 becomes 1.5 x (100 -
// 127.5) + 127.5 = 86.25, stored as 86; with x = -1 all values meet at 127.5, which rounds to 128.
void ApplyContrast(QImage& image, double x)
{
    const float k = float(1.0 + x);
    ApplyTable(image, BuildTable([k](float v) { return (k * (v - 0.5f) + 0.5f) * 255.0f; }));
}

// Shifts all values by x of the full range: x = 0.2 adds 51, so 100 becomes 151 and anything from
// 204 up ends at 255.
void ApplyBrightness(QImage& image, double x)
{
    const float d = float(x);
    ApplyTable(image, BuildTable([d](float v) { return (v + d) * 255.0f; }));
}

// Uses g directly as the exponent, so values above 1 darken: with g = 2 a value of 128 becomes 64.
// NaN counts as 1, which changes no value, and g = 0 turns even black to white because pow(0, 0)
// is 1.
void ApplyGamma(QImage& image, double g)
{
    const float e = float(std::isnan(g) ? 1.0 : std::clamp(g, 0.0, 5.0));
    ApplyTable(image, BuildTable([e](float v) { return std::pow(std::clamp(v, 0.0f, 1.0f), e) * 255.0f; }));
}

void AutoContrast(QImage& image)
{
    EnsureArgb32(image);
    if (image.isNull())
        return;
    // The limits start reversed so that the first pixel replaces both of them.
    int mn[3] = {255, 255, 255}, mx[3] = {0, 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        const Pixel* row = Row(std::as_const(image), y);
        for (int x = 0; x < image.width(); ++x) {
            const int c[3] = {ChR(row[x]), ChG(row[x]), ChB(row[x])};
            for (int i = 0; i < 3; ++i) {
                mn[i] = std::min(mn[i], c[i]);
                mx[i] = std::max(mx[i], c[i]);
            }
        }
    }
    // With all three channels already spanning 0..255 there is nothing to stretch.
    if (mn[0] == 0 && mn[1] == 0 && mn[2] == 0 && mx[0] == 255 && mx[1] == 255 && mx[2] == 255)
        return;
    Table t[3];
    for (int i = 0; i < 3; ++i) {
        for (int v = 0; v < 256; ++v)
            t[i][v] = std::uint8_t(v); // a constant channel keeps its value
        const int span = mx[i] - mn[i];
        if (span <= 0)
            continue;
        // The step is 256 / span in 16.16 fixed point. For a channel running from 50 to 150 the
        // step is 167772, so value 100 (k = 50) becomes 127. The loop stops before the maximum,
        // which is set to 255 on its own below.
        const std::int64_t step = (std::int64_t(256) * 65536) / span;
        for (int k = 0; k < span; ++k)
            t[i][mn[i] + k] = std::uint8_t(std::min<std::int64_t>((k * step) >> 16, 255));
        t[i][mx[i]] = 255;
    }
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = MakePixel(t[0][ChR(row[x])], t[1][ChG(row[x])], t[2][ChB(row[x])]);
    }
}

void RotateBitmap(QImage& image, int degrees)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    if (W == 0 || H == 0)
        return;
    // Brings negative and large angles into 0..359: -90 becomes 270 and 450 becomes 90.
    const int quarter = ((degrees % 360) + 360) % 360;
    // A quarter turn swaps the frame, so nothing is cut and no bars appear.
    if (quarter == 90 || quarter == 270) {
        // The new picture is H wide and W high. For 90 its top row is the right column of the
        // source read downwards; for 270 it is the left column read upwards.
        QImage turned = FilledImage(H, W, 0xFF000000u);
        for (int y = 0; y < W; ++y) {
            Pixel* out = Row(turned, y);
            for (int x = 0; x < H; ++x)
                out[x] = quarter == 90 ? Row(std::as_const(image), x)[W - 1 - y] : Row(std::as_const(image), H - 1 - x)[y];
        }
        image = turned;
        return;
    }
    double c = std::cos(degrees * M_PI / 180.0), s = std::sin(degrees * M_PI / 180.0);
    // Whole quarter turns map pixel centres exactly.
    if (quarter % 90 == 0) {
        static const int cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        c = cs[quarter / 90][0];
        s = cs[quarter / 90][1];
    }
    // The centre lies between pixels when a side is even: a width of 4 gives 1.5, so a half turn
    // sends column 0 to column 3.
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    QImage result = FilledImage(W, H, 0xFF000000u);
    for (int y = 0; y < H; ++y) {
        Pixel* out = Row(result, y);
        const double ey = y - cy;
        for (int x = 0; x < W; ++x) {
            const double ex = x - cx;
            // Inverse of x' = c + R(p - c) with R turning counter-clockwise on screen.
            const double sx = cx + c * ex - s * ey;
            const double sy = cy + s * ex + c * ey;
            // Rounds to the nearest source pixel. The bounds are tested before the cast to int,
            // and a target pixel whose source lies outside keeps the black fill.
            const double fx = std::floor(sx + 0.5), fy = std::floor(sy + 0.5);
            if (fx >= 0 && fy >= 0 && fx < W && fy < H)
                out[x] = Row(std::as_const(image), int(fy))[int(fx)];
        }
    }
    image = result;
}

void FlipHorizontal(QImage& image)
{
    EnsureArgb32(image);
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        std::reverse(row, row + image.width());
    }
}

void FlipVertical(QImage& image)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    // Stopping at H / 2 swaps each pair of rows once; going on would undo the flip. The middle row
    // of an odd height stays.
    for (int y = 0; y < H / 2; ++y)
        std::swap_ranges(Row(image, y), Row(image, y) + W, Row(image, H - 1 - y));
}

void Threshold(QImage& image, int level)
{
    EnsureArgb32(image);
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        // The mean is a whole-number division and the test is strict, so a mean equal to level
        // gives black; level 255 therefore blackens the whole picture.
        for (int x = 0; x < image.width(); ++x)
            row[x] = level < (ChR(row[x]) + ChG(row[x]) + ChB(row[x])) / 3 ? 0xFFFFFFFFu : 0xFF000000u;
    }
}

void AdjustRGB(QImage& image, int dR, int dG, int dB)
{
    EnsureArgb32(image);
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = MakePixel(Clamp255(ChR(row[x]) + dR), Clamp255(ChG(row[x]) + dG), Clamp255(ChB(row[x]) + dB));
    }
}

Hsl RGBToHSL(Pixel p)
{
    const int R = ChR(p), G = ChG(p), B = ChB(p);
    const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
    Hsl out;
    out.l = (mx + mn) / 2;
    // Greys leave with hue and saturation 0. Past this point mx differs from mn, so none of the
    // divisors below can be 0.
    if (mx == mn)
        return out;
    const int D = (mx - mn) * 255;
    out.s = out.l < 128 ? D / (mx + mn) : D / (510 - mx - mn);
    // Hue is a third of the turn, 85 steps, per primary: pure red gives 0, green 85 and blue 170.
    // The distance between the other two channels moves it by up to 42 either way.
    const int D6 = D * 6;
    int h;
    if (R == mx)
        h = (G - B) * 65025 / D6;
    else if (G == mx)
        h = (B - R) * 65025 / D6 + 85;
    else
        h = (R - G) * 65025 / D6 + 170;
    if (h < 0)
        h += 254;
    out.h = h & 0xFF;
    return out;
}

// V is the largest channel and M the smallest, chosen so that V + M = 2L. H must be within 0..255:
// H x 6 then holds the sixth of the turn in its high part and the place inside it in the low 8
// bits. Whole-number steps lose a little, so pure red (0, 255, 127) returns as 253, 1, 1.
Pixel HSLToRGB(int H, int S, int L)
{
    const int V = L < 128 ? (L * (256 + S)) >> 8 : L + S - (L * S) / 255;
    if (V <= 0)
        return 0;
    const int M = 2 * L - V;
    const int H6 = H * 6;
    const int F = ((V - M) * (H6 & 255)) >> 8;
    const int M1 = M + F, M2 = V - F;
    int r, g, b;
    switch (H6 >> 8) {
    case 0: r = V; g = M1; b = M; break;
    case 1: r = M2; g = V; b = M; break;
    case 2: r = M; g = V; b = M1; break;
    case 3: r = M; g = M2; b = V; break;
    case 4: r = M1; g = M; b = V; break;
    default: r = V; g = M; b = M2; break;
    }
    return MakePixel(Clamp255(r), Clamp255(g), Clamp255(b), 0);
}

void AdjustHSL(QImage& image, int dH, int dS, int dL)
{
    EnsureArgb32(image);
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x) {
            const Hsl hsl = RGBToHSL(row[x]);
            // Hue wraps round the turn while saturation and lightness stop at their ends: hue 250
            // plus 20 is 270, kept as 14. HSLToRGB returns alpha 0, so the pixel's old alpha is
            // put back below.
            const Pixel rgb = HSLToRGB((hsl.h + dH) & 0xFF, Clamp255(hsl.s + dS), Clamp255(hsl.l + dL));
            row[x] = (rgb & 0x00FFFFFFu) | (row[x] & 0xFF000000u);
        }
    }
}

void AdjustCMYK(QImage& image, int dC, int dM, int dY, int dK)
{
    EnsureArgb32(image);
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x) {
            int C = 255 - ChR(row[x]), M = 255 - ChG(row[x]), Y = 255 - ChB(row[x]);
            // K is the ink common to all three and is taken out of them, so that dK acts apart
            // from the colours. Pixel (200, 100, 50) gives C 0, M 100, Y 150, K 55; with dK = 20
            // it returns as (180, 80, 30).
            int K = std::min({C, M, Y});
            if (K > 0) {
                C -= K;
                M -= K;
                Y -= K;
            }
            C = Clamp255(C + dC);
            M = Clamp255(M + dM);
            Y = Clamp255(Y + dY);
            K = Clamp255(K + dK);
            // An ink and K are limited separately, so their sum can pass 255; the floor of 0 keeps
            // that out of the neighbouring bytes.
            row[x] = MakePixel(std::max(255 - C - K, 0), std::max(255 - M - K, 0), std::max(255 - Y - K, 0));
        }
    }
}

std::int64_t CountColors(const QImage& source)
{
    const QImage image = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    // One mark table per group of the top 16 bits, made when first seen.
    std::vector<std::unique_ptr<std::bitset<256>>> groups(65536);
    std::int64_t count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x) {
            const Pixel rgb = row[x] & 0x00FFFFFFu;
            // Red and green pick the group and blue the bit inside it, so memory grows with the
            // red-green pairs in use rather than with all 2^24 colours.
            auto& group = groups[rgb >> 8];
            if (!group)
                group = std::make_unique<std::bitset<256>>();
            if (!group->test(rgb & 0xFF)) {
                group->set(rgb & 0xFF);
                ++count;
            }
        }
    }
    return count;
}

void Greyscale(QImage& image)
{
    EnsureArgb32(image);
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x) {
            // The weights add up to 256, so the shift divides exactly and white stays 255.
            const int g = (61 * ChR(row[x]) + 174 * ChG(row[x]) + 21 * ChB(row[x])) >> 8;
            row[x] = MakePixel(g, g, g);
        }
    }
}

void InvertColors(QImage& image)
{
    EnsureArgb32(image);
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        // The mask leaves the alpha byte alone, and a second call restores the picture.
        for (int x = 0; x < image.width(); ++x)
            row[x] ^= 0x00FFFFFFu;
    }
}

void ClearToTransparentWhite(QImage& image)
{
    EnsureArgb32(image);
    if (!image.isNull())
        image.fill(0x00FFFFFFu);
}

} // namespace prismara::editor
