/*
 * Implements the gallery's picture effects, each rewriting the image it is given. The routines
 * first bring the picture to 32-bit pixels through EnsureArgb32, directly or through a helper, and
 * then walk it row by row. Those that read pixels away from the one they write mostly work from a
 * copy or a grey buffer; SplitBlur, Mosaic, Emboss and DitherBW work in place, and their results
 * depend on the order of the walk. Twist and FishEye compute a source position for each pixel and
 * share WrappedBilinearSample, while the erosion and dilation family shares Morphology.
 */
#include "client/imagectrl/editor/effects/Effects.h"

#include "client/imagectrl/editor/ops/BasicOps.h"
#include "client/imagectrl/editor/ops/Scale.h"

#include <QPainter>
#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace prismara::editor {

namespace {

constexpr float kPi = 3.14159265358979f;

// Float to int toward zero, defined for every input.
int TruncToInt(float v)
{
    if (!std::isfinite(v))
        return 0;
    // The largest float below 2^31 is 2147483520, and converting anything beyond int's range is
    // undefined, so the value is held inside before the cast.
    constexpr float lo = -2147483520.0f, hi = 2147483520.0f;
    return int(std::clamp(v, lo, hi));
}

int RoundF(float v) { return RoundToInt(double(v)); }

// v / 16 rounded half to even, for a non-negative whole v.
inline int Sixteenth(int v)
{
    // Quotient and remainder of 16 without floating point. 24 is 1 rest 8, and the odd 1 goes up
    // to 2; 40 is 2 rest 8, and the even 2 stays.
    int q = v >> 4;
    const int rest = v & 15;
    if (rest > 8 || (rest == 8 && (q & 1)))
        ++q;
    return std::min(q, 255);
}

// Wraps a whole coordinate into 0..n-1 the way the sample does.
int WrapIndex(int p, int n)
{
    // A negative p was truncated toward zero, so the pixel below the true position is one further
    // down; the extra - 1 accounts for it. With n = 10, -2.25 arrives as -2 and gives 10 - 2 - 1 =
    // 7, the column that 7.75 starts from. The 64-bit negation keeps the smallest int from
    // overflowing. n must be above zero.
    if (p < 0)
        return n - ((-(std::int64_t(p))) % n) - 1;
    if (p > n - 1)
        return p % n;
    return p;
}

// The (value of the own pixel) grey used by the morphology effects.
inline int GreyOf(Pixel p) { return (ChR(p) + ChG(p) + ChB(p)) / 3; }

inline Pixel GreyPixel(int g) { return MakePixel(g, g, g); }

// Replaces each pixel by f of itself, row by row from the top left. f runs once per pixel in that
// fixed order, so a random generator inside it yields the same picture for the same seed.
template <typename F>
void ForEachPixel(QImage& image, F f)
{
    for (int y = 0; y < image.height(); ++y) {
        Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = f(row[x]);
    }
}

// Grey of each pixel in a buffer.
std::vector<std::uint8_t> Greys(const QImage& image)
{
    std::vector<std::uint8_t> g(std::size_t(image.width()) * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const Pixel* row = Row(image, y);
        for (int x = 0; x < image.width(); ++x)
            g[std::size_t(y) * std::size_t(image.width()) + std::size_t(x)] = std::uint8_t(GreyOf(row[x]));
    }
    return g;
}

// Interior pixels := min or max grey of their 3 x 3 window; the frame black.
void Morphology(QImage& image, bool dilate)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    if (W == 0 || H == 0)
        return;
    // The greys are taken before any pixel is written, so each window sees the picture as it was
    // and not its already changed neighbours.
    const std::vector<std::uint8_t> g = Greys(image);
    for (int y = 0; y < H; ++y) {
        Pixel* out = Row(image, y);
        for (int x = 0; x < W; ++x) {
            // Frame pixels lack a full window. Leaving them out also keeps every index below
            // inside the buffer; a picture under three pixels wide or high is all frame and turns
            // black.
            if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
                out[x] = 0xFF000000u;
                continue;
            }
            // Starts at the value that any grey can replace: 0 for the maximum, 255 for the
            // minimum.
            int v = dilate ? 0 : 255;
            for (int j = -1; j <= 1; ++j) {
                const std::uint8_t* r = &g[std::size_t(y + j) * std::size_t(W) + std::size_t(x - 1)];
                for (int i = 0; i < 3; ++i)
                    v = dilate ? std::max(v, int(r[i])) : std::min(v, int(r[i]));
            }
            out[x] = GreyPixel(v);
        }
    }
}

} // namespace

