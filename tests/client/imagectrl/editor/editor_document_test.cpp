/*
 * Drives the editor's document without a window: selecting, running commands by word, undoing and
 * pasting, and then the number helpers behind the zoom box and the dialogs. A command works on the
 * selected pixels or on the whole picture, and Undo brings back the one copy taken before the
 * change. Select mode is shared by the whole program and not kept in the document, so it has to be
 * set before a selection can be made. The dialog step is passed in as a function, which lets the
 * tests stand in for an operator who accepts, cancels or fails.
 */
#include "client/imagectrl/editor/EditorDocument.h"
#include "client/imagectrl/editor/clipboard/ImageClipboard.h"
#include "client/imagectrl/editor/dialogs/DialogMath.h"
#include "tests/client/imagectrl/editor/PictureHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace prismara::editor {
namespace {

using namespace testing;

// Gives each test a fresh 6 x 4 picture with select mode on. The mode outlives the document, so
// TearDown switches it off again for the tests that follow.
class EditorDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSelectMode(true);
        doc.SetPicture(Pattern(6, 4));
    }
    void TearDown() override { SetSelectMode(false); }
    EditorDocument doc;
};

TEST_F(EditorDocumentTest, SelectionPixelsRoundInwardAndStayOnThePicture)
{
    struct Case {
        QRectF selection;
        QRect pixels;
    };
    // Left and top round up, right and bottom round down: 0.5 to 3.7 becomes 1 to 3, two pixels
    // wide. The third case is cut at the picture's edge, 6 - 4 = 2. In the last, 2.2 rounds up to
    // 3 and 2.6 down to 2, so no whole pixel is left and the result must equal a default QRect.
    const Case cases[] = {
        {QRectF(QPointF(0.5, 0.5), QPointF(3.7, 2.2)), QRect(1, 1, 2, 1)},
        {QRectF(0, 0, 6, 4), QRect(0, 0, 6, 4)},
        {QRectF(4, 2, 10, 10), QRect(4, 2, 2, 2)},
        {QRectF(QPointF(2.2, 1), QPointF(2.6, 3)), QRect()},
    };
    for (const Case& c : cases) {
        doc.Select(c.selection);
        EXPECT_EQ(doc.SelectionPixels(), c.pixels) << c.selection.x() << "," << c.selection.width();
    }
    // The two corners of a drag may come in either order, and the result is cut to the picture: -3
    // to 9 becomes 0 to 6, and 2 to 9 becomes 2 to 4.
    EXPECT_EQ(DragRectangle(QPointF(5, 3), QPointF(1, 1), QSize(6, 4)), DragRectangle(QPointF(1, 1), QPointF(5, 3), QSize(6, 4)));
    EXPECT_EQ(DragRectangle(QPointF(-3, 2), QPointF(9, 9), QSize(6, 4)), QRectF(0, 2, 6, 2));

    SetSelectMode(false);
    doc.Deselect();
    doc.SelectAll();
    EXPECT_FALSE(doc.Selection()) << "nothing is selected while select mode is off";
}

TEST_F(EditorDocumentTest, CommandsOnTheSelectionAndOneLevelUndo)
{
    const QImage before = doc.Picture();
    doc.Select(QRectF(1, 1, 2, 2));
    // Command words are found whatever their case; other tests use the capital form. The filter
    // names of ApplyNamedFilter, in contrast, must match exactly.
    doc.RunImageCommand(QStringLiteral("invert"));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // The selection covers columns 1 and 2 of rows 1 and 2. Inverting flips the colour
            // bits there and leaves the alpha byte alone.
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            ASSERT_EQ(At(doc.Picture(), x, y), inside ? At(before, x, y) ^ 0x00FFFFFFu : At(before, x, y)) << x << "," << y;
        }
    EXPECT_TRUE(doc.CommandRan());
    EXPECT_TRUE(doc.Modified());
    doc.Undo();
    EXPECT_EQ(Pixels(doc.Picture()), Pixels(before));
    // Undo does not swap the two pictures, so a second call is not a redo.
    doc.Undo();
    EXPECT_EQ(Pixels(doc.Picture()), Pixels(before)) << "a second undo gives the same picture";

    // Direct commands take the undo copy too.
    doc.Deselect();
    doc.RunImageCommand(QStringLiteral("CLEAR"));
    // Each of the changes below is undone before the next one starts, so they can share this
    // cleared picture as the expected result.
    const QImage cleared = doc.Picture();
    doc.Select(QRectF(0, 0, 2, 2));
    doc.Crop();
    EXPECT_EQ(doc.Picture().size(), QSize(2, 2));
    // The old selection was in the coordinates of the larger picture, so cropping drops it.
    EXPECT_FALSE(doc.Selection());
    doc.Undo();
    EXPECT_EQ(Pixels(doc.Picture()), Pixels(cleared)) << "undo after crop";
    doc.Greyscale();
    doc.Undo();
    EXPECT_EQ(Pixels(doc.Picture()), Pixels(cleared)) << "undo after greyscale";
    doc.ReplaceWhole(Uniform(3, 3, 0u));
    doc.Undo();
    EXPECT_EQ(Pixels(doc.Picture()), Pixels(cleared)) << "undo after skew or resize";
}

