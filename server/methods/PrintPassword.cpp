// The admin print password: set by an administrator, kept only as a salted
// hash in a table clients cannot read, and compared on the server
// (server/printing).
#include "framework/data/Tx11AdoConnection.h"
#include "server/core/DataModule.h"
#include "server/core/Rights.h"
#include "server/methods/ExceptionText.h"
#include "server/methods/MethodAdmin.h"
#include "server/printing/PrintPasswordStore.h"
#include "server/security/PasswordHash.h"
#include "server/security/SecLog.h"
#include "common/wire/WireText.h"

namespace prismara {

bool TMethodAdmin::SetPrintPassword(const QString& pPassword)
{
    EnsureConnected();
    errorText_.clear();
    const TzSecUserInfo user = RequireRight(session_, &TzSecUserInfo::GEditPerm, QStringLiteral("edit permissions"));
    const QString password = DecodeWireText(pPassword);
    // An empty text keeps the password that is set.
    if (password.isEmpty())
        return true;
    try {
        WritePrintPasswordHash(DM().Conn, HashPassword(password));
    } catch (const std::exception& e) {
        fail(QStringLiteral("SetPrintPassword"), ExceptionText(e));
        return false;
    }
    WriteSecLog(DM().Conn, user.User_id, SecOp::Edit_permissions, 0, QStringLiteral("Admin print password changed"));
    return true;
}

} // namespace prismara
