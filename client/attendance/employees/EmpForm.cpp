/*
 * Builds the employee window, fills it from an EmployeeRecord and sends changed columns back
 * through that record. showRecord copies the record into the widgets and keeps a snapshot of the
 * result; changedColumns later compares the widgets with that snapshot, so a save carries just
 * what differs. Text is read from the edits, while codes and dates live in picked_ and their edits
 * merely display them. Saves from the toolbar and from the photo buttons both end in saveColumns,
 * which shows the record again and then emits saved. Actions that change data call
 * requireChangeRight and count on it not returning when the right is missing.
 */
#include "client/attendance/employees/EmpForm.h"

#include "client/attendance/employees/EmployeeCard.h"
#include "client/attendance/employees/EmployeeQuery.h"
#include "client/attendance/lists/ListsSearch.h"
#include "client/imagectrl/ImageFiles.h"
#include "client/imagectrl/camera/CamCaptureForm.h"
#include "client/imagectrl/scanner/ScanForm.h"
#include "client/imagectrl/viewer/ZSImage.h"
#include "client/records/printing/OperatorPrintPort.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "client/session/pickers/PickDate.h"
#include "framework/controls/FormParts.h"
#include "framework/controls/ShortCuts.h"
#include "framework/core/AppPaths.h"
#include "framework/core/Language.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

