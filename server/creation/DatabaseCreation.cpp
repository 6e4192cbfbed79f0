/*
 * Creates, drops and lists databases on SQLite and PostgreSQL. Both creators check the name, make
 * the empty database, let FillNewDatabase build the schema and first rows, and put the connection
 * text into the settings only once that has worked. A flag records whether there is anything to
 * undo; on failure the connections are closed first, then the file or database is removed, and the
 * reason goes to the log and the error box. PostgreSQL databases are created, dropped and listed
 * over a separate connection to the "postgres" database.
 */
#include "server/creation/DatabaseCreation.h"

#include "platform/sql/ClientSqlScope.h"

#include "framework/core/AppPaths.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/data/ConnectionText.h"
#include "framework/data/Tx11AdoConnection.h"
#include "framework/ui/Messages.h"
#include "server/schema/CreationScripts.h"
#include "server/creation/DatabaseName.h"
#include "server/creation/ProgressBarForm.h"
#include "server/datasource/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace prismara {

namespace {

QString CreationFailedText()
{
    return LangText(QStringLiteral("خطأ عند إنشاء قاعدة البيانات."), QStringLiteral("Error While Creating Database."));
}

QString DropFailedText()
{
    return LangText(QStringLiteral("لا توجد صلاحية لحذف قاعدة بيانات الإس كيو إل.برجاء إخبار مدير النظام لحذفها."),
                    QStringLiteral("No Authority to Delete the MS SQL Server Database,Please tell Administrator to "
                                   "delete it Manualy."));
}

// The failure box with the engine's own reason under the system's text.
void ShowFailure(const QString& text, const QString& reason)
{
    ShowError(reason.trimmed().isEmpty() ? text : text + u'\n' + reason.trimmed());
}

// The 6 matches the steps the creators report: one and five for SQLite; one, one and four for
// PostgreSQL. A change to those calls needs the same change here.
std::unique_ptr<TProgressBarForm> CreationProgress()
{
    return std::make_unique<TProgressBarForm>(0, QStringLiteral("Please wait until creating database."),
                                              QStringLiteral("من فضلك الإنتظار حتى يتم إنشاء قاعدة البيانات."), 6);
}

// Runs one statement as written (no T-SQL adaptation); throws sql::SqlError.
void Exec(QSqlDatabase db, const QString& statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw sql::SqlError(query.lastError().text(), statement);
}

// SQLite keeps its write-ahead log, shared memory and rollback journal in files beside the
// database. A journal left behind could be taken as belonging to the next database made under that
// name. Removing a file that does not exist just returns false.
void RemoveSqliteFiles(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// The result may be null when the server cannot be reached, so callers test it before use.
std::unique_ptr<Tx11AdoConnection> OpenPostgres(const TMMConnectionSettings& login, const QString& database)
{
    return OpenServerConnection(login.ServerName, login.LoginName, login.LoginPassword, login.WindowsLogin, database);
}

// The schema, then (when asked) the first users and settings rows.
void FillNewDatabase(Tx11AdoConnection& conn, int engine, const TMMConnectionSettings& ds, bool firstUsers)
{
    // The order matters: the first users and settings rows go into tables that the script makes.
    const QString script = GetCreationScript(engine);
    if (script.trimmed().isEmpty())
        throw sql::SqlError(QStringLiteral("The creation script is empty."));
    // ExecuteScript reports failure by its result; it is turned into an exception here so that the
    // creators have a single failure path.
    if (!conn.ExecuteScript(script))
        throw sql::SqlError(conn.LastError());
    if (firstUsers)
        InitialUsersAndSettings(conn, ds.FirstGroupName, ds.FirstUserName, ds.FirstUserPassword);
    // The role client SQL runs as, on PostgreSQL.
    QSqlDatabase db = conn.database();
    sql::PrepareClientRole(db);
}

// SqlError is tried first because its message is already a QString; the text of other exceptions
// is bytes, read as UTF-8.
QString ErrorText(const std::exception& e)
{
    if (const auto* s = dynamic_cast<const sql::SqlError*>(&e))
        return s->message();
    return QString::fromUtf8(e.what());
}

} // namespace

QString SqliteFileOf(const TMMConnectionSettings& dataSource)
{
    return dataSource.DataPath + dataSource.Name + QStringLiteral(".db");
}

bool CreateAccessDatabase(TMMConnectionSettings& ds)
{
    if (!IsValidDatabaseName(ds.Name)) {
        ShowFailure(CreationFailedText(), InvalidDatabaseNameText());
        return false;
    }
    const QString file = SqliteFileOf(ds);
    // An existing file is turned away before the flag below can be set, so the cleanup after a
    // failure never deletes a database that was there before.
    if (QFileInfo::exists(file)) {
        ShowError(LangText(QStringLiteral("الملف موجود."), QStringLiteral("File Already Exists.")) + u'\n' + file);
        return false;
    }
    const auto progress = CreationProgress();
    QString reason;
    bool created = false;
    {
        ConnectionParams p;
        p.driver = QStringLiteral("QSQLITE");
        p.database = file;
        // The text that opens the connection is the same one stored in the settings on success, so
        // later connections reach the same file.
        const QString text = BuildConnectionText(p);
        Tx11AdoConnection conn(text);
        try {
            if (!QDir().mkpath(QFileInfo(file).absolutePath()))
                throw sql::SqlError(QStringLiteral("Cannot create the folder %1").arg(QFileInfo(file).absolutePath()));
            // Set before Open because opening is what makes the file, and a failure partway may
            // leave one. If the folder cannot be made, the flag stays false and nothing is
            // removed.
            created = true;
            conn.Open();
            progress->Step();
            FillNewDatabase(conn, EngineSqliteFile, ds, true);
            progress->Step(5);
            ds.ConnectionString = text;
            conn.Close();
            return true;
        } catch (const std::exception& e) {
            reason = ErrorText(e);
        }
        conn.Close();
    }
    // The block above has ended, so the connection is closed and destroyed by now; Windows does
    // not delete a file that is still open.
    if (created)
        RemoveSqliteFiles(file);
    WriteLogLine(QStringLiteral("CreateAccessDatabase: ") + reason);
    ShowFailure(CreationFailedText(), reason);
    return false;
}

bool CreateSqlServerDatabase(TMMConnectionSettings& ds)
{
    if (!IsValidDatabaseName(ds.Name)) {
        ShowFailure(CreationFailedText(), InvalidDatabaseNameText());
        return false;
    }
    const auto progress = CreationProgress();
    QString reason;
    bool created = false;
    {
        // The new database does not exist yet, so the statement that makes it has to be sent from
        // another one.
        const std::unique_ptr<Tx11AdoConnection> admin = OpenPostgres(ds, QStringLiteral("postgres"));
        if (!admin) {
            reason = QStringLiteral("Cannot connect to the database server %1.").arg(ds.ServerName);
        } else {
            try {
                // A database name is an identifier and cannot be bound as a parameter, so it is
                // quoted and placed in the statement text.
                const QString quoted = QuotedDatabaseName(ds.Name);
                // An Arabic ICU collation where the server has ICU; else the
                // server's default collation.
                QSqlDatabase db = admin->database();
                QSqlQuery icu(db);
                // PostgreSQL accepts an encoding or locale that differs from the template's only
                // with template0. Any failure here leads to the plain form, so when the cause is
                // not ICU, such as a name already taken, the second attempt fails too and its
                // error is the one shown.
                if (!icu.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                             "LOCALE_PROVIDER icu ICU_LOCALE 'ar'")
                                  .arg(quoted)))
                    Exec(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(quoted));
                // Set only after the server has made the database. If the name was already taken
                // the flag stays false, and the cleanup does not drop a database that belongs to
                // someone else.
                created = true;
                progress->Step();
                Tx11AdoConnection conn(BuildSqlServerConnectionString(ds.ServerName, ds.LoginName, ds.LoginPassword,
                                                                      ds.WindowsLogin, ds.Name));
                conn.Open();
                progress->Step();
                FillNewDatabase(conn, EnginePostgres, ds, ds.CreateFirstUsers);
                progress->Step(4);
                ds.ConnectionString = conn.connectionString();
                conn.Close();
                return true;
            } catch (const std::exception& e) {
                reason = ErrorText(e);
            }
            admin->Close();
        }
    }
    WriteLogLine(QStringLiteral("CreateSqlServerDatabase: ") + reason);
    // Runs after both connections are gone, and quietly, so that the user gets one error box with
    // the reason for the failed creation and not a second one about the drop.
    if (created)
        DropSqlServerDatabase(ds.Name, ds, true);
    ShowFailure(CreationFailedText(), reason);
    return false;
}

