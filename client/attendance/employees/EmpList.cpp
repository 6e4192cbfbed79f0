/*
 * Turns the filter boxes into an SQL condition, reads the matching employees into one client
 * dataset and shows that dataset in a grid. SearchClick builds the condition, openRows reads the
 * rows and remembers the condition, and refreshRows replays it after an employee form reports a
 * save. Opening and deleting act on the dataset's current row, while printing hands the dataset to
 * the list report. Clearing the filters reads nothing by itself; the rows change at the next
 * search or refresh.
 */
#include "client/attendance/employees/EmpList.h"

#include "client/attendance/employees/EmpForm.h"
#include "client/attendance/employees/EmployeeReports.h"
#include "client/attendance/lists/GeneralSearch.h"
#include "client/attendance/lists/ListsSearch.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "client/session/reports/ReportWindow.h"
#include "client/session/pickers/PickDate.h"
#include "framework/controls/FormParts.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/Language.h"
#include "framework/grid/GridColumn.h"
#include "framework/grid/TsDBGridMod.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QShortcut>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace prismara {

namespace {
// The rows are opened under this provider name and the destructor closes the same one, so both
// must keep using this constant.
const QString kProvider = QStringLiteral("Emp_Listdb");
const QString kWhere = QStringLiteral("EmpList");

bool RightToLeft() { return QApplication::layoutDirection() == Qt::RightToLeft; }

// An RPC error already carries its message as a QString and is returned as it stands. The text of
// other exceptions is plain bytes, read here as UTF-8 so that Arabic letters survive.
QString MessageOf(const std::exception& e)
{
    if (auto* rpcError = dynamic_cast<const rpc::RpcError*>(&e))
        return rpcError->message();
    return QString::fromUtf8(e.what());
}

Tx11BitBtn* Button(QWidget* parent, const char* name, const QString& arabic, const QString& english)
{
    auto* button = new Tx11BitBtn(parent);
    button->setObjectName(QLatin1String(name));
    button->setCaptions(arabic, english);
    return button;
}

// The minimum and maximum widths are set after setFixedSize so that they are the limits that stay:
// at least the given width, with no upper bound, which lets the grid layout stretch the box.
Tx11Edit* FilterEdit(QWidget* parent, const char* name, int width)
{
    auto* edit = new Tx11Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedSize(0);
    edit->setMinimumWidth(width);
    edit->setMaximumWidth(QWIDGETSIZE_MAX);
    return edit;
}
} // namespace