// Blends the four pixels around (sx, sy), treating the picture as repeating beyond its edges. At
// sx = 2.25 column 2 weighs 0.75 and column 3 weighs 0.25. An empty picture yields opaque black,
// and a coordinate that is not finite counts as 0.
Pixel WrappedBilinearSample(const QImage& image, float sx, float sy)
{
    const int W = image.width(), H = image.height();
    if (W == 0 || H == 0)
        return 0xFF000000u;
    int N = TruncToInt(sy), P = TruncToInt(sx);
    const float fy = std::isfinite(sy) ? sy - float(N) : 0.0f;
    const float fx = std::isfinite(sx) ? sx - float(P) : 0.0f;
    float wy0, wy1, wx0, wx1;
    if (sy >= 0) {
        wy0 = 1 - fy;
        wy1 = fy;
    } else {
        // Below zero the fraction is negative and measured from the other side, so the weights
        // swap roles: -2.25 gives 0.25 to the wrapped column 7 and 0.75 to column 8 in a picture
        // 10 wide.
        wy0 = std::fabs(fy);
        wy1 = 1 - std::fabs(fy);
    }
    if (sx >= 0) {
        wx0 = 1 - fx;
        wx1 = fx;
    } else {
        wx0 = std::fabs(fx);
        wx1 = 1 - std::fabs(fx);
    }
    P = WrapIndex(P, W);
    N = WrapIndex(N, H);
    // P is at most W - 1, so the first branch is taken only there and gives 0: the right neighbour
    // of the last column is the first. The rows work the same way.
    const int P1 = P + 1 >= W ? W - 1 - P : P + 1;
    const int N1 = N + 1 >= H ? H - 1 - N : N + 1;
    const Pixel* r0 = Row(image, N);
    const Pixel* r1 = Row(image, N1);
    const Pixel a = r0[P], b = r0[P1], c = r1[P], d = r1[P1];
    const float w00 = wx0 * wy0, w01 = wx1 * wy0, w10 = wx0 * wy1, w11 = wx1 * wy1;
    auto channel = [&](int shift) {
        const float v = w00 * float((a >> shift) & 0xFF) + w01 * float((b >> shift) & 0xFF) +
                        w10 * float((c >> shift) & 0xFF) + w11 * float((d >> shift) & 0xFF);
        // The weights sum to 1, so v lies in 0..255 up to rounding; the clamp
        // keeps the conversion defined for any input.
        return int(std::nearbyintf(std::clamp(v, 0.0f, 255.0f)));
    };
    return MakePixel(channel(16), channel(8), channel(0));
}

void AddMonoNoise(QImage& image, int range, QRandomGenerator& random)
{
    EnsureArgb32(image);
    ForEachPixel(image, [&](Pixel p) {
        // One draw serves all three channels, so the noise shifts brightness and not hue. The
        // range test is needed because there is no number to draw from an empty range.
        const int draw = range > 0 ? int(random.bounded(range)) : 0;
        // The noise itself is clamped, so draws below the middle become 0 and pixels only get
        // brighter. Range 128 draws 0..127, which less 64 leaves 0..63.
        const int v = Clamp255(draw - range / 2);
        return MakePixel(Clamp255(ChR(p) + v), Clamp255(ChG(p) + v), Clamp255(ChB(p) + v));
    });
}

