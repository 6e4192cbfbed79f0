/*
 * Checks the picture effects on small pictures whose results can be worked out by hand. The first
 * test runs the whole catalogue with the start, largest and smallest parameters on pictures down
 * to 0 x 0. The others fix exact pixels, the settings that must change nothing, and properties
 * such as kept alpha or an unchanged plain colour. Effects work in place on the image they are
 * given, so a test keeps a copy or builds the picture again to compare. Random effects get a
 * generator with a fixed seed, which makes a failure repeatable.
 */
#include "client/imagectrl/editor/effects/EffectCatalogue.h"
#include "client/imagectrl/editor/effects/Effects.h"
#include "tests/client/imagectrl/editor/PictureHelpers.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace prismara::editor {
namespace {

using namespace testing;

TEST(Effects, EveryEffectIsSafeOnTinyAndThinPictures)
{
    QRandomGenerator random(5);
    const auto list = EffectList(QSize(2, 40));
    ASSERT_EQ(int(list.size()), kEffectCount);
    // The list is asked for again for each size, so that the parameter limits used are those
    // offered for that picture. Thin and empty pictures matter most here, since an effect that
    // reads neighbours finds few or none.
    for (QSize size : {QSize(0, 0), QSize(1, 1), QSize(2, 40), QSize(40, 2), QSize(1, 40), QSize(5, 5), QSize(13, 11)})
        for (const EffectInfo& e : EffectList(size)) {
            for (const std::array<int, 3>& values :
                 {std::array<int, 3>{e.parameters[0].start, e.parameters[1].start, e.parameters[2].start},
                  std::array<int, 3>{e.parameters[0].max, e.parameters[1].max, e.parameters[2].max},
                  std::array<int, 3>{e.parameters[0].min, e.parameters[1].min, e.parameters[2].min}}) {
                QImage image = Pattern(size.width(), size.height());
                RunEffect(e.number, image, values, random);
                // Effect 11 may change the size of the picture, so it just has to finish.
                if (e.number != 11)
                    EXPECT_EQ(image.size(), size) << e.name.toStdString();
            }
        }
}

TEST(Effects, WrappedBilinearSample)
{
    const Pixel A = MakePixel(0, 0, 0), B = MakePixel(200, 100, 50);
    const QImage pair = Picture(2, 1, {A, B});
    struct Case {
        float sx, sy;
        Pixel expected;
    };
    // A sample mixes the two nearest columns by distance: at 0.5 it is half A and half B, 100, 50,
    // 25. At 1.5 the columns are 1 and 2, and 2 wraps to 0, which gives the same mix. With a
    // single row, the heights 7 and -3 both wrap to row 0.
    const Case cases[] = {
        {0, 0, A},    {1, 0, B}, // the neighbour beyond the edge has weight 0
        {0.5f, 0, MakePixel(100, 50, 25)},
        {1.5f, 0, MakePixel(100, 50, 25)}, // the right neighbour wraps to column 0
        {2, 0, A},    {3, 0, B}, // beyond the right edge: the opposite side
        {-1, 0, B},   {-0.25f, 0, MakePixel(150, 75, 38)},
        {0, 7, A},    {1, -3, B},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrappedBilinearSample(pair, c.sx, c.sy), c.expected) << c.sx << "," << c.sy;
    // Converting a NaN or a float as large as 1e30 to int is undefined in C++, so such values must
    // be dealt with before the conversion.
    EXPECT_EQ(WrappedBilinearSample(pair, std::nanf(""), 1e30f), A) << "undefined inputs stay defined";
}

TEST(Effects, PixelTables)
{
    // The run function changes a copy of in, and out lists the expected pixels row by row. The
    // size is not compared, so it shows only through the number and order of the pixels.
    struct Case {
        const char* name;
        QImage in;
        std::function<void(QImage&)> run;
        std::vector<Pixel> out;
    };
    const Pixel W = 0xFFFFFFFFu, K = 0xFF000000u;
    auto grey = [](int g) { return MakePixel(g, g, g); };
    const QImage dot5 = [&] {
        QImage i = Uniform(5, 5, K);
        Row(i, 2)[2] = W;
        return i;
    }();
    // A white 3 x 3 block on black, the expected result for both dilation and hit and miss when
    // they start from the single white dot.
    std::vector<Pixel> ringed(25, K);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            ringed[std::size_t(y * 5 + x)] = W;
    // Posterize rounds to the nearest multiple: 200 / 128 gives 2, and 256 is clamped to 255; 150
    // / 100 and 250 / 100 are both halves and go to the even 2, hence 200. The average is weighted
    // 4 in the middle, 2 at the sides and 1 at the corners, over 16: 255 * 4 / 16 gives 64, and 6
    // * 4 / 16 = 1.5 gives 2. Median sorts the pixels that exist: 10, 30, 50 has n = 3, so index 2
    // is taken. A 2 x 2 picture in a 4 x 3 border starts at column 1 and at row 0, from 0.5.
    const Case cases[] = {
        {"posterize clamps", Picture(3, 1, {grey(200), grey(149), grey(150)}), [](QImage& i) { Posterize(i, 128); },
         {grey(255), grey(128), grey(128)}},
        {"posterize halves to even", Picture(3, 1, {grey(149), grey(150), grey(250)}), [](QImage& i) { Posterize(i, 100); },
         {grey(100), grey(200), grey(200)}},
        {"solarize", Picture(2, 1, {MakePixel(200, 200, 200, 3), MakePixel(100, 100, 100, 3)}),
         [](QImage& i) { Solarize(i, 128); }, {grey(55), grey(100)}},
        {"mosaic 2", Picture(3, 1, {1u, 2u, 3u}), [](QImage& i) { Mosaic(i, 2); }, {K | 1u, K | 1u, K | 3u}},
        {"mosaic 0 acts as 1", Picture(2, 1, {1u, 2u}), [](QImage& i) { Mosaic(i, 0); }, {K | 1u, K | 2u}},
        {"emboss swaps red and blue", Picture(1, 2, {MakePixel(10, 20, 30, 7), MakePixel(0, 0, 0, 9)}),
         [](QImage& i) { Emboss(i); }, {MakePixel(142, 137, 132), MakePixel(0, 0, 0, 9)}},
        {"scroll 0 0", Picture(2, 1, {1u, 2u}), [](QImage& i) { ScrollPicture(i, 0, 0); }, {K | 1u, K | 2u}},
        {"scroll wraps", Picture(3, 1, {1u, 2u, 3u}), [](QImage& i) { ScrollPicture(i, 1, 0); }, {K | 3u, K | 1u, K | 2u}},
        {"gradient kind 3", Uniform(5, 1, 0u), [](QImage& i) { Gradient(i, 0, 255, 3); },
         {grey(0), grey(32), grey(64), grey(32), grey(0)}},
        {"gradient one pixel wide", Uniform(1, 1, 0u), [](QImage& i) { Gradient(i, 40, 255, 0); }, {grey(40)}},
        {"average", dot5, [](QImage& i) { AverageBlur(i); },
         {K, K, K, K, K, K, grey(16), grey(32), grey(16), K, K, grey(32), grey(64), grey(32), K,
          K, grey(16), grey(32), grey(16), K, K, K, K, K, K}},
        {"average rounds halves to even", Picture(3, 3, {K, K, K, K, grey(6), K, K, K, K}), [](QImage& i) { AverageBlur(i); },
         {K, K, K, K, grey(2), K, K, K, K}},
        {"kuwahara takes the calm side", [&] {
             // Two black columns stand beside three light ones. A pixel next to the edge takes the
             // average of its calmer side, so no mixed grey may appear and the output equals the
             // input.
             QImage i = Uniform(5, 5, grey(200));
             for (int y = 0; y < 5; ++y)
                 Row(i, y)[0] = Row(i, y)[1] = grey(0);
             return i;
         }(),
         [](QImage& i) { Kuwahara(i); },
         {grey(0), grey(0), grey(200), grey(200), grey(200), grey(0), grey(0), grey(200), grey(200), grey(200),
          grey(0), grey(0), grey(200), grey(200), grey(200), grey(0), grey(0), grey(200), grey(200), grey(200),
          grey(0), grey(0), grey(200), grey(200), grey(200)}},
        {"median takes index round(n / 2)", Picture(3, 1, {grey(10), grey(50), grey(30)}), [](QImage& i) { Median(i); },
         {grey(50), grey(50), grey(50)}},
        {"median of one", Uniform(1, 1, 0x00123456u), [](QImage& i) { Median(i); }, {0xFF123456u}},
        {"dilation", dot5, [](QImage& i) { GreyScaleDilation(i); }, ringed},
        {"erosion", dot5, [](QImage& i) { GreyScaleErosion(i); }, std::vector<Pixel>(25, K)},
        {"hit and miss", dot5, [](QImage& i) { ItAndMiss(i); }, ringed},
        {"outline of white", Uniform(5, 5, W), [](QImage& i) { Outline(i); }, std::vector<Pixel>(25, K)},
        {"add border centres, halves to even", Uniform(2, 2, 0x80102030u), [](QImage& i) { AddBorder(i, 4, 3); },
         {0, 0x80102030u, 0x80102030u, 0, 0, 0x80102030u, 0x80102030u, 0, 0, 0, 0, 0}},
        {"wave2 of amplitude 0", Picture(2, 1, {1u, 2u}), [](QImage& i) { Wave2(i, 0, 1, 2); }, {K | 1u, K | 2u}},
        {"split blur 0", Picture(2, 1, {1u, 2u}), [](QImage& i) { SplitBlur(i, 0); }, {1u, 2u}},
    };
    for (const Case& c : cases) {
        QImage image = c.in;
        c.run(image);
        EXPECT_EQ(Pixels(image), c.out) << c.name;
    }
}

TEST(Effects, EdgeCasesThatChangeNothing)
{
    // These settings leave the alpha alone as well. That differs from a mosaic of 0 in the table
    // above, which still runs and makes the pixels opaque. For the border, one side is enough: 512
    // is more than the height of 150 but less than the width of 600.
    const std::vector<std::pair<const char*, std::function<void(QImage&)>>> cases = {
        {"border smaller than the picture", [](QImage& i) { AddBorder(i, 512, 512); }},
        {"tile too small", [](QImage& i) { Tile(i, 16); }},
        {"wave too high", [](QImage& i) { WaveH(i, 50, 1, 0); }},
        {"twist 0", [](QImage& i) { Twist(i, 0); }},
        {"fisheye 0", [](QImage& i) { FishEye(i, 0); }},
        {"posterize 0", [](QImage& i) { Posterize(i, 0); }},
    };
    for (const auto& [name, run] : cases) {
        QImage image = Pattern(600, 150);
        // Sixteen tiles across 600 pixels would be 37 pixels wide, which is not too small. With a
        // width of 79 they would be less than 5.
        if (std::string(name) == "tile too small")
            image = Pattern(79, 200);
        const QImage before = image;
        run(image);
        EXPECT_EQ(Pixels(image), Pixels(before)) << name;
    }
}

TEST(Effects, UniformPicturesStayUniform)
{
    QRandomGenerator random(1);
    const Pixel c = MakePixel(90, 60, 30);
    // These effects mix or move pixels of the same picture, so a plain colour must come back
    // exactly. Rounding that lost one level, or a border read as black, would show here.
    for (int number : {3, 4, 8, 9, 16, 17, 24, 26}) {
        QImage image = Uniform(40, 30, c);
        RunEffect(number, image, {2, 0, 0}, random);
        EXPECT_EQ(Pixels(image), std::vector<Pixel>(1200, c)) << number;
    }
}

TEST(Effects, DitherKeepsWhiteBlackAndAlpha)
{
    QImage white = Uniform(7, 5, 0x40FFFFFFu);
    DitherBW(white);
    EXPECT_EQ(Pixels(white), std::vector<Pixel>(35, 0x40FFFFFFu));
    // A picture two pixels wide has an edge next to every pixel, so the spreading of errors is
    // tested where neighbours are missing.
    QImage black = Uniform(2, 40, 0x90000000u);
    DitherBW(black);
    EXPECT_EQ(Pixels(black), std::vector<Pixel>(80, 0x90000000u));
    // Mid grey comes out as a mix, every pixel pure black or white.
    QImage grey = Uniform(16, 16, MakePixel(128, 128, 128, 33));
    DitherBW(grey);
    int whites = 0;
    for (Pixel p : Pixels(grey)) {
        ASSERT_TRUE(p == 0x21FFFFFFu || p == 0x21000000u) << std::hex << p;
        whites += p == 0x21FFFFFFu;
    }
    // There are 256 pixels, and a grey of 128 should turn about half of them white. The limits
    // allow 32 either way around 128, so the test does not depend on the exact pattern.
    EXPECT_GT(whites, 96);
    EXPECT_LT(whites, 160);
}

TEST(Effects, GradientRampAndNoise)
{
    QImage ramp = Uniform(256, 2, 0u), swapped = Uniform(256, 2, 0u);
    // With 256 columns and levels from 0 to 255, each column is one level brighter than the last.
    // Giving the two ends in the other order must make the same ramp.
    Gradient(ramp, 0, 255, 0);
    Gradient(swapped, 255, 0, 0);
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(At(ramp, x, 1), MakePixel(x, x, x));
    EXPECT_EQ(Pixels(ramp), Pixels(swapped));

    QRandomGenerator random(3);
    QImage quiet = Pattern(9, 9);
    AddMonoNoise(quiet, 0, random);
    // Noise of 0 keeps the colours but still makes the pixels opaque, so the result is compared
    // with an opaque copy and not with the pattern itself.
    QImage opaque = Pattern(9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            Row(opaque, y)[x] |= 0xFF000000u;
    EXPECT_EQ(Pixels(quiet), Pixels(opaque));
    QImage noisy = Pattern(9, 9);
    // Noise this strong would push many red values below their start if negative amounts were
    // added, so a single darker pixel would be enough to fail the loop below.
    AddColorNoise(noisy, 1000, random);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) // negative noise counts as 0
            ASSERT_GE(ChR(At(noisy, x, y)), ChR(At(opaque, x, y)));
}

TEST(Effects, TileShowsTheScaledPicture)
{
    QImage image = Uniform(20, 10, 0xFF0000FFu);
    // The left half stays blue and the right half becomes red, so that a pixel shows which part of
    // the picture it came from.
    for (int x = 10; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            Row(image, y)[x] = 0xFFFF0000u;
    // Two tiles a side make each one 10 x 5, with five blue columns and then five red ones. Column
    // 9 is therefore red and column 10 blue again; row 9 already belongs to the lower row of
    // tiles.
    Tile(image, 2);
    EXPECT_EQ(At(image, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(At(image, 9, 9), 0xFFFF0000u) << "right half of the first tile";
    EXPECT_EQ(At(image, 10, 0), 0xFF0000FFu) << "second tile starts again";
}

} // namespace
} // namespace prismara::editor