namespace prismara {

namespace {
const QString kWhere = QStringLiteral("EmpForm");
const QString kProviderBase = QStringLiteral("Emp_formdb");

// The key that tells employee windows apart, for example "Employee:42" for employee 42.
// ShowEmployee looks windows up by it and saveColumns renames a new employee's window to it, so
// both must go through this function.
QString EmployeeWindowKind(qlonglong empId) { return QStringLiteral("Employee:%1").arg(empId); }

// These three lists drive showRecord and typedColumns. Each name must be spelled exactly as in the
// constructor's add...Field calls, "Contarct_Date" included, because it is the key into edits_; a
// name without an edit would give a null pointer there.
const char* const kTextColumns[] = {"Badge", "Name_a", "Name_e", "Iqama_id"};
const char* const kCodeColumns[] = {"Religion", "National_id", "Id_type", "Job_id", "Firm_id", "Contract_type"};
const char* const kDateColumns[] = {"Card_Date", "Exp_date", "Contarct_Date", "Con_Start_Date", "Con_End_Date"};

QString MessageOf(const std::exception& e)
{
    // An RpcError hands over its own message text; for other exceptions what() is read as UTF-8.
    if (auto* rpcError = dynamic_cast<const rpc::RpcError*>(&e))
        return rpcError->message();
    return QString::fromUtf8(e.what());
}

// Each window reads through a provider of its own: one provider name keeps
// one SELECT on the server, and several employee windows may be open.
QString NextProviderName()
{
    static int opened = 0;
    ++opened;
    // The first window gets "Emp_formdb", the second "Emp_formdb2", the third "Emp_formdb3". The
    // count does not go down when a window closes, so a name is not used twice in one run.
    return opened == 1 ? kProviderBase : kProviderBase + QString::number(opened);
}

Tx11BitBtn* MakeButton(QWidget* parent, const QString& name, const QString& arabic, const QString& english)
{
    auto* button = new Tx11BitBtn(parent);
    button->setObjectName(name);
    button->setCaptions(arabic, english);
    return button;
}

Tx11Edit* MakeEdit(QWidget* parent, const QString& name, int minimumWidth)
{
    auto* edit = new Tx11Edit(parent);
    edit->setObjectName(name);
    edit->setFixedSize(0);
    edit->setMinimumWidth(minimumWidth);
    // Lifts the upper width limit so the stretching grid columns can widen the edit beyond its
    // minimum.
    edit->setMaximumWidth(QWIDGETSIZE_MAX);
    return edit;
}

Tx11Label* Caption(QWidget* parent, const QString& arabic, const QString& english)
{
    auto* label = new Tx11Label(parent);
    label->setCaptions(arabic, english);
    label->setMinimumWidth(90);
    return label;
}
} // namespace

// record_ is built from data_ and provider_, and members are initialised in the order the class
// declares them, so those two must stay declared before record_. The widgets are made first and
// the employee is read last, because showRecord writes into them. An exception from the read
// leaves the constructor; ShowEmployee catches it and shows the message.
TEmpForm::TEmpForm(qlonglong empId, const EmployeeCodeNames& names, QWidget* parent)
    : QWidget(parent),
      data_(new dataset::ClientDataSet(this)),
      provider_(NextProviderName()),
      record_(*data_, provider_)
{
    setObjectName(QStringLiteral("EmpForm"));

    auto* formCap = NewCaptionStrip(this, QStringLiteral("FormCap"), QStringLiteral("بيانات الموظف"),
                                    QStringLiteral("Employee Data "));

    auto* fields = new QGridLayout;
    // The grid has two halves of four columns, 0 to 3 and 4 to 7. Columns 1 and 5 hold the start
    // of the edits in each half and take the spare width.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(5, 1);
    addTextField(fields, 0, 0, QStringLiteral("Emp_id"), QStringLiteral("رقم الموظف"), QStringLiteral("Emp No"), 0, true);
    addTextField(fields, 0, 4, QStringLiteral("Badge"), QStringLiteral("رقم البطاقة"), QStringLiteral("Badge"), 50, false);
    addTextField(fields, 1, 0, QStringLiteral("Name_a"), QStringLiteral("الاسم العربي"), QStringLiteral("Arabic Name"), 50,
                 false);
    addTextField(fields, 1, 4, QStringLiteral("Name_e"), QStringLiteral("الاسم الإنجليزي"), QStringLiteral("English Name"),
                 50, false);
    addTextField(fields, 2, 0, QStringLiteral("Iqama_id"), QStringLiteral("رقم الإقامة"), QStringLiteral("Iqama No"), 15,
                 false);
    addTextField(fields, 2, 4, QStringLiteral("Print_count"), QStringLiteral("مرات الطباعة"),
                 QStringLiteral("Print count"), 0, true);
    // The two name edits keep the direction of their own script, whichever language the window is
    // shown in.
    edits_[QStringLiteral("Name_a")]->setLayoutDirection(Qt::RightToLeft);
    edits_[QStringLiteral("Name_e")]->setLayoutDirection(Qt::LeftToRight);

    // The number before the name is the list that PickCode opens for this column. The names come
    // from the caller, since the record is asked for the codes alone.
    addCodeField(fields, 3, QStringLiteral("Religion"), QStringLiteral("الديانة"), QStringLiteral("Religion"), 2,
                 names.religion);
    addCodeField(fields, 4, QStringLiteral("National_id"), QStringLiteral("الجنسية"), QStringLiteral("Nationality"), 3,
                 names.nationality);
    addCodeField(fields, 5, QStringLiteral("Id_type"), QStringLiteral("نوع الهوية"), QStringLiteral("IdCard type"), 4,
                 names.idType);
    addCodeField(fields, 6, QStringLiteral("Job_id"), QStringLiteral("الوظيفة"), QStringLiteral("Job"), 5, names.job);
    addCodeField(fields, 7, QStringLiteral("Firm_id"), QStringLiteral("الشركة"), QStringLiteral("Firm"), 6, names.firm);
    addCodeField(fields, 8, QStringLiteral("Contract_type"), QStringLiteral("نوع التعاقد"), QStringLiteral("Contract type"),
                 7, names.contract);

    addDateField(fields, 9, 0, QStringLiteral("Card_Date"), QStringLiteral("تاريخ البطاقة"), QStringLiteral("Card date"));
    addDateField(fields, 9, 4, QStringLiteral("Exp_date"), QStringLiteral("تاريخ الانتهاء"), QStringLiteral("Expiry date"));
    addDateField(fields, 10, 0, QStringLiteral("Contarct_Date"), QStringLiteral("تاريخ العقد"),
                 QStringLiteral("Contract date"));
    addDateField(fields, 10, 4, QStringLiteral("Con_Start_Date"), QStringLiteral("بداية العقد"),
                 QStringLiteral("Contract start"));
    addDateField(fields, 11, 0, QStringLiteral("Con_End_Date"), QStringLiteral("نهاية العقد"), QStringLiteral("Contract end"));

    printBeforeExpire_ = new Tx11CheckBox(this);
    printBeforeExpire_->setObjectName(QStringLiteral("xPrint_Card_Before_Expire"));
    printBeforeExpire_->setCaptions(QStringLiteral("طباعة البطاقة قبل انتهائها"),
                                    QStringLiteral("Print card before expiry"));
    fields->addWidget(printBeforeExpire_, 11, 4, 1, 4);
    useImage1_ = new Tx11CheckBox(this);
    useImage1_->setObjectName(QStringLiteral("xUseIMage1"));
    // The box is never shown, yet it still carries a value: showRecord sets it from the record and
    // typedColumns sends it back.
    useImage1_->setVisible(false);
    fields->setRowStretch(12, 1);

    auto* photosRow = new QHBoxLayout;
    photosRow->addWidget(buildPhotoPane(0));
    photosRow->addWidget(buildPhotoPane(1));

    auto* btnSave = MakeButton(this, QStringLiteral("btnSave"), QStringLiteral("حفظ"), QStringLiteral("Save"));
    auto* btnUndo = MakeButton(this, QStringLiteral("btnUndo"), QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    auto* btnPrint = MakeButton(this, QStringLiteral("btnPrint"), QStringLiteral("طباعة"), QStringLiteral("Print"));
    auto* btnExit = MakeButton(this, QStringLiteral("btnExit"), QStringLiteral("خروج"), QStringLiteral("Exit"));
    btnExit->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));
    auto* bar = new QHBoxLayout;
    bar->addWidget(btnSave);
    bar->addWidget(btnUndo);
    bar->addWidget(btnPrint);
    bar->addStretch();
    bar->addWidget(btnExit);
    connect(btnSave, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { SaveClick(); }));
    connect(btnUndo, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { UndoClick(); }));
    connect(btnPrint, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { PrintClick(); }));
    auto* printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // The shortcut clicks the button instead of calling PrintClick, so it passes through the same
    // guarded slot and does nothing while the button is disabled.
    connect(printKey, &QShortcut::activated, btnPrint, &QPushButton::click);
    connect(btnExit, &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });

    auto* body = new QHBoxLayout;
    body->addLayout(fields, 3);
    body->addLayout(photosRow, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(formCap);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("بيانات الموظف"));
    fx_->SetCaption_e(QStringLiteral("Employee Data "));
    fx_->SetOptions(FoSavePosition | FoSaveSize);
    // Texts are fetched by these numbers: requireChangeRight uses 5 and BrowsePhoto uses 6 as the
    // title of its file dialog.
    fx_->BiStrings().Add(5, QStringLiteral("ليس لديك صلاحية للقيام بهذه المهمة"),
                         QStringLiteral("You don't have permision to act this task"));
    fx_->BiStrings().Add(6, QStringLiteral("اختر صورة"), QStringLiteral("Choose a picture"));
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    resize(1000, 560);

    record_.Open(empId);
    showRecord();
}

