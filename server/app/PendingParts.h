#pragma once
// TEMPORARY: the security and methods parts are being built beside this one.
// Until they land, the program links small stand-ins with their declared
// signatures (PendingParts.cpp); each switches itself off once the real
// header exists. Remove this file after both have been merged.
#include "framework/data/Tx11AdoConnection.h"
#include "platform/rpc/ServerRegistry.h"
#include "platform/rpc/Session.h"

#if __has_include("server/security/UserSecurity.h")
#include "server/security/LoginGuard.h"
#include "server/security/UserSecurity.h"
#else
namespace prismara {
void RegisterUserSecurity(rpc::ServerRegistry& registry);
QString LoginGuard(rpc::Session& session, const QString& method);
} // namespace prismara
#endif

#if __has_include("server/schema/CreationScripts.h")
#include "server/schema/CreationScripts.h"
#include "server/schema/Upgrade.h"
#else
namespace prismara {
QString GetCreationScript(int engine);
void InitialUsersAndSettings(Tx11AdoConnection& conn, const QString& groupName, const QString& userName,
                             const QString& password);
void RunUpgrade(const QString& connectionText);
} // namespace prismara
#endif

#if __has_include("server/methods/MethodAdmin.h")
#include "server/methods/MethodAdmin.h"
#else
namespace prismara {
void RegisterMethodAdmin(rpc::ServerRegistry& registry);
} // namespace prismara
#endif

#if __has_include("server/security/PasswordHash.h")
#include "server/security/PasswordHash.h"
#else
namespace prismara {
bool VerifyPassword(const QString& password, const QString& stored);
} // namespace prismara
#endif
