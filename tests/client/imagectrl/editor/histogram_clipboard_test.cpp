/*
 * Checks pixel histograms, the levels stretch worked out from them and their drawing, then the
 * passing of pictures through the clipboard. The histogram tests fill a THistogram from tiny
 * pictures whose counts can be done by hand and hand it to StretchFromHistogram or DrawHistogram.
 * The clipboard tests share the application's one clipboard, so each puts its own content there
 * before it pastes.
 */
#include "client/imagectrl/editor/clipboard/ImageClipboard.h"
#include "client/imagectrl/editor/histogram/Histogram.h"
#include "tests/client/imagectrl/editor/PictureHelpers.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace prismara::editor {
namespace {

using namespace testing;

// Bitwise CRC-32 as PNG uses it: start from all ones, shift right, invert at the end. The term 0u
// - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is mixed
// in without a branch.
quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(Histogram, FillKindsAndPercentiles)
{
    const QImage image = Picture(3, 1, {MakePixel(10, 20, 30), MakePixel(40, 50, 60), MakePixel(200, 0, 1)});
    struct Case {
        int kind;
        std::vector<int> bins;
    };
    // Kinds 0, 1 and 2 read the third, second and first component; kind 4 takes the mean, (200 + 0
    // + 1) / 3 = 67. The unknown kind 9 still counts three pixels and fills bin 0.
    const Case cases[] = {{0, {30, 60, 1}}, {1, {20, 50, 0}}, {2, {10, 40, 200}}, {3, {30, 60, 200}}, {4, {20, 50, 67}},
                          {9, {0, 0, 0}}};
    for (const Case& c : cases) {
        THistogram h;
        h.Fill(image, c.kind);
        EXPECT_EQ(h.Count(), 3) << c.kind;
        for (int b : c.bins)
            EXPECT_GE(h.At(b), 1) << "kind " << c.kind << " bin " << b;
    }
    THistogram h;
    h.Fill(image, 0);
    // Bins 1, 30 and 60 hold one pixel each, so half of the three pixels is first reached at 30.
    EXPECT_EQ(h.Percentile(1), 1);
    EXPECT_EQ(h.Percentile(50), 30);
    EXPECT_EQ(h.Percentile(100), 60);
    THistogram white;
    white.Fill(Uniform(2, 2, 0xFFFFFFFFu), 0);
    EXPECT_EQ(white.Percentile(100), 254) << "the search stops at 254";
    THistogram empty;
    EXPECT_EQ(empty.Percentile(50), 0);
    EXPECT_EQ(StretchFromHistogram(empty).gain, 1.0);
}

TEST(Histogram, StretchOfAConstantPicture)
{
    THistogram h;
    h.Fill(Uniform(4, 4, MakePixel(100, 100, 100)), 0);
    const LevelsStretch s = StretchFromHistogram(h);
    EXPECT_EQ(s.low, 100);
    EXPECT_EQ(s.gain, 1.0);
    // With low 100 and gain 1 each channel just loses 100 and stops at 0: (150, 20, 255) becomes
    // (50, 0, 155). The alpha of 5 isn't carried over.
    QImage image = Picture(3, 1, {MakePixel(100, 100, 100, 5), MakePixel(150, 20, 255), MakePixel(0, 0, 0)});
    CreateHistoStretchBitmap(image, s);
    EXPECT_EQ(Pixels(image), (std::vector<Pixel>{MakePixel(0, 0, 0), MakePixel(50, 0, 155), MakePixel(0, 0, 0)}));

    THistogram spread;
    spread.Fill(Picture(2, 1, {MakePixel(0, 0, 50), MakePixel(0, 0, 150)}), 0);
    EXPECT_NEAR(StretchFromHistogram(spread, 1, 99).gain, 2.55, 1e-9) << "255 / d with factor 1";
}

TEST(Histogram, DrawingGuardsEmptyAndZeroSizes)
{
    THistogram empty;
    const QImage white = DrawHistogram(empty, QSize(300, 100));
    EXPECT_EQ(Pixels(white), std::vector<Pixel>(30000, 0xFFFFFFFFu));
    EXPECT_TRUE(DrawHistogram(empty, QSize(0, 100)).isNull());
    THistogram h;
    h.Fill(Uniform(3, 3, MakePixel(0, 0, 128)), 0);
    for (QSize size : {QSize(1, 1), QSize(256, 100), QSize(2, 40)}) {
        const QImage drawn = DrawHistogram(h, size);
        EXPECT_EQ(drawn.size(), size);
    }
    // At width 256 each bin has one column, and with all nine pixels in bin 128 its bar covers the
    // full height.
    const QImage drawn = DrawHistogram(h, QSize(256, 100));
    EXPECT_EQ(At(drawn, 128, 50), MakePixel(128, 128, 128)) << "the full bar in its own grey";
}

TEST(ImageClipboard, CopyThenPasteKeepsAlpha)
{
    const QImage source = Pattern(7, 5);
    CopyBitmap32ToClipboard(source);
    QImage pasted = Uniform(1, 1, 0u);
    ASSERT_TRUE(PasteBitmap32FromClipboard(pasted));
    EXPECT_EQ(Pixels(pasted), Pixels(source));
}

TEST(ImageClipboard, OtherProgramsPicturesAndRefusals)
{
    // Another program's picture without the PNG flavour.
    auto* plain = new QMimeData;
    // The clipboard takes ownership of the QMimeData, so it must come from new and isn't deleted
    // here.
    plain->setImageData(Uniform(3, 2, 0xFF102030u).convertToFormat(QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(plain);
    QImage pasted;
    ASSERT_TRUE(PasteBitmap32FromClipboard(pasted));
    EXPECT_EQ(Pixels(pasted), std::vector<Pixel>(6, 0xFF102030u));

    QGuiApplication::clipboard()->setText(QStringLiteral("not a picture"));
    QImage kept = Uniform(1, 1, 0x12345678u);
    EXPECT_FALSE(PasteBitmap32FromClipboard(kept));
    EXPECT_EQ(At(kept, 0, 0), 0x12345678u);

    // A PNG whose header claims more pixels than allowed is refused before decoding.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Uniform(20000, 1, 0u).save(&buffer, "PNG");
    png[20] = 0; // IHDR height := 65536, so 20000 x 65536 pixels
    png[21] = 1;
    png[22] = 0;
    png[23] = 0;
    // The CRC covers the chunk type and its 13 data bytes, offsets 12 to 28, and is stored from
    // offset 29 with the high byte first. It has to match the altered height, or the header would
    // be invalid for a reason other than its size.
    const quint32 crc = Crc32(png.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    auto* huge = new QMimeData;
    huge->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(huge);
    EXPECT_THROW(PasteBitmap32FromClipboard(kept), ClipboardError);
    EXPECT_EQ(At(kept, 0, 0), 0x12345678u);
}

} // namespace
} // namespace prismara::editor
