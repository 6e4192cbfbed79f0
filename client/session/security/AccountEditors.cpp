/*
 * Dialogs for editing a group or a user account. TAccountDetails holds what both share: the name
 * box, the rights panels, the buttons and the record that loads and stores the data. TGroupDetails
 * and TUserDetails add their fields, and their constructors call finishForm for the common layout.
 * EditGroup and EditUser open a record first and show the dialog only if that worked; OK then runs
 * save(), which checks the right to edit and the input, stores, and closes the dialog only on
 * success.
 */
#include "client/session/security/AccountEditors.h"

#include "client/session/DataModule.h"
#include "client/session/SecLogin.h"
#include "client/session/pickers/PickDate.h"
#include "client/session/security/RightsPanels.h"
#include "client/session/security/SecurityRules.h"
#include "framework/controls/FixedSize.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/IntDates.h"
#include "framework/core/Language.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

namespace {

// An RpcError gives its own message; other exceptions give what(), read as UTF-8. The pointer form
// of dynamic_cast yields null for a different type instead of throwing.
QString MessageOf(const std::exception& e)
{
    if (auto* rpcError = dynamic_cast<const rpc::RpcError*>(&e))
        return rpcError->message();
    return QString::fromUtf8(e.what());
}

constexpr int kEditWidth = 230;

Tx11Label* FieldLabel(QWidget* parent, const char* name, const QString& arabic, const QString& english)
{
    auto* label = new Tx11Label(parent);
    label->setObjectName(QLatin1String(name));
    label->setCaptions(arabic, english);
    return label;
}

// maxLength stops typing at the size limit given for the field, so longer text never gets as far
// as the save.
Tx11Edit* TextEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new Tx11Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    edit->setFixedWidth(kEditWidth);
    return edit;
}

Tx11Edit* MaskedEdit(QWidget* parent, const char* name)
{
    Tx11Edit* edit = TextEdit(parent, name, kPasswordSize);
    edit->setEchoMode(QLineEdit::Password);
    // Besides hiding the characters, this asks input methods not to predict from the text or keep
    // it in their stored word lists.
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    return edit;
}

} // namespace

QString NoPermissionText()
{
    return LangText(QStringLiteral("ليس لديك صلاحية للقيام بهذه المهمة"),
                    QStringLiteral("You have no premission to do this task"));
}

// ---- TAccountDetails

TAccountDetails::TAccountDetails(const QString& objectName, const QString& provider, bool withClearUserLog,
                                 QWidget* owner)
    : QDialog(owner), record_(provider)
{
    setObjectName(objectName);
    // The window has no system frame, so the caption_ label serves as its visible title.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    caption_ = new Tx11Label(this);
    caption_->setObjectName(QStringLiteral("PFCaption"));
    caption_->setAlignment(Qt::AlignHCenter);
    caption_->setFixedHeight(30);
    QFont captionFont = caption_->font();
    captionFont.setBold(true);
    captionFont.setPointSize(captionFont.pointSize() + 2);
    // The label keeps one font per language, so both are set; otherwise the title would change its
    // look with the language.
    caption_->setFont_a(captionFont);
    caption_->setFont_e(captionFont);
    name_ = TextEdit(this, "edtUserName", kUserNameSize);
    rights_ = new TRightsPanels(withClearUserLog, this);
    // Without the right to edit permissions the panels are for viewing only. save() checks the
    // same flag again before it stores anything.
    rights_->setEditable(CurrentUser.GEditPerm);

    btnSave_ = new Tx11BitBtn(this);
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnSave_->setCaptions(QStringLiteral("موافق"), QStringLiteral("OK"));
    btnSave_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Return));
    btnCancel_ = new Tx11BitBtn(this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setCaptions(QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    btnCancel_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));
    // The call is made at click time, when the derived dialog is complete, so it reaches that
    // class's own save().
    connect(btnSave_, &QPushButton::clicked, this, GuardedSlot(objectName, [this] { save(); }));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Called by the derived constructors once their field grid is filled. It creates fx_, so messages
