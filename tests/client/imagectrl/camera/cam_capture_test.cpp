#include "client/imagectrl/camera/CamCaptureForm.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/core/AppPaths.h"
#include "framework/ui/Headless.h"
#include "platform/devices/camera/ScriptedCameraSource.h"
#include "platform/imaging/PictureFiles.h"
#include "tests/support/AppFolderFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace prismara;
using devices::ScriptedCameraSource;

namespace {

// Four colour bands: few colours, so the GIF keeps them exactly.
QImage frame(QColor left)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 80; ++x)
            image.setPixelColor(x, y, y < 60 ? left : QColor(Qt::blue));
    return image;
}

class CamCaptureTest : public AppFolderTest {
protected:
    static void SetUpTestSuite() { SetHeadless(true); }
    void TearDown() override
    {
        devices::SetCameraFactory({});
        AppFolderTest::TearDown();
    }
    static void useCamera(ScriptedCameraSource::Behaviour behaviour, QList<QImage> frames = {frame(Qt::red)})
    {
        devices::SetCameraFactory([behaviour, frames] {
            return std::make_unique<ScriptedCameraSource>(frames, behaviour, 20);
        });
    }
    static void whenShown(std::function<void(TCamCaptureForm&)> check)
    {
        auto* wait = new QTimer;
        QObject::connect(wait, &QTimer::timeout, [wait, check] {
            auto* form = qobject_cast<TCamCaptureForm*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            wait->stop();
            wait->deleteLater();
            check(*form);
        });
        wait->start(10);
    }
};

} // namespace

TEST_F(CamCaptureTest, OkWithoutCaptureReturnsAGifEqualToTheFrame)
{
    useCamera(ScriptedCameraSource::Behaviour::Frames);
    QString file;
    whenShown([](TCamCaptureForm& form) { form.BtnOk()->click(); });
    ASSERT_TRUE(ExecuteCamCapture(file));
    EXPECT_EQ(QFileInfo(file).suffix(), "GIF");
    EXPECT_TRUE(file.startsWith(TempFolder()));
    EXPECT_EQ(imaging::readPictureFile(file).convertToFormat(QImage::Format_RGB32), frame(Qt::red));
}

TEST_F(CamCaptureTest, TheLastOfSeveralCapturesIsReturned)
{
    useCamera(ScriptedCameraSource::Behaviour::Frames, {frame(Qt::red), frame(Qt::green)});
    TCamCaptureForm form;
    form.show();
    ASSERT_TRUE(form.BtnCapture()->isEnabled());
    form.BtnCapture()->click();
    const QImage first = imaging::readPictureFile(form.SnapshotFile());
    QTest::qWait(60);
    form.BtnCapture()->click();
    const QImage last = imaging::readPictureFile(form.SnapshotFile());
    form.BtnOk()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(imaging::readPictureFile(form.ResultFile()).convertToFormat(QImage::Format_RGB32),
              last.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(first == frame(Qt::red) || first == frame(Qt::green));
}

TEST_F(CamCaptureTest, NoBusyOrUnpluggedCamerasAreReportedAndNeverGiveTrueWithoutAFile)
{
    struct Case {
        ScriptedCameraSource::Behaviour behaviour;
        const char* shown;
    };
    for (const Case c : {Case{ScriptedCameraSource::Behaviour::NoCamera, "No camera"},
                         Case{ScriptedCameraSource::Behaviour::Busy, "in use by another program"}}) {
        useCamera(c.behaviour);
        QString file = "stale";
        whenShown([&](TCamCaptureForm& form) {
            EXPECT_TRUE(form.StatusText().contains(c.shown)) << form.StatusText().toStdString();
            EXPECT_FALSE(form.BtnCapture()->isEnabled());
            EXPECT_FALSE(form.BtnOk()->isEnabled());
            form.BtnOk()->click();
            form.BtnCancel()->click();
        });
        EXPECT_FALSE(ExecuteCamCapture(file));
        EXPECT_TRUE(file.isEmpty());
    }

    ScriptedCameraSource* source = nullptr;
    devices::SetCameraFactory([&source] {
        auto camera = std::make_unique<ScriptedCameraSource>(QList<QImage>{frame(Qt::red)},
                                                             ScriptedCameraSource::Behaviour::Frames, 20);
        source = camera.get();
        return camera;
    });
    TCamCaptureForm form;
    form.show();
    source->unplug();
    EXPECT_TRUE(form.StatusText().contains("unplugged"));
    EXPECT_FALSE(form.BtnOk()->isEnabled());
}
