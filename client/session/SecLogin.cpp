/*
 * Asks for a name and password, has the server check them, and sets up the client's user state
 * when they are accepted. ShowLogin drops the old settings and runs the dialog modally; the OK
 * button leads to okClicked, which encodes the texts, calls the server, and then either fills
 * CurrentUser and loads the settings or counts a failed attempt. The password is taken out of its
 * box before the call, and the local texts holding it are overwritten after use.
 */
#include "client/session/SecLogin.h"

#include "client/session/ClientFiles.h"
#include "framework/core/AppPaths.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "common/wire/WireText.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/IniSettings.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace prismara {

namespace {
const QString kLoginSection = QStringLiteral("Login");
const QString kUserNameKey = QStringLiteral("User name");
} // namespace

// Filling has to come before clear(), since afterwards there are no characters left to overwrite.
// The text ends up empty, so it must not be needed again.
void WipeText(QString& text)
{
    if (!text.isEmpty())
        text.fill(QChar(0));   // our copy; a copy shared elsewhere detaches and is wiped by its holder
    text.clear();
    text.squeeze();
}

TSecLogin::TSecLogin(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("SecLogin"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setSizeGripEnabled(false);

    caption_ = new Tx11Label(this);
    caption_->setObjectName(QStringLiteral("PFCaption"));
    caption_->setCaptions(QStringLiteral("تسجيل الدخول"), QStringLiteral("Sec Login"));
    caption_->setFixedHeight(32);
    QFont captionFont = caption_->font();
    captionFont.setBold(true);
    captionFont.setPointSize(captionFont.pointSize() + 2);
    caption_->setFont_a(captionFont);
    caption_->setFont_e(captionFont);
    caption_->setAlignment(Qt::AlignHCenter);

    auto* xuser = new Tx11Label(this);
    xuser->setObjectName(QStringLiteral("xuser"));
    xuser->setCaptions(QStringLiteral("الاسم"), QStringLiteral("Name"));
    auto* xpass = new Tx11Label(this);
    xpass->setObjectName(QStringLiteral("xpass"));
    xpass->setCaptions(QStringLiteral("كلمة المرور"), QStringLiteral("Password"));

    xUserName_ = new Tx11Edit(this);
    xUserName_->setObjectName(QStringLiteral("XUserName"));
    xUserName_->setFixedSize(2);
    xPassword_ = new Tx11Edit(this);
    xPassword_->setObjectName(QStringLiteral("XPassword"));
    xPassword_->setFixedSize(2);
    xPassword_->setEchoMode(QLineEdit::Password);
    xPassword_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);

    btnOk_ = new Tx11BitBtn(this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setCaptions(QStringLiteral("موافق"), QStringLiteral("OK"));
    btnOk_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Return));
    btnOk_->setDefault(true);
    btnCancel_ = new Tx11BitBtn(this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setCaptions(QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    btnCancel_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));

    auto* grid = new QGridLayout;
    grid->addWidget(xuser, 0, 0);
    grid->addWidget(xUserName_, 0, 1);
    grid->addWidget(xpass, 1, 0);
    grid->addWidget(xPassword_, 1, 1);
    grid->setHorizontalSpacing(12);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setContentsMargins(16, 8, 16, 12);
    // Taken after the layout is complete, because the size hint depends on it. The box is at least
    // 360 by 170: a hint of 300 by 200 gives 360 by 200.
    setFixedSize(sizeHint().expandedTo(QSize(360, 170)));

    connect(btnOk_, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Login"), [this] { okClicked(); }));
    connect(btnCancel_, &QPushButton::clicked, this,
            GuardedSlot(QStringLiteral("Login"), [this] { cancelClicked(); }));

    // Offers the name stored by the last successful login, or an empty box when none is stored.
    xUserName_->setText(ReadIniSetting(kLoginSection, kUserNameKey, QString()).toString());
    xPassword_->clear();

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("تسجيل الدخول"));
    fx_->SetCaption_e(QStringLiteral("Sec Login"));
    fx_->SetOptions(FoAutoCenter);
    // Text number 1 is the one okClicked shows for a refused login; the two numbers must stay the
    // same.
    fx_->BiStrings().Add(1, QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة."),
                         QStringLiteral("Incorrect user name or password."));
    fx_->SetBeforeOpen([this](QWidget*, bool&) {
        // The login box alone shows the skin's own buttons.
        ApplyFormStyle(this, true);
        // With a remembered name the user can type the password at once.
        if (!xUserName_->text().isEmpty())
            xPassword_->setFocus();
    });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
}

void TSecLogin::okClicked()
{
    QString password = xPassword_->text();
    // The box is emptied before the server is asked, so whatever the outcome, a new attempt starts
    // with an empty password.
    xPassword_->clear();
    const QString userName = xUserName_->text();
    QString encodedPassword = EncodeSqlText(password);
    WipeText(password);
    const QString encodedName = EncodeSqlText(userName);
    bool accepted = false;
    // The catch exists to wipe the encoded password on the error path too. The rethrow leaves
    // before attempts_ is lowered, so a lost connection does not use up one of the user's tries.
    try {
        accepted = UserSecurityClient().Login_User(encodedName, encodedPassword);
    } catch (...) {
        WipeText(encodedPassword);
        throw;   // a transport error counts no attempt
    }
    WipeText(encodedPassword);
    if (accepted) {
        const QString info = UserSecurityClient().GetAccountInfo(userName);
        // Reset before parsing, so that a field absent from the new account text cannot keep the
        // previous user's value.
        CurrentUser = TzSecUserInfo{};
        ParseUserInfo(info, CurrentUser);
        WriteIniSetting(kLoginSection, kUserNameKey, userName);
        LoadGeneralSettings(0, 0);
        // Comes last: if fetching the account or loading the settings throws, the dialog is not
        // accepted although the server took the password.
        accept();
        return;
    }
    ShowError(fx_->BiString(1));
    xPassword_->setFocus();
    // Starting from 3, the first two refusals leave 2 and 1 and keep the dialog open; the third
    // reaches 0 and closes it as cancelled. The temp folder is cleared after each refusal, the
    // last one included.
    if (--attempts_ <= 0)
        reject();
    ClearProcessTempFolder();
}

void TSecLogin::cancelClicked()
{
    xPassword_->clear();
    reject();
    ClearProcessTempFolder();
}

bool ShowLogin()
{
    // Settings from an earlier login are dropped before the dialog appears, and an accepted login
    // loads them again. After a cancelled login they stay forgotten.
    ForgetGeneralSettings();
    // A new dialog for each call, so the attempt count starts again at 3.
    TSecLogin dialog(QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace prismara