QString AttachNotAvailableText()
{
    return LangText(QStringLiteral("ربط ملفات قاعدة البيانات غير متاح على هذا النظام: اختر قاعدة بيانات موجودة على الخادم."),
                    QStringLiteral("Attaching database files is not available on this platform: "
                                   "choose a database that exists on the server."));
}

bool AttachSqlServerDatabase(const QString&, const QString&, const QString&, const TMMConnectionSettings&)
{
    ShowError(AttachNotAvailableText());
    return false;
}

bool DropSqlServerDatabase(const QString& name, const TMMConnectionSettings& login, bool quiet)
{
    const auto progress = std::make_unique<TProgressBarForm>(
        0, QStringLiteral("Please wait until deleting database."),
        QStringLiteral("من فضلك الإنتظار حتى يتم حذف قاعدة البيانات."), 3);
    QString reason;
    // PostgreSQL refuses to drop the database a session is connected to, so this connects to
    // "postgres" instead.
    const std::unique_ptr<Tx11AdoConnection> admin = OpenPostgres(login, QStringLiteral("postgres"));
    progress->Step();
    if (!admin) {
        reason = QStringLiteral("Cannot connect to the database server %1.").arg(login.ServerName);
    } else {
        try {
            // Our own connections to it are closed by now; FORCE ends any
            // that a failed step left behind on the server.
            Exec(admin->database(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QuotedDatabaseName(name)));
            progress->Step(2);
            admin->Close();
            return true;
        } catch (const std::exception& e) {
            reason = ErrorText(e);
        }
        admin->Close();
    }
    WriteLogLine(QLatin1String("No Authority to Delete the MS SQL Server Database,Please tell Administrator to delete it "
                               "Manualy.")
                 + u' ' + reason);
    if (!quiet)
        ShowFailure(DropFailedText(), reason);
    return false;
}

// An empty list can mean that the server was not reached, that the query failed or that no
// database qualifies; the caller cannot tell these apart.
QStringList ListServerDatabases(const TMMConnectionSettings& login)
{
    QStringList names;
    const std::unique_ptr<Tx11AdoConnection> admin = OpenPostgres(login, QStringLiteral("postgres"));
    if (!admin)
        return names;
    try {
        QSqlQuery query(admin->database());
        // Leaves out templates, databases closed to connections and those this login has no right
        // to connect to, so the names offered are ones it may open.
        if (query.exec(QStringLiteral("SELECT datname FROM pg_database WHERE datallowconn AND NOT datistemplate "
                                      "AND has_database_privilege(datname, 'CONNECT') ORDER BY datname"))) {
            while (query.next())
                names.append(query.value(0).toString());
        }
    } catch (const std::exception&) {
    }
    // The query lives inside the try block, so it is destroyed before its connection is closed.
    admin->Close();
    // "postgres" is the database the administrative connections use, so it is not offered as a
    // data source.
    names.removeAll(QStringLiteral("postgres"));
    return names;
}

} // namespace prismara
