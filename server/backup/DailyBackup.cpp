/*
 * Decides at start-up whether a backup is due and takes it. StartupBackupCheck() loads the
 * settings and hands over to DailyBackup(), which zips a database file once a day or adds a dump
 * set to the month file of a PostgreSQL database. StartupBackup() is a second entry that reads its
 * rows directly, also archives the storage folder and saves the date itself. Both share
 * BackupSqlServerDatabase(), which moves the last-backup date forward after a success. Old files
 * are rotated out after the new backup exists.
 */
#include "server/backup/DailyBackup.h"
#include "server/backup/ArchieveBackup.h"
#include "server/backup/BackupError.h"
#include "server/backup/BackupFiles.h"
#include "server/backup/BackupSettings.h"
#include "server/backup/FormBackup.h"
#include "server/backup/MonthFile.h"
#include "server/backup/PgTools.h"
#include "server/backup/SqliteCopy.h"
#include "server/backup/ZipArchive.h"

#include "framework/core/IniSettings.h"
#include "framework/core/IntDates.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/core/TextHelpers.h"
#include "framework/data/Tx11AdoConnection.h"
#include "framework/ui/Messages.h"
#include "server/core/DataModule.h"
#include "server/datasource/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace prismara {
namespace {

void LogBackup(const QString& text)
{
    WriteLogLine(QStringLiteral("Backup:") + text);
}

// A failure the operator must see: the error box (the log when headless), and the log.
void ReportBackupFailure(const QString& text)
{
    LogBackup(text);
    ShowError(text);
}

bool IsPostgres(const ConnectionParams& p)
{
    return p.driver == u"QPSQL";
}

QDateTime BackupNow()
{
    // The day can be overridden through BackupToday(), but the time of day is the real clock's.
    return QDateTime(BackupToday(), QTime::currentTime());
}

} // namespace

QDateTime GetServerDate(Tx11AdoConnection& conn)
{
    QSqlQuery query = conn.ExecuteSQL(QStringLiteral("Select getdate()"));
    if (!query.next())
        throw BackupError(QStringLiteral("The database server gave no date."));
    const QDateTime server = query.value(0).toDateTime();
    // An overridden day replaces the server's date and keeps the server's time, so month names and
    // date checks follow the override as well.
    return BackupTodayIsSet() ? QDateTime(BackupToday(), server.time()) : server;
}

void StartupBackupCheck()
{
    StartupBackupCheck(DM().Conn);
}

void StartupBackupCheck(Tx11AdoConnection& conn)
{
    if (!conn.Connected()) {
        // Parameters that already name a database are kept; the connection string is built just
        // when there is none.
        if (conn.connectionParams().database.isEmpty())
            conn.setConnectionString(BuildConnectionString());
        try {
            conn.Open();
        } catch (const std::exception& e) {
            LogBackup(QStringLiteral("the database could not be opened: ") + QString::fromUtf8(e.what()));
            return;
        }
    }
    ReadBackupSettings(conn);
    // Closed before the backup starts. DailyBackup() takes the parameters from conn and, for a
    // database server, opens it again for itself.
    conn.Close();
    if (BackupSettings().DoBackup)
        DailyBackup(conn);
}

void DailyBackup()
{
    DailyBackup(DM().Conn);
}

