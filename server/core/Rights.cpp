/*
 * Loads the session's user through RequireSessionUser, tests the flag the member pointer names and
 * throws rpc::RpcError when it is false.
 */
#include "server/core/Rights.h"

#include "platform/rpc/RpcError.h"
#include "server/core/SessionUser.h"

namespace prismara {

TzSecUserInfo RequireRight(const rpc::Session& session, RightFlag right, const QString& what)
{
    TzSecUserInfo user = RequireSessionUser(session);
    if (!(user.*right))
        throw rpc::RpcError(QStringLiteral("Access denied: %1").arg(what));
    return user;
}

} // namespace prismara