void AddColorNoise(QImage& image, int range, QRandomGenerator& random)
{
    EnsureArgb32(image);
    auto noise = [&] { return Clamp255((range > 0 ? int(random.bounded(range)) : 0) - range / 2); };
    ForEachPixel(image, [&](Pixel p) {
        // Blue, green and red are drawn in separate statements because the order in which function
        // arguments are evaluated is not fixed; drawing inside the MakePixel call could change the
        // picture for the same seed.
        const int b = Clamp255(ChB(p) + noise());
        const int g = Clamp255(ChG(p) + noise());
        const int r = Clamp255(ChR(p) + noise());
        return MakePixel(r, g, b);
    });
}

void GaussianBlur(QImage& image, int extraPasses)
{
    // The bound is inclusive, so 0 extra passes still blurs once; a negative count is treated as
    // 0.
    for (int i = 0; i <= std::max(extraPasses, 0); ++i)
        SplitBlur(image, 1);
}

// Sets each pixel to the mean of four others, d away along both diagonals. It works in place: the
// upper pair usually comes from rows already blurred and the lower pair from rows still to come,
// so turning the loops round would change the result.
void SplitBlur(QImage& image, int d)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    if (d <= 0 || W == 0 || H == 0)
        return;
    // Far-side rules kept inside the picture for any distance.
    auto rowPair = [&](int y, int& lo, int& hi) {
        lo = y - d < 0 ? y : y - d;
        // Past the bottom the row is H - y. For y = 0 that is H itself, one too far, which is why
        // the clamp follows.
        hi = y + d >= H ? H - y : y + d;
        hi = std::clamp(hi, 0, H - 1);
    };
    // The column pairs are the same on every row, so they are worked out once.
    std::vector<int> xlo(std::size_t(W), 0), xhi(std::size_t(W), 0);
    for (int x = 0; x < W; ++x) {
        xlo[std::size_t(x)] = x - d < 0 ? x : x - d;
        xhi[std::size_t(x)] = std::clamp(x + d >= W ? W - x : x + d, 0, W - 1);
    }
    for (int y = 0; y < H; ++y) {
        int ylo, yhi;
        rowPair(y, ylo, yhi);
        const Pixel* a = Row(std::as_const(image), ylo);
        const Pixel* b = Row(std::as_const(image), yhi);
        Pixel* out = Row(image, y);
        for (int x = 0; x < W; ++x) {
            const Pixel p1 = a[xlo[std::size_t(x)]], p2 = a[xhi[std::size_t(x)]];
            const Pixel p3 = b[xlo[std::size_t(x)]], p4 = b[xhi[std::size_t(x)]];
            out[x] = MakePixel((ChR(p1) + ChR(p2) + ChR(p3) + ChR(p4)) >> 2, (ChG(p1) + ChG(p2) + ChG(p3) + ChG(p4)) >> 2,
                               (ChB(p1) + ChB(p2) + ChB(p3) + ChB(p4)) >> 2);
        }
    }
}

void Posterize(QImage& image, int step)
{
    EnsureArgb32(image);
    // Must come before the table, which divides by step.
    if (step <= 0)
        return;
    std::array<std::uint8_t, 256> t{};
    // Rounds each level to the nearest multiple of step. With step 128, 100 goes to 1 x 128 = 128,
    // and 200 goes to 2 x 128 = 256, which is cut to 255.
    for (int v = 0; v < 256; ++v)
        t[std::size_t(v)] = std::uint8_t(std::min(255, RoundToInt(double(v) / step) * step));
    ForEachPixel(image, [&](Pixel p) { return MakePixel(t[std::size_t(ChR(p))], t[std::size_t(ChG(p))], t[std::size_t(ChB(p))]); });
}

