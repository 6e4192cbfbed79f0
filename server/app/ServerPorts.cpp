/*
 * Turns the INI section into a checked endpoint, with port 0 standing for missing or unusable.
 * ReadServerPorts() settles the two ports, by dialog if need be, and Run() then puts them over
 * those of ReadServerEndpoint().
 */
#include "server/app/ServerPorts.h"

#include "framework/core/IniSettings.h"
#include "framework/ui/Headless.h"
#include "server/app/SettingPortDialog.h"

namespace prismara {

namespace {
const QString kPort = QStringLiteral("Port");

int ReadPort(const QString& key)
{
    bool ok = false;
    const int port = ReadIniSetting(kPort, key, 0).toString().trimmed().toInt(&ok);
    // "2010" gives 2010, while "abc", "-1" and "70000" all give 0.
    return ok && port > 0 && port <= 65535 ? port : 0;
}
} // namespace

ServerEndpoint ReadServerEndpoint()
{
    ServerEndpoint e;
    e.tcpPort = ReadPort(QStringLiteral("TCP"));
    e.httpPort = ReadPort(QStringLiteral("HTTP"));
    e.address = ReadIniSetting(kPort, QStringLiteral("Address"), QString()).toString().trimmed();
    e.certificateFile = ReadIniSetting(kPort, QStringLiteral("Certificate"), QString()).toString().trimmed();
    e.privateKeyFile = ReadIniSetting(kPort, QStringLiteral("PrivateKey"), QString()).toString().trimmed();
    return e;
}

bool ReadServerPorts(int& tcp, int& http)
{
    tcp = ReadPort(QStringLiteral("TCP"));
    http = ReadPort(QStringLiteral("HTTP"));
    if (tcp != 0)
        return true;
    if (!CanShowModalBoxes())
        return false;
    // The dialog's answers replace both ports, even an HTTP port the INI file already had.
    TSettingPort dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    tcp = dialog.TcpPort();
    http = dialog.HttpPort();
    return tcp != 0;
}

} // namespace prismara
