#pragma once
// The server's endpoint: section `Port` of its INI file. `TCP` and `HTTP`
// are the ports (HTTP 0: no HTTP transport); the optional `Address` limits
// listening to one interface (default: all); `Certificate` and `PrivateKey`
// name PEM files that switch TLS on for both transports.
#include <QString>

namespace prismara {

struct ServerEndpoint {
    int tcpPort = 0;
    int httpPort = 0;
    QString address;
    QString certificateFile;
    QString privateKeyFile;
};

// The endpoint as the INI file has it (ports 0 when missing).
ServerEndpoint ReadServerEndpoint();

// TCP and HTTP from the INI file; when the TCP port is 0 the port dialog
// asks for both (only where a dialog may open). False when the ports stay
// unknown.
bool ReadServerPorts(int& tcp, int& http);

} // namespace prismara
