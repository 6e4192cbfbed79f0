/*
 * Finds the backups of a chosen month and restores one of them into the connection's database. The
 * driver decides the path: for PostgreSQL a month is one file whose manifest lists the sets,
 * otherwise it is a name prefix shared by day archives, and the day of the month serves as the
 * set's position. A position from the listing leads the restore back to the same backup, as both
 * build the name through RestoreFileName.
 */
#include "server/backup/RestoreBackup.h"
#include "server/backup/BackupError.h"
#include "server/backup/BackupFiles.h"
#include "server/backup/PgTools.h"
#include "server/backup/SqliteCopy.h"
#include "server/backup/ZipArchive.h"

#include "framework/core/Log.h"
#include "framework/core/TextHelpers.h"
#include "framework/data/Tx11AdoConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace prismara {
namespace {

bool IsPostgres(const ConnectionParams& p)
{
    return p.driver == u"QPSQL";
}

// Day archives "<prefix>DD.Zip" of the month, by day.
QStringList DayArchives(const QString& prefix)
{
    const QFileInfo info(prefix);
    QStringList days;
    // The pattern also matches names without digits, so the two characters after the prefix must
    // read as a day: for 202403, 20240315.Zip is kept and 20240399.Zip is left out.
    for (const QString& name : SortedBackupNames(info.absolutePath(), info.fileName() + QStringLiteral("??.Zip"))) {
        bool ok = false;
        const int day = name.mid(info.fileName().size(), 2).toInt(&ok);
        if (ok && day >= 1 && day <= 31)
            days.append(name);
    }
    return days;
}

// The database entry of a day archive: the live file's own name, else its
// only ".db" entry.
QString DatabaseEntry(const ZipReader& reader, const QString& liveFile, const QString& archive)
{
    const QString own = QFileInfo(liveFile).fileName();
    if (reader.contains(own))
        return own;
    QStringList candidates;
    for (const QString& name : reader.entryNames())
        if (name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive) && !name.contains(u'/'))
            candidates.append(name);
    // With several candidates nothing tells which one is the database, so that case is refused
    // just like having none.
    if (candidates.size() != 1)
        throw BackupError(QStringLiteral("%1 holds no copy of the database %2.").arg(archive, own));
    return candidates.first();
}

} // namespace

QString RestoreFileName(const ConnectionParams& params, const QString& backupFolder, const QString& yearText, int month)
{
    if (IsPostgres(params))
        return MonthFileNameTyped(backupFolder, yearText, month);
    // This is a prefix and not yet a file: year 2024 and month 3 give 202403, and the day and .Zip
    // are added later.
    return WithTrailingSlash(backupFolder) + yearText + IntToStrZeroPad(2, month);
}

bool RestoreFileExists(const ConnectionParams& params, const QString& backupFolder, const QString& yearText, int month)
{
    const QString file = RestoreFileName(params, backupFolder, yearText, month);
    return IsPostgres(params) ? QFileInfo(file).isFile() : !DayArchives(file).isEmpty();
}

QList<TBackupSetInfo> ListBackupSets(const ConnectionParams& params, const QString& backupFolder,
                                     const QString& yearText, int month)
{
    const QString file = RestoreFileName(params, backupFolder, yearText, month);
    if (IsPostgres(params))
        return ReadMonthSets(file);
    QList<TBackupSetInfo> sets;
    const QString folder = QFileInfo(file).absolutePath() + u'/';
    for (const QString& name : DayArchives(file)) {
        TBackupSetInfo set;
        set.Position = name.mid(QFileInfo(file).fileName().size(), 2).toInt();
        set.BackupType = BackupSetFull;
        // The date shown is the archive's modification time, so copying the file without keeping
        // its times changes it.
        set.BackupFinishDate = QFileInfo(folder + name).lastModified();
        set.Entry = folder + name;
        sets.append(set);
    }
    return sets;
}

void RestoreBackupSet(Tx11AdoConnection& conn, const QString& backupFolder, const QString& yearText, int month,
                      int position)
{
    const ConnectionParams params = conn.connectionParams();
    if (params.database.isEmpty())
        throw BackupError(QStringLiteral("No data source is configured to restore into."));
    // Closed before either engine's restore starts, as the PostgreSQL one ends this login's other
    // sessions on the database. Nothing here opens the connection again, whether the restore
    // succeeds or throws.
    conn.Close();
    const QString file = RestoreFileName(params, backupFolder, yearText, month);
    // The folder is deleted with the extracted data when the function ends, also after an
    // exception.
    QTemporaryDir scratch(WithTrailingSlash(backupFolder) + QStringLiteral(".restore-XXXXXX")); // 0700
    if (!scratch.isValid())
        throw BackupError(QStringLiteral("Cannot make a scratch folder in %1").arg(backupFolder));
    if (IsPostgres(params)) {
        const QString dump = scratch.filePath(QStringLiteral("set.dump"));
        ExtractMonthSet(file, position, dump);
        PgRestoreDatabase(params, dump, scratch.path());
    } else {
        // The position is the day here: 5 in March 2024 opens 20240305.Zip.
        const QString archive = file + IntToStrZeroPad(2, position) + QStringLiteral(".Zip");
        const ZipReader reader(archive);
        const QString copy = scratch.filePath(QStringLiteral("copy.db"));
        reader.extractTo(DatabaseEntry(reader, params.database, archive), copy);
        // The check runs on the scratch copy before the live database is written. The other way
        // round, a bad copy would be noticed only after the old data was gone.
        CheckSqliteDatabase(copy, conn.SettingsTableName());
        RestoreSqliteDatabase(copy, params.database);
    }
    WriteLogLine(QStringLiteral("Restore:database %1 restored from %2, set %3").arg(params.database, file).arg(position));
}

} // namespace prismara