void DailyBackup(Tx11AdoConnection& conn)
{
    TBackupSettings& settings = BackupSettings();
    const QString folder = WithTrailingSlash(settings.BackupPath.isEmpty() ? DefaultBackupPath() : settings.BackupPath);
    const ConnectionParams params = conn.connectionParams();
    if (params.database.isEmpty()) {
        ReportBackupFailure(QStringLiteral("No data source is configured; nothing was backed up."));
        return;
    }
    // Every driver other than QPSQL is treated as a database in a single file: "/srv/data/shop.db"
    // is split into "/srv/data" and "shop.db".
    if (!IsPostgres(params)) {
        const QFileInfo file(params.database);
        DailyAccessBackup(file.absolutePath(), file.fileName(), folder, settings.BackupCount);
        return;
    }
    if (CurrentDataSource().ConnectionType == 1) {
        LogBackup(QStringLiteral("this computer is a client of the database server; no daily backup here."));
        return;
    }
    // Remembered so that the connection is left as it was found, both after a normal end and when
    // the backup throws.
    const bool wasOpen = conn.Connected();
    if (!wasOpen)
        conn.Open(); // throws: the start-up stops, as a failed date read would stop it
    bool done = false;
    try {
        // BackupLastDate is passed by reference, so a success updates the shared settings in
        // memory; this function does not write the row.
        done = BackupSqlServerDatabase(params, folder, settings.BackupLastDate, conn);
    } catch (...) {
        if (!wasOpen)
            conn.Close();
        throw;
    }
    if (!wasOpen)
        conn.Close();
    // Month files are kept like the archives: the newest BackupCount of them.
    if (done)
        KeepNewestFiles(settings.BackupCount, folder, QStringLiteral("*.bak"));
}

// Returns true when today's archive exists, whether made now or earlier. An earlier archive ends
// the call before any rotation, so old files are deleted once a day at most.
bool DailyAccessBackup(const QString& dataFolder, const QString& fileName, const QString& backupFolder, int count)
{
    const QString folder = WithTrailingSlash(backupFolder);
    EnsureBackupFolder(folder); // throws: the start-up stops
    const QString zip = DayArchiveName(folder, BackupToday());
    if (QFileInfo::exists(zip))
        return true; // one archive a day
    const QString copy = folder + fileName;
    const QString database = WithTrailingSlash(dataFolder) + fileName;
    // Older versions copied the database beside the archive first; a copy an
    // interrupted run left there goes.
    QFile::remove(copy);
    // The online copy is written straight into the archive's stored entry.
    const QString error = RunBackupJob([&] { return new TFormBackup(copy, zip); },
                                       [&](const BackupProgressFn&) { ZipLiveSqliteDatabase(database, fileName, zip); });
    if (!error.isEmpty()) {
        ReportBackupFailure(error);
        return false;
    }
    LogBackup(QStringLiteral("database copied into ") + zip);
    // Old archives go only once today's is safely there.
    KeepNewestFiles(count, folder, QStringLiteral("*.Zip"));
    return true;
}

// Dumps the database into a scratch folder and then appends the dump to monthFile as a new set, so
// a failed dump never reaches the month file. Failures are reported here; callers need only the
// result.
bool BackupDatabase(const ConnectionParams& params, const QString& monthFile)
{
    const QString folder = QFileInfo(monthFile).absolutePath();
    const QString caption = LangText(QStringLiteral("من فضلك انتظر حتى تتم عملية النسخ الاحتياطى "),
                                     QStringLiteral("Please wait until process of backup complete "));
    // Both lambdas capture locals by reference. That works because RunBackupJob() returns only
    // after the job has ended, even when it ran on a worker thread.
    const QString error = RunBackupJob(
        [&] { return new TBackupJobWindow(caption); },
        [&](const BackupProgressFn& progress) {
            // The steps are nominal: the bar stands at 1 of 4 during the dump, at 3 during the
            // append and at 4 at the end.
            progress(1, 4);
            // The destructor deletes this folder and the dump in it when the job ends, also when
            // the dump or the append throws.
            QTemporaryDir scratch(WithTrailingSlash(folder) + QStringLiteral(".backup-XXXXXX")); // 0700
            if (!scratch.isValid())
                throw BackupError(QStringLiteral("Cannot make a scratch folder in %1").arg(folder));
            const QString dump = scratch.filePath(QStringLiteral("set.dump"));
            PgDumpDatabase(params, dump);
            progress(3, 4);
            AppendMonthSet(monthFile, dump, BackupNow(), params.database);
            progress(4, 4);
        });
    if (!error.isEmpty()) {
        ReportBackupFailure(error);
        return false;
    }
    LogBackup(QStringLiteral("database %1 backed up into %2").arg(params.database, monthFile));
    return true;
}