// Gives up this window's provider on the server, if there is still a connection. Whatever goes
// wrong is swallowed, because an exception leaving a destructor would end the program.
TEmpForm::~TEmpForm()
{
    try {
        if (client::DM().Connected())
            MethodAdminClient().CloseProvider(provider_);
    } catch (...) {
    }
}

// Searches the whole window, photo panes included, by object name, such as "btnSave", "xJob_idBtn"
// or "btnBrowse1". Returns null when no such button exists.
Tx11BitBtn* TEmpForm::Button(const QString& name) const
{
    return findChild<Tx11BitBtn*>(name);
}

// Adds a caption and an edit that together fill one half of a grid row. The edit is registered in
// edits_ under the column name, but it is saved only if the column is also in kTextColumns; Emp_id
// and Print_count are not, so they are display only. A maxLength of 0 leaves the edit's own limit
// as it is.
void TEmpForm::addTextField(QGridLayout* grid, int row, int column, const QString& field, const QString& arabic,
                            const QString& english, int maxLength, bool readOnly)
{
    Tx11Edit* edit = MakeEdit(this, QStringLiteral("x") + field, 120);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setReadOnly(readOnly);
    edits_[field] = edit;
    grid->addWidget(Caption(this, arabic, english), row, column);
    grid->addWidget(edit, row, column + 1, 1, 3);
}

