#pragma once
// Direct reads and writes of a server's SQLite file, for checking what the
// client stored through the server.
#include <QString>

namespace prismara::testing {

int SettingsRowCount(const QString& databaseFile);
QString SettingValue(const QString& databaseFile, int id);
// Runs one statement; throws on failure.
void ExecSql(const QString& databaseFile, const QString& sql);

} // namespace prismara::testing