TEmpList::TEmpList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("EmpList"));
    db_ = new dataset::ClientDataSet(this);

    auto* formCap = NewCaptionStrip(this, QStringLiteral("FormCap"), QStringLiteral("قائمة الموظفين"),
                                    QStringLiteral("Employee List"));

    auto* filters = new QGridLayout;
    // The two numbers after the layout are grid row and first column. A code filter fills four
    // columns, so the second block starts at 4 and the dates at 8. The last number is the List_Id
    // to pick from and must agree with the joins in EmployeesJoinedSelect: nationality is list 3
    // here and L3 there.
    xNation_ = addCodeFilter(filters, 0, 0, "xNationID", QStringLiteral("الجنسية"), QStringLiteral("Nationality"), 3).edit;
    xReligion_ = addCodeFilter(filters, 1, 0, "xReligionID", QStringLiteral("الديانة"), QStringLiteral("Religion"), 2).edit;
    xIdType_ = addCodeFilter(filters, 2, 0, "xIDType", QStringLiteral("نوع الهوية"), QStringLiteral("IdCard type"), 4).edit;
    xJob_ = addCodeFilter(filters, 0, 4, "xJobId", QStringLiteral("الوظيفة"), QStringLiteral("Job"), 5).edit;
    xFirm_ = addCodeFilter(filters, 1, 4, "xFirmID", QStringLiteral("الشركة"), QStringLiteral("Firm"), 6).edit;
    xContract_ = addCodeFilter(filters, 2, 4, "xcontract", QStringLiteral("نوع التعاقد"), QStringLiteral("Contract type"),
                               7).edit;
    auto* nameCaption = new Tx11Label(this);
    nameCaption->setCaptions(QStringLiteral("اسم الموظف"), QStringLiteral("Emp Name"));
    nameCaption->setMinimumWidth(95);
    xEmpName_ = FilterEdit(this, "xEMpName", 160);
    xEmpName_->setMaxLength(50);
    filters->addWidget(nameCaption, 3, 0);
    // The name box spans columns 1 to 3, the room that the edit, button and label of a code filter
    // take in the rows above.
    filters->addWidget(xEmpName_, 3, 1, 1, 3);
    xTransDate_ = addDateFilter(filters, 0, 8, "xTransDate", QStringLiteral("تاريخ العقد"), QStringLiteral("Contract date"));
    xStartDate_ = addDateFilter(filters, 1, 8, "xstartDate", QStringLiteral("تاريخ البداية"), QStringLiteral("Start date"));
    xEndDate_ = addDateFilter(filters, 2, 8, "xEndDate", QStringLiteral("تاريخ النهاية"), QStringLiteral("End date"));
    btnSearch_ = Button(this, "btnSearch", QStringLiteral("بحث"), QStringLiteral("Search"));
    btnClear_ = Button(this, "btnClear", QStringLiteral("مسح"), QStringLiteral("Clear"));
    filters->addWidget(btnSearch_, 3, 8);
    filters->addWidget(btnClear_, 3, 9);

    g_ = new TsDBGridMod(this);
    g_->setObjectName(QStringLiteral("G"));
    // Cells are not edited in place, because a double click is used to open the employee's form.
    g_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The direction is read once while the columns are built, and it decides which field each
    // column is bound to for the life of this window.
    const bool rtl = RightToLeft();
    // The field names must match the columns and aliases of EmployeesJoinedSelect. For the firm
    // column, a right-to-left window binds FirmsA and any other binds FirmsE; fields without a
    // language, such as Emp_id, are given twice.
    const struct { const char* field; const char* fieldA; const char* arabic; const char* english; int width; } columns[] = {
        {"Emp_id", "Emp_id", "#", "#", 50},
        {"Name_e", "Name_a", "اسم الموظف", "Emp Name", 180},
        {"Card_Date", "Card_Date", "تاريخ البطاقة", "Card date", 90},
        {"FirmsE", "FirmsA", "الشركة", "Firm", 100},
        {"NationalityE", "NationalityA", "الجنسية", "Nationality", 100},
        {"IdCardtypesE", "IdCardtypesA", "نوع الهوية", "IdCard types", 100},
        {"ReligionE", "ReligionA", "الديانة", "Religion", 90},
        {"JobsE", "JobsA", "الوظيفة", "Jobs", 100},
        {"ContracttypeE", "ContracttypeA", "نوع التعاقد", "Contract type", 100},
    };
    for (const auto& c : columns) {
        GridColumn& column = g_->addColumn(QLatin1String(rtl ? c.fieldA : c.field));
        column.title().setCaption_a(QString::fromUtf8(c.arabic));
        column.title().setCaption_e(QString::fromUtf8(c.english));
        column.setWidth(c.width);
    }
    g_->setDataSet(db_);
    // Only the displayed text changes: a stored 20261231 is drawn as 2026-12-31, while the dataset
    // keeps the number.
    g_->OnGetCellText = [](TsDBGridMod&, const TsGridCell& cell, QString& text) {
        if (cell.fieldName.compare(QStringLiteral("Card_Date"), Qt::CaseInsensitive) == 0)
            text = EmployeeDateText(cell.value);
    };

    btnAdd_ = Button(this, "btnAdd", QStringLiteral("إضافة"), QStringLiteral("Add"));
    btnDelete_ = Button(this, "btnDelete", QStringLiteral("حذف"), QStringLiteral("Delete"));
    btnPrint_ = Button(this, "btnPrint", QStringLiteral("طباعة"), QStringLiteral("Print"));
    btnExit_ = Button(this, "btnExit", QStringLiteral("خروج"), QStringLiteral("Exit"));
    btnExit_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));
    auto* bar = new QHBoxLayout;
    bar->addWidget(btnAdd_);
    bar->addWidget(btnDelete_);
    bar->addWidget(btnPrint_);
    bar->addStretch();
    bar->addWidget(btnExit_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(formCap);
    layout->addLayout(bar);
    layout->addLayout(filters);
    layout->addWidget(g_, 1);

    connect(btnSearch_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { SearchClick(); }));
    connect(btnClear_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { ClearClick(); }));
    connect(btnAdd_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { AddClick(); }));
    // The clicked cell is not passed on. OpenCurrentClick reads the dataset's current row instead.
    connect(g_, &QAbstractItemView::doubleClicked, this, GuardedSlot(kWhere, [this] { OpenCurrentClick(); }));
    connect(btnDelete_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { DeleteClick(); }));
    connect(btnPrint_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { PrintClick(); }));
    auto* printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // The shortcut presses the button rather than calling PrintClick, so it takes the same guarded
    // path and does nothing while the button is disabled.
    connect(printKey, &QShortcut::activated, btnPrint_, &QPushButton::click);
    connect(btnExit_, &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("قائمة الموظفين"));
    fx_->SetCaption_e(QStringLiteral("Leases list"));
    fx_->SetOptions(FoSavePosition | FoSaveSize);
    // DeleteClick fetches this text by its number 1 and appends the employee's name, hence the
    // space at the end.
    fx_->BiStrings().Add(1, QStringLiteral("سيتم حذف الموظف: "), QStringLiteral("This employee will be deleted: "));
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    resize(900, 520);

    // ClearClick writes the neutral "0" into the code and date boxes but reads no rows, so the
    // first read follows separately. Its condition 1=1 lets every employee through.
    ClearClick();
    openRows(QStringLiteral("1=1"));
}

