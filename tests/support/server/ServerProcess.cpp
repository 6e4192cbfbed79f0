/*
 * Runs the real server program as a child process and points client settings at it. The
 * constructor does the whole start: it picks a port, writes the INI, launches the program and
 * blocks until its output reports readiness or a minute passes. Failure is recorded rather than
 * thrown, so a test checks started() before using the server.
 */
#include "ServerProcess.h"

#include "framework/core/IniSettings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <csignal>

namespace prismara::testing {

namespace {

quint16 FreeLoopbackPort()
{
    // Binding to port 0 makes the system choose a port; the probe releases it on return so the
    // server can bind it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

ServerProcess::ServerProcess() : port_(FreeLoopbackPort())
{
    QFile ini(home_.filePath(QStringLiteral("PrismaraPrinterServer.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Port]\nTCP=%1\nHTTP=0\nAddress=127.0.0.1\n"
                             "[Startup]\nCreateDefault=True\n"
                             "[FirstRun]\nUserName=Admin\nPassword=123\n")
                  .arg(port_)
                  .toUtf8());
    ini.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PRISMARA_HOME"), home_.path() + QLatin1Char('/'));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(env);
    // Error output is merged in, so waitUntilReady sees both streams and output() can explain a
    // failed start.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(PRISMARA_SERVER_EXECUTABLE), {});
    started_ = waitUntilReady(60000);
}

ServerProcess::~ServerProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(20000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool ServerProcess::waitUntilReady(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The wait is at least 1 ms, because a negative value would mean waiting without limit.
        if (!process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (process_.state() == QProcess::NotRunning)
                break;
            continue;
        }
        // Output is collected across reads, so a ready message split between two chunks is still
        // found.
        output_ += QString::fromUtf8(process_.readAll());
        if (output_.contains(QStringLiteral("Server started")))
            return true;
    }
    output_ += QString::fromUtf8(process_.readAll());
    return false;
}

QString ServerProcess::databaseFile() const
{
    return home_.filePath(QStringLiteral("Data/Prismara.db"));
}

void PointClientAt(quint16 tcpPort)
{
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("Type"), 0);
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("TCP"), int(tcpPort));
}

void ServerProcess::writeClientIni() const
{
    PointClientAt(port_);
}

} // namespace prismara::testing
