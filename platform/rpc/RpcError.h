#pragma once

#include <QString>
#include <stdexcept>

namespace prismara::rpc {

// A failed remote call: the server's error text, or a transport failure.
class RpcError : public std::runtime_error {
public:
    explicit RpcError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The answer to a call that arrives while the server stops: it was not run.
inline QString StoppingText()
{
    return QStringLiteral("The server is stopping; the call was not run.");
}

// The peer sent something that is not our protocol; the connection ends.
class ProtocolError : public RpcError {
public:
    using RpcError::RpcError;
};

// The connection broke or timed out.
class TransportError : public RpcError {
public:
    using RpcError::RpcError;
};

} // namespace prismara::rpc