// An exception leaving a destructor would end the program, so a failed close is swallowed. Without
// a connection no call is made at all.
TEmpList::~TEmpList()
{
    try {
        if (client::DM().Connected())
            MethodAdminClient().CloseProvider(kProvider);
    } catch (...) {
    }
}

// Builds caption, code box, pick button and name label in four neighbouring grid columns. The
// label also goes into nameLabels_, which is how ClearClick reaches it. All the widgets are
// children of this window, so the pointers captured by the click handler stay valid as long as the
// connection does.
TEmpList::CodeFilter TEmpList::addCodeFilter(QGridLayout* grid, int row, int column, const char* name,
                                             const QString& arabic, const QString& english, int listId)
{
    auto* caption = new Tx11Label(this);
    caption->setCaptions(arabic, english);
    caption->setMinimumWidth(95);
    Tx11Edit* edit = FilterEdit(this, name, 50);
    edit->setDataEntry(DeInteger);
    auto* pick = new Tx11BitBtn(this);
    pick->setObjectName(QLatin1String(name) + QStringLiteral("Btn"));
    pick->setCaptions(QStringLiteral("..."), QStringLiteral("..."));
    pick->setFixedWidth(28);
    auto* label = new Tx11Label(this);
    label->setMinimumWidth(90);
    nameLabels_ << label;
    grid->addWidget(caption, row, column);
    grid->addWidget(edit, row, column + 1);
    grid->addWidget(pick, row, column + 2);
    grid->addWidget(label, row, column + 3);
    connect(pick, &QPushButton::clicked, this, GuardedSlot(kWhere, [edit, label, listId] {
        int code = 0;
        QString text;
        bool chosen = false;
        // List 7 is chosen through a query of its own, whose text repeats the number 7, so the
        // test and the query must change together. The other lists go through PickListItem.
        if (listId == 7) {
            const QString display = RightToLeft() ? QStringLiteral("Name_a") : QStringLiteral("Name_e");
            chosen = PickFromQuery(QStringLiteral("Select Item_Id, Name_a, Name_e From Lists Where List_Id = 7"),
                                   QStringLiteral("Item_Id"), display, text, code);
        } else {
            chosen = PickListItem(listId, code, text);
        }
        // A cancelled choice leaves both the code and its name as they were.
        if (chosen) {
            edit->setText(QString::number(code));
            label->setText(text);
        }
    }));
    return {edit, label};
}

