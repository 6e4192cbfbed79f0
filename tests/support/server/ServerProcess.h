#pragma once
// The real server program, started for one test: a temporary program folder
// with a preset INI (fresh SQLite database, first administrator Admin/123),
// headless, on a free loopback port; stopped with SIGTERM.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace prismara::testing {

// Points the client INI section Connection at a server on loopback.
void PointClientAt(quint16 tcpPort);

class ServerProcess {
public:
    ServerProcess();
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // True once the server said it is ready; else output() tells why.
    bool started() const { return started_; }
    quint16 tcpPort() const { return port_; }
    QString output() const { return output_; }
    QString databaseFile() const;

    // Points the client INI section Connection at this server.
    void writeClientIni() const;

private:
    bool waitUntilReady(int timeoutMs);

    QTemporaryDir home_;
    QProcess process_;
    quint16 port_ = 0;
    QString output_;
    bool started_ = false;
};

} // namespace prismara::testing
