#pragma once
#include <QString>

namespace prismara {

// The program's own folders. Everything a program keeps locally (INI file,
// .LOG file, Temp, Reports, Skins) lives under AppFolder(): the folder named by
// the environment variable PRISMARA_HOME when it is set, else the folder of the
// running executable. All folder names end with '/'.
QString AppFolder();
QString ExeBaseName();   // executable file name without folder and extension
QString IniFileName();   // AppFolder() + ExeBaseName() + ".ini"
QString LogFileName();   // AppFolder() + ExeBaseName() + ".LOG"
QString ReportsFolder(); // AppFolder() + "Reports/"
QString TempFolder();    // AppFolder() + "Temp/", or ProcessTempFolder() once kept per process
QString TempRootFolder();    // AppFolder() + "Temp/" always
QString ProcessTempFolder(); // TempRootFolder() + this process's id + "/"
QString SkinsFolder();   // AppFolder() + "Skins/"
QString ButtonsFolder(); // AppFolder() + "Graphics/Buttons/"

// Start-up steps of both programs: seeds the C random generator and fixes
// the folders above. Idempotent; call before the first form exists.
void InitAppPaths();

// Programs that may run several times from one folder (the client) keep
// their temporary files apart: TempFolder() becomes ProcessTempFolder(), so
// one copy emptying its Temp folder never deletes another copy's files.
void KeepTempFilesPerProcess(bool on = true);

// Tests point the program folder somewhere else. An empty text goes back to
// the normal rule (PRISMARA_HOME, else the executable's folder).
void SetAppFolderForTesting(const QString& folder);

} // namespace prismara
