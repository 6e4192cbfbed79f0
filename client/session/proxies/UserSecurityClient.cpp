/*
 * Turns typed C++ calls into calls on the server's TUserSecurity object, covering accounts,
 * logins, permissions and passwords. It works like the other proxy: arguments are wrapped in
 * server order, run executes the cached command, and the answer is read by position. No login
 * state is kept here, and a refusal comes back as false while a failed call throws.
 */
#include "client/session/proxies/UserSecurityClient.h"

namespace prismara {

using rpc::Values;

// Gives the remote prefix, as in "TUserSecurity.Login_User"; a null connection throws in the base.
TUserSecurityClient::TUserSecurityClient(rpc::Connection* connection)
    : TDSAdminClient(connection, QStringLiteral("TUserSecurity"))
{
}

QString TUserSecurityClient::ErrorMessage()
{
    return run("ErrorMessage", {}).value(0).toText();
}

bool TUserSecurityClient::IsAccountValid(const QString& pUserName, const QString& pPassword)
{
    // Sends the same two inputs as Login_User but to a different server method, so the two are not
    // interchangeable.
    return run("IsAccountValid", {In(pUserName), In(pPassword)}).value(0).toBoolean();
}

bool TUserSecurityClient::IsUserNameValid(qint32 pUser_Id, const QString& pUserName)
{
    return run("IsUserNameValid", {In(pUser_Id), In(pUserName)}).value(0).toBoolean();
}

QString TUserSecurityClient::GetAccountInfo(const QString& pUserName)
{
    // Looks up by name, GetUserInfo by id; both answer one text that is left to the caller to take
    // apart.
    return run("GetAccountInfo", {In(pUserName)}).value(0).toText();
}

QString TUserSecurityClient::GetUserInfo(qint32 pUserID)
{
    return run("GetUserInfo", {In(pUserID)}).value(0).toText();
}

bool TUserSecurityClient::UpdateAccountInfo(qint32 pUser_Id, const QString& pUserPrvillage)
{
    return run("UpdateAccountInfo", {In(pUser_Id), In(pUserPrvillage)}).value(0).toBoolean();
}

bool TUserSecurityClient::CanDeleteUser(qint32 User_Id, bool IsRoot)
{
    return run("CanDeleteUser", {In(User_Id), In(IsRoot)}).value(0).toBoolean();
}

bool TUserSecurityClient::CLearUserLog(qint32 pUser_Id, qint32 pDateStart, qint32 pDateEnd)
{
    // Both dates travel as 32-bit integers, start before end; their order is not checked here.
    return run("CLearUserLog", {In(pUser_Id), In(pDateStart), In(pDateEnd)}).value(0).toBoolean();
}

bool TUserSecurityClient::Login_User(const QString& pUserName, const QString& pPassword)
{
    return run("Login_User", {In(pUserName), In(pPassword)}).value(0).toBoolean();
}

void TUserSecurityClient::GetUserMainPerm(qint32 pUser_Id, qint32& pFeatures, qint32& pOp_Table)
{
    // The two references are sent as inputs and then overwritten with the answers, so set them
    // before calling. If run throws, they keep the caller's values.
    const Values& r = run("GetUserMainPerm", {In(pUser_Id), In(pFeatures), In(pOp_Table)});
    pFeatures = r.value(0).toInt32();
    pOp_Table = r.value(1).toInt32();
}

bool TUserSecurityClient::CopyUserPermitions(qint32 pSourceUser_ID, qint32 pDestUser_ID)
{
    // Source comes first, destination second; both are plain ids, so a swap would compile and copy
    // the other way.
    return run("CopyUserPermitions", {In(pSourceUser_ID), In(pDestUser_ID)}).value(0).toBoolean();
}

bool TUserSecurityClient::OverrideChildrenPremissions(qint32 pParent_Id, qint32 pFeatures, qint32 pOp_Table)
{
    return run("OverrideChildrenPremissions", {In(pParent_Id), In(pFeatures), In(pOp_Table)}).value(0).toBoolean();
}

bool TUserSecurityClient::SetUserPassword(qint32 pUser_Id, const QString& pOldPassword, const QString& pNewPassword)
{
    // The old password goes before the new one, and both are sent as given.
    return run("SetUserPassword", {In(pUser_Id), In(pOldPassword), In(pNewPassword)}).value(0).toBoolean();
}

bool TUserSecurityClient::AddUserWithPassword(qint32 pUser_Id, qint32 pParent_Id, const QString& pUserName,
                                              qint32 pFeatures, qint32 pOp_Table, const QString& pPhone,
                                              const QString& pEmail, bool pExpires, qint32 pExpire_date,
                                              const QString& pPassword)
{
    // Ten inputs matched by position. pExpire_date is sent even when pExpires is false, so the
    // places after it do not shift.
    return run("AddUserWithPassword", {In(pUser_Id), In(pParent_Id), In(pUserName), In(pFeatures), In(pOp_Table),
                                       In(pPhone), In(pEmail), In(pExpires), In(pExpire_date), In(pPassword)})
        .value(0)
        .toBoolean();
}

} // namespace prismara