void Solarize(QImage& image, int threshold)
{
    EnsureArgb32(image);
    ForEachPixel(image, [&](Pixel p) {
        // The comparison is strict: a pixel whose mean equals the threshold keeps its colours, and
        // at 255 nothing is inverted.
        if (threshold < (ChR(p) + ChG(p) + ChB(p)) / 3)
            return MakePixel(255 - ChR(p), 255 - ChG(p), 255 - ChB(p));
        return p | 0xFF000000u;
    });
}

void Mosaic(QImage& image, int block)
{
    EnsureArgb32(image);
    const int b = std::max(block, 1);
    const int W = image.width(), H = image.height();
    for (int y = 0; y < H; ++y) {
        // Every pixel takes the colour of its block's top left pixel: with blocks of 10, (23, 17)
        // reads (20, 10). That pixel only ever receives its own colour back, so no copy of the
        // picture is needed. The minimum of 1 for b keeps the remainders defined.
        const Pixel* top = Row(std::as_const(image), y - y % b);
        Pixel* out = Row(image, y);
        for (int x = 0; x < W; ++x)
            out[x] = top[x - x % b] | 0xFF000000u;
    }
}

void Twist(QImage& image, int amount)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    // Zero would divide r by zero below.
    if (amount == 0 || W == 0 || H == 0)
        return;
    // Samples come from anywhere in the picture, so they must be read from pixels this loop has
    // not overwritten.
    const QImage src = image.copy();
    const float cx = float(W - 1) / 2, cy = float(H - 1) / 2, a = float(amount);
    for (int y = 0; y < H; ++y) {
        Pixel* out = Row(image, y);
        for (int x = 0; x < W; ++x) {
            const float dx = float(x) - cx, dy = float(y) - cy;
            const float r = std::sqrt(dx * dx + dy * dy);
            float sx = cx, sy = cy;
            if (r != 0) {
                // The source lies at angle atan2(d) - r / a + pi / 2 and
                // distance r: d turned by b = pi / 2 - r / a, so one sine
                // and one cosine do instead of atan2, sine and cosine.
                float cosB, sinB;
                ::sincosf(r / a, &cosB, &sinB); // sin(r / a), cos(r / a) in one call
                sx = cx + dx * cosB - dy * sinB;
                sy = cy + dx * sinB + dy * cosB;
            }
            out[x] = WrappedBilinearSample(src, sx, sy);
        }
    }
}

// Reads each pixel from the opposite side of the centre at distance f^2 / (2 r), so what is near
// the centre comes from far out. With W = 100 and amount 10, f is 100, and a pixel at r = 50 has
// scale -2 and reads 100 pixels away across the centre. Positions outside the picture wrap in
// WrappedBilinearSample. The centre pixel skips the division by r2 and reads itself.
void FishEye(QImage& image, int amount)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    const float k = float(amount) / 10;
    if (k == 0 || W == 0 || H == 0)
        return;
    const QImage src = image.copy();
    const float cx = float(W) / 2, cy = float(H) / 2;
    float f = float(W) * k;
    if (f == 0)
        f = 1;
    for (int y = 0; y < H; ++y) {
        Pixel* out = Row(image, y);
        for (int x = 0; x < W; ++x) {
            const float dx = float(x) - cx, dy = float(y) - cy;
            const float r2 = dx * dx + dy * dy;
            float sx = cx, sy = cy;
            if (r2 != 0) {
                // (1 / m) x (f / 2) / r with m = -r / f is -f^2 / (2 r^2).
                const float scale = -(f * f) / (2 * r2);
                sx = cx + dx * scale;
                sy = cy + dy * scale;
            }
            out[x] = WrappedBilinearSample(src, sx, sy);
        }
    }
}