// Takes three grid columns, one fewer than a code filter, because the edit holding the date is
// never placed in the layout. It remains a child of the window and serves as storage for
// Filters().
Tx11Edit* TEmpList::addDateFilter(QGridLayout* grid, int row, int column, const char* name, const QString& arabic,
                                  const QString& english)
{
    auto* caption = new Tx11Label(this);
    caption->setCaptions(arabic, english);
    caption->setMinimumWidth(95);
    Tx11Edit* edit = FilterEdit(this, name, 70);
    edit->setDataEntry(DeInteger);
    edit->setVisible(false);  // the date travels as YYYYMMDD; the text shows it
    auto* pick = new Tx11BitBtn(this);
    pick->setObjectName(QLatin1String(name) + QStringLiteral("Btn"));
    pick->setCaptions(QStringLiteral("..."), QStringLiteral("..."));
    pick->setFixedWidth(28);
    auto* label = new Tx11Label(this);
    label->setMinimumWidth(80);
    nameLabels_ << label;
    grid->addWidget(caption, row, column);
    grid->addWidget(pick, row, column + 1);
    grid->addWidget(label, row, column + 2);
    connect(pick, &QPushButton::clicked, this, GuardedSlot(kWhere, [edit, label] {
        int date = 0;
        // Number and label are written together. Picking 31 December 2026 stores "20261231" in the
        // hidden edit, while the label gets the day-first text. Cancelling changes neither.
        if (PickDate(date, false)) {
            edit->setText(QString::number(date));
            label->setText(YMDToDMYText(date));
        }
    }));
    return edit;
}

// Collects the raw texts without checking them. EmployeeFilterCondition later decides which
// filters are on and rejects a code or date that is not a number.
EmployeeFilters TEmpList::Filters() const
{
    EmployeeFilters f;
    f.religion = xReligion_->text();
    f.job = xJob_->text();
    f.nationality = xNation_->text();
    f.idType = xIdType_->text();
    f.firm = xFirm_->text();
    f.contractType = xContract_->text();
    f.name = xEmpName_->text();
    f.contractDate = xTransDate_->text();
    f.startDate = xStartDate_->text();
    f.endDate = xEndDate_->text();
    return f;
}

// The condition goes straight behind " where ", so it must never be empty; callers pass 1=1 when
// nothing is filtered.
void TEmpList::openRows(const QString& condition)
{
    // Remembered before the read, so a later refresh repeats this condition even if the read
    // fails. refreshRows passes lastCondition_ itself, which makes this a harmless
    // self-assignment.
    lastCondition_ = condition;
    db_->close();
    OpenRemoteDataSet(*db_, kProvider, EmployeesJoinedSelect() + QStringLiteral(" where ") + condition, true);
    // The read can end with the dataset still closed, and a closed dataset has no first row to
    // move to.
    if (db_->isActive())
        db_->first();
}

void TEmpList::SearchClick()
{
    // The old rows go before the filters are checked, so a rejected filter leaves an empty grid
    // instead of rows that do not match what is typed.
    db_->close();
    QString condition;
    try {
        condition = EmployeeFilterCondition(Filters(), RightToLeft());
    } catch (const std::exception& e) {
        g_->viewport()->update();
        // The code below counts on this call leaving the method, since condition is still empty
        // here. With "12x" as the job code, lastCondition_ keeps the previous search and a later
        // refresh returns to it.
        ShowErrorAbort(QString::fromUtf8(e.what()));
    }
    openRows(condition);
    g_->viewport()->update();
}

// "0" and an empty text both mean that a code or date filter is off. The labels must be emptied
// too, because for dates they are the only part the user sees.
void TEmpList::ClearClick()
{
    for (Tx11Edit* edit : {xNation_, xReligion_, xIdType_, xJob_, xFirm_, xContract_, xStartDate_, xEndDate_,
                           xTransDate_})
        edit->setText(QStringLiteral("0"));
    xEmpName_->clear();
    for (Tx11Label* label : nameLabels_)
        label->setText(QString());
}

