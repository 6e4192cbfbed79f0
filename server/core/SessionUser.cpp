#include "server/core/SessionUser.h"

#include "platform/rpc/RpcError.h"
#include "platform/rpc/Session.h"
#include "server/core/DataModule.h"
#include "server/security/UserAccounts.h"

#include <QVariantMap>

namespace prismara {
namespace {
const QString kUserKey = QStringLiteral("prismara.user");
}

std::optional<TzSecUserInfo> SessionUser(const rpc::Session& session)
{
    // Kept as separate values, not as the "|"-joined text, so that a user
    // name holding "|" cannot shift the rights.
    const QVariantMap stored = session.data(kUserKey).toMap();
    if (stored.isEmpty())
        return std::nullopt;
    TzSecUserInfo user;
    user.User_id = stored.value(QStringLiteral("id")).toInt();
    user.User_name = stored.value(QStringLiteral("name")).toString();
    user.Parent_id = stored.value(QStringLiteral("group")).toInt();
    RightsFromMasks(stored.value(QStringLiteral("features")).toInt(),
                    stored.value(QStringLiteral("opTable")).toInt(), user);
    return user;
}

void SetSessionUser(rpc::Session& session, const TzSecUserInfo& user)
{
    int features = 0;
    int opTable = 0;
    RightsToMasks(user, features, opTable);
    session.setData(kUserKey, QVariantMap{{QStringLiteral("id"), user.User_id},
                                          {QStringLiteral("name"), user.User_name},
                                          {QStringLiteral("group"), user.Parent_id},
                                          {QStringLiteral("features"), features},
                                          {QStringLiteral("opTable"), opTable}});
}

void ClearSessionUser(rpc::Session& session)
{
    session.removeData(kUserKey);
}

TzSecUserInfo RequireSessionUser(const rpc::Session& session)
{
    auto user = SessionUser(session);
    if (!user)
        throw rpc::RpcError(QStringLiteral("Please log in first."));
    // Rights as stored now: a revoked right, an expiry or a deleted account counts at
    // the next call of every open session. Without a database (nothing to
    // act on yet) the rights of the login stand.
    if (!DM().Conn.Connected())
        return *user;
    std::optional<AccountRow> row;
    try {
        row = FindAccountById(DM().Conn, user->User_id);
    } catch (const sql::SqlError&) {
        throw rpc::RpcError(QStringLiteral("Your rights cannot be read now; please try again."));
    }
    if (!row || row->info.Parent_id == 0)
        throw rpc::RpcError(QStringLiteral("Your account no longer exists; please log in again."));
    // Expiry counts like the rights: an account that expires while its
    // session is open is refused from the next call on.
    if (IsAccountExpired(*row))
        throw rpc::RpcError(QStringLiteral("This account has expired; ask your administrator to renew it."));
    return row->info;
}

} // namespace prismara
