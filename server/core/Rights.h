#pragma once
// Rights are checked on the server as well as in the client: a method that
// needs a right calls RequireRight before it touches anything.
#include "framework/core/UserInfo.h"

#include <QString>

namespace prismara::rpc {
class Session;
}

namespace prismara {

using RightFlag = bool TzSecUserInfo::*;

// The logged-in user when it holds the right; otherwise raises the error the
// client sees ("Access denied: <what>"), and nothing is done.
TzSecUserInfo RequireRight(const rpc::Session& session, RightFlag right, const QString& what);

} // namespace prismara
