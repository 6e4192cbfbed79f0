/*
 * Keeps the server's files to its own user in two ways: a process-wide umask for what is created
 * later, and a pass over what already exists. It also takes the first-run password out of the INI
 * file. The umask does not touch existing files, so both steps are needed.
 */
#include "server/app/FileModes.h"

#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "server/app/DatedLog.h"
#include "server/datasource/ConnectionSettings.h"
#include "server/schema/FirstAdministrator.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace prismara {

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute bit too, or its owner could not enter it.
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// Missing files are skipped, so callers can name files that may not exist.
void RestrictFile(const QString& path)
{
    if (QFileInfo(path).isFile())
        QFile::setPermissions(path, kOwnerFile);
}

void RestrictTree(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    QFile::setPermissions(folder, kOwnerFolder);
    // Hidden entries are included. Symbolic links are left out because setPermissions follows a
    // link and would change a target outside the tree.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        QFile::setPermissions(entry.filePath(), entry.isDir() ? kOwnerFolder : kOwnerFile);
    }
}

} // namespace

void UseOwnerOnlyModes()
{
    ::umask(077);
}

void RestrictServerFiles(const QString& database)
{
    RestrictFile(IniFileName());
    RestrictFile(DatabaseIniFileName());
    RestrictFile(LogFileName());
    RestrictTree(AppFolder() + QStringLiteral("Data"));
    RestrictTree(AppFolder() + QStringLiteral("Files"));
    RestrictTree(TempRootFolder());
    if (!database.isEmpty()) {
        QFile::setPermissions(QFileInfo(database).absolutePath(), kOwnerFolder);
        // SQLite keeps recent pages in these side files next to the database, so they need the
        // same mode. Which of them exist depends on the journal mode.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            RestrictFile(database + suffix);
    }
}

// Call it only once the administrator exists, as the password cannot be read from the INI file
// afterwards. False means either that there was none or that removing it failed; only the failure
// is logged.
bool ForgetFirstRunPassword()
{
    const QString section = QString::fromLatin1(kFirstRunSection);
    IniFile ini(IniFileName());
    if (!ini.keyNames(section).contains(QStringLiteral("Password"), Qt::CaseInsensitive))
        return false;
    try {
        ini.deleteKey(section, QStringLiteral("Password"));
    } catch (const IniError& e) {
        WriteDatedLogLine(QStringLiteral("Cannot remove the [FirstRun] password from the INI file: ")
                          + QString::fromUtf8(e.what()));
        return false;
    }
    WriteDatedLogLine(QStringLiteral("The first administrator exists: removed the [FirstRun] password from the INI file"));
    return true;
}

} // namespace prismara
