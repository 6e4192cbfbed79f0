/*
 * Drives the editor's dialogs on their own, without the editor window. The usual path is
 * SetPicture, then bars, boxes or direct calls, then Flush where the preview is computed with a
 * delay, and at last Result. Expected pictures come either from calling the pixel operations
 * directly or from arithmetic on one or two pixels. Typed input is tested apart from SetValue
 * because text counts only once it is committed.
 */
#include "client/imagectrl/editor/dialogs/FilterDialogs.h"
#include "client/imagectrl/editor/dialogs/GeometryDialogs.h"
#include "client/imagectrl/editor/dialogs/InfoDialogs.h"
#include "client/imagectrl/editor/dialogs/LiveDialogs.h"
#include "client/imagectrl/editor/ops/BasicOps.h"
#include "tests/client/imagectrl/editor/PictureHelpers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace prismara::editor {
namespace {

using namespace testing;

TEST(ToolDialogs, LivePreviewsStartFromTheHandedPicture)
{
    const QImage picture = Pattern(9, 7);
    int previews = 0;
    TContrastCTRLForm contrast;
    // The count is still 0 after SetPicture and the first accept(), so neither of them sends a
    // preview; the single one comes from Flush.
    contrast.SetPreviewSink([&](const QImage&) { ++previews; });
    contrast.SetPicture(picture);
    contrast.accept();
    EXPECT_EQ(Pixels(contrast.Result()), Pixels(picture)) << "OK without moving a bar changes nothing";
    contrast.Contrast()->SetValue(10);
    contrast.Brightness()->SetValue(20);
    // setText alone doesn't commit a value; the Return key does. The gamma bar holds hundredths,
    // so 1.5 becomes 150.
    contrast.Gamma()->Box()->setText(QStringLiteral("1.5"));
    QTest::keyClick(contrast.Gamma()->Box(), Qt::Key_Return);
    EXPECT_EQ(contrast.Gamma()->Value(), 150);
    contrast.Flush();
    EXPECT_EQ(previews, 1) << "three moves, one computation";
    QImage expected = picture;
    // The bars hold hundredths: 10, 20 and 150 become 0.1, 0.2 and 1.5. The order matters, because
    // each operation works on the pixels left by the one before.
    ApplyContrast(expected, 0.1);
    ApplyBrightness(expected, 0.2);
    ApplyGamma(expected, 1.5);
    EXPECT_EQ(Pixels(contrast.Result()), Pixels(expected));

    TBinaryCTRLForm binary;
    binary.SetPicture(Picture(2, 1, {MakePixel(1, 1, 0), MakePixel(1, 1, 1)}));
    binary.Level()->Box()->setText(QStringLiteral("abc"));
    // QLineEdit emits textEdited only for user input, not for setText, so the signal is sent by
    // hand. Text that isn't a number counts as 0.
    emit binary.Level()->Box()->textEdited(QStringLiteral("abc"));
    binary.Flush();
    EXPECT_EQ(binary.Level()->Value(), 0);
    // The two pixels differ by one in a single channel and still fall on opposite sides of level
    // 0.
    EXPECT_EQ(Pixels(binary.Result()), (std::vector<Pixel>{0xFF000000u, 0xFFFFFFFFu}));

    TcoloradjCTRLForm colour;
    colour.SetPicture(Uniform(1, 1, MakePixel(100, 100, 100, 50)));
    colour.BarAt(0)->SetValue(50);  // red, RGB page
    // Lightness 20 lifts 100 to 120 in all three channels. Had the red shift of 50 been added as
    // well, red would stand out from the other two.
    colour.BarAt(3)->SetValue(20);  // lightness, HSL page
    colour.Flush();
    EXPECT_EQ(At(colour.Result(), 0, 0), MakePixel(120, 120, 120, 50)) << "only the HSL shift shows";
    colour.Reset();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(colour.BarAt(i)->Value(), 0);
    colour.BarAt(9)->Box()->setText(QStringLiteral("٩٠٠"));
    QTest::keyClick(colour.BarAt(9)->Box(), Qt::Key_Return);
    EXPECT_EQ(colour.BarAt(9)->Value(), 255) << "Arabic-Indic digits, limited to the range";
}

// Typed as an operator types: the value counts when the box is left with
// Tab, and when OK is clicked straight after typing.
TEST(ToolDialogs, TypedValuesCountOnLeavingTheBoxAndOnOk)
{
    TContrastCTRLForm contrast;
    contrast.SetPicture(Pattern(9, 7));
    contrast.show();
    // Focus changes reach the box only in an active window, and leaving the box with Tab is what
    // commits the value here.
    QApplication::setActiveWindow(&contrast);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&contrast));
    QLineEdit* box = contrast.Contrast()->Box();
    box->setFocus();
    // Selecting everything makes the typed keys replace the old text instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("40"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(contrast.Contrast()->Value(), 40);

    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("-30"));
    // click() doesn't move the focus, so the box is never left. The value would still be 40 if OK
    // didn't commit the pending text itself.
    contrast.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(contrast.result(), QDialog::Accepted);
    EXPECT_EQ(contrast.Contrast()->Value(), -30);
    EXPECT_NE(Pixels(contrast.Result()), Pixels(Pattern(9, 7)));
    // "&Contrast:" marks a key letter for the box rather than showing "&".
    EXPECT_EQ(contrast.Contrast()->Caption()->buddy(), box);
}