namespace {

// A month file this backup cannot add to: one of another database (the
// operator decides), or a damaged one (kept aside, never deleted).
bool MakeRoomForMonthFile(const QString& file, const QString& database)
{
    if (!QFileInfo::exists(file))
        return true;
    QString owner;
    try {
        owner = ReadMonthFile(file).Database;
    } catch (const BackupError& e) {
        // A name such as "202403.bak.damaged-20240315093000" no longer matches "*.bak", so
        // rotation neither counts nor deletes it.
        const QString aside = file + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        LogBackup(QStringLiteral("%1; it is kept as %2").arg(e.message(), aside));
        // If the rename fails, the result is false and the caller takes no backup, leaving the
        // damaged file in place.
        return QFile::rename(file, aside);
    }
    if (owner == database)
        return true;
    if (!Sure(LangText(QStringLiteral(" يوجد نسخة اخرى بنفس التاريخ تخص قاعدة بيانات اخرىفى نفس المسار سيتم حذفها   "),
                       QStringLiteral("There is another backup file belong to the another database in the same path will be deleted ")),
              false)) {
        LogBackup(QStringLiteral("%1 belongs to the database %2; not replaced.").arg(file, owner));
        return false;
    }
    return QFile::remove(file);
}

} // namespace

// Returns true when today's set is already there or has just been added. last is read as the
// previous backup's date and changes only after a success; storing it in the table is left to the
// caller.
bool BackupSqlServerDatabase(const ConnectionParams& params, const QString& folder, int& last,
                             Tx11AdoConnection& conn)
{
    const QDateTime now = GetServerDate(conn); // throws: the start-up stops
    // The date becomes one number, so 15 March 2024 is 20240315 and a plain comparison orders two
    // days.
    const int today = DateToYMD(now.date());
    const QString file = MonthFileName(folder, now.date().year(), now.date().month());
    const bool exists = QFileInfo(file).isFile();
    // The date alone is not enough: if the month file was deleted since, the backup is taken again
    // on the same day.
    if (last != 0 && today == last && exists)
        return true; // today's set is there
    try {
        EnsureBackupFolder(folder);
    } catch (const BackupError& e) {
        ReportBackupFailure(e.message());
        return false;
    }
    // With last at 20240402 and today at 20240315, a yes deletes 202404.bak and the new set goes
    // into 202403.bak. With last at 20240320, the deleted file is this month's own, and the backup
    // starts it afresh.
    if (last != 0 && today < last) {
        // Never without a person: headless, the answer is no and the
        // backups with later dates stay.
        if (!Sure(LangText(QStringLiteral("تم تعديل تاريخ النظام .لعمل نسخة إحتياطية جديدة  سيتم حذف النسخ الاحتياطية فى التواريخ المتقدمة "),
                           QStringLiteral("System date has been changed, To make a new backup every backups with future dates will be deleted")),
                  false)) {
            LogBackup(QStringLiteral("the system date went back before %1; no backup taken.").arg(last));
            return false;
        }
        const QString lastFile = MonthFileName(folder, YearOfYMD(last), MonthOfYMD(last));
        QFile::remove(lastFile);
        // Checks for the file itself, not the result of remove(), because a file that was already
        // missing is no failure.
        if (QFileInfo::exists(lastFile)) {
            ReportBackupFailure(QStringLiteral("Cannot delete %1").arg(lastFile));
            return false;
        }
    }
    // Comes after the deletion above, which may have removed this very file; then there is no
    // owner left to ask about.
    if (!MakeRoomForMonthFile(file, params.database))
        return false;
    if (!BackupDatabase(params, file))
        return false;
    // Reached only when the set was added, so a failed or refused backup leaves the old date and
    // the next start tries again.
    last = today;
    return true;
}