// can be added to BiStrings only after it; Loaded and SetLanguage follow when those are in, and
// the size is fixed last, from the finished layout.
void TAccountDetails::finishForm(const QString& captionA, const QString& captionE, QLayout* fields)
{
    caption_->setCaptions(captionA, captionE);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave_);
    buttons->addWidget(btnCancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 10);
    layout->addWidget(caption_);
    layout->addLayout(fields);
    layout->addWidget(rights_);
    layout->addLayout(buttons);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(captionA);
    fx_->SetCaption_e(captionE);
    fx_->SetOptions(FoAutoCenter | FoSavePosition);
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
}

// Loads the record and fills the parts both dialogs share. The derived Open methods go on to their
// own fields only when this returns true.
bool TAccountDetails::openRecord(int id, int parentId, int features)
{
    // opened is set only by the answer of record_.Open, so a load broken off by an exception also
    // counts as not opened.
    bool opened = false;
    RunGuarded(objectName(), [&] { opened = record_.Open(id, parentId, features); });
    if (!opened)
        return false;
    const AccountFields f = record_.Fields();
    name_->setText(f.name);
    rights_->setMasks(f.features, f.opTable);
    return true;
}

// Takes the fields by value because it writes the two permission masks into its copy; callers need
// not fill those. On failure it shows the reason and returns false, and the caller leaves the
// dialog open with the input intact.
bool TAccountDetails::storeRow(AccountFields fields)
{
    rights_->masks(fields.features, fields.opTable);
    try {
        record_.Store(fields);
        return true;
    } catch (const std::exception& e) {
        ShowError(MessageOf(e));
        return false;
    }
}

// ---- TGroupDetails

TGroupDetails::TGroupDetails(QWidget* owner)
    : TAccountDetails(QStringLiteral("GroupDetails"), QStringLiteral("TGroupDetails"), false, owner)
{
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->addWidget(FieldLabel(this, "lblGroupName", QStringLiteral("اسم المجموعة:"), QStringLiteral("Group name:")),
                      0, 0);
    fields->addWidget(name_, 0, 1);
    finishForm(QStringLiteral("بيانات المجموعة"), QStringLiteral("Group  details"), fields);
    // The numbers are the refusal codes save() gets from CheckGroupBeforeSave and looks up here,
    // so the two must stay matched.
    fx_->BiStrings().Add(1, QStringLiteral("اسم المجموعة موجود مسبقاً"), QStringLiteral("Group name already Exist"));
    fx_->BiStrings().Add(2, QStringLiteral("اسم المجموعة غير صحيح"), QStringLiteral("Invalid group name"));
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    setFixedSize(sizeHint());
}

bool TGroupDetails::Open(int groupId)
{
    // A group is opened with parent 0 and the feature mask for new groups, where a user gets its
    // group's id and features.
    if (!openRecord(groupId, 0, kNewGroupFeatures))
        return false;
    name_->setFocus();
    return true;
}

void TGroupDetails::save()
{
    // No return follows, here or after the check below: the code relies on ShowErrorAbort leaving
    // the method, or the row would be stored anyway.
    if (!CurrentUser.GEditPerm)
        ShowErrorAbort(NoPermissionText());
    // The check gets the name lookup as a callback, which keeps it free of the record class. It
    // answers 0 when the save may go on.
    const int refusal = CheckGroupBeforeSave(name_->text(), [this](const QString& n) { return record_.NameIsFree(n); });
    if (refusal)
        ShowErrorAbort(fx_->BiString(refusal), name_);
    AccountFields fields;
    fields.name = name_->text().trimmed();
    if (storeRow(fields))
        accept();
}

// ---- TUserDetails

