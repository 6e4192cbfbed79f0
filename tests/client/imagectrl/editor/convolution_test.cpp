/*
 * Runs the convolution filters on small pictures and compares single pixels with values worked out
 * by hand. The tests go from the preset kernel table to the arithmetic on one pixel, then to
 * filters called by name, and last to the 7 x 7 matrix helpers that find a kernel's size, pack it
 * and turn it. Two rules return throughout: the frame where the kernel does not fit keeps its old
 * pixels, and a refused call leaves the picture unchanged.
 */
#include "client/imagectrl/editor/filters/Convolution.h"
#include "tests/client/imagectrl/editor/PictureHelpers.h"

#include <gtest/gtest.h>

namespace prismara::editor {
namespace {

using namespace testing;

// Only the middle weight is set, so a 3 x 3 run gives value * weight / divisor and the neighbours
// play no part.
KernelRecord Centre(int weight, int divisor)
{
    KernelRecord k{};
    k[4] = weight; // the centre of a packed 3 x 3
    k[kDivisorEntry] = divisor;
    return k;
}

TEST(Convolution, PresetTable)
{
    const auto& table = KernelTable();
    ASSERT_EQ(table.size(), 28u);
    EXPECT_EQ(table[0].name, QStringLiteral("No filtering"));
    EXPECT_EQ(table[27].name, QStringLiteral("Pattern"));
    int bartlett = 0;
    for (int k = 0; k < 49; ++k)
        bartlett += table[6].record[std::size_t(k)];
    EXPECT_EQ(bartlett, 256);
    // Records are stored row by row in a 7 x 7 grid, so row 3, column 3 is entry 24, the middle of
    // the 49.
    EXPECT_EQ(table[11].record[3 * 7 + 3], 8) << "Blur More centred in the 7 x 7 grid";
    EXPECT_EQ(table[26].record[1 * 7 + 6], 1);
}

TEST(Convolution, CentreWeightsAndFrames)
{
    struct Case {
        const char* name;
        KernelRecord kernel;
        int size;
        int centreIn;
        int centreOut;
    };
    // 200 / 3 is 66.67 and must give 66, as must -200 / -3 with both signs negative. 255 * 2^30
    // does not fit in 32 bits, so a narrower sum would spoil that case.
    const Case cases[] = {
        {"identity", Centre(1, 1), 3, 200, 200},
        {"truncates toward zero", Centre(1, 3), 3, 200, 66},
        {"negative clamps to 0", Centre(-1, 1), 3, 200, 0},
        {"sums are 64-bit", Centre(1 << 30, 1 << 30), 3, 255, 255},
        {"negative divisor", Centre(-2, -3), 3, 100, 66},
    };
    for (const Case& c : cases) {
        QImage image = Uniform(5, 5, MakePixel(c.centreIn, c.centreIn, c.centreIn, 9));
        ConvolveKernel(image, c.kernel, c.size);
        // The filtered pixel gets MakePixel's default alpha, while the untouched corner still has
        // the 9 it came with.
        EXPECT_EQ(At(image, 2, 2), MakePixel(c.centreOut, c.centreOut, c.centreOut)) << c.name;
        EXPECT_EQ(At(image, 0, 0), MakePixel(c.centreIn, c.centreIn, c.centreIn, 9)) << c.name << ": frame kept";
    }
}

TEST(Convolution, NamedFiltersAndSmallPictures)
{
    // In a 9 x 9 picture the middle pixel has four neighbours on each side, so a 7 x 7 kernel fits
    // around it. The quotients 31.875 and 23.9 are cut, not rounded.
    QImage dot = Uniform(9, 9, 0xFF000000u);
    Row(dot, 4)[4] = 0xFFFFFFFFu;
    ApplyNamedFilter(dot, QStringLiteral("BLURMORE"));
    EXPECT_EQ(At(dot, 4, 4), MakePixel(31, 31, 31)) << "8 x 255 / 64";
    EXPECT_EQ(At(dot, 5, 4), MakePixel(23, 23, 23)) << "6 x 255 / 64";

    QImage flat = Uniform(7, 7, MakePixel(90, 40, 10));
    ApplyNamedFilter(flat, QStringLiteral("SHARPEN"));
    EXPECT_EQ(Pixels(flat), std::vector<Pixel>(49, MakePixel(90, 40, 10)));

    // Pattern gives the same pixels for the same arguments, so a fresh one serves as the expected
    // picture here.
    for (QSize size : {QSize(1, 1), QSize(2, 40), QSize(6, 6)}) {
        QImage small = Pattern(size.width(), size.height());
        ApplyNamedFilter(small, QStringLiteral("BLUR"));
        ConvolveKernel(small, Centre(1, 1), size.width() < 3 ? 3 : 4);
        EXPECT_EQ(Pixels(small), Pixels(Pattern(size.width(), size.height()))) << size.width() << "x" << size.height();
    }
    QImage unknown = Pattern(9, 9);
    ApplyNamedFilter(unknown, QStringLiteral("blur"));
    EXPECT_EQ(Pixels(unknown), Pixels(Pattern(9, 9))) << "names compare exactly";
}

TEST(Convolution, ZeroDivisorIsRefusedBeforeAnyPixel)
{
    QImage image = Pattern(5, 5);
    EXPECT_THROW(ConvolveKernel(image, Centre(1, 0), 3), KernelError);
    EXPECT_EQ(Pixels(image), Pixels(Pattern(5, 5)));
}

TEST(Convolution, MatrixSizeAndRotation)
{
    KernelMatrix m = MatrixOf(KernelTable()[9].record);
    EXPECT_EQ(MatrixSize(m), 3) << "a 3 x 3 block in a 7 x 7 record";
    EXPECT_EQ(MatrixSize(MatrixOf(KernelTable()[11].record)), 5);
    EXPECT_EQ(MatrixSize(MatrixOf(KernelTable()[6].record)), 7);
    // Packing moves the middle 3 x 3 block to the first nine entries, so its corner lands at 0 and
    // its centre at 4.
    const KernelRecord packed = PackMatrix(m, 3, 16);
    EXPECT_EQ(packed[0], 1);
    EXPECT_EQ(packed[4], 4);
    EXPECT_EQ(packed[kDivisorEntry], 16);

    // One turn is 45 degrees counterclockwise. The inner ring has 8 cells, so its value moves one
    // cell; the outer ring has 24, so its value moves three, from the top centre to the corner.
    KernelMatrix ring{};
    ring[2][3] = 5; // top centre of the inner ring
    ring[0][3] = 7; // top centre of the outer ring
    ring[3][3] = 9;
    const KernelMatrix turned = RotateMatrix(ring);
    EXPECT_EQ(turned[2][2], 5);
    EXPECT_EQ(turned[0][0], 7);
    EXPECT_EQ(turned[3][3], 9);
    KernelMatrix back = MatrixOf(KernelTable()[27].record);
    const KernelMatrix start = back;
    // Eight turns of 45 degrees make a full circle, so no weight may be lost or misplaced on the
    // way.
    for (int i = 0; i < 8; ++i)
        back = RotateMatrix(back);
    EXPECT_EQ(back, start);
}

} // namespace
} // namespace prismara::editor
