/*
 * Works out the program folder and executable name once, keeps them in a shared record and builds
 * the other paths from them as plain text. A mutex guards that record. It is not recursive, so a
 * function holding it must not call AppFolder() or anything built on it. Whichever path function
 * runs first fills the record, so InitAppPaths() is not required for correct paths.
 */
#include "framework/core/AppPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>

namespace prismara {
namespace {

struct Paths {
    bool ready = false;
    bool tempPerProcess = false;
    QString folder;
    QString baseName;
};

QMutex& pathsMutex()
{
    static QMutex mutex;
    return mutex;
}

Paths& paths()
{
    // A local static is created on first use, so even initialisers of other globals can ask for a
    // path.
    static Paths p;
    return p;
}

QString withSlash(const QString& folder)
{
    // Makes the path absolute and tidy: "/opt/a/../b/" becomes "/opt/b", then gains its slash. The
    // root "/" already ends in one and is not doubled.
    QString f = QDir::cleanPath(QDir(folder).absolutePath());
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString executablePath()
{
    // Before the application object exists Qt cannot tell; the kernel can.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Caller holds pathsMutex().
void ensureReady(Paths& p)
{
    // Later changes to PRISMARA_HOME have no effect once the record is filled.
    if (p.ready)
        return;
    const QFileInfo exe(executablePath());
    // Removes the last suffix only: "tool.v2.bin" gives "tool.v2".
    p.baseName = exe.completeBaseName();
    const QString home = qEnvironmentVariable("PRISMARA_HOME");
    p.folder = withSlash(home.isEmpty() ? exe.absolutePath() : home);
    p.ready = true;
}

QString underAppFolder(const char* sub)
{
    return AppFolder() + QLatin1String(sub);
}

} // namespace

QString AppFolder()
{
    QMutexLocker lock(&pathsMutex());
    ensureReady(paths());
    return paths().folder;
}

QString ExeBaseName()
{
    QMutexLocker lock(&pathsMutex());
    ensureReady(paths());
    return paths().baseName;
}

QString IniFileName() { return AppFolder() + ExeBaseName() + QStringLiteral(".ini"); }
QString LogFileName() { return AppFolder() + ExeBaseName() + QStringLiteral(".LOG"); }
QString ReportsFolder() { return underAppFolder("Reports/"); }
QString TempRootFolder() { return underAppFolder("Temp/"); }

QString ProcessTempFolder()
{
    return TempRootFolder() + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('/');
}

QString TempFolder()
{
    bool perProcess = false;
    {
        // The lock covers just the flag and ends with this block, because both functions called
        // below lock the same mutex again through AppFolder().
        QMutexLocker lock(&pathsMutex());
        perProcess = paths().tempPerProcess;
    }
    return perProcess ? ProcessTempFolder() : TempRootFolder();
}

void KeepTempFilesPerProcess(bool on)
{
    QMutexLocker lock(&pathsMutex());
    paths().tempPerProcess = on;
}

QString SkinsFolder() { return underAppFolder("Skins/"); }
QString ButtonsFolder() { return underAppFolder("Graphics/Buttons/"); }

void InitAppPaths()
{
    static bool seeded = false;
    // Taken before the test of seeded, so two threads cannot both seed.
    QMutexLocker lock(&pathsMutex());
    if (!seeded) {
        std::srand(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
        seeded = true;
    }
    ensureReady(paths());
}

void SetAppFolderForTesting(const QString& folder)
{
    QMutexLocker lock(&pathsMutex());
    Paths& p = paths();
    // Forces the normal rule to run again, which drops a folder set by an earlier call; a given
    // folder then replaces the result.
    p.ready = false;
    ensureReady(p);
    if (!folder.isEmpty())
        p.folder = withSlash(folder);
}

} // namespace prismara