TUserDetails::TUserDetails(QWidget* owner)
    : TAccountDetails(QStringLiteral("UserDetails"), QStringLiteral("TUserDetails"), true, owner)
{
    group_ = new QLineEdit(this);
    group_->setObjectName(QStringLiteral("edtGroup"));
    // The group is for display only; save() does not read this box.
    group_->setReadOnly(true);
    group_->setFixedSize(kEditWidth, kFixedHeight);
    phone_ = TextEdit(this, "edtPhone", kPhoneSize);
    email_ = TextEdit(this, "edtEmail", kEmailSize);
    password_ = MaskedEdit(this, "edtPassword");
    confirm_ = MaskedEdit(this, "edtConfirm");
    expires_ = new Tx11CheckBox(this);
    expires_->setObjectName(QStringLiteral("chkUserExpires"));
    expires_->setCaptions(QStringLiteral("انتهاء الحساب :"), QStringLiteral("Account Expire :"));
    expireDate_ = new QLineEdit(this);
    expireDate_->setObjectName(QStringLiteral("edtExpireDate"));
    expireDate_->setReadOnly(true);
    // The mask supplies the dashes, so showExpireDate sets digits alone: "20250307" appears as
    // 2025-03-07.
    expireDate_->setInputMask(QStringLiteral("9999-99-99"));
    expireDate_->setFixedWidth(110);
    expirePick_ = new QToolButton(this);
    expirePick_->setObjectName(QStringLiteral("btnExpireDate"));
    expirePick_->setText(QStringLiteral("..."));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    int row = 0;
    // Puts a label and its field on the next grid row. The six calls below take rows 0 to 5, which
    // leaves row 6 for the expiry line across both columns.
    auto add = [&](Tx11Label* label, QWidget* field) {
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row++, 1);
    };
    add(FieldLabel(this, "lblUserName", QStringLiteral("اسم المستخدم:"), QStringLiteral("User name:")), name_);
    add(FieldLabel(this, "lblGroup", QStringLiteral("المجموعة :"), QStringLiteral("Group :")), group_);
    add(FieldLabel(this, "lblPhone", QStringLiteral("الهاتف :"), QStringLiteral("Phone :")), phone_);
    add(FieldLabel(this, "lblEmail", QStringLiteral("البريد الإلكتروني :"), QStringLiteral("Email :")), email_);
    add(FieldLabel(this, "lblPassword", QStringLiteral("كلمة المرور :"), QStringLiteral("Password :")), password_);
    add(FieldLabel(this, "lblConfirm", QStringLiteral("التأكيد :"), QStringLiteral("Confirm :")), confirm_);
    auto* expiry = new QHBoxLayout;
    expiry->addWidget(expires_);
    expiry->addStretch();
    expiry->addWidget(FieldLabel(this, "lblExpireDate", QStringLiteral("تاريخ الانتهاء:"), QStringLiteral("Expire Date:")));
    expiry->addWidget(expireDate_);
    expiry->addWidget(expirePick_);
    fields->addLayout(expiry, row, 0, 1, 2);

    finishForm(QStringLiteral("بيانات المستخدم"), QStringLiteral("User  details"), fields);
    // Codes 1 and 2 concern the password, 3 and 4 the name. save() uses that split to choose the
    // box to point at, so a new code has to respect it.
    fx_->BiStrings().Add(1, QStringLiteral("كلمة المرور غير متطابقة"), QStringLiteral("Password not the same"));
    fx_->BiStrings().Add(2, QStringLiteral("كلمة المرور فارغة"), QStringLiteral("Password is empty"));
    fx_->BiStrings().Add(3, QStringLiteral("اسم المستخدم غير صحيح"), QStringLiteral("Invalid user name"));
    fx_->BiStrings().Add(4, QStringLiteral("اسم المستخدم موجود مسبقاً"), QStringLiteral("User name already exist"));
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());

    connect(expires_, &QAbstractButton::toggled, this, [this] { showExpireDate(); });
    connect(expirePick_, &QToolButton::clicked, this, GuardedSlot(QStringLiteral("UserDetails"), [this] {
        pickExpireDate();
    }));
    setFixedSize(sizeHint());
}

bool TUserDetails::Open(int userId, int groupId, int groupFeatures)
{
    if (!openRecord(userId, groupId, groupFeatures))
        return false;
    // The answer is not checked, as the group name is only shown and the record itself is already
    // loaded.
    RunGuarded(objectName(), [&] { group_->setText(AccountName(record_.ParentId())); });
    const AccountFields f = record_.Fields();
    phone_->setText(f.phone);
    email_->setText(f.email);
    // Must be set before setChecked below, whose toggled signal runs showExpireDate and reads this
    // value.
    expireDateValue_ = f.expireDate;
    expires_->setChecked(f.expires);
    // toggled does not fire when the box already had the right state, so the date is refreshed
    // explicitly.
    showExpireDate();
    // The boxes start empty for existing users too; left that way, save() keeps the current
    // password.
    password_->clear();
    confirm_->clear();
    (record_.IsNew() ? name_ : phone_)->setFocus();
    return true;
}