// Adds a row for a list code: number, pick button and the code's name. The edit is read-only, so
// the number changes through PickCode, which keeps picked_, the edit and the name label in step.
// Typing here would be lost, because typedColumns takes codes from picked_.
void TEmpForm::addCodeField(QGridLayout* grid, int row, const QString& field, const QString& arabic,
                            const QString& english, int listId, const QString& name)
{
    Tx11Edit* edit = MakeEdit(this, QStringLiteral("x") + field, 50);
    edit->setReadOnly(true);
    edits_[field] = edit;
    codeLists_[field] = listId;
    auto* pick = MakeButton(this, QStringLiteral("x") + field + QStringLiteral("Btn"), QStringLiteral("..."),
                            QStringLiteral("..."));
    pick->setFixedWidth(28);
    auto* label = new Tx11Label(this);
    label->setObjectName(QStringLiteral("lbl") + field);
    label->setText(name);
    codeNames_[field] = label;
    grid->addWidget(Caption(this, arabic, english), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(pick, row, 2);
    grid->addWidget(label, row, 3, 1, 5);
    // field is captured by value, as the parameter is gone by the time the button is clicked.
    connect(pick, &QPushButton::clicked, this, GuardedSlot(kWhere, [this, field] { PickCode(field); }));
}

// Caption, edit over two columns and button take four columns, so a date fits either half of the
// grid. As with codes, the value lives in picked_ and the edit shows its text.
void TEmpForm::addDateField(QGridLayout* grid, int row, int column, const QString& field, const QString& arabic,
                            const QString& english)
{
    Tx11Edit* edit = MakeEdit(this, QStringLiteral("x") + field, 90);
    edit->setReadOnly(true);
    edits_[field] = edit;
    auto* pick = MakeButton(this, QStringLiteral("x") + field + QStringLiteral("Btn"), QStringLiteral("..."),
                            QStringLiteral("..."));
    pick->setFixedWidth(28);
    grid->addWidget(Caption(this, arabic, english), row, column);
    grid->addWidget(edit, row, column + 1, 1, 2);
    grid->addWidget(pick, row, column + 3);
    connect(pick, &QPushButton::clicked, this, GuardedSlot(kWhere, [this, field] { PickDateFor(field); }));
}

// Builds one photo with its error line and three source buttons. index is 0 or 1 and selects the
// column in kEmployeePhotoColumns, while object names count from one: index 0 gives "img1",
// "lblPhoto1" and "btnCamera1".
QWidget* TEmpForm::buildPhotoPane(int index)
{
    auto* pane = new QWidget(this);
    auto* image = new TZSImage(pane);
    image->setObjectName(QStringLiteral("img%1").arg(index + 1));
    image->setToolTip(QLatin1String(kEmployeePhotoColumns[index]));
    image->BkgColor = palette().color(QPalette::Base);
    image->BorderWidth = 1;
    image->Enlarge = true;
    image->setMinimumSize(160, 200);
    photos_[index] = image;
    auto* error = new Tx11Label(pane);
    error->setObjectName(QStringLiteral("lblPhoto%1").arg(index + 1));
    error->setWordWrap(true);
    // Takes no room until showPhotos has an error to put in it.
    error->setVisible(false);
    photoErrors_[index] = error;
    const QString n = QString::number(index + 1);
    auto* browse = MakeButton(pane, QStringLiteral("btnBrowse") + n, QStringLiteral("استعراض"), QStringLiteral("Browse"));
    auto* scan = MakeButton(pane, QStringLiteral("btnScanner") + n, QStringLiteral("الماسح"), QStringLiteral("Scanner"));
    auto* camera = MakeButton(pane, QStringLiteral("btnCamera") + n, QStringLiteral("الكاميرا"), QStringLiteral("Camera"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(browse);
    buttons->addWidget(scan);
    buttons->addWidget(camera);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image, 1);
    layout->addWidget(error);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, GuardedSlot(kWhere, [this, index] { BrowsePhoto(index); }));
    connect(scan, &QPushButton::clicked, this, GuardedSlot(kWhere, [this, index] { ScanPhoto(index); }));
    connect(camera, &QPushButton::clicked, this, GuardedSlot(kWhere, [this, index] { CameraPhoto(index); }));
    return pane;
}

// Puts the record's values into all the widgets, replacing whatever was typed or picked. It serves
// opening, undo and the end of a save, and each time sets a new starting point for changedColumns.
void TEmpForm::showRecord()
{
    edits_[QStringLiteral("Emp_id")]->setText(QString::number(record_.Id()));
    for (const char* column : kTextColumns)
        edits_[QLatin1String(column)]->setText(record_.Value(QLatin1String(column)).toString());
    edits_[QStringLiteral("Print_count")]->setText(QString::number(record_.Value(QStringLiteral("Print_count")).toInt()));
    picked_.clear();
    for (const char* column : kCodeColumns) {
        const QVariant code = record_.Value(QLatin1String(column));
        picked_[QLatin1String(column)] = code;
        // A missing code is shown as a blank and stays null in picked_, which keeps it distinct
        // from a real code 0.
        edits_[QLatin1String(column)]->setText(code.isNull() ? QString() : QString::number(code.toInt()));
    }
    for (const char* column : kDateColumns) {
        const QVariant date = record_.Value(QLatin1String(column));
        picked_[QLatin1String(column)] = date;
        edits_[QLatin1String(column)]->setText(EmployeeDateText(date));
    }
    printBeforeExpire_->setChecked(record_.Value(QStringLiteral("Print_Card_Before_Expire")).toBool());
    const QVariant useImage1 = record_.Value(QStringLiteral("UseIMage1"));
    // A record with no value here counts as checked.
    useImage1_->setChecked(useImage1.isNull() || useImage1.toBool());
    // Typing needs the right to change this employee; a new one is always open.
    const bool mayChange = MayChangeEmployee(record_.IsNew());
    // Only the text edits are locked here. The code, date and photo buttons stay enabled and check
    // the right when they are clicked.
    for (const char* column : kTextColumns)
        edits_[QLatin1String(column)]->setReadOnly(!mayChange);
    // Must come after all the edits, picked_ and both boxes are filled. Taking the snapshot
    // through typedColumns puts both sides of the later comparison through the same trimming and
    // defaults: a stored name with a trailing space, or an empty UseIMage1 shown as checked, does
    // not count as a change.
    shown_ = typedColumns();
    showPhotos();
}

// Loads both photos, each with its own error, so trouble with one does not hide the other. The
// error line names the column in quotes before the reason.
void TEmpForm::showPhotos()
{
    for (int i = 0; i < 2; ++i) {
        QString error;
        const QImage picture = record_.Photo(i, &error);
        photos_[i]->LoadBitmap(picture);
        photoErrors_[i]->setText(error.isEmpty() ? QString() : QStringLiteral("\"%1\" %2").arg(
                                                                   QLatin1String(kEmployeePhotoColumns[i]), error));
        photoErrors_[i]->setVisible(!error.isEmpty());
    }
}

QMap<QString, QVariant> TEmpForm::typedColumns() const
{
    QMap<QString, QVariant> typed;
    for (const char* column : kTextColumns) {
        const QString text = edits_[QLatin1String(column)]->text().trimmed();
        // Blank text, spaces included, becomes null, so clearing a field clears the column and
        // does not store an empty string.
        typed[QLatin1String(column)] = text.isEmpty() ? QVariant() : QVariant(text);
    }
    for (auto it = picked_.cbegin(); it != picked_.cend(); ++it)
        typed[it.key()] = it.value();
    typed[QStringLiteral("Print_Card_Before_Expire")] = printBeforeExpire_->isChecked();
    typed[QStringLiteral("UseIMage1")] = useImage1_->isChecked();
    return typed;
}

// For an existing employee, returns the columns whose value differs from the snapshot in shown_.
// With Badge shown as "1042", retyping "1042" gives nothing, "1043" gives the new text, and
// clearing it gives a null to be stored.
QMap<QString, QVariant> TEmpForm::changedColumns() const
{
    const QMap<QString, QVariant> typed = typedColumns();
    if (record_.IsNew())
        return typed;
    // Compared with what the window showed, so an untouched record has no change.
    QMap<QString, QVariant> changed;
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        const QVariant before = shown_.value(it.key());
        // Values are compared as text because a picked code or date is an int, while the record
        // may hold another type for the same number. The null test is separate since null and an
        // empty string both read as "".
        if (before.isNull() != it.value().isNull() || before.toString() != it.value().toString())
            changed[it.key()] = it.value();
    }
    return changed;
}

