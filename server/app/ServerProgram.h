#pragma once
// The server program from start to end: folders, language, the hidden main
// window with its tray icon (or headless, with the log in its place), the
// ports, the transports, the database, the Temp timer, the event loop, and
// the orderly end on "Shut down", SIGTERM or SIGINT.
namespace prismara {

// Exit codes of the program.
enum ServerExitCode {
    ExitClean = 0,
    ExitStartFailed = 1,     // a port in use, no database, the dialogs cancelled
    ExitMissingSettings = 2, // headless with no ports or no data source
    ExitRestartAfterRestore = 3, // a restore ended it: the service unit starts it again
};

// Picks the offscreen platform when there is no display; call before the
// QApplication exists.
void ChooseHeadlessPlatform();

// Everything after the QApplication exists; returns the exit code.
int RunServerProgram();

} // namespace prismara
