#pragma once
// Who is logged in on a remote session. Login_User sets it; every method that
// acts for a user (audit rows, uploads, rights) takes the user from here, never
// from a user id the client passes.
#include "framework/core/UserInfo.h"

#include <optional>

namespace prismara::rpc {
class Session;
}

namespace prismara {

std::optional<TzSecUserInfo> SessionUser(const rpc::Session& session);
void SetSessionUser(rpc::Session& session, const TzSecUserInfo& user);
void ClearSessionUser(rpc::Session& session);

// The logged-in user, or an error for the client when nobody is logged in.
TzSecUserInfo RequireSessionUser(const rpc::Session& session);

} // namespace prismara