void TEmpForm::requireChangeRight()
{
    // Asked anew at each action, with the employee's present state: a window opened for a new
    // employee falls under the other rule once it has been saved.
    if (!MayChangeEmployee(record_.IsNew()))
        ShowErrorAbort(fx_->BiString(5));
}

// Stores the columns, then shows the record as it now stands and tells listeners. When Save fails,
// the abort skips the rest, so the typed values stay in the window and can be saved again.
void TEmpForm::saveColumns(const QMap<QString, QVariant>& columns)
{
    // Read before Save, because a successful save gives a new employee its number and IsNew() then
    // turns false.
    const bool wasNew = record_.IsNew();
    try {
        record_.Save(columns);
    } catch (const std::exception& e) {
        ShowErrorAbort(QStringLiteral("Error: ") + MessageOf(e));
    }
    // Opening the saved employee from the list brings this window forward.
    if (wasNew && !record_.IsNew())
        RenameWorkWindow(this, EmployeeWindowKind(record_.Id()));
    showRecord();
    // Sent last, when the window already shows the stored values and the record has its number.
    emit saved(record_.Id());
}

void TEmpForm::SaveClick()
{
    const QMap<QString, QVariant> changed = changedColumns();
    // With nothing changed there is nothing to refuse, so this comes before the check of the
    // right. For a new employee the map holds all columns, even blank ones, and is never empty.
    if (changed.isEmpty())
        return;
    requireChangeRight();
    saveColumns(changed);
}

