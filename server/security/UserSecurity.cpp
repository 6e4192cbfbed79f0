#include "server/security/UserSecurity.h"

#include "framework/core/UserInfo.h"
#include "framework/data/Tx11AdoConnection.h"
#include "server/core/Rights.h"
#include "server/core/SessionUser.h"
#include "server/security/BoundSql.h"
#include "common/wire/WireText.h"
#include "server/security/LoginThrottle.h"
#include "server/security/SecLog.h"
#include "server/security/UserAccounts.h"

namespace prismara {

namespace {

int Count(Tx11AdoConnection& conn, const QString& sql, const QVariantList& values)
{
    return BoundValue(conn, sql, values).toInt();
}

} // namespace

TUserSecurity::TUserSecurity(rpc::Session& session, Tx11AdoConnection& conn)
    : session_(session), conn_(conn), operation_(std::make_unique<TOperationSecurity>(conn))
{
}

bool TUserSecurity::IsAccountValid(const QString& pUserName, const QString& pPassword)
{
    WaitBeforeLoginAttempt(pUserName);
    const bool valid = CheckAccount(conn_, pUserName, pPassword).has_value();
    if (valid)
        RecordLoginSuccess(pUserName);
    else
        RecordLoginFailure(pUserName);
    return valid;
}

bool TUserSecurity::Login_User(const QString& pUserName, const QString& pPassword)
{
    const QString name = DecodeWireText(pUserName);
    const QString password = DecodeWireText(pPassword);
    WaitBeforeLoginAttempt(name);
    const auto user = CheckAccount(conn_, name, password);
    if (!user) {
        RecordLoginFailure(name);
        WriteSecLog(conn_, 0, SecOp::Log_in_user, 0, QStringLiteral("Log in Failed of User Name :") + name);
        return false;
    }
    RecordLoginSuccess(name);
    WriteSecLog(conn_, user->User_id, SecOp::Log_in_user, 0, QStringLiteral("Log in  success of User Name :") + name);
    SetSessionUser(session_, *user);
    return true;
}

bool TUserSecurity::IsUserNameValid(int pUser_Id, const QString& pUserName)
{
    try {
        return Count(conn_,
                     QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE User_id <> ? AND lower(User_name) = lower(?)"),
                     {pUser_Id, pUserName})
            < 1;
    } catch (const sql::SqlError&) {
        return false;
    }
}

QString TUserSecurity::GetAccountInfo(const QString& pUserName)
{
    try {
        if (const auto row = FindAccountByName(conn_, pUserName, false))
            return UserInfoToText(row->info);
    } catch (const sql::SqlError&) {
    }
    return {};
}

QString TUserSecurity::GetUserInfo(int pUserID)
{
    try {
        if (const auto row = FindAccountById(conn_, pUserID))
            return UserInfoToText(row->info);
    } catch (const sql::SqlError&) {
    }
    return {};
}

bool TUserSecurity::UpdateAccountInfo(int pUser_Id, const QString& pUserPrvillage)
{
    RequireRight(session_, &TzSecUserInfo::GEditPerm, QStringLiteral("edit permissions"));
    const TzSecUserInfo parsed = ParseUserInfo(pUserPrvillage);
    int features = 0;
    int opTable = 0;
    RightsToMasks(parsed, features, opTable);
    try {
        const bool exists = Count(conn_, QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE User_id = ?"), {pUser_Id}) > 0;
        if (exists) {
            RunBound(conn_,
                     QStringLiteral("UPDATE secUsers SET User_id = ?, User_name = ?, Features = ?, Op_Table = ? "
                                    "WHERE User_id = ?"),
                     {parsed.User_id, parsed.User_name, features, opTable, pUser_Id});
        } else {
            RequireRight(session_, &TzSecUserInfo::GAddUser, QStringLiteral("add users"));
            RunBound(conn_,
                     QStringLiteral("INSERT INTO secUsers (User_id, User_name, Features, Op_Table) VALUES (?, ?, ?, ?)"),
                     {parsed.User_id, parsed.User_name, features, opTable});
        }
        return true;
    } catch (const sql::SqlError&) {
        return false;
    }
}

bool TUserSecurity::CanDeleteUser(int User_Id, bool IsRoot)
{
    try {
        if (IsRoot)
            return Count(conn_, QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE Parent_id = ?"), {User_Id}) <= 0;
        if (Count(conn_, QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE Parent_id > 0"), {}) == 1)
            return false;
    } catch (const sql::SqlError&) {
        return false;
    }
    try {
        return Count(conn_, QStringLiteral("SELECT COUNT(*) FROM Doc_Store WHERE User_id = ?"), {User_Id}) <= 0;
    } catch (const sql::SqlError&) {
        return true;  // no Doc_Store table: no stored documents
    }
}

bool TUserSecurity::CLearUserLog(int pUser_Id, int pDateStart, int pDateEnd)
{
    const TzSecUserInfo actor = RequireRight(session_, &TzSecUserInfo::ClearUserLog, QStringLiteral("clear the user log"));
    try {
        RunBound(conn_, QStringLiteral("DELETE FROM secLog WHERE User_id = ? AND Log_date BETWEEN ? AND ?"),
                 {pUser_Id, pDateStart, pDateEnd});
    } catch (const sql::SqlError&) {
        return false;
    }
    WriteSecLog(conn_, actor.User_id, 0, 0,
                QStringLiteral("Clear log of user %1 from %2 to %3").arg(pUser_Id).arg(pDateStart).arg(pDateEnd));
    return true;
}

void TUserSecurity::GetUserMainPerm(int pUser_Id, int& pFeatures, int& pOp_Table)
{
    operation_->GetUserMainPerm(pUser_Id, pFeatures, pOp_Table);
    errorText_ = operation_->ErrorText;
}

bool TUserSecurity::CopyUserPermitions(int pSourceUser_ID, int pDestUser_ID)
{
    RequireRight(session_, &TzSecUserInfo::GEditPerm, QStringLiteral("edit permissions"));
    const bool ok = operation_->CopyUserPermitions(pSourceUser_ID, pDestUser_ID);
    if (!ok)
        errorText_ = operation_->ErrorText;
    return ok;
}

bool TUserSecurity::OverrideChildrenPremissions(int pParent_Id, int pFeatures, int pOp_Table)
{
    RequireRight(session_, &TzSecUserInfo::GEditPerm, QStringLiteral("edit permissions"));
    if (pFeatures == 0)
        GetUserMainPerm(pParent_Id, pFeatures, pOp_Table);
    try {
        RunBound(conn_, QStringLiteral("UPDATE secUsers SET Features = ?, Op_Table = ? WHERE Parent_id = ?"),
                 {pFeatures, pOp_Table, pParent_Id});
        return true;
    } catch (const sql::SqlError& e) {
        errorText_ = e.message();
        return false;
    }
}

} // namespace prismara
