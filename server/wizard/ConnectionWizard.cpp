/*
 * Leads the user through a stack of pages and gathers the answers in one settings record, ds_.
 * GoNext checks the page in view, copies its fields into ds_ and prepares the page it moves to:
 * the engine page leads either to the SQLite page or to the server page and then the database
 * page. Finish works on those two end pages and creates, opens or migrates a database with what
 * the earlier pages left in ds_. A failed check shows its numbered text and keeps the page.
 * RunConnectionWizard runs the dialog and stores the accepted record.
 */
#include "server/wizard/ConnectionWizard.h"

#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/data/Tx11AdoConnection.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "server/app/DialogParts.h"
#include "server/schema/FirstAdministrator.h"
#include "server/app/Tx60SpeedButton.h"
#include "server/creation/DatabaseCreation.h"
#include "server/creation/DatabaseName.h"
#include "server/creation/SourcePassword.h"
#include "server/wizard/ChooserKeys.h"
#include "server/wizard/PostgresDiscovery.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

namespace {

// The id is the number Fail is called with; the constructor adds each pair to the form's
// two-language strings under it.
struct Text {
    int id;
    const char16_t* arabic;
    const char16_t* english;
};

// The wizard's numbered texts.
const Text kTexts[] = {
    {3, u"من فضلك قم بتحديد خادم قاعدة البيانات.", u"Please Select SQL Server."},
    {5, u"لا توجد صلاحية للاتصال بالخادم.", u"No connection authority to the server."},
    {6, u"اسم المستخدم او كلمة السر غير صحيحة ", u"Invalid user name or password"},
    {8, u"من فضلك قم بإدخال وصف قاعدة البيانات.", u"Please Fill The Database Description."},
    {9, u"من فضلك قم بإدخال اسم قاعدة البيانات.", u"Please Fill The Database Name."},
    {10, u"من فضلك قم بإدخال مسار قاعدة البيانات.", u"Please Fill The Database Path."},
    {11, u"الملف موجود.", u"File Already Exists."},
    {12, u"من فضلك قم بتحديد قاعدة البيانات", u"Please Specify the Database."},
    {13, u"الملف المحدد غير موجود.", u"The Specified File doesn't Exist."},
    {18, u"قاعدة البيانات المحددة غير موجودة.", u"The Specified Database doesn't Exist."},
    {19, u"خطأ عند ربط قاعدة البيانات.", u"Error While Attaching Database."},
    {20, u"من فضلك قم بإدخال اسم قاعدة بيانات Access.", u"Please Fill The Access Database Name."},
    {21, u"خطأ فى كلمة مرور مدير النظام.", u"Invalid Admin Password."},
    {22, u"اسم مستخدم مرور النظام غير صحيح", u"Invalid admin User Name"},
    {23, u"كلمتا المرور غير متطابقتين.", u"The two passwords differ."},
    {24, u"من فضلك أدخل اسم المجموعة واسم المستخدم وكلمة المرور.", u"Please fill the group name, the user name and the password."},
    {25, u"قاعدة البيانات موجودة بالفعل على الخادم.", u"A database of that name exists on the server already."},
    {26, u"ملف قاعدة بيانات SQLite ينتهي بـ .db", u"Please choose an SQLite database file ending in .db"},
};

QRadioButton* Radio(const QString& arabic, const QString& english, QWidget* parent)
{
    return new QRadioButton(LangText(arabic, english), parent);
}

QLineEdit* NameEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // The pattern must match the whole text: Latin letters, digits, underscore, parentheses,
    // hyphen and the Arabic range, but no space or dot. The star lets the field be empty, so
    // Finish has to check for an empty name itself.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9_()\\-\\x{0621}-\\x{064A}]*")), edit));
    return edit;
}

