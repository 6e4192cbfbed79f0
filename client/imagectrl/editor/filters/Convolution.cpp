/*
 * Holds preset weight grids and runs whole-number kernels over pictures, with helpers for editing
 * a kernel as a 7 x 7 matrix. Presets are stored spread over the full 7 x 7 grid, so their records
 * must be convolved at size 7. To run one at a smaller size, pass it through MatrixOf, MatrixSize
 * and PackMatrix, which re-pack the centre block with a shorter row stride. RotateMatrix works
 * between those steps, on the matrix form. The divisor travels separately from the matrix and is
 * checked only when convolving.
 */
#include "client/imagectrl/editor/filters/Convolution.h"

#include "client/imagectrl/editor/ops/Pixels.h"

#include <QCoreApplication>

#include <initializer_list>

namespace prismara::editor {

namespace {

// A preset from its centred block of n x n weights.
NamedKernel Preset(const char* name, int divisor, int n, std::initializer_list<int> weights)
{
    // The empty braces zero the whole record, so cells outside the n x n block add nothing to a
    // sum.
    NamedKernel k{QString::fromLatin1(name), {}};
    const int offset = (7 - n) / 2;
    int i = 0;
    for (int w : weights) {
        // With n = 3 the offset is 2, so the fifth weight (i = 4) lands at 3 * 7 + 3 = 24, the
        // centre of the 49 cells.
        k.record[(offset + i / n) * 7 + offset + i % n] = w;
        ++i;
    }
    k.record[kDivisorEntry] = divisor;
    return k;
}

NamedKernel Bartlett()
{
    static const int a[7] = {1, 2, 3, 4, 3, 2, 1};
    NamedKernel k{QStringLiteral("Blur Bartlett"), {}};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            k.record[r * 7 + c] = a[r] * a[c];
    // The seven factors add up to 16, so the products add up to 16 * 16 = 256 and flat areas keep
    // their brightness.
    k.record[kDivisorEntry] = 256;
    return k;
}

// Averages three far-apart pixels and gives the centre pixel itself no weight, which leaves
// displaced copies of the picture laid over each other.
NamedKernel Waggle()
{
    NamedKernel k{QStringLiteral("Waggle"), {}};
    k.record[0 * 7 + 1] = 1;
    k.record[1 * 7 + 6] = 1;
    k.record[6 * 7 + 2] = 1;
    k.record[kDivisorEntry] = 3;
    return k;
}

} // namespace

const std::vector<NamedKernel>& KernelTable()
{
    // Built once, on the first call, and then shared by reference. ApplyNamedFilter picks entries
    // by position, so inserting or reordering presets means changing its numbers too. Where the
    // divisor equals the sum of the weights, as in "Average", flat areas keep their brightness;
    // where the weights add up to 0, as in "Laplacian omnidir.", flat areas turn black.
    static const std::vector<NamedKernel> table = {
        Preset("No filtering", 1, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0}),
        Preset("Emboss Color", 1, 3, {-1, -1, -1, 0, 1, 0, 1, 1, 1}),
        Preset("Emboss Light", 1, 3, {0, -1, 0, 0, 0, 0, 0, 1, 0}),
        Preset("Emboss Medium", 1, 3, {-1, -2, -1, 0, 0, 0, 1, 2, 1}),
        Preset("Emboss Dark", 1, 3, {-1, -2, -1, 0, 0, 0, 1, 2, 1}),
        Preset("Edge Enhance", 4, 3, {-1, -2, -1, -2, 16, -2, -1, -2, -1}),
        Bartlett(),
        Preset("Blur Gaussian", 999, 7,
               {1, 4,  8,  10, 8,  4,  1,  4, 12, 25, 29, 25, 12, 4, 8, 25, 49, 58, 49, 25, 8, 10, 29, 58, 67,
                58, 29, 10, 8, 25, 49, 58, 49, 25, 8, 4, 12, 25, 29, 25, 12, 4, 1,  4,  8,  10, 8,  4,  1}),
        Preset("Average", 9, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}),
        Preset("Blur", 16, 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}),
        Preset("Blur Softly", 1, 3, {1, 3, 1, 3, 16, 3, 1, 3, 1}),
        Preset("Blur More", 64, 5, {0, 1, 2, 1, 0, 1, 4, 6, 4, 1, 2, 6, 8, 6, 2, 1, 4, 6, 4, 1, 0, 1, 2, 1, 0}),
        Preset("Prewitt", 1, 3, {1, 1, 1, 1, -2, 1, -1, -1, -1}),
        Preset("Trace contour", 1, 3, {-6, -2, -6, -1, 32, -1, -6, -2, -6}),
        Preset("Sharpen", 8, 3, {-1, -1, -1, -1, 16, -1, -1, -1, -1}),
        Preset("Sharpen more", 4, 3, {-1, -1, -1, -1, 12, -1, -1, -1, -1}),
        Preset("Sharpen less", 16, 3, {-1, -1, -1, -1, 24, -1, -1, -1, -1}),
        Preset("Unsharp mask", 4, 3, {-1, -2, -1, -2, 16, -2, -1, -2, -1}),
        Preset("Edges Strong", 1, 3, {1, 3, 1, 3, -16, 3, 1, 3, 1}),
        Preset("Edges Weak", 1, 3, {0, 1, 0, 1, -4, 1, 0, 1, 0}),
        Preset("Etch", 1, 3, {-6, 2, -6, -1, 32, -1, -6, -2, -6}),
        Preset("Laplacian horz./vert.", 1, 3, {0, -1, 0, -1, 4, -1, 0, -1, 0}),
        Preset("Laplacian omnidir.", 1, 3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}),
        Preset("Sharpen directional", 10, 3, {-3, -3, -3, 0, 16, 0, 1, 1, 1}),
        Preset("Sobel pass", 1, 3, {1, 2, 1, 0, 0, 0, -1, -2, -1}),
        Preset("Glow", 8, 5, {1, 2, 2, 2, 1, 2, 0, 0, 0, 2, 2, 0, -20, 0, 2, 2, 0, 0, 0, 2, 1, 2, 2, 2, 1}),
        Waggle(),
        Preset("Pattern", 1, 5,
               {0, -4, -9, -4, 0, -4, -24, -1, -24, -4, -9, -1, 168, -1, -9, -4, -24, -1, -24, -4, 0, -4, -9, -4, 0}),
    };
    return table;
}

