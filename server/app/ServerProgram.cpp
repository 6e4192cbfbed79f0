/*
 * Runs the server's life in one fixed order: process settings, optional tray window, ports,
 * transports, database, event loop, then the way back down. The ports are bound before the
 * database is touched, so a port in use ends the start early, yet calls are taken only after the
 * database is open. Failures inside Run() become exit codes, and exceptions it lets through are
 * reported by RunServerProgram(), which returns ExitStartFailed.
 */
#include "server/app/ServerProgram.h"

#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/Headless.h"
#include "framework/ui/Messages.h"
#include "platform/rpc/RpcError.h"
#include "server/app/DatedLog.h"
#include "server/app/FileModes.h"
#include "server/app/ServerContainer.h"
#include "server/app/ServerMainForm.h"
#include "server/app/ServerPorts.h"
#include "server/app/SignalWatcher.h"
#include "server/app/StartupConnection.h"
#include "server/app/TempSweeper.h"
#include "server/app/Tx11SystemTray.h"
#include "server/backup/DailyBackup.h"
#include "common/settings/UploadKey.h"
#include "server/core/DataModule.h"
#include "server/creation/DatabaseCreation.h"
#include "server/datasource/ConnectionSettings.h"
#include "server/security/LoginThrottle.h"
#include "server/security/PasswordWork.h"
#include "server/documents/PendingUploads.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

namespace prismara {

namespace {

// Serves both as the timer's interval and as the sweep's second argument, so a change here affects
// the two together.
constexpr int kTempTimerMs = 50000;

QString MissingPortsText()
{
    return QStringLiteral("No server ports are configured. Set [Port] TCP (and HTTP, 0 for none) in %1.")
        .arg(IniFileName());
}

// Needs a container whose Start() succeeded, as it asks the server itself for the ports. The flush
// matters when standard output is a pipe: the line would otherwise sit in the buffer while a
// supervising process waits for it.
void SayReady(const TServerContainer& container)
{
    const QString line = QStringLiteral("Server started: TCP %1, HTTP %2")
                             .arg(container.Server()->tcpPort())
                             .arg(container.Server()->httpPort());
    WriteDatedLogLine(line);
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int Run()
{
    // Every session has a thread; with one malloc arena per thread, memory
    // freed by ended sessions stays with the process, and a flood of
    // short-lived anonymous sessions grew it by hundreds of MB. A few arenas
    // keep it flat at no measurable cost to the calls.
    ::mallopt(M_ARENA_MAX, 4);
    // Without this, closing a dialog opened from the tray menu could count as closing the last
    // window and end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);  // the main window is never shown
    QApplication::setApplicationDisplayName(QStringLiteral("طباعة الكروت Prismara Printer"));
    UseOwnerOnlyModes();
    InitAppPaths();
    QDir().mkpath(TempFolder());
    const int language = ReadIniSetting(QStringLiteral("Language"), QStringLiteral("LastLanguage"), 0).toInt();
    // Only 1 selects right to left; a missing or other value gives left to right.
    QApplication::setLayoutDirection(language == 1 ? Qt::RightToLeft : Qt::LeftToRight);

    // The tray menu is the operator's way in, so a desktop without a tray is treated as headless
    // too.
    const bool headless = IsHeadless() || !Tx11SystemTray::Available();
    SetHeadless(headless);
    if (!headless)
        InstallMessageBoxErrorReporter();

    // Settings the sessions share read-only, read once before any session exists.
    DM().Settings.uploadKey = UploadKeySetting();
    SetLoginDelayLimits(ReadLoginDelayLimits());
    SetPasswordWorkLimits(ReadPasswordWorkLimits());
    SetPendingUploadQuotaBytes(ReadPendingUploadQuotaBytes());
    ReturnLargeBlocksToTheSystem();
    // Stays null when headless; the reset() near the end is harmless then.
    std::unique_ptr<TServerMainForm> mainForm;
    if (!headless) {
        mainForm = std::make_unique<TServerMainForm>();
        mainForm->SysTray()->Show();
    }
    TServerContainer container;

    int tcp = 0, http = 0;
    if (!ReadServerPorts(tcp, http)) {
        if (headless) {
            ReportStartupProblem(MissingPortsText());
            return ExitMissingSettings;
        }
        return ExitStartFailed;  // the dialog was cancelled
    }
    ServerEndpoint endpoint = ReadServerEndpoint();
    endpoint.tcpPort = tcp;
    endpoint.httpPort = http;
    container.SetEndpoint(endpoint);
    try {
        // Only transport errors are handled here. Other exceptions pass up to RunServerProgram().
        container.Start();
    } catch (const rpc::RpcError& e) {
        WriteDatedLogLine(e.message());
        ShowServerStartError();
        return ExitStartFailed;
    }

    const StartupOutcome outcome = StartupConnection();
    if (outcome != StartupOutcome::Opened) {
        // The ports are already bound at this point, so they are released before leaving.
        container.Stop();
        return outcome == StartupOutcome::MissingSettings ? ExitMissingSettings : ExitStartFailed;
    }

    const TMMConnectionSettings& source = CurrentDataSource();
    RestrictServerFiles(source.Engine == EngineSqliteFile ? SqliteFileOf(source) : QString());
    ForgetFirstRunPassword();

    // The older single-server setting's start-up backup (nothing otherwise).
    StartupBackup();

    // A signal that arrives before exec() waits as a byte in the socket and is handled once the
    // loop runs, when quit() can take effect.
    SignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &SignalWatcher::Terminate, qApp, [](int number) {
        WriteDatedLogLine(QStringLiteral("Stopping on signal %1").arg(number));
        QApplication::quit();
    });
    QTimer tempTimer;
    QObject::connect(&tempTimer, &QTimer::timeout, [] { SweepTempFolder(TempFolder(), kTempTimerMs); });
    tempTimer.start(kTempTimerMs);

    container.AcceptCalls();
    SayReady(container);
    const int loopCode = QApplication::exec();
    // A loop code of 3 is passed on so that the service unit restarts the program; any other code,
    // such as 0 from quit(), becomes 0.
    const int exitCode = loopCode == ExitRestartAfterRestore ? ExitRestartAfterRestore : ExitClean;

    // Sessions end before the connection closes, so that calls which finish within the stop's
    // bound do not lose the database midway.
    container.Stop();
    DM().Conn.Close();
    mainForm.reset();
    WriteDatedLogLine(QStringLiteral("Server stopped"));
    if (container.CallsLeftRunning() > 0) {
        // A call that outlasted the stop still uses the program's objects:
        // the process ends here instead of tearing them down under it.
        std::fflush(nullptr);
        // _Exit() runs no destructors or exit handlers and does not promise to flush stdio, hence
        // the flush just before it.
        std::_Exit(exitCode);
    }
    return exitCode;
}

} // namespace

void ChooseHeadlessPlatform()
{
    // All three variables must be empty: an explicit platform wins, and with a display present the
    // choice is left to Qt.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int RunServerProgram()
{
    try {
        return Run();
    } catch (const std::exception& e) {
        ReportStartupProblem(QStringLiteral("LoadImages:") + QString::fromUtf8(e.what()));
    } catch (...) {
        ReportStartupProblem(QStringLiteral("LoadImages:unknown error"));
    }
    // Run()'s local objects, the container among them, are already destroyed when a handler has
    // run; the connection belongs to DM() and is closed separately.
    DM().Conn.Close();
    return ExitStartFailed;
}

} // namespace prismara