void TEmpList::DeleteClick()
{
    if (!db_->isActive() || db_->isEmpty())
        return;
    // Id and name are taken from the current row before the question is asked, so the employee
    // named in it is the one whose id goes to the server.
    const QVariant id = db_->value(QStringLiteral("Emp_id"));
    const QString name = db_->value(RightToLeft() ? QStringLiteral("Name_a") : QStringLiteral("Name_e")).toString();
    if (!Sure(fx_->BiString(1) + name, false))
        return;
    bool deleted = false;
    try {
        // EmployeeIdSql turns the id into plain digits whatever type it arrives in: 12.0 gives the
        // condition [Emp_id]=12.
        deleted = MethodAdminClient().DeleteRecord(QStringLiteral("Employees"),
                                                   QStringLiteral("[Emp_id]=") + EmployeeIdSql(id));
    } catch (const std::exception& e) {
        ShowErrorAbort(MessageOf(e));
    }
    // The server can also refuse without an exception. The result is then false and the reason has
    // to be fetched separately; the row must not leave the view in that case.
    if (!deleted)
        ShowErrorAbort(MethodAdminClient().ErrorMessage());
    // Only the view drops the row: the server already deleted it.
    db_->deleteRecord();
    // Folds the local removal into the dataset's base data, so it does not linger as a pending
    // change that would be applied to the server a second time.
    db_->mergeChangeLog();
}

void TEmpList::AddClick()
{
    // Id 0 asks for a new employee, and there is no row yet to take code names from.
    followSaves(ShowEmployee({}, 0));
}

// The form may be null, and then there is nothing to follow. The unique connection matters when
// the same form is returned for an employee opened twice: a second connection would reread the
// list twice per save. It works only with a member function as the slot, not with a lambda.
void TEmpList::followSaves(TEmpForm* form)
{
    if (form)
        connect(form, &TEmpForm::saved, this, &TEmpList::refreshRows, Qt::UniqueConnection);
}

// Reading again moves the dataset to its first row, so the saved employee has to be located
// afterwards. An employee who no longer meets the condition is not found.
void TEmpList::refreshRows(qlonglong empId)
{
    openRows(lastCondition_);
    if (db_->isActive())
        db_->locate(QStringLiteral("Emp_id"), {empId});
    g_->viewport()->update();
}

EmployeeCodeNames TEmpList::CurrentCodeNames() const
{
    // The names in the language on show, as the grid shows them.
    const QString suffix = RightToLeft() ? QStringLiteral("A") : QStringLiteral("E");
    // Joins the base name and the language letter into a SELECT alias: "Firms" with "A" reads
    // FirmsA. A code without a list entry gives an empty name.
    auto name = [&](const char* column) { return db_->value(QLatin1String(column) + suffix).toString(); };
    EmployeeCodeNames names;
    names.religion = name("Religion");
    names.idType = name("IdCardtypes");
    names.nationality = name("Nationality");
    names.contract = name("Contracttype");
    names.firm = name("Firms");
    names.job = name("Jobs");
    return names;
}

void TEmpList::OpenCurrentClick()
{
    if (!db_->isActive() || db_->isEmpty())
        return;
    bool ok = false;
    // The id passes through EmployeeIdSql first, because toLongLong accepts whole digits only: a
    // text such as "12.0" becomes "12" and then parses.
    const qlonglong id = EmployeeIdSql(db_->value(QStringLiteral("Emp_id"))).toLongLong(&ok);
    if (ok)
        followSaves(ShowEmployee(CurrentCodeNames(), id));
}

void TEmpList::PrintClick()
{
    // Only a closed dataset stops the print; an open one without rows still goes to the report.
    if (!db_->isActive())
        return;
    auto pages = std::make_shared<report::PreparedReport>();
    QString error;
    // The grid is detached while the report walks through the rows, so it does not follow each
    // step. Every path must reach enableControls, which is why the preparation runs guarded and
    // the failure test waits until after it.
    db_->disableControls();
    bool prepared = false;
    RunGuarded(kWhere, [&] { prepared = PrepareEmployeesListReport(*db_, RightToLeft(), *pages, &error); });
    db_->enableControls();
    // prepared stays false when the preparation throws, and error may then be empty, so a message
    // appears here only if the report supplied one.
    if (!prepared) {
        if (!error.isEmpty())
            ShowError(error);
        return;
    }
    ShowReport(pages, LangText(QStringLiteral("قائمة الموظفين"), QStringLiteral("Employee List")));
}

void ShowEmpList()
{
    if (!MethodAdminClient().CheckIfTableExist(QStringLiteral("Employees")))
        return;
    ShowWorkWindow(QStringLiteral("EmpList"), [] { return new TEmpList; });
}

} // namespace prismara
