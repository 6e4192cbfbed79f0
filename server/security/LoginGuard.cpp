/*
 * Answers from a fixed list of open calls and the session's user; any other call gets the login
 * error text.
 */
#include "server/security/LoginGuard.h"

#include "server/core/SessionUser.h"

#include <QStringList>

namespace prismara {

QString LoginGuard(rpc::Session& session, const QString& method)
{
    static const QStringList open = {
        QStringLiteral("TMethodAdmin.GetVersion"),   QStringLiteral("TMethodAdmin.GetConnectionType"),
        QStringLiteral("TMethodAdmin.ErrorMessage"), QStringLiteral("TUserSecurity.ErrorMessage"),
        QStringLiteral("TUserSecurity.Login_User"),
    };
    // The list comes first, so a listed call needs no session user.
    if (open.contains(method, Qt::CaseInsensitive) || SessionUser(session).has_value())
        return {};
    return QStringLiteral("Please log in first.");
}

} // namespace prismara
