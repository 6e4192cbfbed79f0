/*
 * Supplies the names and password for a new database's first administrator, taking each from the
 * INI file with the built-in defaults behind it.
 */
#include "server/schema/FirstAdministrator.h"

#include "framework/core/IniSettings.h"

namespace prismara {

FirstAdministrator DefaultFirstAdministrator()
{
    return {QStringLiteral("Administrators المديرين"), QStringLiteral("Admin"), QStringLiteral("123")};
}

FirstAdministrator ReadFirstAdministrator()
{
    const FirstAdministrator def = DefaultFirstAdministrator();
    const QString section = QString::fromLatin1(kFirstRunSection);
    // Each key falls back by itself: an INI section with only UserName keeps the default group
    // name and password.
    return {ReadIniSetting(section, QStringLiteral("GroupName"), def.groupName).toString(),
            ReadIniSetting(section, QStringLiteral("UserName"), def.userName).toString(),
            ReadIniSetting(section, QStringLiteral("Password"), def.password).toString()};
}

} // namespace prismara
