#pragma once
// The calls the abuse bench makes on the server program, each in one place.
#include "platform/rpc/Connection.h"

#include <QString>
#include <memory>

namespace prismara::bench {

// A TCP session on loopback; calls may take up to callTimeoutMs.
std::unique_ptr<rpc::Connection> OpenTcpSession(quint16 port, int callTimeoutMs = 180000);
// Login_User's answer (false for a refusal too).
bool LoginUser(rpc::Connection& c, const QString& name, const QString& password);
// A logged-in session; retries for a while when the server asks to come
// back later (password checks run a few at a time). Throws on failure.
std::unique_ptr<rpc::Connection> OpenLoggedIn(quint16 port, const QString& name, const QString& password);

} // namespace prismara::bench
