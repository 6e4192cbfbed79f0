#pragma once
// The start-up's data-source step: read the current data source (or make
// one: the preset default, or the language question and the connection
// wizard), run the schema upgrade and open the data module's connection.
#include <QString>

namespace prismara {

enum class StartupOutcome {
    Opened,           // DM().Conn is open
    Failed,           // reported; the program ends
    MissingSettings,  // headless with nothing configured; reported
};

StartupOutcome StartupConnection();

// The preset path of a fresh machine: INI section `Startup`, key
// `CreateDefault` True. Makes (or adopts, when the file is there already)
// the SQLite data source `DefaultName` (default "Prismara") in `DataPath`
// (default the folder Data/ of the program folder), with the first
// administrator of ReadFirstAdministrator() (INI section FirstRun), and
// names it in the INI file.
bool CreateDefaultRequested();
bool CreateDefaultDataSource();

// What a headless first start says when nothing tells it which database to use.
QString MissingDataSourceText();

} // namespace prismara
