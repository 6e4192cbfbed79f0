#pragma once
// SIGTERM and SIGINT (systemd stop, Ctrl+C) end the program the orderly way:
// the handler only writes a byte to a pipe; the main thread reads it and
// asks the event loop to finish.
#include <QObject>

class QSocketNotifier;

namespace prismara {

class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

signals:
    void Terminate(int signalNumber);

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace prismara