// Makes a folder ready to have a file name appended: "/srv/data" becomes "/srv/data/", while
// "/srv/data/" stays as it is. Blank input stays empty, since adding a slash would turn it into
// the root folder.
QString WithSlash(QString folder)
{
    folder = folder.trimmed();
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Judges a file by its content, not its name. A file that can't be opened or is shorter than 16
// bytes, an empty one included, gives false.
bool IsSqliteDatabase(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The header ends in a zero byte that belongs to the signature, so the length is given;
    // without it QByteArray would stop at the zero and hold 15 bytes, which never equal the 16
    // read.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

TSelectNewConnectionForm::TSelectNewConnectionForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectNewConnectionForm"));
    // These defaults agree with the radio buttons checked on the engine page; GoNext sets both
    // again from the buttons.
    ds_.Engine = EngineSqliteFile;
    ds_.ConnectionType = 2;

    auto* layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    // The pages must be added in the order of the Page enum, because the stack's index is cast to
    // Page and back.
    pages_->addWidget(BuildEnginePage());
    pages_->addWidget(BuildSqlitePage());
    pages_->addWidget(BuildServerPage());
    pages_->addWidget(BuildDatabasePage());
    layout->addWidget(pages_);

    auto* bar = new QHBoxLayout;
    btnPrev = BiButton(QStringLiteral("السابق"), QStringLiteral("Prev"), QStringLiteral("Ctrl+Z"), this);
    // Next and Finish are both given Return. ShowPage leaves just one of the two visible, so they
    // don't compete for the key.
    btnNext = BiButton(QStringLiteral("التالى"), QStringLiteral("Next"), QStringLiteral("Return"), this);
    btnFinish = BiButton(QStringLiteral("إنهاء"), QStringLiteral("Finish"), QStringLiteral("Return"), this);
    btnCancel = BiButton(QStringLiteral("إهمال"), QStringLiteral("Cancel"), QStringLiteral("Esc"), this);
    bar->addStretch();
    for (Tx60SpeedButton* b : {btnPrev, btnNext, btnFinish, btnCancel})
        bar->addWidget(b);
    layout->addLayout(bar);
    const QString context = QStringLiteral("SelectNewConnectionForm");
    connect(btnPrev, &QToolButton::clicked, this, GuardedSlot(context, [this] { GoPrev(); }));
    connect(btnNext, &QToolButton::clicked, this, GuardedSlot(context, [this] { GoNext(); }));
    // The dialog closes only when Finish returns true; after a failed check or a failed creation
    // it stays open with the fields as typed.
    connect(btnFinish, &QToolButton::clicked, this, GuardedSlot(context, [this] {
                if (Finish())
                    accept();
            }));
    connect(btnCancel, &QToolButton::clicked, this, &QDialog::reject);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("إتصال جديد"));
    fx_->SetCaption_e(QStringLiteral("New Connection"));
    fx_->SetOptions(FoAutoCenter);
    // Fail looks its texts up by number, so the table is loaded before the user can press a
    // button.
    for (const Text& t : kTexts)
        fx_->BiStrings().Add(t.id, QString::fromUtf16(t.arabic), QString::fromUtf16(t.english));
    fx_->Loaded();
    // Comes last, since ShowPage uses the page stack and all four buttons.
    ShowPage(PageEngine);
}