// Moves each column down by a plus its own offset, which lies within -a..a. Pixels no move lands
// on keep what they had. p matters only for kind 2.
void WaveH(QImage& image, int a, int p, int kind)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    if (a <= 0 || kind < 0 || kind > 2 || W == 0)
        return;
    const QImage src = image.copy();
    // A full wave spans 4a columns: with a = 25 the sine reaches 1 at x = 25, and that offset of
    // 25 is stored for column 26, as column x fills place x + 1 and column 0 stays at 0.
    const float q = (kPi / 2) / float(a);
    // The offset of each column is the same on every row.
    std::vector<int> offset(std::size_t(W), 0);
    for (int x = 0; x + 1 < W; ++x) {
        const float qx = q * float(x);
        float w = std::sin(qx);
        if (kind == 1)
            w *= std::cos(qx);
        else if (kind == 2)
            w *= std::sin(float(p) * qx);
        offset[std::size_t(x + 1)] = RoundF(float(a) * w);
    }
    // Source rows run from a to H - 2a - 1, so that the largest shift of 2a still ends on the last
    // row. Below a height of 3a + 1, which is 76 for a = 25, no row qualifies and the picture
    // stays as it was.
    for (int y = H - 2 * a - 1; y >= a; --y) {
        const Pixel* in = Row(src, y);
        for (int x = 0; x < W; ++x) {
            const int ty = std::clamp(y + a + offset[std::size_t(x)], 0, H - 1);
            Row(image, ty)[x] = in[x];
        }
    }
}

void AddBorder(QImage& image, int width, int height)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    // The new size may not be smaller than the picture on either side, so the copy below always
    // fits; otherwise the picture is left alone.
    if (width < W || height < H || width <= 0 || height <= 0)
        return;
    QImage canvas = FilledImage(width, height, 0u);
    // Centres the picture: 100 x 50 on 120 x 60 starts at column 10, row 5. The border around it
    // keeps the zero pixels of the canvas.
    const int left = RoundToInt((width - W) / 2.0), top = RoundToInt((height - H) / 2.0);
    for (int y = 0; y < H; ++y)
        std::copy_n(Row(std::as_const(image), y), W, Row(canvas, y + top) + left);
    image = canvas;
}

void Emboss(QImage& image)
{
    EnsureArgb32(image);
    // Going downward, the next row is still unchanged when it is read, so no copy is needed. The
    // last row has no successor and stays as it is.
    for (int y = 0; y + 1 < image.height(); ++y) {
        Pixel* row = Row(image, y);
        const Pixel* next = Row(std::as_const(image), y + 1);
        for (int x = 0; x < image.width(); ++x) {
            // Equal rows give 255 >> 1 = 127, a middle grey; 200 above 100 gives 355 >> 1 = 177.
            // The sum lies in 0..510, so the halves need no clamp.
            const Pixel P = row[x], Q = next[x];
            // Red and blue results trade channels.
            row[x] = MakePixel((ChB(P) + 255 - ChB(Q)) >> 1, (ChG(P) + 255 - ChG(Q)) >> 1, (ChR(P) + 255 - ChR(Q)) >> 1);
        }
    }
}

// Floyd-Steinberg dithering with rows taken in alternating directions. Each pixel becomes black or
// white, and its error in each channel goes to neighbours not yet visited: 7/16 ahead, 3/16, 5/16
// and 1/16 on the row below. Grey 100 turns black and adds 43.75, rounded to 44, to the next
// pixel.
void DitherBW(QImage& image)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    auto spread = [&](int x, int y, const int e[3], int sixteenths) {
        // Error that would leave the picture is dropped. y never lies above the current row, so it
        // needs no lower check.
        if (x < 0 || x >= W || y >= H)
            return;
        Pixel& p = Row(image, y)[x];
        int c[3] = {ChR(p), ChG(p), ChB(p)};
        for (int i = 0; i < 3; ++i)
            c[i] = Clamp255(c[i] + RoundToInt(e[i] * sixteenths / 16.0));
        p = MakePixel(c[0], c[1], c[2], ChA(p));
    };
    for (int y = 0; y < H; ++y) {
        const bool leftward = y % 2 == 0; // the first row goes right to left
        const int dir = leftward ? -1 : 1;
        for (int n = 0; n < W; ++n) {
            const int x = leftward ? W - 1 - n : n;
            Pixel& p = Row(image, y)[x];
            // The weights add up to 256, so the shift by 8 brings the sum back to 0..255.
            const int intensity = (61 * ChR(p) + 174 * ChG(p) + 21 * ChB(p)) >> 8;
            const int o = intensity >= 128 ? 255 : 0;
            // Must be taken before p is overwritten, as it needs the pixel's old channels.
            const int e[3] = {ChR(p) - o, ChG(p) - o, ChB(p) - o};
            p = MakePixel(o, o, o, ChA(p));
            // Ahead follows dir, so on leftward rows the pattern is mirrored and the error never
            // goes to a finished pixel.
            spread(x + dir, y, e, 7);
            spread(x - dir, y + 1, e, 3);
            spread(x, y + 1, e, 5);
            spread(x + dir, y + 1, e, 1);
        }
    }
}

