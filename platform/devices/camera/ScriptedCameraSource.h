#pragma once

// A camera that plays given frames in a loop, for tests and demonstrations
// where no camera exists. It can also play the failures of a real one: no
// camera, a camera busy in another program, a camera unplugged while in use.

#include "platform/devices/camera/CameraSource.h"

#include <QList>
#include <QPointer>
#include <QTimer>

namespace prismara::devices {

class ScriptedCameraSource : public CameraSource {
    Q_OBJECT
public:
    enum class Behaviour { Frames, NoCamera, Busy };

    explicit ScriptedCameraSource(QList<QImage> frames, Behaviour behaviour = Behaviour::Frames,
                                  int intervalMs = 40, QObject* parent = nullptr);

    bool start() override;
    void stop() override;
    bool isActive() const override { return m_timer.isActive(); }
    QString description() const override;
    QImage latestFrame() const override;
    void setPreviewSink(QVideoSink* sink) override { m_sink = sink; }

    // The camera disappears while running.
    void unplug();
    // Frames shown so far.
    int framesShown() const { return m_shown; }

private:
    void showNext();

    QList<QImage> m_frames;
    Behaviour m_behaviour;
    QTimer m_timer;
    QPointer<QVideoSink> m_sink;
    int m_next = 0;
    int m_shown = 0;
    QImage m_latest;
};

} // namespace prismara::devices
