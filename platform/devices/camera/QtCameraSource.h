#pragma once

// The system's camera through Qt Multimedia (V4L2 through GStreamer). Frames
// are taken from a QVideoSink as they arrive: Qt 6.4's still-capture path
// needs a GStreamer element Debian's plugin packages do not ship.

#include "platform/devices/camera/CameraSource.h"

#include <QCameraDevice>
#include <QPointer>
#include <QVideoFrame>

class QCamera;
class QMediaCaptureSession;

namespace prismara::devices {

class QtCameraSource : public CameraSource {
    Q_OBJECT
public:
    // The default camera, or device when it is not null.
    explicit QtCameraSource(const QCameraDevice& device = {}, QObject* parent = nullptr);
    ~QtCameraSource() override;

    bool start() override;
    void stop() override;
    bool isActive() const override;
    QString description() const override;
    QImage latestFrame() const override;
    void setPreviewSink(QVideoSink* sink) override;

private:
    void watchSink(QVideoSink* sink);

    QCameraDevice m_device;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_ownSink;
    QPointer<QVideoSink> m_sink;
    QVideoFrame m_latest;
};

} // namespace prismara::devices
