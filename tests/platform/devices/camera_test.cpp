/*
 * Exercises cameras without hardware: a scripted one plays given pictures or refuses to start, and
 * the system one is tried only where no camera exists. Frames go to the latest frame, the preview
 * sink and a signal, while a refused start returns false and leaves its reason in errorText. The
 * last test swaps the factory that CreateCamera draws on.
 */
#include "platform/devices/camera/QtCameraSource.h"
#include "platform/devices/camera/ScriptedCameraSource.h"

#include <QMediaDevices>
#include <QSignalSpy>
#include <QVideoSink>
#include <gtest/gtest.h>

using namespace prismara::devices;

TEST(ScriptedCamera, FramesReachTheLatestFrameAndThePreviewSink)
{
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(64, 48, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ScriptedCameraSource camera({red, blue}, ScriptedCameraSource::Behaviour::Frames, 10);
    QVideoSink sink;
    camera.setPreviewSink(&sink);
    QSignalSpy frames(&camera, &CameraSource::frameArrived);
    ASSERT_TRUE(camera.start());
    // The first picture is there as soon as start returns, before the event loop has run.
    EXPECT_EQ(camera.latestFrame().pixel(5, 5), red.pixel(5, 5));
    // Waiting runs the event loop, which lets the second picture arrive.
    ASSERT_TRUE(frames.wait(2000));
    EXPECT_EQ(camera.latestFrame().pixel(5, 5), blue.pixel(5, 5));
    const QImage shown = sink.videoFrame().toImage();
    EXPECT_EQ(shown.size(), QSize(64, 48));
    EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(Qt::blue));

    QSignalSpy failed(&camera, &CameraSource::failed);
    camera.unplug();
    // Checked without waiting, so unplug has to emit the signal before it returns.
    EXPECT_EQ(failed.size(), 1);
    EXPECT_FALSE(camera.isActive());
}

TEST(ScriptedCamera, MissingAndBusyCamerasRefuseToStartWithAReason)
{
    ScriptedCameraSource none({}, ScriptedCameraSource::Behaviour::NoCamera);
    EXPECT_FALSE(none.start());
    EXPECT_EQ(none.errorText(), "No camera");
    ScriptedCameraSource busy({QImage(4, 4, QImage::Format_RGB32)}, ScriptedCameraSource::Behaviour::Busy);
    EXPECT_FALSE(busy.start());
    EXPECT_TRUE(busy.errorText().contains("in use"));
}

TEST(QtCamera, WithoutACameraStartFailsWithNoCamera)
{
    // With a real device start could succeed, and the expectations below would not apply.
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    QtCameraSource camera;
    EXPECT_FALSE(camera.start());
    EXPECT_EQ(camera.errorText(), "No camera");
    EXPECT_EQ(camera.description(), "No camera");
}

TEST(CameraFactory, ASetFactoryReplacesTheSystemCamera)
{
    SetCameraFactory([] {
        return std::make_unique<ScriptedCameraSource>(QList<QImage>{}, ScriptedCameraSource::Behaviour::Busy);
    });
    EXPECT_EQ(CreateCamera()->description(), "Scripted camera");
    // An empty factory brings the system camera back. The setting outlives this test, so leaving
    // the scripted one in place would affect later callers of CreateCamera.
    SetCameraFactory({});
    EXPECT_NE(dynamic_cast<QtCameraSource*>(CreateCamera().get()), nullptr);
}
