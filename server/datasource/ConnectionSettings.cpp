/*
 * Keeps the known data sources in an INI file and turns the current one into an open connection.
 * Read fills a settings object, BuildConnectionString makes the connection text from the current
 * one, and OpenConnection opens that text, stores the source and hands the connection over. The
 * current data source is a single object shared by the whole process, so it must be filled before
 * either of those two is called. OpenServerConnection and OpenAccessFile work from their arguments
 * alone and leave it untouched.
 */
#include "server/datasource/ConnectionSettings.h"
#include "framework/core/AppPaths.h"
#include "framework/core/ErrorHook.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/core/LetterPairs.h"
#include "framework/data/ConnectionText.h"
#include "framework/data/Tx11AdoConnection.h"

#include <QFile>

namespace prismara {
namespace {

// The section that lists the sources by name; the settings of each stand in a section named after
// it.
const QString kSources = QStringLiteral("Data Sources");
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

IniFile DatabaseIni()
{
    IniFile ini(DatabaseIniFileName());
    ini.setCreateMode(kOwnerOnly);
    return ini;
}

// "host", "host:port" or a socket folder ("/run/postgresql").
void SplitServer(const QString& server, ConnectionParams& p)
{
    const QString s = server.trimmed();
    // The last colon splits off a port only when a number follows it: "db1:5433" gives host db1
    // and port 5433, while "db1" or "/run/postgresql" is taken whole as the host and the port
    // keeps its default.
    const qsizetype colon = s.lastIndexOf(u':');
    bool ok = false;
    const int port = colon > 0 ? s.mid(colon + 1).toInt(&ok) : 0;
    p.host = ok ? s.left(colon) : s;
    if (ok)
        p.port = port;
}

} // namespace

QString DatabaseIniFileName()
{
    return AppFolder() + QStringLiteral("Database.ini");
}

TMMConnectionSettings& CurrentDataSource()
{
    static TMMConnectionSettings current;
    return current;
}

void TMMConnectionSettings::Clear()
{
    *this = TMMConnectionSettings();
    // A new object counts as an SQLite source (engine 1), but a cleared one has engine 0, for
    // which BuildConnectionString returns an empty text and OpenConnection fails.
    Engine = 0;
    ConnectionType = 0;
    WindowsLogin = false;
}

bool TMMConnectionSettings::Read(const QString& name)
{
    // Nothing of an earlier source may remain in the fields. The name passed in must not be this
    // object's own Name, which is emptied here.
    Clear();
    const QString host = ReadIniSetting(QStringLiteral("Connection"), QStringLiteral("Host"), QStringLiteral("***")).toString();
    // A host set in the server INI wins over the name argument, which is then not looked at. The
    // "***" default marks a missing key, so a missing and an empty host both lead on to
    // Database.ini.
    if (!host.isEmpty() && host != u"***") {
        Engine = EnginePostgres;
        ConnectionType = 2;
        WindowsLogin = false;
        ServerName = host;
        Name = ReadIniSetting(QStringLiteral("Connection"), QStringLiteral("Data source"), QString()).toString();
        // A key that is missing takes its default as it stands (not decoded).
        const auto readEncoded = [](const QString& key, const QString& def) {
            const QString stored = ReadIniSetting(QStringLiteral("Connection"), key, QString()).toString();
            return stored.isEmpty() ? def : DecodeLetterPairs(stored);
        };
        LoginName = readEncoded(QStringLiteral("User name"), QStringLiteral("postgres"));
        LoginPassword = readEncoded(QStringLiteral("Password"), QStringLiteral("zq"));
        return !Name.isEmpty();
    }
    const IniFile ini = DatabaseIni();
    if (name.isEmpty() || !ini.sectionExists(name)) {
        ReportError(LangText(QStringLiteral("قاعدة البيانات المحددة غير موجودة."),
                             QStringLiteral("The specified data source doesn't exist."))
                    + u'\n' + name);
        return false;
    }
    Name = name;
    Description = ini.readString(name, QStringLiteral("Description"));
    // An entry without an Engine key counts as an SQLite file.
    Engine = static_cast<quint8>(ini.readInteger(name, QStringLiteral("Engine"), EngineSqliteFile));
    if (Engine == EnginePostgres) {
        ConnectionType = static_cast<quint8>(ini.readInteger(name, QStringLiteral("ConnectionType"), 1));
        WindowsLogin = ini.readBool(name, QStringLiteral("Persist_Security_Info"), false);
        ServerName = DecodeLetterPairs(ini.readString(name, QStringLiteral("ServerName")));
        LoginName = DecodeLetterPairs(ini.readString(name, QStringLiteral("SQLUsr")));
        LoginPassword = DecodeLetterPairs(ini.readString(name, QStringLiteral("password")));
    } else {
        DataPath = ini.readString(name, QStringLiteral("DataPath"));
    }
    return true;
}

bool TMMConnectionSettings::Write() const
{
    try {
        IniFile ini = DatabaseIni();
        ini.writeString(kSources, Name, QStringLiteral("0"));
        ini.writeString(Name, QStringLiteral("Description"), Description);
        ini.writeInteger(Name, QStringLiteral("Engine"), Engine);
        // Only the keys that Read looks up for the same engine are written, so a new setting has
        // to be added in both places.
        if (Engine == EnginePostgres) {
            ini.writeInteger(Name, QStringLiteral("ConnectionType"), ConnectionType);
            ini.writeBool(Name, QStringLiteral("Persist_Security_Info"), WindowsLogin);
            // Read decodes these three with DecodeLetterPairs; a change of the encoding on one
            // side alone would make stored logins unreadable.
            ini.writeString(Name, QStringLiteral("ServerName"), EncodeLetterPairs(ServerName));
            ini.writeString(Name, QStringLiteral("SQLUsr"), EncodeLetterPairs(LoginName));
            ini.writeString(Name, QStringLiteral("password"), EncodeLetterPairs(LoginPassword));
        } else {
            ini.writeString(Name, QStringLiteral("DataPath"), DataPath);
        }
        // A file made before this rule, or by hand, is closed to others too.
        return QFile::setPermissions(DatabaseIniFileName(), kOwnerOnly);
    } catch (const IniError&) {
        return false;
    }
}

QString BuildSqlServerConnectionString(const QString& server, const QString& login, const QString& password,
                                       bool peerLogin, const QString& database)
{
    ConnectionParams p;
    p.driver = QStringLiteral("QPSQL");
    SplitServer(server, p);
    // With peer login the login and password arguments are not used. A port stays even when the
    // host is dropped: "db1:5433" becomes an empty host with port 5433.
    if (peerLogin) {
        // Peer authentication works through the local socket only: a host
        // name gives way to the default socket folder.
        if (!p.host.startsWith(u'/'))
            p.host.clear();
    } else {
        p.user = login;
        p.password = password;
    }
    p.database = database;
    return BuildConnectionText(p);
}

QString BuildConnectionString()
{
    const TMMConnectionSettings& ds = CurrentDataSource();
    if (ds.Engine == EngineSqliteFile) {
        ConnectionParams p;
        p.driver = QStringLiteral("QSQLITE");
        // Nothing is put between folder and name, so DataPath must end in '/': "/data/" and "Shop"
        // give "/data/Shop.db".
        p.database = ds.DataPath + ds.Name + QStringLiteral(".db");
        return BuildConnectionText(p);
    }
    if (ds.Engine == EnginePostgres)
        return BuildSqlServerConnectionString(ds.ServerName, ds.LoginName, ds.LoginPassword, ds.WindowsLogin, ds.Name);
    return {};
}

namespace {

// Turns the exception of a failed open into a null pointer; the callers learn that it failed, but
// not why.
std::unique_ptr<Tx11AdoConnection> TryOpen(const QString& text)
{
    auto connection = std::make_unique<Tx11AdoConnection>(text);
    try {
        connection->Open();
    } catch (const std::exception&) {
        return nullptr;
    }
    return connection;
}

} // namespace

bool OpenConnection(std::unique_ptr<Tx11AdoConnection>& dmConnection)
{
    const QString text = BuildConnectionString();
    std::unique_ptr<Tx11AdoConnection> connection = text.isEmpty() ? nullptr : TryOpen(text);
    if (!connection) {
        ReportError(LangText(QStringLiteral("خطأ فى الإتصال بقاعدة البيانات."),
                             QStringLiteral("Error in Datbase Connecttion.")));
        return false;
    }
    TMMConnectionSettings& ds = CurrentDataSource();
    // The source is stored only after it has opened, so one that cannot be reached is not written
    // from here. A failure to store it leaves the new connection in use.
    ds.Write();
    try {
        WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("DataSource"), ds.Name);
    } catch (const IniError& e) {
        ReportError(e.message());
    }
    // The old connection is closed only now: a failed attempt has returned above and left it open
    // for the caller.
    if (dmConnection)
        dmConnection->Close();
    ds.ConnectionString = text;
    dmConnection = std::move(connection);
    return true;
}

std::unique_ptr<Tx11AdoConnection> OpenServerConnection(const QString& server, const QString& login,
                                                        const QString& password, bool peerLogin,
                                                        const QString& database)
{
    return TryOpen(BuildSqlServerConnectionString(server, login, password, peerLogin, database));
}

std::unique_ptr<Tx11AdoConnection> OpenAccessFile(const QString& fileName, const QString& password)
{
    Q_UNUSED(password);
    ConnectionParams p;
    p.driver = QStringLiteral("QSQLITE");
    p.database = fileName;
    // SQLite by default creates a missing file, so a connection does not prove that the file was
    // there before. CheckSourceAdminPassword tests for the file first for that reason.
    return TryOpen(BuildConnectionText(p));
}

} // namespace prismara
