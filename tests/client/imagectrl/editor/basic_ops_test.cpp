#include "client/imagectrl/editor/ops/BasicOps.h"
#include "tests/client/imagectrl/editor/PictureHelpers.h"

#include <QTransform>
#include <gtest/gtest.h>

#include <functional>

namespace prismara::editor {
namespace {

using namespace testing;

// Routines that must keep R, G and B and make alpha 255.
TEST(BasicOps, NeutralTablesKeepColoursAndMakeOpaque)
{
    const std::vector<std::pair<const char*, std::function<void(QImage&)>>> cases = {
        {"contrast 0", [](QImage& i) { ApplyContrast(i, 0); }},
        {"brightness 0", [](QImage& i) { ApplyBrightness(i, 0); }},
        {"gamma 1", [](QImage& i) { ApplyGamma(i, 1); }},
        {"rgb 0", [](QImage& i) { AdjustRGB(i, 0, 0, 0); }},
    };
    for (const auto& [name, op] : cases)
        for (QSize size : {QSize(1, 1), QSize(2, 40), QSize(17, 5)}) {
            const QImage before = Pattern(size.width(), size.height());
            QImage image = before;
            op(image);
            ASSERT_EQ(image.size(), size) << name;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    ASSERT_EQ(At(image, x, y), At(before, x, y) | 0xFF000000u) << name << " at " << x << "," << y;
        }
}

TEST(BasicOps, TablesAtTheirLimits)
{
    struct Case {
        const char* name;
        std::function<void(QImage&)> op;
        Pixel in, out;
    };
    const Case cases[] = {
        {"contrast -1 gives 128", [](QImage& i) { ApplyContrast(i, -1); }, 0x10FF0020u, 0xFF808080u},
        {"brightness 1 gives white", [](QImage& i) { ApplyBrightness(i, 1); }, 0x00102030u, 0xFFFFFFFFu},
        {"brightness -1 gives black", [](QImage& i) { ApplyBrightness(i, -1); }, 0x80F0E0D0u, 0xFF000000u},
        {"gamma below 0 gives white", [](QImage& i) { ApplyGamma(i, -3); }, 0x00000000u, 0xFFFFFFFFu},
        {"gamma 0 gives white", [](QImage& i) { ApplyGamma(i, 0); }, 0xFF001020u, 0xFFFFFFFFu},
        {"gamma 2 squares", [](QImage& i) { ApplyGamma(i, 2); }, 0xFF80FF00u, 0xFF40FF00u},
        {"contrast 0.5", [](QImage& i) { ApplyContrast(i, 0.5); }, 0xFF60A080u, 0xFF50B080u},
    };
    for (const Case& c : cases) {
        QImage image = Uniform(2, 40, c.in);
        c.op(image);
        EXPECT_EQ(At(image, 1, 39), c.out) << c.name;
    }
    QImage five = Pattern(3, 3), ten = Pattern(3, 3);
    ApplyGamma(five, 5);
    ApplyGamma(ten, 10);
    EXPECT_EQ(Pixels(five), Pixels(ten));
}

TEST(BasicOps, AutoContrastStretchesEachChannel)
{
    // R spans 50..150, G holds one value, B already spans 0..255.
    QImage image = Picture(3, 1, {MakePixel(50, 77, 0, 9), MakePixel(100, 77, 128, 10), MakePixel(150, 77, 255, 11)});
    AutoContrast(image);
    EXPECT_EQ(Pixels(image), (std::vector<Pixel>{MakePixel(0, 77, 0), MakePixel(127, 77, 128), MakePixel(255, 77, 255)}));

    QImage full = Picture(2, 1, {MakePixel(0, 0, 0, 3), MakePixel(255, 255, 255, 4)});
    const QImage before = full;
    AutoContrast(full);
    EXPECT_EQ(Pixels(full), Pixels(before)) << "alpha too stays";

    QImage one = Uniform(1, 1, 0x12345678u);
    AutoContrast(one);
    EXPECT_EQ(At(one, 0, 0), 0xFF345678u);
}

TEST(BasicOps, RotateTurnsInsideTheFrame)
{
    // Right of the centre moves above it.
    QImage square = Pattern(3, 3);
    const QImage before = square;
    RotateBitmap(square, 90);
    EXPECT_EQ(At(square, 1, 0), At(before, 2, 1));
    EXPECT_EQ(At(square, 1, 1), At(before, 1, 1));

    // A quarter turn of a landscape picture gives the portrait one whole, as
    // Qt's own transformation turns it (its positive angles go clockwise).
    for (const int angle : {90, 270, -90, 450}) {
        QImage wide = Pattern(800, 600);
        const QImage src = wide;
        RotateBitmap(wide, angle);
        ASSERT_EQ(wide.size(), QSize(600, 800)) << angle;
        const int quarter = ((angle % 360) + 360) % 360;
        EXPECT_EQ(Pixels(wide), Pixels(src.transformed(QTransform().rotate(-quarter)))) << angle;
    }

    for (int angle : {0, 360, -360}) {
        QImage same = Pattern(2, 40);
        RotateBitmap(same, angle);
        EXPECT_EQ(Pixels(same), Pixels(Pattern(2, 40))) << angle;
    }
    QImage tiny = Uniform(1, 1, 0x11223344u);
    RotateBitmap(tiny, 45);
    EXPECT_EQ(At(tiny, 0, 0), 0x11223344u);
}

TEST(BasicOps, FlipsMirrorAndKeepAlpha)
{
    QImage row = Picture(3, 1, {1u, 2u, 0x80000003u});
    FlipHorizontal(row);
    EXPECT_EQ(Pixels(row), (std::vector<Pixel>{0x80000003u, 2u, 1u}));
    QImage column = Picture(1, 3, {1u, 2u, 0x80000003u});
    FlipVertical(column);
    EXPECT_EQ(Pixels(column), (std::vector<Pixel>{0x80000003u, 2u, 1u}));
    QImage tall = Pattern(2, 40);
    FlipVertical(tall);
    FlipHorizontal(tall);
    EXPECT_EQ(At(tall, 0, 0), At(Pattern(2, 40), 1, 39));
}

TEST(BasicOps, ThresholdLevels)
{
    const QImage image = Picture(4, 1, {MakePixel(0, 0, 0), MakePixel(1, 1, 0), MakePixel(1, 1, 1), MakePixel(255, 255, 255)});
    QImage a = image;
    Threshold(a, 255);
    EXPECT_EQ(Pixels(a), std::vector<Pixel>(4, 0xFF000000u));
    QImage b = image;
    Threshold(b, 0);
    EXPECT_EQ(Pixels(b), (std::vector<Pixel>{0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}));
}

TEST(BasicOps, HslConversions)
{
    struct Case {
        Pixel rgb;
        Hsl hsl;
    };
    const Case cases[] = {
        {MakePixel(255, 0, 0), {0, 255, 127}},   {MakePixel(0, 255, 0), {85, 255, 127}},
        {MakePixel(0, 0, 255), {170, 255, 127}}, {MakePixel(100, 100, 100), {0, 0, 100}},
        {MakePixel(255, 0, 10), {253, 255, 127}}, // a negative hue kept in one byte
        {MakePixel(200, 150, 100), {21, 121, 150}},
    };
    for (const Case& c : cases) {
        const Hsl got = RGBToHSL(c.rgb);
        EXPECT_EQ(got.h, c.hsl.h) << std::hex << c.rgb;
        EXPECT_EQ(got.s, c.hsl.s) << std::hex << c.rgb;
        EXPECT_EQ(got.l, c.hsl.l) << std::hex << c.rgb;
    }
    EXPECT_EQ(HSLToRGB(0, 255, 127), MakePixel(253, 1, 1, 0));
    EXPECT_EQ(HSLToRGB(0, 0, 100), MakePixel(100, 100, 100, 0));
    EXPECT_EQ(HSLToRGB(0, 0, 0), 0u);
    EXPECT_EQ(HSLToRGB(255, 255, 255), MakePixel(255, 255, 255, 0));
}

TEST(BasicOps, ColourShiftsKeepOrSetAlpha)
{
    QImage hsl = Uniform(2, 40, MakePixel(100, 100, 100, 77));
    AdjustHSL(hsl, 0, 0, 20);
    EXPECT_EQ(At(hsl, 1, 39), MakePixel(120, 120, 120, 77)) << "HSL keeps the source alpha";

    QImage rgb = Uniform(1, 1, MakePixel(250, 5, 100, 0));
    AdjustRGB(rgb, 10, -10, 255);
    EXPECT_EQ(At(rgb, 0, 0), MakePixel(255, 0, 255));

    struct Case {
        Pixel in;
        int c, m, y, k;
        Pixel out;
    };
    const Case cmyk[] = {
        {MakePixel(255, 255, 255), 0, 0, 0, 100, MakePixel(155, 155, 155)},
        {MakePixel(255, 0, 0, 3), 0, 0, 0, 0, MakePixel(255, 0, 0)},
        {MakePixel(255, 0, 0), 0, -55, 0, 0, MakePixel(255, 55, 0)},
        {MakePixel(10, 20, 30), 255, 0, 0, 0, MakePixel(0, 20, 30)},
    };
    for (const Case& c : cmyk) {
        QImage image = Uniform(1, 1, c.in);
        AdjustCMYK(image, c.c, c.m, c.y, c.k);
        EXPECT_EQ(At(image, 0, 0), c.out) << std::hex << c.in;
    }
}

TEST(BasicOps, ArithmeticModes)
{
    struct Case {
        const char* mode;
        int result;
    };
    const Case cases[] = {{"additive", 255}, {"Subtract", 44},  {"multiply", 78},    {"darkest", 100},
                          {"LIGHTEST", 200}, {"average", 150},  {"Difference", 100}, {"difference", 100},
                          {"DIFFERENCE", 100}, {"divide", 255}};
    for (const Case& c : cases) {
        const QImage P = Uniform(2, 40, MakePixel(200, 200, 200, 5));
        QImage Q = Uniform(2, 40, MakePixel(100, 100, 100, 6));
        ImageArithmetic(P, Q, QString::fromLatin1(c.mode));
        EXPECT_EQ(At(Q, 1, 39), MakePixel(c.result, c.result, c.result)) << c.mode;
    }
    const QImage P = Uniform(1, 1, MakePixel(0, 50, 200));
    QImage Q = Uniform(1, 1, MakePixel(100, 0, 100, 6));
    ImageArithmetic(P, Q, QStringLiteral("divide"));
    EXPECT_EQ(At(Q, 0, 0), MakePixel(0, 0, 255)) << "a zero divisor gives 0";
    ImageArithmetic(P, Q, QStringLiteral("blend"));
    EXPECT_EQ(At(Q, 0, 0), MakePixel(0, 0, 255)) << "an unknown mode changes nothing";
}

TEST(BasicOps, CountGreyInvertClear)
{
    EXPECT_EQ(CountColors(Picture(3, 1, {MakePixel(1, 2, 3, 0), MakePixel(1, 2, 3, 255), MakePixel(3, 2, 1)})), 2);
    EXPECT_EQ(CountColors(Pattern(1, 1)), 1);
    EXPECT_EQ(CountColors(QImage()), 0);

    QImage grey = Uniform(2, 40, MakePixel(255, 255, 255, 0));
    Greyscale(grey);
    EXPECT_EQ(At(grey, 0, 0), 0xFFFFFFFFu) << "the weights sum to 256";

    QImage inv = Uniform(1, 1, 0x80102030u);
    InvertColors(inv);
    EXPECT_EQ(At(inv, 0, 0), 0x80EFDFCFu);

    QImage clear = Pattern(2, 40);
    ClearToTransparentWhite(clear);
    EXPECT_EQ(Pixels(clear), std::vector<Pixel>(80, 0x00FFFFFFu));
}

TEST(BasicOps, EmptyPicturesAreHarmless)
{
    QImage empty;
    ApplyContrast(empty, 0.5);
    AutoContrast(empty);
    RotateBitmap(empty, 30);
    FlipVertical(empty);
    AdjustHSL(empty, 1, 1, 1);
    EXPECT_TRUE(empty.isNull());
}

} // namespace
} // namespace prismara::editor
