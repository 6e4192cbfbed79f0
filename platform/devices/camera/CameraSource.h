#pragma once

// A camera as the snapshot dialog sees it: it starts, shows frames, hands
// over the latest frame, and says when it is missing, busy or unplugged.
// The Qt Multimedia camera is the real one; ScriptedCameraSource plays
// frames for tests and demonstrations.

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include <QVideoSink>

namespace prismara::devices {

class CameraSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False with errorText() set when no camera exists or it cannot start.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The camera's name, for the dialog's status line.
    virtual QString description() const = 0;
    // The most recent frame (null before the first).
    virtual QImage latestFrame() const = 0;
    // Frames also go to this sink (a preview widget's), or only to
    // latestFrame() and frameArrived when none is set.
    virtual void setPreviewSink(QVideoSink* sink) = 0;

    QString errorText() const { return m_error; }

signals:
    // A new frame is ready (latestFrame()).
    void frameArrived();
    // A camera that stops working (unplugged, taken by another program).
    void failed(const QString& error);

protected:
    void setErrorText(const QString& text) { m_error = text; }

private:
    QString m_error;
};

using CameraFactory = std::function<std::unique_ptr<CameraSource>()>;
// The camera the dialogs open: the first video input of Qt Multimedia
// unless a factory was set (tests set a scripted one).
std::unique_ptr<CameraSource> CreateCamera();
void SetCameraFactory(CameraFactory factory);

} // namespace prismara::devices