QWidget* TSelectNewConnectionForm::BuildEnginePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(BiHeading(QStringLiteral("من فضلك حدد نوع قاعدة البيانات:"),
                                QStringLiteral("Please select the Database Engine:"), page));
    rbSqlite = Radio(QStringLiteral("SQLite (ملف على هذا الجهاز)"), QStringLiteral("SQLite (a file on this computer)"), page);
    rbPostgres = Radio(QStringLiteral("خادم PostgreSQL"), QStringLiteral("PostgreSQL server"), page);
    rbSqlite->setChecked(true);
    layout->addWidget(rbSqlite);
    layout->addWidget(rbPostgres);
    // The computer buttons have the group box as parent and the engine buttons the page. Qt makes
    // radio buttons exclusive among those with the same parent, so the two pairs don't switch each
    // other off.
    auto* computer = new QGroupBox(page);
    auto* cl = new QVBoxLayout(computer);
    rbServerComputer = Radio(QStringLiteral("الجهاز الرئيسى"), QStringLiteral("Server Computer"), computer);
    rbClientComputer = Radio(QStringLiteral("جهاز فرعى "), QStringLiteral("Client Computer"), computer);
    rbServerComputer->setChecked(true);
    // Hidden, so the user can't pick it: ConnectionType comes out as 2 unless code checks this
    // button.
    rbClientComputer->hide();
    cl->addWidget(rbServerComputer);
    cl->addWidget(rbClientComputer);
    // Set by hand because SQLite is checked at the start and toggled fires only on a change; from
    // then on the connection below makes the box follow the PostgreSQL button.
    computer->setEnabled(false);
    layout->addWidget(computer);
    connect(rbPostgres, &QRadioButton::toggled, computer, &QWidget::setEnabled);

    // The stored password fills both password fields, so an administrator left unchanged passes
    // the check that the two are equal.
    const FirstAdministrator admin = ReadFirstAdministrator();
    auto* form = new QFormLayout;
    xGroupName = new QLineEdit(admin.groupName, page);
    xUserName = new QLineEdit(admin.userName, page);
    xPassword = new QLineEdit(admin.password, page);
    xPassword2 = new QLineEdit(admin.password, page);
    for (QLineEdit* e : {xPassword, xPassword2})
        e->setEchoMode(QLineEdit::Password);
    form->addRow(BiLabel(QStringLiteral("مجموعة المديرين"), QStringLiteral("Administrators' group"), page), xGroupName);
    form->addRow(BiLabel(QStringLiteral("مدير النظام"), QStringLiteral("Administrator"), page), xUserName);
    form->addRow(BiLabel(QStringLiteral("كلمة المرور"), QStringLiteral("Password"), page), xPassword);
    form->addRow(BiLabel(QStringLiteral("تأكيد كلمة المرور"), QStringLiteral("Confirm password"), page), xPassword2);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// Neither radio button is checked here. GoNext selects creation and sets the enabled fields each
// time it enters this page.
QWidget* TSelectNewConnectionForm::BuildSqlitePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(BiHeading(QStringLiteral("من فضلك قم بتحديد قاعدة بيانات SQLite:"),
                                QStringLiteral("Please choose the SQLite Database :"), page));
    auto* form = new QFormLayout;
    xSqliteDescription = new QLineEdit(page);
    form->addRow(BiLabel(QStringLiteral("الوصف"), QStringLiteral("Description"), page), xSqliteDescription);
    layout->addLayout(form);
    rbSqliteCreate = Radio(QStringLiteral("إنشاء قاعدة بيانات جديدة"), QStringLiteral("Create New Database"), page);
    rbSqliteChoose = Radio(QStringLiteral("اختيار قاعدة بيانات موجودة"), QStringLiteral("Choose Existed Database"), page);
    xSqliteName = NameEdit(page);
    xSqliteFolder = new QLineEdit(page);
    xSqliteFile = new QLineEdit(page);
    auto* createForm = new QFormLayout;
    createForm->addRow(BiLabel(QStringLiteral("الاسم"), QStringLiteral("Name"), page), xSqliteName);
    createForm->addRow(BiLabel(QStringLiteral("المجلد"), QStringLiteral("Folder"), page), xSqliteFolder);
    auto* chooseForm = new QFormLayout;
    chooseForm->addRow(BiLabel(QStringLiteral("الملف"), QStringLiteral("File"), page), xSqliteFile);
    layout->addWidget(rbSqliteCreate);
    layout->addLayout(createForm);
    layout->addWidget(rbSqliteChoose);
    layout->addLayout(chooseForm);
    layout->addStretch();
    AddChooserKeys(xSqliteFolder, [this] { ChooseFolder(xSqliteFolder); });
    AddChooserKeys(xSqliteFile, [this] { ChooseFile(xSqliteFile); });
    // One connection is enough for two exclusive buttons: choosing either one toggles the create
    // button on or off.
    connect(rbSqliteCreate, &QRadioButton::toggled, this, [this] { SqliteChoiceChanged(); });
    return page;
}

