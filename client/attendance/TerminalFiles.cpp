/*
 * Names the terminal folders under the program folder and runs the shared transaction-file
 * functions against Trans/. NewTerminalReadFile joins the current minute's stem to ".Tmp" and
 * passes it to NewTransFileName.
 */
#include "client/attendance/TerminalFiles.h"

#include "framework/core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace prismara {

QString TransFolder() { return AppFolder() + QStringLiteral("Trans/"); }
QString ProgTransFolder() { return AppFolder() + QStringLiteral("ProgTrans/"); }
QString PhotoFolder() { return AppFolder() + QStringLiteral("Photo/"); }
QString ClockDataFolder() { return AppFolder() + QStringLiteral("Clock-Data/"); }

bool EnsureTerminalFolders()
{
    bool ok = true;
    // mkpath comes before ok in the &&, so one folder that fails does not keep the rest from being
    // tried.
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

QString NewTerminalReadFile()
{
    return NewTransFileName(TransStem() + QStringLiteral(".Tmp"));
}

void RemoveIfEmpty(const QString& fileName)
{
    const QFileInfo info(fileName);
    // isFile() keeps a missing name or a folder out of the removal.
    if (!fileName.isEmpty() && info.isFile() && info.size() == 0)
        QFile::remove(fileName);
}

} // namespace prismara