void TEmpForm::UndoClick()
{
    // Goes back to the values record_ holds from the last open or save, without opening the
    // employee again.
    showRecord();
}

// Prints the card of the saved employee; values typed but not yet saved do not reach
// PrintEmployeeCard, which gets just the number.
void TEmpForm::PrintClick()
{
    // A new employee has no card yet: it is printed once saved.
    if (record_.IsNew())
        return;
    OperatorPrintPort port(this, true, LangText(QStringLiteral("بطاقة الموظف"), QStringLiteral("Employee card")));
    const CardPrintOutcome outcome = PrintEmployeeCard(record_.Id(), port);
    // A failed print is shown but does not end the method, so the count is read again either way.
    if (!outcome.ok())
        ShowError(outcome.Error);
    // The server counted the print: show the stored count, keeping what was typed.
    try {
        record_.Open(record_.Id());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error: ") + MessageOf(e));
    }
    // Only this edit is refreshed. Calling showRecord here would overwrite unsaved typing; shown_
    // is left alone too, so that typing still counts as changed at the next save.
    edits_[QStringLiteral("Print_count")]->setText(QString::number(record_.Value(QStringLiteral("Print_count")).toInt()));
}

// Lets the user choose a code from the column's list. The choice stays in the window until a save;
// cancelling leaves picked_, the number and the name as they were.
void TEmpForm::PickCode(const QString& column)
{
    requireChangeRight();
    int code = 0;
    QString name;
    if (!PickListItem(codeLists_.value(column), code, name))
        return;
    picked_[column] = code;
    edits_[column]->setText(QString::number(code));
    codeNames_[column]->setText(name);
}

