/*
 * Tests the picture editing dialog in two ways: through ExecuteEditImage, which blocks until the
 * dialog closes, and on a form built directly, whose buttons and viewer are worked step by step.
 * For the blocking calls whenShown is armed first and acts on the dialog from inside its event
 * loop. Edits add new files to the viewer's slide show list, and Ok returns the current entry.
 * Camera mode is run with a shell script in place of a camera program, which drops pictures into a
 * watched folder.
 */
#include "client/imagectrl/viewer/CameraFolder.h"
#include "client/imagectrl/viewer/FormEditImage.h"
#include "client/imagectrl/viewer/ZSImage.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/Headless.h"
#include "platform/imaging/PictureFiles.h"
#include "tests/support/AppFolderFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace prismara;

namespace {

class EditImageTest : public AppFolderTest {
protected:
    static void SetUpTestSuite() { SetHeadless(true); }

    // Writes a white picture with a dark red block in the top left, a third of the width by half
    // the height: 30 x 30 for the default 90 x 60. The block is off centre, so a turn or a
    // mirroring changes the pixels. Its colour is not pure red, which the test of the drawn marks
    // relies on.
    QString picture(const QString& name, QSize size = {90, 60})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int x = 0; x < size.width() / 3; ++x)
            for (int y = 0; y < size.height() / 2; ++y)
                image.setPixel(x, y, qRgb(200, 30, 30));
        const QString path = folder() + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Runs check on the modal dialog once it is up (opening may run events).
    static void whenShown(std::function<void(TFormEditImage&)> check)
    {
        // Call this before the blocking call. The timer looks every 10 ms, and its lambda holds
        // copies because this function has returned long before it fires.
        auto* wait = new QTimer;
        QObject::connect(wait, &QTimer::timeout, [wait, check] {
            auto* form = qobject_cast<TFormEditImage*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            // Stopped before check runs: check may process events itself, and another timeout
            // would then run it twice.
            wait->stop();
            // The timer is deleted later, not here, because this code is still running inside its
            // own signal.
            wait->deleteLater();
            check(*form);
        });
        wait->start(10);
    }
};

} // namespace

TEST_F(EditImageTest, TurningRightTwiceThenOkReturnsTheSecondNewBmp)
{
    const QString source = picture("photo.png");
    QString file = source;
    QStringList list;
    // Capturing by reference is sound because ExecuteEditImage does not return until the dialog
    // has closed.
    whenShown([&](TFormEditImage& form) {
        form.BtnRotateRight()->click();
        form.BtnRotateRight()->click();
        // Copied while the dialog is still open: the source, the first turn and the second, three
        // entries in all.
        list = form.ZSImage()->SlideShow().Files();
        form.BtnOk()->click();
    });
    ASSERT_TRUE(ExecuteEditImage(file, false));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(file, list[2]);
    EXPECT_TRUE(file.endsWith(".bmp"));
    // The result lies in the Temp folder, so the source picture is not written over.
    EXPECT_TRUE(file.startsWith(TempFolder()));
    const QImage original = imaging::readPictureFile(source).convertToFormat(QImage::Format_RGB32);
    // Two quarter turns make 180 degrees, the same as mirroring both across and down.
    EXPECT_EQ(imaging::readPictureFile(file).convertToFormat(QImage::Format_RGB32), original.mirrored(true, true));
}

TEST_F(EditImageTest, CancelAndAMissingFileReturnFalseAndNoName)
{
    QString file = picture("photo.png");
    whenShown([](TFormEditImage& form) { form.BtnCancel()->click(); });
    EXPECT_FALSE(ExecuteEditImage(file, false));
    EXPECT_TRUE(file.isEmpty());
    file = folder() + "missing.png";
    // No whenShown is armed here: for a missing file the call has to come back by itself.
    EXPECT_FALSE(ExecuteEditImage(file, false));
    EXPECT_TRUE(file.isEmpty());
}

