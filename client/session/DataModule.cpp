/*
 * Holds the client's session state and its one connection to the server. Connection settings are
 * read from the INI file, turned into parameters and used to open the connection, after which the
 * two service clients are created on top of it. The rest of the program reaches those clients
 * through the accessor functions at the end, which throw while no client exists.
 */
#include "client/session/DataModule.h"

#include <QDir>

#include "client/session/ClientFiles.h"
#include "framework/core/AppPaths.h"
#include "client/session/ProductInfo.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/ui/Messages.h"
#include "platform/rpc/RpcError.h"

namespace prismara {

TzSecUserInfo CurrentUser;
int DBType = 0;
bool IsAccess = false;

namespace {

const QString kSection = QStringLiteral("Connection");
// Starting values for the ports; afterwards they hold the ports last read or written and serve as
// the defaults of the next read.
int g_tcpPort = 2010;
int g_httpPort = 8080;

// Surrounding spaces are accepted, but text that is not a whole number, such as "80a", gives the
// default.
int ReadInt(const QString& key, int def)
{
    bool ok = false;
    const int v = ReadIniSetting(kSection, key, def).toString().trimmed().toInt(&ok);
    return ok ? v : def;
}

} // namespace

rpc::ConnectionSettings ReadConnectionSection()
{
    rpc::ConnectionSettings s;
    // The current value is passed as the default, so an unreadable entry keeps the port in use
    // instead of going back to 2010 or 8080.
    g_tcpPort = ReadInt(QStringLiteral("TCP"), g_tcpPort);
    g_httpPort = ReadInt(QStringLiteral("HTTP"), g_httpPort);
    s.tcpPort = g_tcpPort;
    s.httpPort = g_httpPort;
    s.type = ReadInt(QStringLiteral("Type"), 0);
    s.host = ReadIniSetting(kSection, QStringLiteral("Host"), QString()).toString();
    s.path = ReadIniSetting(kSection, QStringLiteral("Path"), QString()).toString();
    // Optional: TLS to a server with a certificate (and a CA file to trust).
    s.tls = ReadIniSetting(kSection, QStringLiteral("TLS"), false).toString().compare(QLatin1String("True"),
                                                                                     Qt::CaseInsensitive) == 0;
    s.trustedCertificate = ReadIniSetting(kSection, QStringLiteral("TrustedCertificate"), QString()).toString();
    return s;
}

// The remembered ports are updated along with the INI file, so both agree for the next read. The
// TLS and TrustedCertificate entries are not written here and keep what the file holds.
void WriteConnectionSection(const rpc::ConnectionSettings& s)
{
    g_tcpPort = s.tcpPort;
    g_httpPort = s.httpPort;
    WriteIniSetting(kSection, QStringLiteral("TCP"), s.tcpPort);
    WriteIniSetting(kSection, QStringLiteral("HTTP"), s.httpPort);
    WriteIniSetting(kSection, QStringLiteral("Type"), s.type);
    WriteIniSetting(kSection, QStringLiteral("Host"), s.host);
    WriteIniSetting(kSection, QStringLiteral("Path"), s.path);
}

QString ConnectionFailureText()
{
    const QString title = ProductTitle();
    return LangText(QStringLiteral("فشل الاتصال بخادم ") + title + QStringLiteral("،\r\n")
                        + QStringLiteral("يرجى التأكد من أن الخادم يعمل \r\n أو التأكد من صحة إعدادات الاتصال"),
                    QStringLiteral("Connection to ") + title + QStringLiteral(" Server Fails,\r\n")
                        + QStringLiteral("Please make sure that Server is running \r\n")
                        + QStringLiteral(" Or make sure connection setting is correct"));
}

namespace client {

// Reads the settings afresh on each call, so changed settings take effect with the next
// connection. A failure is shown to the user here as a general text without the exception's own
// message, so callers need only the result.
bool TDM::ConnectToServer()
{
    try {
        const rpc::ConnectionSettings settings = ReadConnectionSection();
        const QStringList lines = rpc::BuildConnectionParams(settings);
        rpc::ConnectionParams params = rpc::ConnectionParams::fromLines(lines);
        params.tempFolder = ProcessTempFolder();
        // Streams from the server land here; the folder may not exist yet
        // when the connection is made before the main window first shows.
        QDir().mkpath(params.tempFolder);
        Conn.open(params);
        if (Conn.isOpen()) {
            // Both old clients are released before new ones are made on the connection just
            // opened. References obtained earlier from the accessors are invalid from here on.
            UserSecurityClient.reset();
            MethodAdminClient.reset();
            UserSecurityClient = std::make_unique<TUserSecurityClient>(&Conn);
            MethodAdminClient = std::make_unique<TMethodAdminClient>(&Conn);
        }
        return true;
    } catch (const std::exception&) {
        ShowError(ConnectionFailureText());
        return false;
    }
}

void TDM::CloseConnection() noexcept
{
    try {
        // The clients hold a pointer to Conn, so they are released while the connection is still
        // open.
        MethodAdminClient.reset();
        UserSecurityClient.reset();
        Conn.close();
    } catch (...) {
    }
}

TDM& DM()
{
    // Created on first use and shared by the whole process.
    static TDM dm;
    return dm;
}

} // namespace client

using client::DM;

// Fetch the client anew for each piece of work rather than storing the reference, because
// reconnecting or closing destroys the object behind it.
TMethodAdminClient& MethodAdminClient()
{
    if (!client::DM().MethodAdminClient)
        throw rpc::RpcError(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
    return *client::DM().MethodAdminClient;
}

TUserSecurityClient& UserSecurityClient()
{
    if (!client::DM().UserSecurityClient)
        throw rpc::RpcError(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
    return *client::DM().UserSecurityClient;
}

} // namespace prismara