QWidget* TSelectNewConnectionForm::BuildServerPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(BiHeading(QStringLiteral(" من فضلك قم بتحديد الخادم :"), QStringLiteral("Please choose the SQL Server :"), page));
    cbServer = new QComboBox(page);
    // Editable, so that a server missing from the list can be typed.
    cbServer->setEditable(true);
    layout->addWidget(cbServer);
    rbPeerLogin = Radio(QStringLiteral("حساب نظام التشغيل (على هذا الجهاز)"),
                        QStringLiteral("Use this computer's account (local socket)"), page);
    rbPasswordLogin = Radio(QStringLiteral("اسم مستخدم وكلمة مرور"), QStringLiteral("Use a specific user name and password"), page);
    layout->addWidget(rbPeerLogin);
    layout->addWidget(rbPasswordLogin);
    auto* form = new QFormLayout;
    xLogin = new QLineEdit(page);
    xLoginPassword = new QLineEdit(page);
    xLoginPassword->setEchoMode(QLineEdit::Password);
    form->addRow(BiLabel(QStringLiteral("اسم المستخدم"), QStringLiteral("User name"), page), xLogin);
    form->addRow(BiLabel(QStringLiteral("كلمة المرور"), QStringLiteral("Password"), page), xLoginPassword);
    layout->addLayout(form);
    layout->addStretch();
    // Also runs with false when the password button is chosen, which opens the two login fields
    // again. Choosing the computer's account empties the fields and the copies in ds_, so
    // credentials tried earlier don't stay behind.
    connect(rbPeerLogin, &QRadioButton::toggled, this, [this](bool peer) {
        xLogin->setEnabled(!peer);
        xLoginPassword->setEnabled(!peer);
        if (peer) {
            xLogin->clear();
            xLoginPassword->clear();
            ds_.LoginName.clear();
            ds_.LoginPassword.clear();
        }
    });
    return page;
}

// Offers several ways to a database, each with its own fields on one page. DatabaseChoiceChanged
// opens the fields of the checked button; FinishServer reads just those.
QWidget* TSelectNewConnectionForm::BuildDatabasePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(BiHeading(QStringLiteral("من فضلك قم بتحديد قاعدة البيانات:"),
                                QStringLiteral("Please choose the SQL Server Database :"), page));
    auto* form = new QFormLayout;
    xDescription = new QLineEdit(page);
    form->addRow(BiLabel(QStringLiteral("الوصف"), QStringLiteral("Description"), page), xDescription);
    layout->addLayout(form);

    rbCreate = Radio(QStringLiteral("إنشاء قاعدة بيانات جديدة"), QStringLiteral("Create New Database"), page);
    xDbName = NameEdit(page);
    rbChoose = Radio(QStringLiteral("اختيار قاعدة بيانات موجودة"), QStringLiteral("Choose Existed Database"), page);
    cbDatabases = new QComboBox(page);
    cbDatabases->setEditable(true);
    rbAttach = Radio(QStringLiteral("ربط ملفات قاعدة بيانات"), QStringLiteral("Attach Existed Database Files"), page);
    // Can't be selected, so it is also left out of the toggled connections below; the label under
    // it carries the explanation.
    rbAttach->setEnabled(false);
    auto* attachNote = new QLabel(AttachNotAvailableText(), page);
    attachNote->setWordWrap(true);
    rbMigrate = Radio(QStringLiteral("تحويل قاعدة بيانات SQLite إلى الخادم"),
                      QStringLiteral("Migration existed SQLite DB to PostgreSQL DB"), page);
    xMigFile = new QLineEdit(page);
    xMigPassword = new QLineEdit(page);
    xMigPassword->setEchoMode(QLineEdit::Password);
    chkMigUser = new QCheckBox(LangText(QStringLiteral("اسم مدير النظام"), QStringLiteral("Administrator's user name")), page);
    xMigUser = new QLineEdit(page);
    xMigDbName = NameEdit(page);
    // The administrator's user name is optional for a migration. The check box stands in the label
    // column of the form and opens the field beside it.
    connect(chkMigUser, &QCheckBox::toggled, xMigUser, &QWidget::setEnabled);

    layout->addWidget(rbCreate);
    auto* f1 = new QFormLayout;
    f1->addRow(BiLabel(QStringLiteral("اسم قاعدة البيانات"), QStringLiteral("Database name"), page), xDbName);
    layout->addLayout(f1);
    layout->addWidget(rbChoose);
    layout->addWidget(cbDatabases);
    layout->addWidget(rbAttach);
    layout->addWidget(attachNote);
    layout->addWidget(rbMigrate);
    auto* f2 = new QFormLayout;
    f2->addRow(BiLabel(QStringLiteral("ملف SQLite"), QStringLiteral("SQLite file"), page), xMigFile);
    f2->addRow(BiLabel(QStringLiteral("كلمة مرور مدير النظام"), QStringLiteral("Admin password"), page), xMigPassword);
    f2->addRow(chkMigUser, xMigUser);
    f2->addRow(BiLabel(QStringLiteral("اسم قاعدة البيانات"), QStringLiteral("Database name"), page), xMigDbName);
    layout->addLayout(f2);
    layout->addStretch();
    AddChooserKeys(xMigFile, [this] { ChooseFile(xMigFile); });
    // A switch emits toggled twice, off for the old button and on for the new one. Acting only on
    // the second makes the reset run once, when the new button is already checked.
    for (QRadioButton* rb : {rbCreate, rbChoose, rbMigrate})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                DatabaseChoiceChanged();
        });
    return page;
}