void ScrollPicture(QImage& image, int dx, int dy)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    if (W == 0 || H == 0)
        return;
    // Brings the shifts into 0..n-1, so the sums below cannot be negative and one remainder is
    // enough: in a picture 100 wide, a shift of 30 sends column 80 to column 10.
    dx = WrapIndex(dx, W);
    dy = WrapIndex(dy, H);
    const QImage src = image.copy();
    for (int y = 0; y < H; ++y) {
        const Pixel* in = Row(src, y);
        Pixel* out = Row(image, (y + dy) % H);
        for (int x = 0; x < W; ++x)
            out[(x + dx) % W] = in[x] | 0xFF000000u;
    }
}

void Gradient(QImage& image, int a, int c, int kind)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    const bool reversed = c < a;
    for (int y = 0; y < H; ++y) {
        // A side of one pixel would divide by zero, so its position counts as 0.
        float fy = H > 1 ? float(reversed ? H - 1 - y : y) / float(H - 1) : 0.0f;
        Pixel* out = Row(image, y);
        for (int x = 0; x < W; ++x) {
            const float fx = W > 1 ? float(reversed ? W - 1 - x : x) / float(W - 1) : 0.0f;
            float F = 0, G = 0;
            // F and G are the shares of the span from a to c: across, down, or half of each for
            // the diagonal. Kind 3 peaks in the middle at 0.25 + 0.25, so with 0 and 255 it
            // reaches about 128 there. Other kinds run across.
            switch (kind) {
            case 1: G = fy; break;
            case 2: F = fx / 2; G = fy / 2; break;
            case 3:
                F = fx < 0.5f ? fx / 2 : (1 - fx) / 2;
                G = fy < 0.5f ? fy / 2 : (1 - fy) / 2;
                break;
            default: F = fx; break;
            }
            const int g = RoundF((F + G) * float(c - a) + float(a)) & 0xFF;
            out[x] = GreyPixel(g);
        }
    }
}

void AverageBlur(QImage& image)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    if (W < 3 || H < 3)
        return;
    const QImage src = image.copy();
    // The weights add up to 16, which Sixteenth divides out again: an even area of 200 sums to
    // 3200 and stays 200. The outermost pixels have no full window and keep their values.
    static const int w[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (int y = 1; y < H - 1; ++y) {
        Pixel* out = Row(image, y);
        for (int x = 1; x < W - 1; ++x) {
            int s[3] = {0, 0, 0};
            for (int j = 0; j < 3; ++j) {
                const Pixel* r = Row(src, y + j - 1) + x - 1;
                for (int i = 0; i < 3; ++i) {
                    s[0] += w[j][i] * ChR(r[i]);
                    s[1] += w[j][i] * ChG(r[i]);
                    s[2] += w[j][i] * ChB(r[i]);
                }
            }
            out[x] = MakePixel(Sixteenth(s[0]), Sixteenth(s[1]), Sixteenth(s[2]));
        }
    }
}

