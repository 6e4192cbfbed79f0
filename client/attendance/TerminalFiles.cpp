#include "client/attendance/TerminalFiles.h"

#include "framework/core/AppPaths.h"

#include <QDir>

namespace prismara {

QString TransFolder() { return AppFolder() + QStringLiteral("Trans/"); }
QString ProgTransFolder() { return AppFolder() + QStringLiteral("ProgTrans/"); }
QString PhotoFolder() { return AppFolder() + QStringLiteral("Photo/"); }
QString ClockDataFolder() { return AppFolder() + QStringLiteral("Clock-Data/"); }

bool EnsureTerminalFolders()
{
    bool ok = true;
    for (const QString& folder : {TransFolder(), ProgTransFolder(), PhotoFolder(), ClockDataFolder()})
        ok = QDir().mkpath(folder) && ok;
    return ok;
}

QString NewTransFileName(const QString& base)
{
    return terminals::NewTransFileNameIn(TransFolder(), base);
}

QString TransStem()
{
    return terminals::TransFileStem(TransFolder(), QDateTime::currentDateTime());
}

} // namespace prismara
