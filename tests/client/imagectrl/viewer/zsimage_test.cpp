/*
 * Checks the picture loader, the viewer control, its miniature and its slide show with pictures
 * made in memory or read from fixture files. Most viewer tests size the control, load a picture
 * and set a stretch factor, then compare two rectangles: OrigBitmapRect, the part of the picture
 * shown, and CanvasBitmapRect, where it lands on the control. Mouse and key events go straight to
 * the widgets, so selecting, dragging and magnifying run through their real handlers. The slide
 * show test also needs the event loop to run, because the next picture is decoded after
 * ShowPicture has returned.
 */
#include "client/imagectrl/viewer/LoadPictureFile.h"
#include "client/imagectrl/viewer/MinNavigation.h"
#include "client/imagectrl/viewer/ZSImage.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace prismara;

namespace {

// Red and green carry x and y modulo 256 and blue marks the 256-pixel tile, so a part cut from the
// wrong place compares unequal. Pixel (300, 10) gets red 44, green 10 and blue 40.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256 + y / 256) * 40 % 256));
    return image;
}

QString save(const QTemporaryDir& dir, const QString& name, const QImage& image)
{
    const QString path = dir.filePath(name);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions that return
    // void.
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

TEST(LoadPictureFile, AFileThatDoesNotDecodeGivesTheErrorPictureAndFalse)
{
    QTemporaryDir dir;
    QFile text(dir.filePath("note.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QImage picture;
    EXPECT_FALSE(LoadPictureFile(text.fileName(), picture));
    EXPECT_EQ(picture.size(), QSize(300, 300));
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::black));
    // Looks for one strongly red pixel in rows 120 to 149 of the error picture and stops at the
    // first, so the exact shapes drawn there do not matter.
    bool red = false;
    for (int x = 0; x < 300 && !red; ++x)
        for (int y = 120; y < 150 && !red; ++y)
            red = qRed(picture.pixel(x, y)) > 200 && qGreen(picture.pixel(x, y)) < 60;
    EXPECT_TRUE(red);

    // The same QImage is reused, so a good load must replace the error picture left by the failed
    // one.
    EXPECT_TRUE(LoadPictureFile(save(dir, "ok.png", pattern(20, 10)), picture));
    EXPECT_EQ(picture.size(), QSize(20, 10));
}

// The viewer (and the editor, which reads through the same call) shows a
// phone photo upright and refuses documents and cut-off files.
TEST(LoadPictureFile, PhonePhotosUprightDocumentsAndCutOffFilesRefused)
{
    const auto fixture = [](const char* name) { return QStringLiteral(PRISMARA_PICTURE_TEST_DATA "/") + QLatin1String(name); };
    QImage picture;
    for (const char* name : {"exif-3.jpg", "exif-6.jpg", "exif-8.jpg"}) {
        ASSERT_TRUE(LoadPictureFile(fixture(name), picture)) << name;
        EXPECT_EQ(picture.size(), QSize(64, 32)) << name;
        // The size alone would miss a picture left upside down, which is 64 by 32 as well; the red
        // near the top left corner catches that.
        EXPECT_GT(qRed(picture.pixel(8, 4)), 200) << name;
    }
    for (const char* name : {"postscript.jpg", "truncated.jpg"}) {
        EXPECT_FALSE(LoadPictureFile(fixture(name), picture)) << name;
        EXPECT_EQ(picture.size(), QSize(300, 300)) << name;   // the error picture
    }
}

TEST(ZSImage, FitNeverEnlargesASmallPictureAndCentresIt)
{
    TZSImage viewer;
    viewer.resize(585, 551);
    viewer.LoadBitmap(pattern(100, 100));
    // Centred with the half pixel dropped: (585 - 100) / 2 gives 242 and (551 - 100) / 2 gives
    // 225.
    EXPECT_EQ(viewer.CanvasBitmapRect(), QRect(242, 225, 100, 100));
    EXPECT_EQ(viewer.OrigBitmapRect(), QRect(0, 0, 100, 100));

    viewer.Enlarge = true;
    viewer.Margin = 20;
    // Loaded again so that the fit is worked out with the new settings. The margin counts on both
    // sides: the width would allow (585 - 40) / 100 = 5.45, and the smaller factor wins.
    viewer.LoadBitmap(pattern(100, 100));
    // (551 - 40) / 100: the height decides.
    EXPECT_NEAR(viewer.Zoom(), 5.11, 0.001);
    EXPECT_EQ(viewer.CanvasBitmapRect().height(), 511);
}

TEST(ZSImage, ZoomTwoShowsHalfTheControlAndPanningStopsAtTheEdges)
{
    TZSImage viewer;
    viewer.resize(400, 300);
    viewer.LoadBitmap(pattern(2000, 1500));
    viewer.SetStretchFactor(2);
    // At factor 2 the 400 by 300 control holds 200 by 150 picture pixels, centred at (2000 - 200)
    // / 2 = 900 and (1500 - 150) / 2 = 675.
    EXPECT_EQ(viewer.OrigBitmapRect(), QRect(900, 675, 200, 150));
    EXPECT_EQ(viewer.CanvasBitmapRect(), QRect(0, 0, 400, 300));

    viewer.PanBy(QPoint(50, -30));
    // The offset counts in picture pixels whatever the zoom: 50 to the right moves the left edge
    // from 900 to 850, not to 875.
    EXPECT_EQ(viewer.OrigBitmapRect().topLeft(), QPoint(850, 705));
    for (int i = 0; i < 40; ++i)
        viewer.PanBy(QPoint(100, 100));
    EXPECT_EQ(viewer.OrigBitmapRect().topLeft(), QPoint(0, 0));
    for (int i = 0; i < 40; ++i)
        viewer.PanBy(QPoint(-100, -100));
    // The last possible origin is the picture size less the part shown: 2000 - 200 and 1500 - 150.
    EXPECT_EQ(viewer.OrigBitmapRect(), QRect(1800, 1350, 200, 150));

    viewer.SetStretchFactor(-3);
    // A negative factor is clamped to 0, which fits the whole picture into the control.
    EXPECT_EQ(viewer.StretchFactor(), 0);
    EXPECT_EQ(viewer.OrigBitmapRect().size(), QSize(2000, 1500));
}

TEST(ZSImage, PanningByDragWithSpaceHeld)
{
    TZSImage viewer;
    viewer.resize(400, 300);
    viewer.show();
    viewer.LoadBitmap(pattern(2000, 1500));
    viewer.SetStretchFactor(1);
    const QPoint before = viewer.OrigBitmapRect().topLeft();
    QTest::keyPress(&viewer, Qt::Key_Space);
    QTest::mousePress(&viewer, Qt::LeftButton, {}, QPoint(200, 150));
    // Built by hand so that the move reports the left button as held, as Qt does during a drag.
    // The picture follows the pointer 50 left and 30 up, so the part shown moves 50 right and 30
    // down.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 120), QPointF(150, 120), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&viewer, &move);
    QTest::mouseRelease(&viewer, Qt::LeftButton, {}, QPoint(150, 120));
    QTest::keyRelease(&viewer, Qt::Key_Space);
    EXPECT_EQ(viewer.OrigBitmapRect().topLeft(), before + QPoint(50, 30));
}

TEST(ZSImage, SelectionMapsToPictureCropsAndStaysOnTheControl)
{
    TZSImage viewer;
    viewer.resize(400, 300);
    viewer.show();
    const QImage picture = pattern(800, 600);
    viewer.LoadBitmap(picture);
    viewer.SetStretchFactor(1);   // shows 200..599 x 150..449
    viewer.SetSelectionActive(true);

    // Drawn with the mouse, and dragged far out of the control.
    QTest::mousePress(&viewer, Qt::LeftButton, {}, QPoint(10, 20));
    QMouseEvent out(QEvent::MouseMove, QPointF(5000, -300), QPointF(5000, -300), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&viewer, &out);
    QTest::mouseRelease(&viewer, Qt::LeftButton, {}, QPoint(399, 0));
    // The drag is clamped to the control's last column and first row, and the corners are put in
    // order because it went upwards.
    EXPECT_EQ(viewer.SelectionFrame(), QRect(QPoint(10, 0), QPoint(399, 20)));

    viewer.SetSelectionFrame(QRect(10, 20, 100, 50));
    QRect part, canvas;
    ASSERT_TRUE(viewer.SelectionToPicture(part, canvas));
    EXPECT_EQ(canvas, QRect(10, 20, 100, 50));
    // At factor 1 the picture part is the frame shifted by the view's origin: 10 + 200 and 20 +
    // 150.
    EXPECT_EQ(part, QRect(210, 170, 100, 50));

    // Moving keeps the size, clamped to the control.
    QTest::mousePress(&viewer, Qt::LeftButton, {}, QPoint(50, 40));
    QMouseEvent far(QEvent::MouseMove, QPointF(2000, 2000), QPointF(2000, 2000), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&viewer, &far);
    QTest::mouseRelease(&viewer, Qt::LeftButton, {}, QPoint(399, 299));
    // The press fell inside the frame, so it is moved, not redrawn; it stops at 400 - 100 and 300
    // - 50.
    EXPECT_EQ(viewer.SelectionFrame(), QRect(300, 250, 100, 50));

    viewer.SetSelectionFrame(QRect(10, 20, 100, 50));
    QTemporaryDir dir;
    ASSERT_TRUE(viewer.CropToSelection(dir.filePath("crop.bmp")));
    EXPECT_EQ(viewer.Picture(), picture.copy(210, 170, 100, 50));
    QImage written;
    ASSERT_TRUE(LoadPictureFile(dir.filePath("crop.bmp"), written));
    // QImage compares unequal when the formats differ, so the loaded file is converted first.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), picture.copy(210, 170, 100, 50));

    viewer.ClearSelection();
    EXPECT_FALSE(viewer.SelectionToPicture(part, canvas));
    EXPECT_FALSE(viewer.CropToSelection(QString()));
}

TEST(ZSImage, TheMiniatureMovesTheViewOnlyWhenPartIsHidden)
{
    TZSImage viewer;
    viewer.resize(400, 300);
    viewer.LoadBitmap(pattern(1300, 1300));
    TMinNavigation mini;
    mini.SetImage(&viewer);
    EXPECT_NEAR(mini.Scale(), 0.1, 1e-9);
    EXPECT_EQ(mini.MiniatureRect(), QRect(5, 5, 130, 130));
    const QRect fitted = viewer.OrigBitmapRect();
    QTest::mouseClick(&mini, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(viewer.OrigBitmapRect(), fitted);

    viewer.SetStretchFactor(1);
    QTest::mouseClick(&mini, Qt::LeftButton, {}, QPoint(135, 135));
    // The click is on the picture's far corner, (135 - 5) / 0.1 = 1300, and the view stops at 1300
    // - 400 and 1300 - 300.
    EXPECT_EQ(viewer.OrigBitmapRect(), QRect(900, 1000, 400, 300));
}

TEST(SlideShow, PrefetchesTheNextPictureFreesBehindAndDropsADecodeOfAClearedList)
{
    QTemporaryDir dir;
    TZSImage viewer;
    viewer.resize(200, 200);
    TzsiSlideShow& show = viewer.SlideShow();
    // Each picture has its own width, 300 to 302, which tells later which entry is shown.
    for (int i = 0; i < 3; ++i)
        show.Add(save(dir, QStringLiteral("p%1.png").arg(i), pattern(300 + i, 200)));

    ASSERT_TRUE(viewer.ShowPicture(0, 1, 0));
    EXPECT_EQ(viewer.Picture().width(), 300);
    EXPECT_FALSE(show.Cached(0));   // behind 0: the shown copy is all that stays
    ASSERT_TRUE(QTest::qWaitFor([&] { return show.Cached(1); }, 5000));
    EXPECT_FALSE(show.Cached(2));

    ASSERT_TRUE(viewer.ShowPicture(1, 1, 1));
    EXPECT_EQ(viewer.Picture().width(), 301);
    // A decode of entry 2 runs; the list is cleared and filled anew.
    show.Clear();
    EXPECT_EQ(show.Current(), -1);
    show.Add(save(dir, "other.png", pattern(50, 50)));
    show.Add(save(dir, "other2.png", pattern(60, 60)));
    show.Add(save(dir, "other3.png", pattern(70, 70)));
    // Lets the event loop run so that a late result for the old entry 2 can arrive; it must not
    // fill slot 2 of the new list.
    QTest::qWait(200);
    EXPECT_FALSE(show.Cached(2));
    ASSERT_TRUE(viewer.ShowPicture(2, 0, -1));
    EXPECT_EQ(viewer.Picture().width(), 70);
    EXPECT_FALSE(viewer.ShowPicture(3, 1, 1));

    show.SetEffectTimeOnShow(5000);
    EXPECT_EQ(show.EffectTimeOnShow(), 2400u);
}

TEST(ZSImage, TheMagnifierEnlargesAroundThePointWhileTheButtonIsDown)
{
    TZSImage viewer;
    viewer.resize(300, 300);
    viewer.show();
    QImage picture(600, 600, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Stripes make the enlargement visible; on plain white the lens would look like its
    // surroundings.
    for (int y = 0; y < 600; y += 4)
        for (int x = 0; x < 600; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    viewer.LoadBitmap(picture);   // fitted at half size
    viewer.MagnifierFactor = 2;
    viewer.MagnifierSize = 100;
    viewer.SetMagnifierActivated(true);
    const QImage plain = viewer.grab().toImage();
    QTest::mousePress(&viewer, Qt::LeftButton, {}, QPoint(150, 150));
    const QImage lens = viewer.grab().toImage();
    QTest::mouseRelease(&viewer, Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_NE(plain, lens);
    // Outside the lens nothing changed.
    EXPECT_EQ(plain.copy(0, 0, 60, 60), lens.copy(0, 0, 60, 60));
    EXPECT_EQ(viewer.grab().toImage(), plain);
}