TEST_F(EditImageTest, ZoomToolsCropAndTheErrorPicture)
{
    TFormEditImage form{QString(), QString()};
    form.show();
    form.AddAndShow(picture("photo.png", {400, 300}));
    // Space is the viewer's pan key: it presses no button.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Space);
    EXPECT_TRUE(form.isVisible());
    // A turn would have added a second entry, so a count of 1 shows that Space did not set one
    // off.
    EXPECT_EQ(form.ZSImage()->SlideShow().Count(), 1);
    // Slider position 6 stands for 150%, a factor of 1.5. Position 0 is the fit-to-screen setting,
    // whose factor reads 0.
    form.TBStretchFactor()->setValue(6);
    EXPECT_EQ(form.LabelStretchFactor()->text(), "150%");
    EXPECT_DOUBLE_EQ(form.ZSImage()->StretchFactor(), 1.5);
    form.TBStretchFactor()->setValue(0);
    EXPECT_EQ(form.LabelStretchFactor()->text(), QString::fromUtf8("Taille écran"));
    EXPECT_DOUBLE_EQ(form.ZSImage()->StretchFactor(), 0);

    form.SelResizeableBtn()->click();
    EXPECT_TRUE(form.ZSImage()->SelectionActive());
    EXPECT_TRUE(form.ResizeBtn()->isEnabled());
    // The two tools exclude each other: turning the magnifier on releases the selection button,
    // ends the selection and so disables the crop button.
    form.MagnifierBtn()->click();
    EXPECT_FALSE(form.SelResizeableBtn()->isChecked());
    EXPECT_FALSE(form.ZSImage()->SelectionActive());
    EXPECT_TRUE(form.ZSImage()->MagnifierActivated());
    EXPECT_FALSE(form.ResizeBtn()->isEnabled());

    form.SelResizeableBtn()->click();
    const QRect canvas = form.ZSImage()->CanvasBitmapRect();
    // The canvas rectangle is where the picture is drawn in the viewer, whatever its scale. Half
    // of it each way therefore crops 400 x 300 to 200 x 150.
    form.ZSImage()->SetSelectionFrame(QRect(canvas.topLeft(), canvas.size() / 2));
    form.ResizeBtn()->click();
    EXPECT_EQ(form.ZSImage()->SlideShow().Count(), 2);
    EXPECT_EQ(form.ZSImage()->Picture().size(), QSize(200, 150));
    // Entry 0 is the source; the crop is entry 1 and already exists on disk.
    EXPECT_TRUE(QFile::exists(form.ZSImage()->SlideShow().FileName(1)));

    // A file that does not decode: shown as the error picture, Ok refused.
    QFile text(folder() + "broken.jpg");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("garbage");
    text.close();
    form.AddAndShow(text.fileName());
    // 300 x 300 is the size of the error picture that stands in for the undecodable file.
    EXPECT_EQ(form.ZSImage()->Picture().size(), QSize(300, 300));
    form.BtnOk()->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.ResultFile().isEmpty());
    // Steps back from the broken file, entry 2, to the crop, entry 1, which Ok accepts.
    form.BtnGoBack()->click();
    form.BtnOk()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.ResultFile(), form.ZSImage()->SlideShow().FileName(1));
}