// Zips the storage folder into the day archive, at most once a day for a given backup folder. A
// missing source gives false with a log line; a source with nothing in it gives true and makes no
// archive.
bool ArchiveFolder(const QString& sourceFolder, const QString& backupFolder)
{
    const QString zip = DayArchiveName(backupFolder, BackupToday());
    if (QFileInfo::exists(zip))
        return true;
    const QDir source(sourceFolder);
    // The empty path is tested by itself because QDir takes it as the current directory, which
    // exists.
    if (sourceFolder.isEmpty() || !source.exists()) {
        LogBackup(QStringLiteral("no storage folder to archive (%1).").arg(sourceFolder));
        return false;
    }
    if (source.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return true;
    const QString error = RunBackupJob([&] { return new TArchieveBackup(sourceFolder, zip); },
                                       [&](const BackupProgressFn& progress) {
                                           ZipWriter writer(zip);
                                           AddFolderTree(writer, sourceFolder, progress);
                                           // Comes last: if adding the tree throws, commit() is
                                           // not reached and the error text goes to the report
                                           // below.
                                           writer.commit();
                                       });
    if (!error.isEmpty()) {
        ReportBackupFailure(error);
        return false;
    }
    LogBackup(QStringLiteral("storage folder archived into ") + zip);
    return true;
}

void StartupBackup()
{
    StartupBackup(DM().Conn);
}

// Works from the table rows, not from the settings in memory. Standard exceptions are reported
// here and do not leave the function, so unlike DailyBackup() a failed date query does not stop
// the caller.
void StartupBackup(Tx11AdoConnection& conn)
{
    try {
        if (!SettingIsTrue(conn.ReadSetting(RowDoBackup, false)))
            return;
        const QString folder = WithTrailingSlash(conn.ReadSetting(RowBackupPath, DefaultBackupPath()).toString());
        try {
            EnsureBackupFolder(folder);
        } catch (const BackupError& e) {
            ReportBackupFailure(e.message());
            return;
        }
        int last = StrToIntDef0(conn.ReadSetting(RowBackupLastDate, QStringLiteral("0")).toString());
        // A quick exit before the server is asked for its date; BackupSqlServerDatabase() repeats
        // the check with the server's day and also looks for the file.
        if (DateToYMD(BackupToday()) == last)
            return;
        const QString host = ReadIniSetting(QStringLiteral("Connection"), QStringLiteral("Host"), QStringLiteral("***")).toString();
        // "***" is the default for a missing Host entry, so an absent and an empty host both end
        // the backup here.
        if (host.isEmpty() || host == u"***")
            return;
        ConnectionParams params = conn.connectionParams();
        const QString database = ReadIniSetting(QStringLiteral("Connection"), QStringLiteral("Data source"), QString()).toString();
        // A database named in the INI file replaces the connection's own; the other parameters
        // stay as they are.
        if (!database.isEmpty())
            params.database = database;
        if (!BackupSqlServerDatabase(params, folder, last, conn))
            return;
        const int count = StrToIntDef0(conn.ReadSetting(RowBackupCount, 10).toString());
        const QString storage = conn.ReadSetting(RowStoragePath, QString()).toString();
        ArchiveFolder(storage, folder);
        // Written after the backup succeeded, so a run that stopped earlier leaves the old date in
        // the table.
        conn.WriteSetting(RowBackupLastDate, QStringLiteral("BackupLastDate"), QString::number(last));
        // The memory copy must follow the row, or WriteBackupSettings() would later put the older
        // date back.
        BackupSettings().BackupLastDate = last;
        // Rotation runs after the new set is stored, so the current month's file is among the
        // names counted.
        KeepNewestFiles(count, folder, QStringLiteral("*.bak"));
    } catch (const std::exception& e) {
        ReportBackupFailure(QString::fromUtf8(e.what()));
    }
}

} // namespace prismara