void Median(QImage& image)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    const QImage src = image.copy();
    // The element at index round(n / 2), halves to even, of n sorted values.
    int pick[26];
    // A full window gives 12.5, so index 12, the true middle of 25; a corner window of 9 gives
    // index 4. The cap at n - 1 keeps the index inside small windows.
    for (int n = 1; n <= 25; ++n)
        pick[n] = std::min(RoundToInt(n / 2.0), n - 1);
    for (int y = 0; y < H; ++y) {
        // The 5 x 5 window is cut off at the edges, so n varies and border pixels are filtered
        // too.
        const int y0 = std::max(y - 2, 0), y1 = std::min(y + 2, H - 1);
        Pixel* out = Row(image, y);
        for (int x = 0; x < W; ++x) {
            const int x0 = std::max(x - 2, 0), x1 = std::min(x + 2, W - 1);
            // Partial selection: only the middle element has to be in place.
            std::uint8_t v[3][25];
            int n = 0;
            for (int j = y0; j <= y1; ++j) {
                const Pixel* r = Row(src, j);
                for (int i = x0; i <= x1; ++i, ++n) {
                    v[0][n] = std::uint8_t(ChR(r[i]));
                    v[1][n] = std::uint8_t(ChG(r[i]));
                    v[2][n] = std::uint8_t(ChB(r[i]));
                }
            }
            const int k = pick[n];
            int c[3];
            for (int ch = 0; ch < 3; ++ch) {
                // Each channel is sorted on its own, so the three medians may come from different
                // pixels.
                std::nth_element(v[ch], v[ch] + k, v[ch] + n);
                c[ch] = v[ch][k];
            }
            out[x] = MakePixel(c[0], c[1], c[2]);
        }
    }
}

void Wave2(QImage& image, int a, int wavelength, int kind)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    if (W == 0 || H == 0)
        return;
    // Keeps the division below defined. A full wave takes 2 pi c rows, about 63 for a wavelength
    // of 10.
    const float c = wavelength <= 0 ? 1.0f : float(wavelength);
    const QImage src = image.copy();
    for (int y = 0; y < H; ++y) {
        const float f = float(y) / c;
        const int ox = (kind == 0 || kind == 2) ? RoundF(float(a) * std::sin(f)) : 0;
        const int oy = (kind == 1 || kind == 2) ? RoundF(float(a) * std::cos(f)) : 0;
        int ty = y + oy;
        // Past the end a position comes back once from the other side, with H = 100 turning 105
        // into 6; the clamp then holds whatever is still outside, including negative rows, at the
        // edge. Columns follow the same rule.
        if (ty > H - 1)
            ty = ty - H + 1;
        ty = std::clamp(ty, 0, H - 1);
        const Pixel* in = Row(src, y);
        Pixel* out = Row(image, ty);
        for (int x = 0; x < W; ++x) {
            int tx = x + ox;
            if (tx > W - 1)
                tx = tx - W + 1;
            out[std::clamp(tx, 0, W - 1)] = in[x] | 0xFF000000u;
        }
    }
}

void GreyScaleErosion(QImage& image) { Morphology(image, false); }
void GreyScaleDilation(QImage& image) { Morphology(image, true); }

// Erosion first removes light specks narrower than the window, then dilation restores the size of
// what is left. Swapping the calls would make it the closing.
void GreyScaleOpening(QImage& image)
{
    Morphology(image, false);
    Morphology(image, true);
}

void GreyScaleClosing(QImage& image)
{
    // The second pass also reads the black frame left by the first, and its minimum carries that
    // black one pixel further inward.
    Morphology(image, true);
    Morphology(image, false);
}

void ItAndMiss(QImage& image)
{
    // Both passes must start from the same picture, so the dilation gets a copy before the erosion
    // changes the original.
    QImage dilation = image.copy();
    Morphology(dilation, true);
    Morphology(image, false);
    ImageArithmetic(dilation, image, QStringLiteral("difference"));
}

