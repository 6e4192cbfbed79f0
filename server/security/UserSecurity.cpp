/*
 * Carries out the account methods of one client session: login, password and rights changes, name
 * checks and clearing of the log. Reads go through the finders of UserAccounts; the rights updates
 * and inserts of accounts run inside an AccountChange, which keeps them only if the account rules
 * compare well afterwards. A successful Login_User attaches the user to the session, and the
 * changing methods later take the acting user from there. Refusals explained to the client are
 * left in errorText_, which ErrorMessage hands out.
 */
#include "server/security/UserSecurity.h"

#include "framework/core/UserInfo.h"
#include "framework/data/Tx11AdoConnection.h"
#include "platform/rpc/Session.h"
#include "server/core/ClientSql.h"
#include "server/core/Rights.h"
#include "server/core/SessionUser.h"
#include "server/core/UserSessions.h"
#include "server/security/BoundSql.h"
#include "common/wire/WireText.h"
#include "server/security/LoginThrottle.h"
#include "server/security/SecLog.h"
#include "server/security/PasswordHash.h"
#include "server/security/UserAccounts.h"

namespace prismara {

namespace {

int Count(Tx11AdoConnection& conn, const QString& sql, const QVariantList& values)
{
    return BoundValue(conn, sql, values).toInt();
}

// An attempt the login throttle turned away without checking it.
QString TooManyAttemptsText()
{
    return QStringLiteral("Too many login attempts; please wait a moment and try again.");
}

// Op_Table bit of ClearUserLog.
constexpr int kClearUserLogBit = 128;

// A change of secUsers by the security methods: one transaction, kept only
// when the account rules still hold (ClientSql.h); rolled back otherwise.
class AccountChange {
public:
    // The acting user is read from the session before the transaction begins. The snapshot is
    // taken inside the transaction, so that commit() compares the state just before and just after
    // the change.
    AccountChange(Tx11AdoConnection& conn, const rpc::Session& session)
        : conn_(conn), db_(conn.database()), actor_(RequireSessionUser(session).User_id)
    {
        if (!db_.transaction())
            throw sql::SqlError(QStringLiteral("Could not start a transaction."));
        open_ = true;
        before_ = AccountInvariants::Take(conn_, actor_);
    }
    // Undoes the change when the scope is left without a finished commit(), for instance because a
    // statement threw.
    ~AccountChange()
    {
        if (open_)
            db_.rollback();
    }
    void commit()
    {
        // The rules are compared while the transaction is still open. If this throws, open_ is
        // still true and the destructor rolls back.
        before_.compare(AccountInvariants::Take(conn_, actor_));
        // From here commit() does its own rollback on failure, so the destructor must not do a
        // second one.
        open_ = false;
        if (!db_.commit()) {
            db_.rollback();
            throw sql::SqlError(QStringLiteral("The change could not be committed."));
        }
    }

private:
    Tx11AdoConnection& conn_;
    QSqlDatabase db_;
    int actor_;
    // True while the destructor still has to roll back.
    bool open_ = false;
    AccountInvariants before_;
};

} // namespace

TUserSecurity::TUserSecurity(rpc::Session& session, Tx11AdoConnection& conn)
    : session_(session), conn_(conn), operation_(std::make_unique<TOperationSecurity>(conn))
{
}

// Checks a name and password without logging in: the session gets no user, and the expiry date
// plays no part in the answer. A group's name is never valid, since CheckAccount searches users
// only.
bool TUserSecurity::IsAccountValid(const QString& pUserName, const QString& pPassword)
{
    const QString address = session_.peerAddress();
    if (!WaitBeforeLoginAttempt(pUserName, address)) {
        errorText_ = TooManyAttemptsText();
        return false;
    }
    const bool valid = CheckAccount(conn_, pUserName, pPassword).has_value();
    if (valid)
        RecordLoginSuccess(pUserName, address);
    else
        RecordLoginFailure(pUserName, address);
    return valid;
}

// The order of the steps matters: throttle, password, expiry, number of sessions, and only then
// the session's user. Both texts are decoded first, so the throttle sees the same plain name that
// IsAccountValid gives it.
bool TUserSecurity::Login_User(const QString& pUserName, const QString& pPassword)
{
    const QString name = DecodeWireText(pUserName);
    const QString password = DecodeWireText(pPassword);
    const QString address = session_.peerAddress();
    if (!WaitBeforeLoginAttempt(name, address)) {
        errorText_ = TooManyAttemptsText();
        return false;
    }
    const auto row = CheckAccount(conn_, name, password);
    if (!row) {
        RecordLoginFailure(name, address);
        // Logged under user 0, because no account has been established at this point.
        WriteSecLog(conn_, 0, SecOp::Log_in_user, 0, QStringLiteral("Log in Failed of User Name :") + name);
        return false;
    }
    // Recorded as soon as the password is right, so a refusal for expiry or too many sessions
    // below does not count as a failed attempt.
    RecordLoginSuccess(name, address);
    if (IsAccountExpired(*row)) {
        errorText_ = QStringLiteral("This account has expired; ask your administrator to renew it.");
        WriteSecLog(conn_, row->info.User_id, SecOp::Log_in_user, 0,
                    QStringLiteral("Log in refused, account expired :") + name);
        return false;
    }
    // Comes after the password and expiry checks, so that a login refused by those is not counted
    // among the user's sessions.
    if (!CountUserSession(session_, row->info.User_id)) {
        errorText_ = QStringLiteral("This user has %1 sessions open already; close one and try again.")
                         .arg(MaxSessionsPerUser());
        WriteSecLog(conn_, row->info.User_id, SecOp::Log_in_user, 0,
                    QStringLiteral("Log in refused, too many sessions :") + name);
        return false;
    }
    WriteSecLog(conn_, row->info.User_id, SecOp::Log_in_user, 0, QStringLiteral("Log in  success of User Name :") + name);
    // Until this line the session does not belong to the user; every refusal above returns before
    // it.
    SetSessionUser(session_, row->info);
    return true;
}

// Leaving out the row of pUser_Id lets a user keep his own name: if user 5 is "Ann", (5, "ann")
// counts 0 and is valid, while (6, "ann") counts 1 and is not. A failed query answers false, as if
// the name were taken.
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
    // Reached for an unknown name and for a failed query alike, so the caller cannot tell the two
    // apart.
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

// The text is turned into the two masks, which replace the stored ones whole; rights absent from
// the text are not merged from the row. For an existing row the Parent_id of the text is ignored,
// so this method cannot move a user to another group.
bool TUserSecurity::UpdateAccountInfo(int pUser_Id, const QString& pUserPrvillage)
{
    RequireRight(session_, &TzSecUserInfo::GEditPerm, QStringLiteral("edit permissions"));
    const TzSecUserInfo parsed = ParseUserInfo(pUserPrvillage);
    int features = 0;
    int opTable = 0;
    RightsToMasks(parsed, features, opTable);
    try {
        AccountChange change(conn_, session_);
        const bool exists = Count(conn_, QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE User_id = ?"), {pUser_Id}) > 0;
        if (exists) {
            // pUser_Id finds the row, but the id stored is the one in the text: where the two
            // differ, the row gets a new id.
            RunBound(conn_,
                     QStringLiteral("UPDATE secUsers SET User_id = ?, User_name = ?, Features = ?, Op_Table = ? "
                                    "WHERE User_id = ?"),
                     {parsed.User_id, parsed.User_name, features, opTable, pUser_Id});
        } else {
            // A group (no parent) needs GGAdd, a user GAddUser; the row is
            // made as what was checked.
            if (parsed.Parent_id == 0)
                RequireRight(session_, &TzSecUserInfo::GGAdd, QStringLiteral("add groups"));
            else
                RequireRight(session_, &TzSecUserInfo::GAddUser, QStringLiteral("add users"));
            // No User_pass is given here; a user added this way gets his password through
            // SetUserPassword.
            RunBound(conn_,
                     QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {parsed.User_id, parsed.Parent_id, parsed.User_name, features, opTable});
        }
        change.commit();
        return true;
    } catch (const sql::SqlError& e) {
        errorText_ = e.message();
        return false;
    }
}

// A group can go when no row names it as parent. A user can go when he is not the last one and
// owns no stored documents.
bool TUserSecurity::CanDeleteUser(int User_Id, bool IsRoot)
{
    try {
        if (IsRoot)
            return Count(conn_, QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE Parent_id = ?"), {User_Id}) <= 0;
        // Groups have Parent_id 0, so this counts the users of all groups together. With one left
        // the answer is no, whichever id was asked about.
        if (Count(conn_, QStringLiteral("SELECT COUNT(*) FROM secUsers WHERE Parent_id > 0"), {}) == 1)
            return false;
    } catch (const sql::SqlError&) {
        return false;
    }
    // Kept apart from the queries above because a failure means the opposite here: there it
    // forbids the deletion, here it allows it.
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
        // Both dates are included. A pUser_Id of 0 does not mean every user, as it does in
        // UserLogFilter; it matches rows logged under 0, such as failed logins.
        RunBound(conn_, QStringLiteral("DELETE FROM secLog WHERE User_id = ? AND Log_date BETWEEN ? AND ?"),
                 {pUser_Id, pDateStart, pDateEnd});
    } catch (const sql::SqlError&) {
        return false;
    }
    // Written after the DELETE: someone clearing his own log up to today would otherwise remove
    // this row with the rest.
    WriteSecLog(conn_, actor.User_id, 0, 0,
                QStringLiteral("Clear log of user %1 from %2 to %3").arg(pUser_Id).arg(pDateStart).arg(pDateEnd));
    return true;
}

bool TUserSecurity::SetUserPassword(int pUser_Id, const QString& pOldPassword, const QString& pNewPassword)
{
    errorText_.clear();
    const TzSecUserInfo actor = RequireSessionUser(session_);
    const QString oldPassword = DecodeWireText(pOldPassword);
    const QString newPassword = DecodeWireText(pNewPassword);
    try {
        const auto row = FindAccountById(conn_, pUser_Id);
        // Parent_id 0 marks a group, which cannot log in, so it is refused like an unknown id.
        if (!row || row->info.Parent_id == 0) {
            errorText_ = QStringLiteral("There is no user with the id %1.").arg(pUser_Id);
            return false;
        }
        if (newPassword.isEmpty()) {
            errorText_ = QStringLiteral("The new password cannot be empty.");
            return false;
        }
        // With GEditPerm the old password is not looked at, even for one's own account. Without it
        // the id must be one's own, and the old password then passes the throttle and the check.
        if (!actor.GEditPerm) {
            if (actor.User_id != pUser_Id) {
                errorText_ = QStringLiteral("Access denied: edit permissions");
                return false;
            }
            // Guessing one's own old password is slowed down like a login.
            if (!WaitBeforeLoginAttempt(row->info.User_name, session_.peerAddress())) {
                errorText_ = TooManyAttemptsText();
                return false;
            }
            if (VerifyPassword(oldPassword, row->storedPassword) == PasswordCheck::Wrong) {
                RecordLoginFailure(row->info.User_name, session_.peerAddress());
                errorText_ = QStringLiteral("The old password is not correct.");
                return false;
            }
            RecordLoginSuccess(row->info.User_name);
        }
        RunBound(conn_, QStringLiteral("UPDATE secUsers SET User_pass = ? WHERE User_id = ?"),
                 {HashPassword(newPassword), pUser_Id});
    } catch (const std::exception& e) {
        errorText_ = QString::fromUtf8(e.what());
        return false;
    }
    WriteSecLog(conn_, actor.User_id, SecOp::Add_edit_user, 0,
                QStringLiteral("Password changed of user :%1").arg(pUser_Id));
    return true;
}

// Rights come first, then the texts, the group and the name; the transaction is opened only when
// all of these have passed. A refusal before that point therefore has nothing to roll back.
bool TUserSecurity::AddUserWithPassword(int pUser_Id, int pParent_Id, const QString& pUserName, int pFeatures,
                                       int pOp_Table, const QString& pPhone, const QString& pEmail, bool pExpires,
                                       int pExpire_date, const QString& pPassword)
{
    errorText_.clear();
    RequireRight(session_, &TzSecUserInfo::GEditPerm, QStringLiteral("edit permissions"));
    const TzSecUserInfo actor = RequireRight(session_, &TzSecUserInfo::GAddUser, QStringLiteral("add users"));
    // The trimmed name is the one tested and stored, so " Ann " cannot be added beside an existing
    // "Ann".
    const QString name = pUserName.trimmed();
    const QString password = DecodeWireText(pPassword);
    if (password.isEmpty()) {
        errorText_ = QStringLiteral("The new password cannot be empty.");
        return false;
    }
    if (name.isEmpty()) {
        errorText_ = QStringLiteral("The user name cannot be empty.");
        return false;
    }
    try {
        const auto group = FindAccountById(conn_, pParent_Id);
        // The parent must itself be a group, so groups do not nest: if 9 is a user in group 2,
        // pParent_Id 9 is refused.
        if (!group || group->info.Parent_id != 0) {
            errorText_ = QStringLiteral("There is no group with the id %1.").arg(pParent_Id);
            return false;
        }
        if (!IsUserNameValid(pUser_Id, name)) {
            errorText_ = QStringLiteral("The name %1 is taken.").arg(name);
            return false;
        }
        // Row and password in one transaction: a user never exists without one.
        AccountChange change(conn_, session_);
        RunBound(conn_,
                 QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features, Op_Table, "
                                "Phone, Email, Expires, Expire_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {pUser_Id, pParent_Id, name, HashPassword(password), pFeatures, pOp_Table, pPhone.trimmed(),
                  pEmail.trimmed(), pExpires ? 1 : 0, pExpire_date});
        change.commit();
    } catch (const std::exception& e) {
        errorText_ = QString::fromUtf8(e.what());
        return false;
    }
    // Follows the commit, so an insert that was rolled back leaves no "New user" row in the log.
    WriteSecLog(conn_, actor.User_id, SecOp::Add_edit_user, 0, QStringLiteral("New user :%1").arg(name));
    return true;
}

void TUserSecurity::GetUserMainPerm(int pUser_Id, int& pFeatures, int& pOp_Table)
{
    operation_->GetUserMainPerm(pUser_Id, pFeatures, pOp_Table);
    // Copied whatever the outcome, unlike in CopyUserPermitions, which takes the text over only on
    // failure.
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
    // 0 stands for "use the group's own masks", and the pOp_Table passed in is then overwritten as
    // well. The parameters are local copies, so the caller sees nothing of this.
    if (pFeatures == 0)
        GetUserMainPerm(pParent_Id, pFeatures, pOp_Table);
    try {
        // A group has no ClearUserLog to give: each member keeps his own.
        AccountChange change(conn_, session_);
        // Dividing by 128 and taking the rest by 2 isolates the member's own bit. With pOp_Table
        // 133 the bit is masked off and leaves 5: a member at 200 has the bit and gets 5 + 128 =
        // 133, one at 72 has not and gets 5. The addition cannot carry, because the bit was
        // removed from the new mask first.
        RunBound(conn_,
                 QStringLiteral("UPDATE secUsers SET Features = ?, Op_Table = ? + ((Op_Table / %1) % 2) * %1 "
                                "WHERE Parent_id = ?")
                     .arg(kClearUserLogBit),
                 {pFeatures, pOp_Table & ~kClearUserLogBit, pParent_Id});
        change.commit();
        return true;
    } catch (const sql::SqlError& e) {
        errorText_ = e.message();
        return false;
    }
}

} // namespace prismara
