/*
 * Opens TCP sessions to the server on this machine and logs users in, retrying while the server is
 * not ready or turns the login down. OpenLoggedIn joins the other two steps and hands the caller a
 * connection to own.
 */
#include "bench/rpc_flood/BenchCalls.h"

#include "common/wire/WireText.h"
#include "platform/rpc/ConnectionParams.h"

#include <QThread>
#include <stdexcept>

namespace prismara::bench {

std::unique_ptr<rpc::Connection> OpenTcpSession(quint16 port, int callTimeoutMs)
{
    rpc::ConnectionParams p;
    p.protocol = rpc::ConnectionParams::Protocol::Tcp;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port;
    p.callTimeoutMs = callTimeoutMs;
    auto c = std::make_unique<rpc::Connection>();
    c->open(p);
    return c;
}

bool LoginUser(rpc::Connection& c, const QString& name, const QString& password)
{
    const rpc::Values answer = c.call(QStringLiteral("TUserSecurity.Login_User"),
                                      {rpc::Value::text(EncodeSqlText(name)), rpc::Value::text(EncodeSqlText(password))});
    // Success is the last value of the answer; an empty answer counts as a failed login.
    return !answer.isEmpty() && answer.last().toBoolean();
}

std::unique_ptr<rpc::Connection> OpenLoggedIn(quint16 port, const QString& name, const QString& password)
{
    QString last;
    // 40 tries with 250 ms after each make at least 10 seconds before giving up.
    for (int attempt = 0; attempt < 40; ++attempt) {
        try {
            auto c = OpenTcpSession(port);
            if (LoginUser(*c, name, password))
                return c;
            // Asked on the same connection, before it closes at the end of this try.
            last = c->call(QStringLiteral("TUserSecurity.ErrorMessage"), {}).value(0).toText();
        } catch (const std::exception& e) {
            last = QString::fromUtf8(e.what());
        }
        QThread::msleep(250);
    }
    throw std::runtime_error("login of " + name.toStdString() + " failed: " + last.toStdString());
}

} // namespace prismara::bench