TEST(ToolDialogs, RotateFlipsAndDiscards)
{
    const QImage picture = Pattern(5, 3);
    TRotateCTRLForm rotate;
    rotate.SetPicture(picture);
    rotate.SetFixedAngle(90);
    // The flip applies to the picture already turned; flipping first and then turning by 90 would
    // give a different result.
    rotate.FlipPreview(true);
    QImage expected = picture;
    RotateBitmap(expected, 90);
    FlipHorizontal(expected);
    EXPECT_EQ(Pixels(rotate.Result()), Pixels(expected));
    // Each angle is applied to the picture handed in, so this gives 180 degrees and not 90 + 180.
    rotate.Angle()->setValue(180);
    expected = picture;
    RotateBitmap(expected, 180);
    EXPECT_EQ(Pixels(rotate.Result()), Pixels(expected)) << "a new angle drops the flip";
}

TEST(ToolDialogs, SkewSelectionResize)
{
    TSkewCTRLForm skew;
    skew.SetPicture(Pattern(20, 10));
    const auto before = skew.View()->Corners();
    // The quadrilateral starts from a 20 x 10 picture, so (200, 200) is far from its corners, and
    // the drag by (10, 5) shifts the whole shape instead of one corner.
    skew.View()->Press(QPointF(200, 200)); // away from every corner
    skew.View()->Move(QPointF(210, 205));
    skew.View()->Release();
    const auto after = skew.View()->Corners();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after[std::size_t(i)] - before[std::size_t(i)], after[0] - before[0]) << "all four move together";
    EXPECT_NE(after[0], before[0]);
    const QImage skewed = skew.Result();
    EXPECT_EQ(skewed.size(), QSize(20, 10)) << "a moved quadrilateral keeps its size";

    TSelectionForm selection;
    QRectF selected;
    selection.Prepare(QSize(100, 80), [&](const QRectF& r) { selected = r; });
    // The starting selection is the middle half in each direction: 100 x 80 gives a 50 x 40 box at
    // (25, 20). The callback has already run when Prepare returns.
    EXPECT_EQ(selected, QRectF(25, 20, 50, 40));
    selection.Box(2)->stepUp();
    EXPECT_EQ(selected, QRectF(25, 20, 55, 40)) << "arrows step by 5 and apply";

    TResizeCtrlForm resize;
    EXPECT_FALSE(resize.SetPicture(QImage()));
    // Opaque blue on the left and half-transparent red on the right, so that scaling can be told
    // from cropping: the top left 20 x 10 pixels alone would be all blue.
    QImage halves = Uniform(40, 20, 0xFF0000FFu);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            Row(halves, y)[x] = 0x80FF0000u;
    ASSERT_TRUE(resize.SetPicture(halves));
    resize.WidthPercentBox()->setText(QStringLiteral("50"));
    emit resize.WidthPercentBox()->textEdited(QStringLiteral("50"));
    // Only the width percentage was entered; the height follows it, 20 to 10.
    EXPECT_EQ(resize.Values().width, 20);
    EXPECT_EQ(resize.Values().height, 10);
    resize.accept();
    ASSERT_EQ(resize.Result().size(), QSize(20, 10));
    // The border between the halves now lies at column 10. Columns 2 and 17 are far enough away
    // not to be mixed across it.
    EXPECT_EQ(At(resize.Result(), 2, 5), 0xFF0000FFu) << "the source is resampled";
    EXPECT_EQ(At(resize.Result(), 17, 5), 0x80FF0000u) << "alpha kept";
}

