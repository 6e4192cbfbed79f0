#pragma once
// The user-security methods every client session gets: login, a user's
// rights as the user-info text, rights written back, and the audit log of a
// user. The acting user comes from the session; changes to rights and the
// log need the matching right of that user.
#include "server/security/OperationSecurity.h"

#include <QString>
#include <memory>

namespace prismara::rpc {
class ServerRegistry;
class Session;
}

namespace prismara {

class Tx11AdoConnection;

class TUserSecurity {
public:
    TUserSecurity(rpc::Session& session, Tx11AdoConnection& conn);

    QString ErrorMessage() const { return errorText_; }
    // Plain texts; slowed down like a login after failures for the name.
    bool IsAccountValid(const QString& pUserName, const QString& pPassword);
    // True when no other row has that name (letter case ignored).
    bool IsUserNameValid(int pUser_Id, const QString& pUserName);
    // The user-info text of the row of that name (groups too), or empty.
    QString GetAccountInfo(const QString& pUserName);
    QString GetUserInfo(int pUserID);
    // Writes the name and both masks of the parsed text to the row of
    // pUser_Id (inserting one when there is none). Needs GEditPerm, and
    // GAddUser to insert.
    bool UpdateAccountInfo(int pUser_Id, const QString& pUserPrvillage);
    bool CanDeleteUser(int User_Id, bool IsRoot);
    // Needs ClearUserLog; leaves an audit row of its own.
    bool CLearUserLog(int pUser_Id, int pDateStart, int pDateEnd);
    // Encoded texts. On success the session belongs to that user.
    bool Login_User(const QString& pUserName, const QString& pPassword);
    void GetUserMainPerm(int pUser_Id, int& pFeatures, int& pOp_Table);
    bool CopyUserPermitions(int pSourceUser_ID, int pDestUser_ID);
    // With pFeatures 0 both masks are first taken from the group's row; then
    // every user of the group gets them. Needs GEditPerm.
    bool OverrideChildrenPremissions(int pParent_Id, int pFeatures, int pOp_Table);
    // Stores the Argon2id hash of the new password (wire text, as Login_User's)
    // for the user. Needs GEditPerm, or to be that user and give his current
    // password. False with ErrorMessage set when refused; an empty new
    // password is refused.
    bool SetUserPassword(int pUser_Id, const QString& pOldPassword, const QString& pNewPassword);
    // Inserts a user into group pParent_Id together with the hash of his
    // password (wire text), in one transaction: on any refusal nothing is
    // stored. Needs GEditPerm and GAddUser; the name must be free. False with
    // ErrorMessage set when refused.
    bool AddUserWithPassword(int pUser_Id, int pParent_Id, const QString& pUserName, int pFeatures, int pOp_Table,
                             const QString& pPhone, const QString& pEmail, bool pExpires, int pExpire_date,
                             const QString& pPassword);

private:
    rpc::Session& session_;
    Tx11AdoConnection& conn_;
    QString errorText_;
    std::unique_ptr<TOperationSecurity> operation_;
};

// Adds the class "TUserSecurity" and its methods; each session gets
// its own instance on the data module's connection.
void RegisterUserSecurity(rpc::ServerRegistry& registry);

} // namespace prismara
