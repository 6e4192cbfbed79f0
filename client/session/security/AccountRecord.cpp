/*
 * Loads one secUsers row into a client dataset, hands its values out as AccountFields and sends
 * edits back to the server. Open must come first, because it sets the id, the parent and the
 * dataset that the other methods work on. After that there are two ways to store: Store goes
 * through the dataset and its delta, while StoreNewUser sends row and password in one server call
 * and only then refreshes the dataset. Passwords are encoded for the call and the encoded copy is
 * wiped afterwards.
 */
#include "client/session/security/AccountRecord.h"

#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/SecLogin.h"
#include "common/wire/WireText.h"
#include "framework/core/UserInfo.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

namespace prismara {

namespace {

QString RowSql(int id)
{
    // The password column never reaches a client: it is not asked for.
    return QStringLiteral("Select User_id, Parent_id, User_name, Features, Op_Table, Expires, Expire_date, "
                          "Expired, Phone, Email From secUsers Where User_ID = ")
           + QString::number(id);
}

} // namespace

TAccountRecord::TAccountRecord(QString provider)
    : provider_(std::move(provider)), ds_(new dataset::ClientDataSet)
{
}

// The provider is closed only while connected, and exceptions stop here because one that left a
// destructor would end the program.
TAccountRecord::~TAccountRecord()
{
    delete ds_;
    try {
        if (client::DM().Connected())
            MethodAdminClient().CloseProvider(provider_);
    } catch (...) {
    }
}

bool TAccountRecord::Open(int id, int parentId, int features)
{
    // Id 0 asks the server for an id first, and an answer of 0 or less counts as failure. If it
    // answers 57, id_ becomes 57 and the query below runs for 57.
    isNew_ = id == 0;
    if (isNew_) {
        id = MethodAdminClient().Get_Next_ID(QStringLiteral("secUsers"), QStringLiteral("User_ID"), QString());
        if (id <= 0)
            throw rpc::RpcError(MethodAdminClient().ErrorMessage());
    }
    id_ = id;
    OpenRemoteDataSet(*ds_, provider_, RowSql(id), true);
    if (!ds_->isActive())
        return false;
    if (isNew_) {
        parentId_ = parentId;
        newFeatures_ = features;
        return true;
    }
    if (ds_->isEmpty())
        throw rpc::RpcError(QStringLiteral("The record %1 no longer exists.").arg(id));
    // For an existing row the parent comes from the row itself, and the parentId and features
    // arguments are ignored.
    parentId_ = ds_->value(QStringLiteral("Parent_id")).toInt();
    return true;
}

AccountFields TAccountRecord::Fields() const
{
    AccountFields f;
    // A new record has no row yet, so only the features given to Open are filled in and the other
    // fields keep their defaults.
    if (isNew_ && ds_->isEmpty()) {
        f.features = newFeatures_;
        return f;
    }
    f.name = ds_->value(QStringLiteral("User_name")).toString();
    f.phone = ds_->value(QStringLiteral("Phone")).toString();
    f.email = ds_->value(QStringLiteral("Email")).toString();
    f.features = ds_->value(QStringLiteral("Features")).toInt();
    f.opTable = ds_->value(QStringLiteral("Op_Table")).toInt();
    f.expires = ds_->value(QStringLiteral("Expires")).toInt() == 1;
    f.expireDate = ds_->value(QStringLiteral("Expire_date")).toInt();
    return f;
}

bool TAccountRecord::NameIsFree(const QString& name) const
{
    // id_ goes along so that the account's own row does not count as a clash. The name is trimmed
    // as it is when stored.
    return UserSecurityClient().IsUserNameValid(id_, name.trimmed());
}

void TAccountRecord::Store(const AccountFields& fields)
{
    // The dataset decides here, not isNew_: once a refused append has been cancelled the dataset
    // is empty again, so a second try appends again.
    if (ds_->isEmpty()) {
        ds_->append();
        ds_->setValue(QStringLiteral("User_id"), id_);
        ds_->setValue(QStringLiteral("Parent_id"), parentId_);
    } else {
        ds_->edit();
    }
    ds_->setValue(QStringLiteral("User_name"), fields.name.trimmed());
    // For a group these four columns are left untouched.
    if (!IsGroup()) {
        ds_->setValue(QStringLiteral("Phone"), fields.phone.trimmed());
        ds_->setValue(QStringLiteral("Email"), fields.email.trimmed());
        ds_->setValue(QStringLiteral("Expires"), fields.expires ? 1 : 0);
        ds_->setValue(QStringLiteral("Expire_date"), fields.expireDate);
    }
    ds_->setValue(QStringLiteral("Features"), fields.features);
    ds_->setValue(QStringLiteral("Op_Table"), fields.opTable);
    ds_->post();
    try {
        ApplyRemoteDelta(*ds_, provider_);
    } catch (...) {
        // Nothing reached the server: the row goes back to what the server
        // holds, and the editor keeps what was typed.
        ds_->cancelUpdates();
        throw;
    }
    isNew_ = false;
    RefreshRemoteDataSet(*ds_);
    // The group's row is already stored at this point, so a throw from here does not undo it.
    if (IsGroup() && !UserSecurityClient().OverrideChildrenPremissions(id_, 0, 0))
        throw rpc::RpcError(UserSecurityClient().ErrorMessage());
}

QString TAccountRecord::StorePassword(const QString& password)
{
    QString encoded = EncodeSqlText(password);
    bool stored = false;
    try {
        stored = UserSecurityClient().SetUserPassword(id_, QString(), encoded);
    } catch (...) {
        WipeText(encoded);
        throw;
    }
    WipeText(encoded);
    if (stored)
        return {};
    // An empty return means success, so a refusal without a server text needs a text of its own.
    const QString reason = UserSecurityClient().ErrorMessage();
    return reason.isEmpty() ? QStringLiteral("The password was not stored.") : reason;
}

QString TAccountRecord::StoreNewUser(const AccountFields& fields, const QString& password)
{
    QString encoded = EncodeSqlText(password);
    bool stored = false;
    try {
        // The dataset is not touched before the server accepts. After a refusal isNew_ stays true
        // and id_ is kept, so the call can be repeated with the same id.
        stored = UserSecurityClient().AddUserWithPassword(id_, parentId_, fields.name.trimmed(), fields.features,
                                                          fields.opTable, fields.phone.trimmed(), fields.email.trimmed(),
                                                          fields.expires, fields.expireDate, encoded);
    } catch (...) {
        WipeText(encoded);
        throw;
    }
    WipeText(encoded);
    if (!stored) {
        const QString reason = UserSecurityClient().ErrorMessage();
        return reason.isEmpty() ? QStringLiteral("The user was not stored.") : reason;
    }
    isNew_ = false;
    RefreshRemoteDataSet(*ds_);
    return {};
}

QString AccountName(int id)
{
    return ParseUserInfo(UserSecurityClient().GetUserInfo(id)).User_name;
}

} // namespace prismara