void Kuwahara(QImage& image)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    // The regions reach two pixels to each side; a smaller picture has no pixel with that much
    // room. In larger ones the two outer rows and columns keep their values.
    if (W < 5 || H < 5)
        return;
    const QImage src = image.copy();
    // Each region: first row offset, row count, first column offset, column count.
    static const int regions[4][4] = {{-2, 2, -2, 3}, {1, 2, 0, 3}, {-2, 3, 0, 2}, {0, 3, -1, 2}};
    for (int y = 2; y <= H - 3; ++y) {
        Pixel* out = Row(image, y);
        for (int x = 2; x <= W - 3; ++x) {
            // Sums and squares of the four regions, all three channels in one pass.
            int sum[4][3] = {}, sq[4][3] = {};
            for (int g = 0; g < 4; ++g) {
                const auto& reg = regions[g];
                for (int j = 0; j < reg[1]; ++j) {
                    const Pixel* r = Row(src, y + reg[0] + j) + x + reg[2];
                    for (int i = 0; i < reg[3]; ++i) {
                        const int c[3] = {ChR(r[i]), ChG(r[i]), ChB(r[i])};
                        for (int ch = 0; ch < 3; ++ch) {
                            sum[g][ch] += c[ch];
                            sq[g][ch] += c[ch] * c[ch];
                        }
                    }
                }
            }
            int result[3];
            // Each channel takes the mean of its most even region, which smooths surfaces without
            // averaging across an edge. Six equal values of 10 give 6 x 600 - 60^2 = 0 and cannot
            // be beaten.
            for (int ch = 0; ch < 3; ++ch) {
                int best = 0;
                // Six values each: 6 sq - sum^2 is 36 x the variance; ties go to the earlier region.
                std::int64_t bestVar = std::int64_t(6) * sq[0][ch] - std::int64_t(sum[0][ch]) * sum[0][ch];
                for (int g = 1; g < 4; ++g) {
                    const std::int64_t var = std::int64_t(6) * sq[g][ch] - std::int64_t(sum[g][ch]) * sum[g][ch];
                    if (var < bestVar) {
                        bestVar = var;
                        best = g;
                    }
                }
                result[ch] = Clamp255(RoundToInt(sum[best][ch] / 6.0));
            }
            out[x] = MakePixel(result[0], result[1], result[2]);
        }
    }
}

void Outline(QImage& image)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    if (W == 0 || H == 0)
        return;
    const std::vector<std::uint8_t> g = Greys(image);
    auto at = [&](int x, int y) { return int(g[std::size_t(y) * std::size_t(W) + std::size_t(x)]); };
    for (int y = 0; y < H; ++y) {
        Pixel* out = Row(image, y);
        for (int x = 0; x < W; ++x) {
            if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
                out[x] = 0xFF000000u;
                continue;
            }
            // Hollows out white areas: a white pixel turns black unless one of its eight
            // neighbours is black, so only the rim against black stays white. Pixels of any other
            // grey keep it.
            const int own = at(x, y);
            bool inside = own == 255;
            for (int j = -1; j <= 1 && inside; ++j)
                for (int i = -1; i <= 1 && inside; ++i)
                    if ((i || j) && at(x + i, y + j) == 0)
                        inside = false;
            out[x] = GreyPixel(inside ? 0 : own);
        }
    }
}

void Tile(QImage& image, int n)
{
    EnsureArgb32(image);
    const int W = image.width(), H = image.height();
    // Refuses tiles under five pixels on a side, and tests n first so that the divisions are
    // defined.
    if (n <= 0 || W / n < 5 || H / n < 5)
        return;
    const int tw = W / n, th = H / n;
    // The tile is made first, so the picture can take the copies in place.
    const QImage tile = ScalePicture(image, tw, th);
    // Whole tiles only: a width of 100 with n = 3 gives tiles of 33 that cover 99 columns, and the
    // last column keeps the original picture. The same holds for rows left over at the bottom.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (int y = 0; y < th; ++y)
                std::copy_n(Row(tile, y), tw, Row(image, th * j + y) + tw * i);
}

} // namespace prismara::editor
