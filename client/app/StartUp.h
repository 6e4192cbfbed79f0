#pragma once
#include <functional>

class QWidget;

namespace prismara {

// How the program ends when the start-up cannot go on (no connection,
// version mismatch, login refused) or the user chose to end it. The program
// ends the process; tests record the call instead.
using ProgramEnder = std::function<void()>;
void SetProgramEnder(ProgramEnder ender);
void EndProgram();

// Asks the server for the database kind and keeps it in the INI section
// AppDBType; false when there is no connection or no data source.
bool DetectDatabaseType(QWidget* owner);

// Connects, offering the connection dialog after each failure, until the
// connection opens (true) or the dialog is cancelled (false).
bool ConnectWithRetry(QWidget* owner);

// The start-up sequence: database kind, connection, version check, login.
// True when the operator is logged in; otherwise the program was told to end.
bool RunStartUpSequence(QWidget* owner);

// The language of the interface from the INI (Global/GUI: 1 Arabic).
bool IniSaysArabic();

} // namespace prismara
