/*
 * Finds the data source to serve, prepares its database and opens the data module's connection.
 * The choice goes from a named source to an older host setting, then to a default SQLite database
 * or the wizard, and the result is held in CurrentDataSource(), which the later steps read.
 * Upgrade and daily backup come before the connection opens. The outcome tells Run() whether to go
 * on and which exit code to use.
 */
#include "server/app/StartupConnection.h"

#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/ui/Headless.h"
#include "framework/ui/Messages.h"
#include "server/app/DatedLog.h"
#include "server/schema/FirstAdministrator.h"
#include "server/schema/Upgrade.h"
#include "server/backup/BackupError.h"
#include "server/backup/BackupSettings.h"
#include "server/backup/DailyBackup.h"
#include "server/core/DataModule.h"
#include "server/creation/DatabaseCreation.h"
#include "server/datasource/ConnectionSettings.h"
#include "server/wizard/ConnectionWizard.h"
#include "server/wizard/LanguageDialog.h"

#include <QApplication>
#include <QFileInfo>

namespace prismara {

namespace {

const QString kConnection = QStringLiteral("Connection");
const QString kStartup = QStringLiteral("Startup");

bool OlderHostSet()
{
    const QString host = ReadIniSetting(kConnection, QStringLiteral("Host"), QStringLiteral("***")).toString().trimmed();
    // The default "***" stands for a missing entry, so both it and an empty host count as not set.
    return !host.isEmpty() && host != u"***";
}

// Stores the source and records its name, so the next start finds it by name and skips the search.
void NameCurrentDataSource()
{
    TMMConnectionSettings& ds = CurrentDataSource();
    ds.Write();
    WriteIniSetting(kConnection, QStringLiteral("DataSource"), ds.Name);
}

// The language question and the wizard; false when either was cancelled.
bool AskAndRunWizard()
{
    bool arabic = false;
    if (!AskForLanguage(arabic))
        return false;
    // Set before the wizard runs so that it appears in the chosen language; the main window
    // follows through its direction signal. The choice is kept even if the wizard is then
    // cancelled.
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    WriteIniSetting(QStringLiteral("Language"), QStringLiteral("LastLanguage"), arabic ? 1 : 0);
    const std::optional<TMMConnectionSettings> made = RunConnectionWizard();
    if (!made)
        return false;
    CurrentDataSource() = *made;
    return true;
}

// Opens the current data source and makes it the data module's connection.
bool OpenDataModule()
{
    std::unique_ptr<Tx11AdoConnection> opened;
    if (!OpenConnection(opened))
        return false;
    // The first connection is only a trial. It is closed before the data module opens its own, so
    // the two are not open together.
    opened->Close();
    opened.reset();
    try {
        DM().Conn.setConnectionString(CurrentDataSource().ConnectionString);
        DM().Conn.Open();
    } catch (const std::exception& e) {
        ShowError(LangText(QStringLiteral("خطأ فى الإتصال بقاعدة البيانات."), QStringLiteral("Error in Datbase Connecttion.")));
        return false;
    }
    return true;
}

} // namespace

QString MissingDataSourceText()
{
    return QStringLiteral("No data source is configured. Set [Connection] DataSource in %1 to a data source of %2, "
                          "or set [Startup] CreateDefault=True to create the default SQLite database.")
        .arg(IniFileName(), DatabaseIniFileName());
}

bool CreateDefaultRequested()
{
    // "True" in any case or "1" switches this on; "yes" does not, nor does a missing entry.
    return ReadIniSetting(kStartup, QStringLiteral("CreateDefault"), false).toString().compare(u"True", Qt::CaseInsensitive) == 0
        || ReadIniSetting(kStartup, QStringLiteral("CreateDefault"), false).toString() == u"1";
}

// Works on a local copy and publishes it at the end, so a failed creation leaves
// CurrentDataSource() as it was.
bool CreateDefaultDataSource()
{
    TMMConnectionSettings ds;
    ds.Engine = EngineSqliteFile;
    ds.Name = ReadIniSetting(kStartup, QStringLiteral("DefaultName"), QStringLiteral("Prismara")).toString().trimmed();
    ds.Description = QStringLiteral("Default database");
    QString folder = ReadIniSetting(kStartup, QStringLiteral("DataPath"), AppFolder() + QStringLiteral("Data/")).toString().trimmed();
    // A configured "/srv/data" becomes "/srv/data/", the form the default folder already has.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    ds.DataPath = folder;
    const QString file = SqliteFileOf(ds);
    // An existing file is taken over as it is: no administrator is read or created for it.
    if (QFileInfo::exists(file)) {
        WriteDatedLogLine(QStringLiteral("Using the existing database ") + file);
    } else {
        const FirstAdministrator admin = ReadFirstAdministrator();
        ds.FirstGroupName = admin.groupName;
        ds.FirstUserName = admin.userName;
        ds.FirstUserPassword = admin.password;
        ds.CreateFirstUsers = true;
        if (!CreateAccessDatabase(ds))
            return false;
        WriteDatedLogLine(QStringLiteral("Created the database ") + file + QStringLiteral(" with the administrator ")
                          + admin.userName);
    }
    // The password is needed only for the creation; it is cleared before the settings are copied
    // to the shared object and written out.
    ds.FirstUserPassword.clear();
    CurrentDataSource() = ds;
    NameCurrentDataSource();
    return true;
}

StartupOutcome StartupConnection()
{
    const bool interactive = CanShowModalBoxes();
    TMMConnectionSettings& ds = CurrentDataSource();
    ds.Clear();
    const QString name = ReadIniSetting(kConnection, QStringLiteral("DataSource"), QString()).toString().trimmed();
    // The older setting counts only when no name is given. After a successful read the source is
    // named, so this branch is not taken again.
    if (name.isEmpty() && OlderHostSet()) {
        if (ds.Read(QString()))
            NameCurrentDataSource();
    } else if (!name.isEmpty()) {
        // The result is not tested here: if the source is left without a name, the choices below
        // apply.
        ds.Read(name);
    }

    if (ds.Name.isEmpty()) {
        // An explicit request for the default database comes before the wizard, even where dialogs
        // can open.
        if (CreateDefaultRequested()) {
            if (!CreateDefaultDataSource())
                return StartupOutcome::Failed;
        } else if (interactive) {
            if (!AskAndRunWizard())
                return StartupOutcome::Failed;
        } else {
            ReportStartupProblem(MissingDataSourceText());
            return StartupOutcome::MissingSettings;
        }
    }
    if (CurrentDataSource().Name.isEmpty())
        return StartupOutcome::Failed;

    RunUpgrade(BuildConnectionString());

    // The daily backup runs before the sessions' connection opens.
    try {
        // Only the connection string is set here; OpenDataModule() does the opening later.
        DM().Conn.setConnectionString(BuildConnectionString());
        StartupBackupCheck();
    } catch (const BackupError& e) {
        // A failed backup stops the start, so the server does not take new work on data it could
        // not back up. Errors of other types go up to RunServerProgram().
        ReportStartupProblem(QStringLiteral("Backup: ") + QString::fromUtf8(e.what()));
        return StartupOutcome::Failed;
    }

    if (OpenDataModule()) {
        try {
            // Failing to store the backup settings does not prevent the server from starting.
            WriteBackupSettings(DM().Conn);
        } catch (const std::exception&) {
        }
        WriteDatedLogLine(QStringLiteral("Database open: ") + CurrentDataSource().Name);
        return StartupOutcome::Opened;
    }
    // The start still fails after this: the wizard only prepares another source, and Run() exits
    // with ExitStartFailed.
    if (interactive && SelectYes(LangText(QStringLiteral("انشاء اتصال جديد"), QStringLiteral("Create new connection ")), false))
        AskAndRunWizard();  // the next start uses it
    return StartupOutcome::Failed;
}

} // namespace prismara