// Brings the date box and its button in line with the check box and expireDateValue_. Clearing the
// check box only disables them; the date is kept and comes back when it is ticked again.
void TUserDetails::showExpireDate()
{
    const bool on = expires_->isChecked();
    expireDate_->setEnabled(on);
    expirePick_->setEnabled(on);
    int y, m, d;
    DecodeYMD(expireDateValue_, y, m, d);
    // The zero padding keeps the digits in their mask places: year 2025, month 3, day 7 must give
    // 20250307, since 202537 would shift the day into the month. A value of 0 or less empties the
    // box.
    expireDate_->setText(expireDateValue_ > 0 ? QStringLiteral("%1%2%3")
                                                    .arg(y, 4, 10, QLatin1Char('0'))
                                                    .arg(m, 2, 10, QLatin1Char('0'))
                                                    .arg(d, 2, 10, QLatin1Char('0'))
                                              : QString());
}

void TUserDetails::pickExpireDate()
{
    // The picker works on a local copy that starts at today when no date is set, so cancelling
    // leaves expireDateValue_ as it was.
    int date = expireDateValue_ > 0 ? expireDateValue_ : DateToYMD(QDate::currentDate());
    if (PickDate(date, false)) {
        expireDateValue_ = date;
        showExpireDate();
    }
}

// Checks first, then stores. An existing user's row goes through storeRow and a typed password
// follows in a second call, while a new user is stored in a single call.
void TUserDetails::save()
{
    if (!CurrentUser.GEditPerm)
        ShowErrorAbort(NoPermissionText());
    const bool needsPassword = record_.IsNew();
    const int refusal = CheckUserBeforeSave(name_->text(), password_->text(), confirm_->text(), needsPassword,
                                            [this](const QString& n) { return record_.NameIsFree(n); });
    if (refusal)
        ShowErrorAbort(fx_->BiString(refusal), refusal <= 2 ? password_ : name_);
    AccountFields fields;
    fields.name = name_->text().trimmed();
    fields.phone = phone_->text();
    fields.email = email_->text();
    fields.expires = expires_->isChecked();
    // Sent whether or not the box is ticked, so switching expiry off does not clear the date.
    fields.expireDate = expireDateValue_;
    // A new user's row and password go in one call: a refusal leaves no user behind.
    const bool isNew = record_.IsNew();
    if (isNew)
        rights_->masks(fields.features, fields.opTable);
    else if (!storeRow(fields))
        return;
    // An existing user with an empty password box skips this step and keeps the old password.
    if (isNew || !password_->text().isEmpty()) {
        QString password = password_->text();
        QString reason;
        // Both calls answer with a reason, empty on success. Exceptions are turned into a reason
        // as well, so wiping and reporting below have one path for every outcome.
        try {
            reason = isNew ? record_.StoreNewUser(fields, password) : record_.StorePassword(password);
        } catch (const std::exception& e) {
            reason = MessageOf(e);
        }
        // Comes before the check of reason, whose early return would otherwise skip it.
        WipeText(password);
        if (!reason.isEmpty()) {
            ShowError(reason, password_);
            return;
        }
    }
    // Reached only when everything was stored; after a refusal the boxes keep their text so the
    // user can correct it.
    password_->clear();
    confirm_->clear();
    accept();
}

// False means either that the group could not be opened or that the user cancelled; the caller
// cannot tell which.
bool EditGroup(int GroupId)
{
    TGroupDetails form(QApplication::activeWindow());
    if (!form.Open(GroupId))
        return false;
    return form.exec() == QDialog::Accepted;
}

// GroupId and GroupFeatures are passed on to the record as the parent and its features. As in
// EditGroup, true means the save went through.
bool EditUser(int UserId, int GroupId, int GroupFeatures)
{
    TUserDetails form(QApplication::activeWindow());
    if (!form.Open(UserId, GroupId, GroupFeatures))
        return false;
    return form.exec() == QDialog::Accepted;
}

} // namespace prismara