TEST(ToolDialogs, KernelEditor)
{
    Tconvctrlform dialog;
    QImage dot = Uniform(9, 9, 0xFF000000u);
    Row(dot, 4)[4] = 0xFFFFFFFFu;
    dialog.SetPicture(dot);
    EXPECT_EQ(dialog.Grid()->item(3, 3)->text(), QStringLiteral("0")) << "zeros until a kernel is chosen";
    dialog.ChooseKernel(9); // Blur, previewed at once
    EXPECT_EQ(dialog.Divisor()->text(), QStringLiteral("16"));
    // The centre weight of 4 gives 1020 / 16 = 63.75, cut to 63. The corner pixel is out of reach
    // of the white dot and stays black.
    EXPECT_EQ(At(dialog.Result(), 4, 4), MakePixel(63, 63, 63)) << "4 x 255 / 16, as 3 x 3";
    EXPECT_EQ(At(dialog.Result(), 0, 0), 0xFF000000u);
    dialog.Divisor()->setText(QStringLiteral("0"));
    EXPECT_FALSE(dialog.Preview());
    EXPECT_EQ(Pixels(dialog.Result()), Pixels(dot)) << "a divisor of 0 leaves the kept copy";
    dialog.Divisor()->setText(QStringLiteral("16"));
    dialog.Grid()->item(0, 0)->setText(QStringLiteral("x"));
    EXPECT_FALSE(dialog.Preview());
    // The cell must hold a number again before Rotate is tried.
    dialog.Grid()->item(0, 0)->setText(QStringLiteral("0"));
    dialog.Grid()->item(2, 3)->setText(QStringLiteral("7"));
    dialog.Rotate();
    // Cells are addressed by row, then column. One rotation moves the ring around the centre (3,
    // 3) a single step anticlockwise, from above the centre to its upper left.
    EXPECT_EQ(dialog.Grid()->item(2, 2)->text(), QStringLiteral("7"));
}

TEST(ToolDialogs, EffectsGallery)
{
    TEffectsCTRLForm gallery;
    gallery.SetPicture(Uniform(1, 1, 0x10203040u));
    EXPECT_EQ(Pixels(gallery.Result()), std::vector<Pixel>{0x10203040u}) << "the root shows the starting copy";
    gallery.ChooseEffect(14); // Scroll on one pixel: both ranges 0..0
    EXPECT_EQ(gallery.Bar(0)->Bar()->maximum(), 0);
    gallery.Flush();
    // The colour is unchanged, since there is nowhere to scroll to, but alpha goes from 0x10 to
    // 0xFF, which shows that the effect did run.
    EXPECT_EQ(Pixels(gallery.Result()), std::vector<Pixel>{0xFF203040u});
    gallery.ChooseEffect(12);
    // The gallery is never shown, so isVisible() would be false for every bar; isHidden() tells
    // whether this one was hidden on purpose.
    EXPECT_TRUE(gallery.Bar(0)->isHidden()) << "Emboss has no bars";

    gallery.SetPicture(Pattern(30, 20));
    gallery.ChooseEffect(5);
    gallery.Bar(0)->SetValue(100);
    gallery.Flush();
    const auto once = Pixels(gallery.Result());
    // Moves away and back to force a new computation at the same value. It has to start from the
    // handed picture again to match the first result.
    gallery.Bar(0)->SetValue(99);
    gallery.Bar(0)->SetValue(100);
    gallery.Flush();
    EXPECT_EQ(Pixels(gallery.Result()), once) << "previews never accumulate";
    gallery.Bar(0)->Box()->setText(QStringLiteral("9999"));
    QTest::keyClick(gallery.Bar(0)->Box(), Qt::Key_Return);
    EXPECT_EQ(gallery.Bar(0)->Value(), 255);
}

TEST(ToolDialogs, PropertiesAndHistogram)
{
    TPropertiesCTRLForm properties;
    properties.Prepare(Picture(2, 1, {MakePixel(1, 2, 3), MakePixel(1, 2, 3, 0)}), QStringLiteral("a.png"));
    EXPECT_EQ(properties.FileNameLabel()->text(), QStringLiteral("Filename : a.png"));
    EXPECT_EQ(properties.SizeLabel()->text(), QStringLiteral("Size : 2 x 1"));
    // The two pixels differ only in alpha and count as one colour. They take far less than a
    // kilobyte, hence 0kb.
    EXPECT_EQ(properties.ColorsLabel()->text(), QStringLiteral("Colors : 1"));
    EXPECT_EQ(properties.MemoryLabel()->text(), QStringLiteral("Memory : 0kb"));

    THistogramCTRLForm histogram;
    histogram.SetPicture(Uniform(4, 4, MakePixel(0, 0, 100)));
    EXPECT_EQ(histogram.Levels().low, 100);
    EXPECT_EQ(histogram.Levels().gain, 1.0);
    histogram.SetPicture(QImage());
    EXPECT_EQ(histogram.Levels().gain, 1.0) << "an empty picture draws only the surface";
}

} // namespace
} // namespace prismara::editor