void ConvolveKernel(QImage& image, const KernelRecord& source, int size)
{
    // This comes before the divisor check, so an unsupported size returns quietly even when the
    // divisor is 0.
    if (size != 3 && size != 5 && size != 7)
        return;
    const KernelRecord kernel = source;
    const std::int64_t divisor = kernel[kDivisorEntry];
    if (divisor == 0)
        throw KernelError(QCoreApplication::translate("Convolution", "The divisor of the kernel is 0.").toStdString());
    EnsureArgb32(image);
    const int W = image.width(), H = image.height(), r = size / 2;
    if (W < size || H < size)
        return;
    // Weights are applied to this untouched copy; reading from the picture being written would
    // feed finished pixels into their neighbours' sums.
    const QImage copy = image.copy();
    std::vector<const Pixel*> rows(size);
    for (int y = r; y <= H - 1 - r; ++y) {
        for (int j = 0; j < size; ++j)
            rows[j] = Row(copy, y + j - r);
        Pixel* out = Row(image, y);
        for (int x = r; x <= W - 1 - r; ++x) {
            // A sum of 49 products of 32-bit weights and channel values can pass the 32-bit range,
            // so the totals are 64-bit. For example, "Sharpen" on a pixel of 120 among neighbours
            // of 100 gives (16 * 120 - 8 * 100) / 8 = 140.
            std::int64_t sr = 0, sg = 0, sb = 0;
            for (int j = 0; j < size; ++j) {
                const Pixel* row = rows[j] + (x - r);
                const std::int32_t* w = kernel.data() + j * size;
                for (int i = 0; i < size; ++i) {
                    const Pixel p = row[i];
                    sr += std::int64_t(w[i]) * ChR(p);
                    sg += std::int64_t(w[i]) * ChG(p);
                    sb += std::int64_t(w[i]) * ChB(p);
                }
            }
            // Division truncates toward zero, as the sums are whole numbers.
            out[x] = MakePixel(Clamp255(sr / divisor), Clamp255(sg / divisor), Clamp255(sb / divisor));
        }
    }
}

