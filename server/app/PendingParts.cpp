// TEMPORARY stand-ins, see PendingParts.h.
#include "server/app/PendingParts.h"

#include "framework/core/LetterPairs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace prismara {

#if !__has_include("server/security/UserSecurity.h")
void RegisterUserSecurity(rpc::ServerRegistry&) {}
// An empty result lets the call through and a text refuses it. "TMethodAdmin.GetVersion" passes,
// in upper or lower case; other methods are refused whatever the session.
QString LoginGuard(rpc::Session&, const QString& method)
{
    return method.endsWith(QLatin1String(".GetVersion"), Qt::CaseInsensitive) ? QString()
                                                                              : QStringLiteral("Please log in first.");
}
#endif

#if !__has_include("server/schema/CreationScripts.h")
QString GetCreationScript(int engine)
{
    // The path comes from __FILE__, fixed when compiling, so the scripts are found only where the
    // source tree is still in place. If the file cannot be opened the result is empty.
    const QDir sql(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../resources/sql")));
    QFile file(sql.filePath(engine == 2 ? QStringLiteral("create_postgres.sql") : QStringLiteral("create_sqlite.sql")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    text.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
    return text;
}

void InitialUsersAndSettings(Tx11AdoConnection& conn, const QString& groupName, const QString& userName,
                             const QString& password)
{
    // Doubles single quotes so a name cannot end the SQL literal early: O'Neil becomes 'O''Neil'.
    const auto quoted = [](QString t) { return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\''; };
    conn.ExecuteSQL(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (1, 0, %1, 4095)")
                        .arg(quoted(groupName)));
    // The user is row 2 under group row 1. Both values go into one arg call, so a "%2" inside the
    // user name is not replaced by the password.
    conn.ExecuteSQL(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) "
                                   "Values (2, 1, %1, %2, 4095)")
                        .arg(quoted(userName), quoted(EncodeLetterPairs(password))));
    conn.WriteSetting(1, QStringLiteral("Version"), QStringLiteral("1.0.63"));
}

void RunUpgrade(const QString&) {}
#endif

#if !__has_include("server/security/PasswordHash.h")
bool VerifyPassword(const QString& password, const QString& stored)
{
    // Encodes the password as InitialUsersAndSettings does and compares the results. An empty
    // stored value matches nothing, not even an empty password.
    return !stored.isEmpty() && stored == EncodeLetterPairs(password);
}
#endif

#if !__has_include("server/methods/MethodAdmin.h")
namespace {
struct StandInMethodAdmin {};
} // namespace
void RegisterMethodAdmin(rpc::ServerRegistry& registry)
{
    registry
        .addClass<StandInMethodAdmin>(QStringLiteral("TMethodAdmin"),
                                      [](rpc::Session&) { return std::make_unique<StandInMethodAdmin>(); })
        .method(QStringLiteral("GetVersion"), {}, [](StandInMethodAdmin&, rpc::Call&) {
            return rpc::Values{rpc::Value::text(QStringLiteral("1.0.63"))};
        });
}
#endif

} // namespace prismara
