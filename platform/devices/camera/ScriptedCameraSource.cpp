/*
 * Plays a list of images as if a camera delivered them. start() either refuses with an error text
 * or shows one frame at once and leaves the rest to m_timer, whose ticks call showNext(). m_next
 * and m_latest survive stop(), so a later start() goes on with the following image and
 * latestFrame() still returns the last one shown.
 */
#include "platform/devices/camera/ScriptedCameraSource.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>

namespace prismara::devices {

namespace {

// Qt 6.4 has no QVideoFrame from a QImage: copy the rows into a mapped frame.
QVideoFrame toVideoFrame(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(argb.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int rowBytes = argb.width() * 4;
    // The copy goes row by row because the mapped frame may pad its lines, so its stride need not
    // equal rowBytes.
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), argb.constScanLine(y), rowBytes);
    frame.unmap();
    return frame;
}

} // namespace

ScriptedCameraSource::ScriptedCameraSource(QList<QImage> frames, Behaviour behaviour, int intervalMs, QObject* parent)
    : CameraSource(parent), m_frames(std::move(frames)), m_behaviour(behaviour)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ScriptedCameraSource::showNext);
}

bool ScriptedCameraSource::start()
{
    switch (m_behaviour) {
    case Behaviour::NoCamera:
        setErrorText(QStringLiteral("No camera"));
        return false;
    case Behaviour::Busy:
        setErrorText(QStringLiteral("The camera is in use by another program"));
        return false;
    case Behaviour::Frames:
        break;
    }
    if (m_frames.isEmpty()) {
        setErrorText(QStringLiteral("No camera"));
        return false;
    }
    // The first frame does not wait for the timer: after a successful start(), latestFrame()
    // already has the first image.
    showNext();
    m_timer.start();
    return true;
}

void ScriptedCameraSource::stop()
{
    m_timer.stop();
}

QString ScriptedCameraSource::description() const
{
    return m_behaviour == Behaviour::NoCamera ? QStringLiteral("No camera") : QStringLiteral("Scripted camera");
}

QImage ScriptedCameraSource::latestFrame() const
{
    return m_latest;
}

void ScriptedCameraSource::unplug()
{
    // The timer stops and the text is set before the signal, so a directly connected receiver sees
    // isActive() false and can read errorText().
    m_timer.stop();
    setErrorText(QStringLiteral("The camera was unplugged"));
    emit failed(errorText());
}

void ScriptedCameraSource::showNext()
{
    // Needs a non-empty m_frames, which start() checks before the timer runs. With three images
    // m_next goes 0, 1, 2, 0. m_latest is set before frameArrived(), so a receiver that asks for
    // latestFrame() gets this frame.
    m_latest = m_frames[m_next];
    m_next = (m_next + 1) % int(m_frames.size());
    ++m_shown;
    if (m_sink)
        m_sink->setVideoFrame(toVideoFrame(m_latest));
    emit frameArrived();
}

} // namespace prismara::devices