// The match is exact and case-sensitive. Running at size 7 leaves a border three pixels wide
// unchanged even for presets whose weights fill just the 3 x 3 centre.
void ApplyNamedFilter(QImage& image, const QString& name)
{
    static const struct {
        const char* name;
        int entry;
    } named[] = {{"EMBOSSCOLOR", 1}, {"EDGEENHANCE", 5},   {"AVERAGE", 8}, {"BLUR", 9},
                 {"BLURMORE", 11},   {"PREWITT", 12},      {"TRACECOUNTOUR", 13}, {"SHARPEN", 14},
                 {"SHARPENMORE", 15}, {"ETCH", 20},         {"LAPLACIANOMNIDIR", 22}, {"SOBELPASS", 24}};
    for (const auto& n : named)
        if (name == QLatin1String(n.name)) {
            ConvolveKernel(image, KernelTable()[std::size_t(n.entry)].record, 7);
            return;
        }
}

// Expects a record laid out with rows of seven, such as a preset; one packed as 3 x 3 would have
// its fourth weight put in the top row instead of starting the second. The divisor is not carried
// over, so callers must keep it for PackMatrix.
KernelMatrix MatrixOf(const KernelRecord& record)
{
    KernelMatrix m{};
    for (int k = 0; k < 49; ++k)
        m[std::size_t(k / 7)][std::size_t(k % 7)] = record[std::size_t(k)];
    return m;
}

// Tests the rings from the outside in, so the first non-zero weight found fixes the size. "Blur
// More" has weights in the middle ring and gives 5; an all-zero matrix gives 3.
int MatrixSize(const KernelMatrix& m)
{
    for (int i = 0; i < 7; ++i)
        if (m[0][i] || m[6][i] || m[i][0] || m[i][6])
            return 7;
    for (int i = 1; i <= 5; ++i)
        if (m[1][i] || m[5][i] || m[i][1] || m[i][5])
            return 5;
    return 3;
}

KernelRecord PackMatrix(const KernelMatrix& m, int size, int divisor)
{
    KernelRecord record{};
    const int offset = (7 - size) / 2;
    // The row stride shrinks from 7 to size: for size 3 the centre weight moves from m[3][3] to
    // entry 4. Weights outside the block are dropped, and unused entries stay 0.
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            record[std::size_t(r * size + c)] = m[std::size_t(offset + r)][std::size_t(offset + c)];
    record[kDivisorEntry] = divisor;
    return record;
}

KernelMatrix RotateMatrix(const KernelMatrix& m)
{
    // Starting from a copy keeps the centre cell, which belongs to no ring.
    KernelMatrix out = m;
    for (int ring = 1; ring <= 3; ++ring) {
        // The ring's cells clockwise from its top-left corner.
        std::vector<std::pair<int, int>> cells;
        const int lo = 3 - ring, hi = 3 + ring;
        // Each side stops short of its last corner, which the next side then adds, so corners are
        // listed once and a ring has 8 * ring cells. Moving by ring cells is therefore an eighth
        // of a turn for all three rings.
        for (int c = lo; c < hi; ++c) cells.emplace_back(lo, c);
        for (int r = lo; r < hi; ++r) cells.emplace_back(r, hi);
        for (int c = hi; c > lo; --c) cells.emplace_back(hi, c);
        for (int r = hi; r > lo; --r) cells.emplace_back(r, lo);
        const std::size_t n = cells.size();
        // Counter-clockwise: each value moves `ring` cells back along the list.
        for (std::size_t i = 0; i < n; ++i) {
            const auto [fr, fc] = cells[i];
            // Adding n first keeps the unsigned index from wrapping below zero. In ring 1, cell 0
            // at (2, 2) goes to index 7, which is (3, 2).
            const auto [tr, tc] = cells[(i + n - std::size_t(ring)) % n];
            out[std::size_t(tr)][std::size_t(tc)] = m[std::size_t(fr)][std::size_t(fc)];
        }
    }
    return out;
}

} // namespace prismara::editor
