/*
 * Runs a Qt Multimedia camera and keeps its newest video frame for whoever asks. The capture
 * session feeds a sink, either the preview's or a private one, and watchSink() stores each frame
 * from it and emits frameArrived. The session is built on the first start() and kept, so stopping
 * and starting again reuses it.
 */
#include "platform/devices/camera/QtCameraSource.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

namespace prismara::devices {

QtCameraSource::QtCameraSource(const QCameraDevice& device, QObject* parent)
    : CameraSource(parent), m_device(device.isNull() ? QMediaDevices::defaultVideoInput() : device)
{
}

QtCameraSource::~QtCameraSource()
{
    stop();
}

bool QtCameraSource::start()
{
    if (m_device.isNull()) {
        setErrorText(QStringLiteral("No camera"));
        return false;
    }
    if (!m_session) {
        m_session = std::make_unique<QMediaCaptureSession>();
        m_camera = std::make_unique<QCamera>(m_device);
        m_session->setCamera(m_camera.get());
        // Errors that come while the camera runs arrive here; the text is stored before the
        // signal, so errorText() is current for its receivers.
        connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
            setErrorText(text.isEmpty() ? QStringLiteral("The camera stopped working") : text);
            emit failed(errorText());
        });
        // With no preview, frames still need a sink to arrive at. watchSink() sets m_sink, so it
        // has to run before the session is given m_sink below.
        if (!m_sink) {
            m_ownSink = std::make_unique<QVideoSink>();
            watchSink(m_ownSink.get());
        }
        m_session->setVideoSink(m_sink);
    }
    m_camera->start();
    if (m_camera->error() != QCamera::NoError) {
        setErrorText(m_camera->errorString().isEmpty() ? QStringLiteral("The camera cannot start")
                                                       : m_camera->errorString());
        return false;
    }
    return true;
}

void QtCameraSource::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool QtCameraSource::isActive() const
{
    return m_camera && m_camera->isActive();
}

QString QtCameraSource::description() const
{
    return m_device.isNull() ? QStringLiteral("No camera") : m_device.description();
}

QImage QtCameraSource::latestFrame() const
{
    // Converting is costly, so only the frame asked for is converted.
    return m_latest.isValid() ? m_latest.toImage() : QImage();
}

void QtCameraSource::setPreviewSink(QVideoSink* sink)
{
    // Before the first start() there is no session, so the sink is only remembered and start()
    // attaches it.
    watchSink(sink);
    if (m_session)
        m_session->setVideoSink(sink);
}

void QtCameraSource::watchSink(QVideoSink* sink)
{
    // Drops the old sink's connection, so that its frames no longer replace m_latest.
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    m_sink = sink;
    if (sink)
        connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            m_latest = frame;
            emit frameArrived();
        });
}

namespace {

CameraFactory& factory()
{
    // Created on first use, so a factory can be set at any point during start-up.
    static CameraFactory instance;
    return instance;
}

} // namespace

std::unique_ptr<CameraSource> CreateCamera()
{
    // An empty factory counts as none, so setting an empty one brings the default camera back.
    if (factory())
        return factory()();
    return std::make_unique<QtCameraSource>();
}

void SetCameraFactory(CameraFactory f)
{
    factory() = std::move(f);
}

} // namespace prismara::devices
