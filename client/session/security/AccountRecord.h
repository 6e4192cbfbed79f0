#pragma once
// One row of secUsers (a group or a user) as the editors read and store it,
// without a window: the row's provider, the checks' server questions and the
// password call.
#include <QString>

namespace prismara {

namespace dataset { class ClientDataSet; }

struct AccountFields {
    QString name;        // trimmed before it is stored
    QString phone;
    QString email;
    int features = 0;
    int opTable = 0;
    bool expires = false;
    int expireDate = 0;
};

class TAccountRecord {
public:
    // provider: "TGroupDetails" or "TUserDetails".
    explicit TAccountRecord(QString provider);
    ~TAccountRecord();
    TAccountRecord(const TAccountRecord&) = delete;
    TAccountRecord& operator=(const TAccountRecord&) = delete;

    // Reads the row of id; id 0 prepares a new row with the next free id,
    // in group parentId (0 for a group) with the features given. False after
    // the error box when the row cannot be read.
    bool Open(int id, int parentId, int features);

    dataset::ClientDataSet& DataSet() const { return *ds_; }
    int Id() const { return id_; }
    int ParentId() const { return parentId_; }
    bool IsGroup() const { return parentId_ <= 0; }
    // True until the row reached the server.
    bool IsNew() const { return isNew_; }
    AccountFields Fields() const;

    // Whether no other row of secUsers has the name (any letter case).
    bool NameIsFree(const QString& name) const;

    // Writes the fields into the row and sends it to the server; a group
    // then hands its administration rights to its users. Throws with the
    // server's text when the server refuses; the row then stays as typed.
    void Store(const AccountFields& fields);
    // Stores the password through the server's password call; empty on
    // success, else the server's reason.
    QString StorePassword(const QString& password);
    // A new user: the row and its password in one server call, so a refusal
    // stores neither. Empty on success, else the server's reason.
    QString StoreNewUser(const AccountFields& fields, const QString& password);

private:
    QString provider_;
    dataset::ClientDataSet* ds_;
    int id_ = 0;
    int parentId_ = 0;
    int newFeatures_ = 0;
    bool isNew_ = false;
};

// The name of a group or user by id (empty when unknown).
QString AccountName(int id);

} // namespace prismara