TSelectNewConnectionForm::Page TSelectNewConnectionForm::CurrentPage() const
{
    return Page(pages_->currentIndex());
}

void TSelectNewConnectionForm::ShowPage(Page page)
{
    // Override cursors form a stack, so each set needs one restore. A return added between here
    // and the end would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (Tx60SpeedButton* b : {btnPrev, btnNext, btnFinish, btnCancel})
        b->setEnabled(false);
    pages_->setCurrentIndex(page);
    // These pages end the wizard: the SQLite way takes two pages, the server way three. Here
    // Finish takes the place of Next.
    const bool last = page == PageSqlite || page == PageDatabase;
    btnPrev->setEnabled(page != PageEngine);
    btnNext->setVisible(!last);
    btnFinish->setVisible(last);
    btnNext->setEnabled(true);
    btnFinish->setEnabled(true);
    btnCancel->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Returns false in every case, so that a check can show its text and leave in one statement. The
// number must be an id in kTexts.
bool TSelectNewConnectionForm::Fail(int text, QWidget* control)
{
    ShowError(fx_->BiString(text), control);
    return false;
}

// Stops at the first field that fails. The names are trimmed here just as GoNext stores them, but
// the password is taken as typed, so spaces in it count.
bool TSelectNewConnectionForm::CheckFirstAdmin()
{
    if (xGroupName->text().trimmed().isEmpty())
        return Fail(24, xGroupName);
    if (xUserName->text().trimmed().isEmpty())
        return Fail(24, xUserName);
    if (xPassword->text().isEmpty())
        return Fail(24, xPassword);
    if (xPassword->text() != xPassword2->text())
        return Fail(23, xPassword2);
    return true;
}

// Returns true once the next page is shown. On an end page it does nothing and returns false,
// since those are left through Finish or GoPrev.
bool TSelectNewConnectionForm::GoNext()
{
    switch (CurrentPage()) {
    case PageEngine:
        if (!CheckFirstAdmin())
            return false;
        ds_.Engine = rbPostgres->isChecked() ? EnginePostgres : EngineSqliteFile;
        ds_.ConnectionType = rbClientComputer->isChecked() ? 1 : 2;
        ds_.FirstGroupName = xGroupName->text().trimmed();
        ds_.FirstUserName = xUserName->text().trimmed();
        ds_.FirstUserPassword = xPassword->text();
        if (ds_.Engine == EngineSqliteFile) {
            // Entering the page from the engine page starts the choice afresh: creation, no name,
            // no file and the program's Data folder.
            rbSqliteCreate->setChecked(true);
            xSqliteName->clear();
            xSqliteFolder->setText(AppFolder() + QStringLiteral("Data/"));
            xSqliteFile->clear();
            // Called directly because setChecked emits nothing when the button is checked already,
            // as on the first button press after a return from this page with creation still
            // chosen.
            SqliteChoiceChanged();
            ShowPage(PageSqlite);
        } else {
            EnterServerPage();
        }
        return true;
    case PageServer: {
        const QString server = cbServer->currentText().trimmed();
        const bool peer = rbPeerLogin->isChecked();
        if (server.isEmpty() || (!peer && xLogin->text().trimmed().isEmpty()))
            return Fail(3, cbServer);
        // The answers go into ds_ before the server is tried, because ListServerDatabases takes
        // its server and login from there. If the test fails they stay until the next attempt
        // overwrites them.
        ds_.ServerName = server;
        ds_.WindowsLogin = peer;
        ds_.LoginName = peer ? QString() : xLogin->text().trimmed();
        ds_.LoginPassword = peer ? QString() : xLoginPassword->text();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QStringList databases = ListServerDatabases(ds_);
        // No database has been picked yet, so the test opens "postgres", which a PostgreSQL server
        // has by default. The list alone can't tell success from failure here; this connection
        // decides whether the server was reached.
        auto test = OpenServerConnection(ds_.ServerName, ds_.LoginName, ds_.LoginPassword, ds_.WindowsLogin,
                                         QStringLiteral("postgres"));
        const bool reached = test != nullptr;
        if (test)
            test->Close();
        // Restored before the result is judged, so the error message doesn't appear under a wait
        // cursor.
        QApplication::restoreOverrideCursor();
        if (!reached)
            return Fail(peer ? 5 : 6, cbServer);
        // Done only after a successful connection, so a mistyped server isn't remembered.
        RememberTypedPostgresServer(server);
        cbDatabases->clear();
        cbDatabases->addItems(databases);
        // Creating and migrating are open only to connection type 2; with type 1 the user can just
        // choose a database that exists.
        const bool server2 = ds_.ConnectionType == 2;
        rbCreate->setEnabled(server2);
        rbMigrate->setEnabled(server2);
        (server2 ? rbCreate : rbChoose)->setChecked(true);
        xDescription->clear();
        // Needed even if the button was checked before and so emitted nothing. It also empties the
        // text of the combo box, where addItems has made the first database current; otherwise
        // that one could be accepted without being chosen.
        DatabaseChoiceChanged();
        ShowPage(PageDatabase);
        return true;
    }
    default:
        return false;
    }
}

// Goes back without checks and leaves ds_ alone. Returning to the server page skips
// EnterServerPage, so the server and login typed there are still shown.
void TSelectNewConnectionForm::GoPrev()
{
    switch (CurrentPage()) {
    case PageSqlite:
    case PageServer:
        ShowPage(PageEngine);
        break;
    case PageDatabase:
        ShowPage(PageServer);
        break;
    default:
        break;
    }
}

void TSelectNewConnectionForm::EnterServerPage()
{
    cbServer->clear();
    QStringList servers = ListLocalPostgresServers();
    // Local servers come first, then the remembered ones that aren't listed yet. With local A and
    // remembered A and B, the list is A, B.
    for (const QString& typed : TypedPostgresServers()) {
        if (!servers.contains(typed))
            servers.append(typed);
    }
    cbServer->addItems(servers);
    // Checking the account button fires its toggled handler, which closes the login fields. In the
    // other case they are open already or are opened as the account button goes off.
    if (ds_.ConnectionType == 2)
        rbPeerLogin->setChecked(true);
    else
        rbPasswordLogin->setChecked(true);
    ShowPage(PageServer);
}

void TSelectNewConnectionForm::SqliteChoiceChanged()
{
    const bool create = rbSqliteCreate->isChecked();
    xSqliteName->setEnabled(create);
    xSqliteFolder->setEnabled(create);
    xSqliteFile->setEnabled(!create);
}

// Empties the fields of all choices, not just the one left, so nothing typed for one choice can
// reach another. Then it opens those of the checked button.
void TSelectNewConnectionForm::DatabaseChoiceChanged()
{
    for (QLineEdit* e : {xDbName, xMigFile, xMigPassword, xMigUser, xMigDbName})
        e->clear();
    cbDatabases->setEditText(QString());
    chkMigUser->setChecked(false);
    xDbName->setEnabled(rbCreate->isChecked());
    cbDatabases->setEnabled(rbChoose->isChecked());
    const bool migrate = rbMigrate->isChecked();
    // The list type is spelled out because line edits and a check box have different pointer
    // types, from which the loop couldn't deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{xMigFile, xMigPassword, chkMigUser, xMigDbName})
        w->setEnabled(migrate);
    // A migration starts with the check box off. If it was off before, clearing it emitted
    // nothing, so the field it controls is closed here.
    xMigUser->setEnabled(false);
}

bool TSelectNewConnectionForm::Finish()
{
    return CurrentPage() == PageSqlite ? FinishSqlite() : CurrentPage() == PageDatabase ? FinishServer() : false;
}

// Creates a new file or accepts an existing one. Either way ds_ ends up with the bare name and a
// folder ending in a slash, not with a full file path.
bool TSelectNewConnectionForm::FinishSqlite()
{
    if (xSqliteDescription->text().trimmed().isEmpty())
        return Fail(8, xSqliteDescription);
    ds_.Description = xSqliteDescription->text().trimmed();
    if (rbSqliteCreate->isChecked()) {
        const QString name = xSqliteName->text().trimmed();
        if (name.isEmpty())
            return Fail(9, xSqliteName);
        if (xSqliteFolder->text().trimmed().isEmpty())
            return Fail(10, xSqliteFolder);
        if (!IsValidDatabaseName(name)) {
            ShowError(InvalidDatabaseNameText(), xSqliteName);
            return false;
        }
        const QString folder = WithSlash(xSqliteFolder->text());
        // Keeps creation from starting on a file that exists: folder "/srv/data" and name "Shop"
        // are tested as "/srv/data/Shop.db".
        if (QFileInfo::exists(folder + name + QStringLiteral(".db")))
            return Fail(11, xSqliteName);
        ds_.Name = name;
        ds_.DataPath = folder;
        ds_.CreateFirstUsers = true;
        // ds_ has to be complete at this point, as it is all the creation is given. Its result
        // decides whether the dialog closes.
        return CreateAccessDatabase(ds_);
    }
    const QString file = xSqliteFile->text().trimmed();
    if (file.isEmpty())
        return Fail(10, xSqliteFile);
    const QFileInfo info(file);
    // Also refuses a folder, which exists but isn't a file.
    if (!info.isFile())
        return Fail(13, xSqliteFile);
    // The suffix is compared exactly, so "Shop.DB" is refused. completeBaseName runs up to the
    // last dot: "a.b.db" gives "a.b", and that whole name must be valid.
    if (info.suffix() != u"db" || !IsValidDatabaseName(info.completeBaseName()))
        return Fail(26, xSqliteFile);
    if (!IsSqliteDatabase(file))
        return Fail(19, xSqliteFile);
    ds_.Name = info.completeBaseName();
    ds_.DataPath = WithSlash(info.absolutePath());
    return true;
}

bool TSelectNewConnectionForm::FinishServer()
{
    if (xDescription->text().trimmed().isEmpty())
        return Fail(8, xDescription);
    const QString description = xDescription->text().trimmed();
    // Read again instead of taken from the combo box, since databases may have been added or
    // dropped on the server while the page was open. Creation and migration need a name absent
    // from it, choosing needs one present.
    const QStringList existing = ListServerDatabases(ds_);
    if (rbCreate->isChecked()) {
        const QString name = xDbName->text().trimmed();
        if (name.isEmpty())
            return Fail(9, xDbName);
        if (!IsValidDatabaseName(name)) {
            ShowError(InvalidDatabaseNameText(), xDbName);
            return false;
        }
        if (existing.contains(name))
            return Fail(25, xDbName);
        ds_.Description = description;
        ds_.Name = name;
        ds_.CreateFirstUsers = true;
        return CreateSqlServerDatabase(ds_);
    }
    if (rbChoose->isChecked()) {
        const QString name = cbDatabases->currentText().trimmed();
        if (name.isEmpty())
            return Fail(12, cbDatabases);
        if (!existing.contains(name))
            return Fail(18, cbDatabases);
        // Being listed doesn't prove that this login may open the database, so it is opened once
        // and closed again.
        auto test = OpenServerConnection(ds_.ServerName, ds_.LoginName, ds_.LoginPassword, ds_.WindowsLogin, name);
        if (!test)
            return Fail(19, cbDatabases);
        test->Close();
        ds_.Description = description;
        ds_.Name = name;
        return true;
    }
    // Checks the source first, then the administrator's password in it, then the target name. ds_
    // is changed only after all of them pass.
    if (rbMigrate->isChecked()) {
        const QString file = xMigFile->text().trimmed();
        if (file.isEmpty())
            return Fail(20, xMigFile);
        if (!QFileInfo(file).isFile())
            return Fail(13, xMigFile);
        if (chkMigUser->isChecked() && xMigUser->text().trimmed().isEmpty())
            return Fail(22, xMigUser);
        // An empty user tells the password check that no name was given. With the box checked, the
        // test above has ruled an empty name out.
        const QString user = chkMigUser->isChecked() ? xMigUser->text().trimmed() : QString();
        if (!CheckSourceAdminPassword(file, user, xMigPassword->text().trimmed()))
            return Fail(21, xMigPassword);
        const QString name = xMigDbName->text().trimmed();
        if (name.isEmpty())
            return Fail(9, xMigDbName);
        if (!IsValidDatabaseName(name)) {
            ShowError(InvalidDatabaseNameText(), xMigDbName);
            return false;
        }
        if (existing.contains(name))
            return Fail(25, xMigDbName);
        ds_.Description = description;
        ds_.Name = name;
        // The source file is passed separately because ds_ describes the target on the server.
        return MigrateAccessToSqlServer(ds_, file);
    }
    return false;
}

void TSelectNewConnectionForm::ChooseFolder(QLineEdit* edit)
{
    QString start = edit->text().trimmed();
    if (start.isEmpty())
        start = AppFolder() + QStringLiteral("Data/");
    const QString folder = QFileDialog::getExistingDirectory(this, LangText(QStringLiteral("حدد مسار قاعدة البيانات"),
                                                                             QStringLiteral("Select database path")),
                                                             start);
    // Cancelling the dialog gives an empty string, and the field then keeps its text.
    if (!folder.isEmpty())
        edit->setText(WithSlash(folder));
}

void TSelectNewConnectionForm::ChooseFile(QLineEdit* edit)
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), AppFolder() + QStringLiteral("Data/"),
                                                      QStringLiteral("SQLite database (*.db)"));
    if (!file.isEmpty())
        edit->setText(file);
}

void TSelectNewConnectionForm::AddChooserKeys(QLineEdit* edit, std::function<void()> chooser)
{
    InstallChooserKeys(edit, std::move(chooser));
}

std::optional<TMMConnectionSettings> ConnectionWizard()
{
    TSelectNewConnectionForm wizard;
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    // Result returns a reference into the wizard, which is destroyed on return, so the settings
    // are copied out.
    TMMConnectionSettings result = wizard.Result();
    return result;
}

// Stores the outcome of the wizard. Cancelling, or settings without a name, writes nothing.
std::optional<TMMConnectionSettings> RunConnectionWizard()
{
    std::optional<TMMConnectionSettings> ds = ConnectionWizard();
    if (!ds || ds->Name.isEmpty())
        return std::nullopt;
    // Cleared before Write so the administrator's password isn't stored with the connection.
    // Finish has run the creation by then, so the wizard no longer needs it.
    ds->FirstUserPassword.clear();
    ds->Write();
    // The name is written after the record it refers to, so the INI file doesn't point to a data
    // source before Write has run.
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("DataSource"), ds->Name);
    return ds;
}

} // namespace prismara
