/*
 * Builds the backup folder's file names, creates the folder, and rotates old files out of it. The
 * names start with zero-padded year, month and day, so text order is date order; KeepNewestFiles()
 * depends on this when it deletes from the front of SortedBackupNames(). The current date comes
 * from BackupToday(), which a replaceable function can override for the whole process.
 */
#include "server/backup/BackupFiles.h"
#include "server/backup/BackupError.h"

#include "framework/core/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace prismara {
namespace {

const QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// Guards the function TodayOverride() hands out by reference, so take it before each use.
// BackupToday() calls the override while holding this non-recursive mutex; an override that calls
// BackupToday() itself would deadlock.
QMutex todayMutex;
std::function<QDate()>& TodayOverride()
{
    static std::function<QDate()> today;
    return today;
}

} // namespace

QString WithTrailingSlash(const QString& folder)
{
    // "/a//" is chopped to "/a" and becomes "/a/". The size test keeps "/" as it is, and an empty
    // folder also gives "/".
    QString f = folder;
    while (f.endsWith(u'/') && f.size() > 1)
        f.chop(1);
    return f.endsWith(u'/') ? f : f + u'/';
}

QString DayArchiveName(const QString& folder, const QDate& day)
{
    return WithTrailingSlash(folder) + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".Zip");
}

QString MonthFileName(const QString& folder, int year, int month)
{
    // Year 2024 and month 3 give "202403.bak"; without the padding, month 10 would sort before
    // month 3.
    return WithTrailingSlash(folder) + IntToStrZeroPad(4, year) + IntToStrZeroPad(2, month) + QStringLiteral(".bak");
}

QString MonthFileNameTyped(const QString& folder, const QString& yearText, int month)
{
    return WithTrailingSlash(folder) + yearText + IntToStrZeroPad(2, month) + QStringLiteral(".bak");
}

void EnsureBackupFolder(const QString& folder)
{
    const QString path = WithTrailingSlash(folder);
    // A folder that is there already keeps its own permissions.
    if (QFileInfo(path).isDir())
        return;
    QDir dir(path);
    // One level, as before: a missing parent is the operator's mistake to see.
    if (!QDir().mkdir(dir.absolutePath(), kOwnerFolder))
        throw BackupError(QStringLiteral("Cannot create the backup folder %1").arg(path));
}

void MakeOwnerOnly(const QString& fileName)
{
    QFile::setPermissions(fileName, kOwnerFile);
}

QStringList SortedBackupNames(const QString& folder, const QString& mask)
{
    QDir dir(WithTrailingSlash(folder));
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setNameFilters({mask});
    dir.setSorting(QDir::NoSort);
    QStringList names = dir.entryList();
    names.sort(Qt::CaseSensitive);
    return names;
}

void KeepNewestFiles(int count, const QString& folder, const QString& mask)
{
    if (count < 1)
        return;
    QStringList names = SortedBackupNames(folder, mask);
    const QString path = WithTrailingSlash(folder);
    // With count 3 and five names, the first two go. A failed delete throws at once and leaves the
    // later names untouched.
    while (names.size() > count) {
        QFile file(path + names.first());
        if (!file.remove())
            throw BackupError(QStringLiteral("Cannot delete the old backup %1: %2").arg(file.fileName(), file.errorString()));
        names.removeFirst();
    }
}

QDate BackupToday()
{
    const QMutexLocker lock(&todayMutex);
    return TodayOverride() ? TodayOverride()() : QDate::currentDate();
}

bool BackupTodayIsSet()
{
    const QMutexLocker lock(&todayMutex);
    return bool(TodayOverride());
}

void SetBackupTodayForTesting(std::function<QDate()> today)
{
    const QMutexLocker lock(&todayMutex);
    TodayOverride() = std::move(today);
}

} // namespace prismara
