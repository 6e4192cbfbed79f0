/*
 * Checks PaintGradient by painting into small images and reading single pixels back. The cases fix
 * which side gets which colour in each direction, the exact rounding of the colour steps, and that
 * nothing outside the given size is touched.
 */
#include "framework/core/Gradient.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace prismara;

namespace {

// Fills the image before painting, so a pixel the gradient missed can be told from a painted one.
const QColor kMarker(1, 2, 3);

QImage paint(int w, int h, QColor from, QColor to, TxGradDir dir)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kMarker);
    QPainter p(&img);
    PaintGradient(p, w, h, from, to, dir);
    return img;
}

QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

} // namespace

// The loop needs the directions to be consecutive enum values from TxTopToBottom to TxEllipticOut.
// The odd sizes 37 and 23 do not halve evenly, which would show gaps at the centre or the edges.
TEST(Gradient, EqualColoursPaintOneFlatColourEverywhere)
{
    const QColor c(10, 200, 30);
    for (int d = TxTopToBottom; d <= TxEllipticOut; ++d) {
        const QImage img = paint(37, 23, c, c, TxGradDir(d));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(at(img, x, y), c) << "direction " << d << " at " << x << "," << y;
    }
}

TEST(Gradient, FromColourAtTheNamedSideToColourOpposite)
{
    const QColor from(255, 0, 0), to(0, 0, 255);
    const int n = 1024; // four pixels per step: the first band is pure
    // Each row names a point that must have the exact "from" colour and one that must have the
    // "to" colour. The 5 is just a place along the bands; for the HCenter pair the colour changes
    // with y, for the VCenter pair with x.
    const struct { TxGradDir dir; QPoint fromAt, toAt; } cases[] = {
        {TxTopToBottom, {5, 0}, {5, n - 1}},
        {TxBottomToTop, {5, n - 1}, {5, 0}},
        {TxLeftToRight, {0, 5}, {n - 1, 5}},
        {TxRightToLeft, {n - 1, 5}, {0, 5}},
        {TxTopLeft, {0, 0}, {n - 1, n - 1}},
        {TxBottomRight, {n - 1, n - 1}, {0, 0}},
        {TxEdgesToCenter, {0, 0}, {n / 2, n / 2}},
        {TxCenterToEdges, {n / 2, n / 2}, {0, 0}},
        {TxEllipticIn, {0, 0}, {n / 2, n / 2}},
        {TxEllipticOut, {n / 2, n / 2}, {0, 0}},
        {TxEdgesToHCenter, {5, 0}, {5, n / 2}},
        {TxHCenterToEdges, {5, n / 2}, {5, 0}},
        {TxEdgesToVCenter, {0, 5}, {n / 2, 5}},
        {TxVCenterToEdges, {n / 2, 5}, {0, 5}},
    };
    for (const auto& c : cases) {
        const QImage img = paint(n, n, from, to, c.dir);
        EXPECT_EQ(at(img, c.fromAt.x(), c.fromAt.y()), from) << "direction " << c.dir;
        EXPECT_EQ(at(img, c.toAt.x(), c.toAt.y()), to) << "direction " << c.dir;
    }
}

TEST(Gradient, StepColoursFollowTheTable)
{
    // 256 rows: one step per row; step i paints rows i-1 and i, the next step
    // overwrites row i, so row r shows step r+1: red S + MulDiv(r+1, 254, 254).
    const QImage img = paint(4, 256, QColor(0, 0, 0), QColor(254, 0, 127), TxTopToBottom);
    // By the rule above, row 254 would show step 255, but the steps end at 254, so the last rows
    // keep the final colour. Blue climbs half as fast as red, which brings out the halves that
    // test the rounding.
    const struct { int row, red, blue; } cases[] = {
        {0, 1, 1},       // MulDiv(1, 127, 254) = 0.5 rounds away from zero
        {100, 101, 51},  // 101 * 127 / 254 = 50.5 -> 51
        {252, 253, 127}, // 253 * 127 / 254 = 126.5 -> 127
        {254, 254, 127}, {255, 254, 127},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(at(img, 2, c.row).red(), c.red) << "row " << c.row;
        EXPECT_EQ(at(img, 2, c.row).blue(), c.blue) << "row " << c.row;
    }
}

TEST(Gradient, PaintsOnlyItsRectangle)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(kMarker);
    QPainter p(&img);
    // The painted area covers columns 0 to 19 and rows 0 to 9, so (19, 9) is its last pixel, and
    // column 20 and row 10 are the first ones outside.
    PaintGradient(p, 20, 10, Qt::white, Qt::black, TxTopToBottom);
    p.end();
    EXPECT_EQ(at(img, 19, 9), QColor(Qt::black));
    EXPECT_EQ(at(img, 20, 5), kMarker);
    EXPECT_EQ(at(img, 5, 10), kMarker);
}
