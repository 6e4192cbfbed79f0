#pragma once
// Typed proxy of the server's TUserSecurity (see MethodAdminClient.h).
#include "client/session/proxies/ProxyBase.h"

namespace prismara {

class TUserSecurityClient : public TDSAdminClient {
public:
    explicit TUserSecurityClient(rpc::Connection* connection);

    QString ErrorMessage();
    bool IsAccountValid(const QString& pUserName, const QString& pPassword);
    bool IsUserNameValid(qint32 pUser_Id, const QString& pUserName);
    QString GetAccountInfo(const QString& pUserName);
    QString GetUserInfo(qint32 pUserID);
    bool UpdateAccountInfo(qint32 pUser_Id, const QString& pUserPrvillage);
    bool CanDeleteUser(qint32 User_Id, bool IsRoot);
    bool CLearUserLog(qint32 pUser_Id, qint32 pDateStart, qint32 pDateEnd);
    bool Login_User(const QString& pUserName, const QString& pPassword);
    // The masks go in and come back (the server's var parameters).
    void GetUserMainPerm(qint32 pUser_Id, qint32& pFeatures, qint32& pOp_Table);
    bool CopyUserPermitions(qint32 pSourceUser_ID, qint32 pDestUser_ID);
    bool OverrideChildrenPremissions(qint32 pParent_Id, qint32 pFeatures, qint32 pOp_Table);
    // Both passwords in the wire text encoding of Login_User's. The old one
    // may be empty for a caller with the right to edit permissions. False:
    // ErrorMessage says why.
    bool SetUserPassword(qint32 pUser_Id, const QString& pOldPassword, const QString& pNewPassword);
    bool AddUserWithPassword(qint32 pUser_Id, qint32 pParent_Id, const QString& pUserName, qint32 pFeatures,
                             qint32 pOp_Table, const QString& pPhone, const QString& pEmail, bool pExpires,
                             qint32 pExpire_date, const QString& pPassword);
};

} // namespace prismara