TEST_F(EditImageTest, OnlyASafeCameraFolderIsAccepted)
{
    QTemporaryDir own;
    // The Temp folder is created first, so that it is refused for what it is and not for being
    // missing.
    QDir().mkpath(TempFolder());
    struct Case {
        QString folder;
        bool ok;
    };
    // Refused are an empty, relative or missing path, the root, the home folder and the
    // application's own folders. A separate existing folder passes, with or without a slash at the
    // end.
    const Case cases[] = {
        {QString(), false}, {"relative/folder", false}, {own.path() + "/missing", false}, {"/", false},
        {QDir::homePath(), false}, {AppFolder(), false}, {TempFolder(), false}, {own.path(), true},
        {own.path() + "/", true},
    };
    for (const Case& c : cases) {
        QString message;
        EXPECT_EQ(CheckCameraFolder(c.folder, message), c.ok) << c.folder.toStdString();
        // The message is filled exactly when the folder is refused.
        EXPECT_EQ(message.isEmpty(), c.ok);
    }

    // No program: false at once; an unsafe folder: false, nothing deleted.
    QString file = "x";
    EXPECT_FALSE(ExecuteEditImage(file, true));
    EXPECT_TRUE(file.isEmpty());
    // The program is one that exists, so the folder is what makes the call fail.
    WriteIniSetting("GenSetting", "CameraFileExe", "/bin/true");
    WriteIniSetting("GenSetting", "CameraImageFolder", AppFolder());
    // Camera mode clears old pictures from its folder, as the next test shows, so this file would
    // be at risk if the application folder were accepted.
    QFile keep(AppFolder() + "keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    EXPECT_FALSE(ExecuteEditImage(file, true));
    EXPECT_TRUE(QFile::exists(AppFolder() + "keep.txt"));
}

TEST_F(EditImageTest, CameraModeShowsEachPictureOnceItIsWholeAndOkReturnsTheThird)
{
    QTemporaryDir cameraFolder;
    // A leftover from before the session, which has to be gone by the time the dialog is up.
    QFile old(cameraFolder.filePath("old.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // Three PNGs, each written in two parts with a pause between them.
    QStringList sources;
    // The widths are 120, 130 and 140, so the final comparison can tell the three pictures apart.
    for (int i = 0; i < 3; ++i)
        sources << picture(QStringLiteral("shot%1.png").arg(i), QSize(120 + i * 10, 80));
    QString script = "#!/bin/sh\nsleep 0.3\n";
    for (int i = 0; i < 3; ++i) {
        const QString target = cameraFolder.filePath(QStringLiteral("IMG_%1.png").arg(i));
        // The first 200 bytes go out, then everything from byte 201 on is appended, since tail
        // counts from 1; the finished file is an exact copy. The 0.6 second pause spans several
        // looks at the folder at the 100 ms interval set below, so a half-written file is there to
        // be seen.
        script += QStringLiteral("head -c 200 '%1' > '%2'\nsleep 0.6\ntail -c +201 '%1' >> '%2'\nsleep 0.6\n")
                      .arg(sources[i], target);
    }
    const QString program = folder() + "camera.sh";
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    // Without the owner's execute right the script could not be started.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteIniSetting("GenSetting", "CameraFileExe", program);
    WriteIniSetting("GenSetting", "CameraImageFolder", cameraFolder.path());

    QStringList shown;
    bool oldDeleted = false;
    whenShown([&](TFormEditImage& form) {
        oldDeleted = !QFile::exists(cameraFolder.filePath("old.png"));
        form.SetWatchInterval(100);
        // A child of the form, so the timer goes away with the dialog.
        auto* poll = new QTimer(&form);
        QObject::connect(poll, &QTimer::timeout, &form, [&form, &shown, poll] {
            TzsiSlideShow& list = form.ZSImage()->SlideShow();
            // Notes a name only when the current picture changes. Polling every 20 ms is quicker
            // than the 100 ms watch, so a picture is not missed between two looks.
            if (list.Current() >= 0 && (shown.isEmpty() || shown.last() != list.FileName(list.Current())))
                shown << list.FileName(list.Current());
            // Waits until the third picture is both listed and current, because Ok returns the
            // current one.
            if (list.Count() == 3 && list.Current() == 2) {
                poll->stop();
                form.BtnOk()->click();
            }
        });
        poll->start(20);
        // A way out if the pictures do not arrive: Cancel makes ExecuteEditImage return false, so
        // the test fails instead of hanging. The script itself needs about 0.3 + 3 x 1.2 = 3.9
        // seconds.
        QTimer::singleShot(15000, &form, [&form] { form.BtnCancel()->click(); });
    });
    QString result;
    ASSERT_TRUE(ExecuteEditImage(result, true));
    EXPECT_TRUE(oldDeleted);
    // The camera's own file is returned, not a copy in the Temp folder.
    EXPECT_EQ(result, cameraFolder.filePath("IMG_2.png"));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], cameraFolder.filePath("IMG_0.png"));
    EXPECT_EQ(imaging::readPictureFile(result).convertToFormat(QImage::Format_RGB32),
              imaging::readPictureFile(sources[2]).convertToFormat(QImage::Format_RGB32));
}

TEST_F(EditImageTest, TheDrawingSelectionPaintsRedMarksThatATurnKeeps)
{
    TFormEditImage form{QString(), QString()};
    form.show();
    form.AddAndShow(picture("white.png", {400, 300}));
    form.SelMagneticBtn()->click();
    EXPECT_TRUE(form.ZSImage()->SelectionActive());
    // Unlike the resizeable selection, this one does not offer cropping.
    EXPECT_FALSE(form.ResizeBtn()->isEnabled());
    TZSImage* viewer = form.ZSImage();
    const QPoint centre = viewer->CanvasBitmapRect().center();
    // A small frame drawn, then dragged over the picture.
    QTest::mousePress(viewer, Qt::LeftButton, {}, centre);
    // Built by hand so that the move carries the left button as held down, which makes it a drag.
    QMouseEvent grow(QEvent::MouseMove, QPointF(centre + QPoint(10, 10)), QPointF(centre + QPoint(10, 10)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(viewer, &grow);
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, centre + QPoint(10, 10));
    QTest::mousePress(viewer, Qt::LeftButton, {}, centre + QPoint(20, 5));
    QMouseEvent drag(QEvent::MouseMove, QPointF(centre + QPoint(40, 5)), QPointF(centre + QPoint(40, 5)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(viewer, &drag);
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, centre + QPoint(40, 5));
    // Counts pure red only; the test picture's own block is (200, 30, 30) and does not add to the
    // number.
    const auto redPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(255, 0, 0);
        return count;
    };
    const int marked = redPixels(viewer->Picture());
    EXPECT_GT(marked, 50);
    form.BtnRotateRight()->click();
    // Entry 1 is the file the turn saved. An equal count shows that the marks went into it and
    // that the quarter turn moved pixels without blending them.
    EXPECT_EQ(redPixels(imaging::readPictureFile(viewer->SlideShow().FileName(1)).convertToFormat(QImage::Format_RGB32)),
              marked);
}
