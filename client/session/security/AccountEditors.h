#pragma once
#include "client/session/security/AccountRecord.h"

#include <QDialog>

class QLineEdit;
class QToolButton;

namespace prismara {

class Tx11BitBtn;
class Tx11CheckBox;
class Tx11Edit;
class Tx11Form;
class Tx11Label;
class TRightsPanels;

// What the group and user editors share: the caption, the record, the two
// rights panels and OK/Cancel. OK stores the row (and, for a user, the
// password); a refusal keeps the dialog open with everything typed.
class TAccountDetails : public QDialog {
    Q_OBJECT
public:
    Tx11Edit* NameEdit() const { return name_; }
    TRightsPanels* RightsPanels() const { return rights_; }
    Tx11BitBtn* BtnSave() const { return btnSave_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }
    const TAccountRecord& Record() const { return record_; }

protected:
    TAccountDetails(const QString& objectName, const QString& provider, bool withClearUserLog, QWidget* owner);
    // Reads the row; false when it cannot be read.
    bool openRecord(int id, int parentId, int features);
    void finishForm(const QString& captionA, const QString& captionE, QLayout* fields);
    // The editor's checks and storing; ShowErrorAbort ends a refused save.
    virtual void save() = 0;
    // Stores the row; false after the server's text was shown.
    bool storeRow(AccountFields fields);

    Tx11Form* fx_ = nullptr;
    Tx11Label* caption_ = nullptr;
    Tx11Edit* name_ = nullptr;
    TRightsPanels* rights_ = nullptr;
    Tx11BitBtn* btnSave_ = nullptr;
    Tx11BitBtn* btnCancel_ = nullptr;
    TAccountRecord record_;
};

class TGroupDetails : public TAccountDetails {
    Q_OBJECT
public:
    explicit TGroupDetails(QWidget* owner = nullptr);
    bool Open(int groupId);

protected:
    void save() override;
};

class TUserDetails : public TAccountDetails {
    Q_OBJECT
public:
    explicit TUserDetails(QWidget* owner = nullptr);
    bool Open(int userId, int groupId, int groupFeatures);

    QLineEdit* GroupEdit() const { return group_; }
    Tx11Edit* PhoneEdit() const { return phone_; }
    Tx11Edit* EmailEdit() const { return email_; }
    Tx11Edit* PasswordEdit() const { return password_; }
    Tx11Edit* ConfirmEdit() const { return confirm_; }
    Tx11CheckBox* ExpiresBox() const { return expires_; }
    QLineEdit* ExpireDateEdit() const { return expireDate_; }
    QToolButton* ExpireDateButton() const { return expirePick_; }
    int ExpireDate() const { return expireDateValue_; }

protected:
    void save() override;

private:
    void showExpireDate();
    void pickExpireDate();

    QLineEdit* group_ = nullptr;
    Tx11Edit* phone_ = nullptr;
    Tx11Edit* email_ = nullptr;
    Tx11Edit* password_ = nullptr;
    Tx11Edit* confirm_ = nullptr;
    Tx11CheckBox* expires_ = nullptr;
    QLineEdit* expireDate_ = nullptr;
    QToolButton* expirePick_ = nullptr;
    int expireDateValue_ = 0;
};

// GroupId 0 creates a group. True when OK stored it.
bool EditGroup(int GroupId);
// UserId 0 creates a user in group GroupId whose Features start as
// GroupFeatures; an existing user is edited with its id, its group and 0.
bool EditUser(int UserId, int GroupId, int GroupFeatures);

// "You have no premission to do this task" in the interface language.
QString NoPermissionText();

} // namespace prismara