// Works like PickCode for a date. The date is kept as the int the picker returns, the form
// EmployeeDateText turns into text. The picker is started from 0, not from the date on show.
void TEmpForm::PickDateFor(const QString& column)
{
    requireChangeRight();
    int date = 0;
    if (!PickDate(date, false))
        return;
    picked_[column] = date;
    edits_[column]->setText(EmployeeDateText(date));
}

// Reads the picture and saves at once, with no need to press Save. For a new employee this creates
// the record, with all its columns and the photo together.
void TEmpForm::StorePhoto(int index, const QString& pictureFile)
{
    requireChangeRight();
    QByteArray bytes;
    try {
        bytes = EmployeePhotoBytes(pictureFile);
    } catch (const std::exception& e) {
        // Aborting here keeps an unreadable picture from being saved as an empty photo.
        ShowErrorAbort(MessageOf(e));
    }
    // What was typed goes with the photo, as one save.
    QMap<QString, QVariant> columns = changedColumns();
    // Added after the comparison, so the photo is sent even when nothing else changed.
    columns[QLatin1String(kEmployeePhotoColumns[index])] = bytes;
    saveColumns(columns);
}

namespace {
// Picture files the dialogs wrote into the Temp folder go once stored; the
// folder itself is shared with the other open windows.
struct RemoveWhenDone {
    QString file;
    ~RemoveWhenDone()
    {
        // Deletes the file only if its path begins with the Temp folder's, so a picture kept
        // elsewhere on the disk is left alone. Both paths are made absolute first, so that they
        // compare alike.
        if (!file.isEmpty() && QFileInfo(file).absoluteFilePath().startsWith(QFileInfo(TempFolder()).absoluteFilePath()))
            QFile::remove(file);
    }
};
} // namespace

void TEmpForm::BrowsePhoto(int index)
{
    // Checked before the dialog opens, so the user does not choose a picture in vain. StorePhoto
    // checks again because it can also be called directly.
    requireChangeRight();
    const QString chosen = QFileDialog::getOpenFileName(
        this, fx_->BiString(6), QString(),
        QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff);;* (*)"));
    if (chosen.isEmpty())
        return;
    // Declared outside the try so that the converted copy lasts until StorePhoto has read it, and
    // is removed on leaving the method, also by an exception.
    RemoveWhenDone converted;
    try {
        ConvertImageFile(chosen, 80, 0, converted.file);
    } catch (const std::exception& e) {
        ShowErrorAbort(MessageOf(e));
    }
    StorePhoto(index, converted.file);
}

void TEmpForm::ScanPhoto(int index)
{
    requireChangeRight();
    RemoveWhenDone page;
    // When the scan gives no page, nothing is saved, but a file already named in page is still
    // cleaned up.
    if (ExecuteScan(page.file))
        StorePhoto(index, page.file);
}

void TEmpForm::CameraPhoto(int index)
{
    requireChangeRight();
    RemoveWhenDone snapshot;
    // Same pattern as ScanPhoto: only a completed capture is stored.
    if (ExecuteCamCapture(snapshot.file))
        StorePhoto(index, snapshot.file);
}

TEmpForm* ShowEmployee(const EmployeeCodeNames& names, qlonglong empId)
{
    static int newWindows = 0;
    // An existing employee maps to one fixed key, while each request for a new one gets its own,
    // "Employee:new:1" and then "Employee:new:2", so several can be filled in side by side.
    const QString kind = empId == 0 ? QStringLiteral("Employee:new:%1").arg(++newWindows) : EmployeeWindowKind(empId);
    try {
        // The lambda holds names and empId by reference, so it is valid only during this call.
        // names is used just when a window is built.
        return qobject_cast<TEmpForm*>(ShowWorkWindow(kind, [&] { return new TEmpForm(empId, names); }));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error: ") + MessageOf(e));
    }
    // Reached after a failure has been shown; callers must be ready for null.
    return nullptr;
}

} // namespace prismara