TEST_F(EditorDocumentTest, DialogResultsFailuresAndUnknownWords)
{
    const QImage before = doc.Picture();
    // The region handed to the dialog step is 2 x 2. It comes back as 9 x 9, but just its first 2
    // x 2 pixels are written, so (5, 3) turns green and (3, 3), one column to the left, stays.
    doc.Select(QRectF(4, 2, 2, 2));
    // A dialog that makes its region larger gives only the top-left part back.
    doc.RunImageCommand(QStringLiteral("Effect"), [](const QString&, QImage& region, const QRect& selection) {
        EXPECT_EQ(selection, QRect(4, 2, 2, 2));
        region = Uniform(9, 9, 0xFF00FF00u);
        return true;
    });
    EXPECT_EQ(At(doc.Picture(), 5, 3), 0xFF00FF00u);
    EXPECT_EQ(At(doc.Picture(), 3, 3), At(before, 3, 3));

    doc.RunImageCommand(QStringLiteral("BINARIZE"), [](const QString&, QImage& region, const QRect&) {
        region.fill(0u);
        // Returning false throws away what was done to the region: it was filled with 0, yet the
        // picture still shows the green from before.
        return false; // Cancel
    });
    EXPECT_EQ(At(doc.Picture(), 5, 3), 0xFF00FF00u);

    const QImage kept = doc.Picture();
    // The exception passes through RunImageCommand to the caller, and the picture is as it was
    // before the command.
    EXPECT_THROW(doc.RunImageCommand(QStringLiteral("TRANSLATE"),
                                     [](const QString&, QImage&, const QRect&) -> bool { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(Pixels(doc.Picture()), Pixels(kept));

    // A word that changes nothing leaves an undo copy equal to the picture, so an Undo after it
    // has no visible effect either.
    doc.RunImageCommand(QStringLiteral("HISTOSTRETCH"));
    EXPECT_EQ(Pixels(doc.Picture()), Pixels(kept));
    EXPECT_EQ(Pixels(doc.UndoCopy()), Pixels(kept));
}

TEST_F(EditorDocumentTest, PasteLandsAtTheSelectionAndMovesIt)
{
    CopyBitmap32ToClipboard(Uniform(3, 3, 0x40AABBCCu));
    // Pasting has to turn select mode on by itself, because the pasted area is then shown as the
    // selection.
    SetSelectMode(false);
    doc.RunImageCommand(QStringLiteral("PASTEFROMCLIPBOARD"));
    EXPECT_TRUE(SelectMode());
    ASSERT_TRUE(doc.Selection());
    EXPECT_EQ(*doc.Selection(), QRectF(0, 0, 3, 3));
    EXPECT_EQ(At(doc.Picture(), 2, 2), 0x40AABBCCu) << "alpha kept";

    // With the paste at (5, 3), just one of the nine pixels falls on the 6 x 4 picture. The
    // picture does not grow, but the selection keeps the full 3 x 3 size.
    doc.Select(QRectF(5, 3, 1, 1));
    doc.RunImageCommand(QStringLiteral("pastefromclipboard"));
    EXPECT_EQ(*doc.Selection(), QRectF(5, 3, 3, 3)) << "the selection may reach beyond the picture";
    EXPECT_EQ(At(doc.Picture(), 5, 3), 0x40AABBCCu);
    EXPECT_EQ(doc.Picture().size(), QSize(6, 4));

    doc.Select(QRectF(0, 0, 2, 1));
    doc.RunImageCommand(QStringLiteral("COPYTOCLIPBOARD"));
    QImage copied;
    ASSERT_TRUE(PasteBitmap32FromClipboard(copied));
    EXPECT_EQ(copied.size(), QSize(2, 1));
}

TEST_F(EditorDocumentTest, DirectCommandsOnTinyPictures)
{
    for (QSize size : {QSize(1, 1), QSize(2, 40)}) {
        doc.SetPicture(Pattern(size.width(), size.height()));
        doc.Deselect();
        // CLEAR comes last, so the check below sees its transparent white. Greyscale then makes
        // the pixel opaque.
        for (const char* word : {"AUTOCONTRAST", "FLIPVERTICAL", "FLIPHORIZONTAL", "BLURMORE", "SHARPEN", "INVERT", "CLEAR"})
            doc.RunImageCommand(QString::fromLatin1(word));
        EXPECT_EQ(Pixels(doc.Picture()), std::vector<Pixel>(std::size_t(size.width() * size.height()), 0x00FFFFFFu));
        doc.Greyscale();
        EXPECT_EQ(At(doc.Picture(), 0, 0), 0xFFFFFFFFu);
    }
}

TEST(EditorZoom, BoxTexts)
{
    // Typed zooms have a floor of 0.1: 5% would be 0.05 and is raised, and text without a number
    // gives the same floor. Arabic digits are read like Latin ones.
    EXPECT_DOUBLE_EQ(ZoomFromBoxText(QStringLiteral("5%")), 0.1);
    EXPECT_DOUBLE_EQ(ZoomFromBoxText(QStringLiteral("abc")), 0.1);
    EXPECT_DOUBLE_EQ(ZoomFromBoxText(QStringLiteral("200%")), 2.0);
    EXPECT_DOUBLE_EQ(ZoomFromBoxText(QStringLiteral("٤٠٠%")), 4.0);
    EXPECT_EQ(ZoomStep(QStringLiteral("1600%"), true), 16.0);
    QString text = QStringLiteral("100%");
    QStringList seen;
    // Stepping down halves the zoom until 12.5%, where it stays. That is a little above the 10%
    // floor for typed text.
    for (int i = 0; i < 4; ++i) {
        text = ZoomBoxText(*ZoomStep(text, false));
        seen << text;
    }
    EXPECT_EQ(seen, (QStringList{"50%", "25%", "12.5%", "12.5%"}));
    // Text that is not a percentage has no next step, so the result is empty and has to be checked
    // before use.
    EXPECT_FALSE(ZoomStep(QStringLiteral("Fit"), true));
    // The fit leaves a margin of 16 pixels: (216 - 16) / 400 is 0.5 across and (116 - 16) / 50 is
    // 2 down, and the smaller one wins. An empty picture gives 1 instead of a division by zero.
    EXPECT_DOUBLE_EQ(FitFactor(QSize(216, 116), QSize(400, 50)), 0.5);
    EXPECT_DOUBLE_EQ(FitFactor(QSize(216, 116), QSize(0, 0)), 1.0);
}

TEST(EditorDialogMath, BoxesResizeSelectionSkew)
{
    // Unreadable text gives the lower bound in both cases here, and a number outside the range is
    // moved to the nearest bound.
    EXPECT_EQ(BoxWholeNumber(QStringLiteral("١٢٣"), 0, 255), 123);
    EXPECT_EQ(BoxWholeNumber(QStringLiteral("abc"), 0, 255), 0);
    EXPECT_EQ(BoxWholeNumber(QStringLiteral("abc"), 10, 255), 10);
    EXPECT_EQ(BoxWholeNumber(QStringLiteral("900"), -255, 255), 255);
    // The Latin point and the Arabic decimal sign are both accepted, but a comma makes the text
    // unreadable and the result empty.
    EXPECT_EQ(BoxDecimal(QStringLiteral("1.5")), 1.5);
    EXPECT_EQ(BoxDecimal(QStringLiteral("١٫٥")), 1.5);
    EXPECT_FALSE(BoxDecimal(QStringLiteral("1,5")));
    EXPECT_FALSE(BoxDecimal(QStringLiteral("x")));

    EXPECT_FALSE(ResizeValues::ForSource(QSize(0, 5)));
    ResizeValues v = *ResizeValues::ForSource(QSize(101, 51));
    // The height is worked out from the source, 51 * 50% = 25.5, and rounds to 26. Taken from the
    // already rounded width it would be 25.
    v.SetWidthPercent(50);
    EXPECT_EQ(v.width, 50) << "50.5 to even";
    EXPECT_EQ(v.height, 26) << "25.5 to even";
    v.SetWidth(202);
    EXPECT_EQ(v.height, 102);
    EXPECT_EQ(v.widthPercent, 200);
    EXPECT_FALSE(v.SetRatio(0));
    // A ratio is width by height, so the height follows at once: 202 / 2 = 101. A ratio of 0 is
    // refused because it would divide by zero.
    EXPECT_TRUE(v.SetRatio(2.0));
    EXPECT_EQ(v.height, 101);
    v.SetWidth(0);
    EXPECT_FALSE(v.Target()) << "a new size of 0 is refused";
    v.SetWidth(200000);
    EXPECT_FALSE(v.Target()) << "beyond the pixel limit";

    // The default is the middle half of the picture: a quarter in from the left and top, 100 / 4 =
    // 25 and 80 / 4 = 20.
    EXPECT_EQ(DefaultSelection(QSize(100, 80)), QRect(25, 20, 50, 40));

    const QImage source = Pattern(10, 8);
    // Corners go clockwise from the top left and name pixel positions, so the last column of a 10
    // wide picture is 9. Corners left in place must give the picture back.
    const QImage same = SkewPicture(source, {QPointF(0, 0), QPointF(9, 0), QPointF(9, 7), QPointF(0, 7)});
    ASSERT_EQ(same.size(), QSize(10, 8));
    EXPECT_EQ(At(same, 4, 4), At(source, 4, 4) | 0u);
    // The canvas spans the corners, from 0 to 15, hence 16 columns. The top edge starts at x = 5
    // and the bottom edge ends at x = 9, so (0, 0) and (15, 7) lie outside the skewed picture.
    const QImage skewed = SkewPicture(source, {QPointF(5, 0), QPointF(15, 0), QPointF(9, 7), QPointF(0, 7)});
    EXPECT_EQ(skewed.size(), QSize(16, 8));
    EXPECT_EQ(ChA(At(skewed, 0, 0)), 0) << "the canvas is transparent";
    EXPECT_EQ(ChA(At(skewed, 15, 7)), 0);
}

} // namespace
} // namespace prismara::editor
