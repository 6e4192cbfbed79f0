/*
 * Collects the names and password for the first administrator, reading each setting on its own so
 * that one can be given while the others keep their defaults.
 */
#include "server/app/FirstAdmin.h"

#include "framework/core/IniSettings.h"

namespace prismara {

FirstAdmin DefaultFirstAdmin()
{
    const QString section = QStringLiteral("FirstAdmin");
    FirstAdmin a;
    a.groupName = ReadIniSetting(section, QStringLiteral("GroupName"), QStringLiteral("Administrators المديرين")).toString();
    a.userName = ReadIniSetting(section, QStringLiteral("UserName"), QStringLiteral("Admin")).toString();
    a.password = ReadIniSetting(section, QStringLiteral("Password"), QStringLiteral("123")).toString();
    return a;
}

} // namespace prismara
