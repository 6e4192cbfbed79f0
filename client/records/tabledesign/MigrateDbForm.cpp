/*
 * Puts a migration page and a table designer into one frameless dialog. The designer's field list
 * lives in designer_, and the grid is a view of it: an edit goes from the cell to designer_, and
 * rebuildGrid draws the result back, with filling_ keeping the handlers quiet meanwhile.
 * Operations that can be refused return an error text, which report() shows. A table reaches the
 * designer page through openTable, either from the picker or after a migration, and setEditButtons
 * then switches between creating and updating.
 */
#include "client/records/tabledesign/MigrateDbForm.h"
#include "client/records/migration/MigrationPage.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "client/session/pickers/SelectTable.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/Language.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace prismara {

namespace {

// The column numbers of the grid. kColumns lists its captions in this same order, and cCount sizes
// both the array and the grid, so a new column needs a caption at the matching place.
enum Column { cName, cType, cDuplicate, cSize, cImage, cOrder, cNull, cList, cParent, cColor, cCount };

struct Caption {
    const char16_t* arabic;
    const char* english;
};

const Caption kColumns[cCount] = {
    {u"الاسم", "Name"},           {u"النوع", "Type"},      {u"يسمح بالتكرار", "Allow Duplicate"},
    {u"الحجم", "Size"},           {u"صورة", "Is Image"},   {u"ترتيب التصميم", "Design Order"},
    {u"يسمح بالفراغ", "Allow Null"}, {u"اسم القائمة", "List Name"}, {u"أب", "Is Parent"},
    {u"لون", "IsColor"},
};

QString Text(const Caption& c)
{
    return LangText(QString::fromUtf16(c.arabic), QString::fromLatin1(c.english));
}

// The item is not editable as text, so no editor opens over the mark. It changes by a click or
// through eventFilter.
QTableWidgetItem* CheckItem(bool on)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

// Creates the widgets of both pages and their connections. Headers, value lists and the first
// button states are left to FxBeforeOpen, which is hooked to the form at the end.
TMigrateDb::TMigrateDb(TMethodAdminClient& admin, int userId, bool showAllTableFields, QWidget* owner)
    : QDialog(owner), admin_(admin), designer_(admin, userId, showAllTableFields)
{
    setObjectName(QStringLiteral("MigrateDb"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    auto* title = new Tx11Label(this);
    title->setCaptions(QStringLiteral("بيانات الجدول"), QStringLiteral("Table Data"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont_a(bold);
    title->setFont_e(bold);
    title->setFixedHeight(30);

    // Every button made here joins buttons_, where button() finds it again by its English caption,
    // so that text is a key as well as a label. The slot is a member function run through
    // GuardedSlot.
    const auto makeButton = [this](const char* name, const QString& arabic, const QString& english, auto slot) {
        auto* b = new Tx11BitBtn(this);
        b->setObjectName(QLatin1String(name));
        b->setCaptions(arabic, english);
        connect(b, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("MigrateDb"), [this, slot] { (this->*slot)(); }));
        buttons_ << b;
        return b;
    };

    auto* nameLabel = new Tx11Label(this);
    nameLabel->setCaptions(QStringLiteral("اسم الجدول"), QStringLiteral("Table Name"));
    // A new table's name is typed; a listed one comes from the table picker.
    xTableName_ = new QLineEdit(this);
    xTableName_->setObjectName(QStringLiteral("xTableName"));
    xTableName_->setMinimumWidth(260);
    auto* select = makeButton("btnSelectTable", QStringLiteral("اختيار جدول"), QStringLiteral("Select Table"),
                              &TMigrateDb::selectTableClick);
    rbMigrateData_ = new Tx11RadioButton(this);
    rbMigrateData_->setObjectName(QStringLiteral("rbMigrateData"));
    rbMigrateData_->setCaptions(QStringLiteral("نقل البيانات"), QStringLiteral("Migrate Data"));
    rbNewTable_ = new Tx11RadioButton(this);
    rbNewTable_->setObjectName(QStringLiteral("rbNewTable"));
    rbNewTable_->setCaptions(QStringLiteral("جدول جديد (تعديل)"), QStringLiteral("New(Edit) Table"));
    // The handlers hang on clicked, which setChecked() does not emit. openTable can therefore mark
    // the New(Edit) choice without running rbNewTableClick, which would start an empty table and
    // clear the name.
    connect(rbMigrateData_, &QRadioButton::clicked, this, GuardedSlot(QStringLiteral("MigrateDb"), [this] { rbMigrateDataClick(); }));
    connect(rbNewTable_, &QRadioButton::clicked, this, GuardedSlot(QStringLiteral("MigrateDb"), [this] { rbNewTableClick(); }));

    auto* top = new QHBoxLayout;
    top->addWidget(nameLabel);
    top->addWidget(xTableName_);
    top->addWidget(select);
    top->addSpacing(20);
    top->addWidget(rbMigrateData_);
    top->addWidget(rbNewTable_);
    top->addStretch();

    // The designer page.
    auto* designPage = new QWidget(this);
    grid_ = new QTableWidget(0, cCount, designPage);
    grid_->setObjectName(QStringLiteral("G"));
    grid_->verticalHeader()->setDefaultSectionSize(24);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // This signal is also emitted when code sets an item, which is why cellChanged has to test
    // filling_.
    connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int column) { cellChanged(row, column); });
    grid_->installEventFilter(this);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(makeButton("btnAddField", QStringLiteral("إضافة حقل"), QStringLiteral("Add Field"), &TMigrateDb::addFieldClick));
    rowButtons->addWidget(makeButton("btnDeleteField", QStringLiteral("حذف حقل"), QStringLiteral("Delete Field"), &TMigrateDb::deleteFieldClick));
    rowButtons->addStretch();
    rowButtons->addWidget(makeButton("btnCreate", QStringLiteral("إنشاء الجدول"), QStringLiteral("Create Table"), &TMigrateDb::createTableClick));
    rowButtons->addWidget(makeButton("btnUpdate", QStringLiteral("تحديث الجدول"), QStringLiteral("Update table"), &TMigrateDb::updateTableClick));
    rowButtons->addWidget(makeButton("btnArchive", QStringLiteral("الصور إلى ملفات"), QStringLiteral("Image To Archive"),
                                     &TMigrateDb::imageToArchiveClick));
    rowButtons->addWidget(makeButton("btnResetOrder", QStringLiteral("إعادة الترتيب"), QStringLiteral("Reset Order"),
                                     &TMigrateDb::resetOrderClick));
    rowButtons->addWidget(makeButton("btnFixAuto", QStringLiteral("ترقيم السجلات"), QStringLiteral("Fill  AutoNo"), &TMigrateDb::fixAutoClick));
    auto* designLayout = new QVBoxLayout(designPage);
    designLayout->setContentsMargins(0, 0, 0, 0);
    designLayout->addWidget(grid_);
    designLayout->addLayout(rowButtons);

    migration_ = new TMigrationPage(admin, userId, this);
    // The page gets a function and not the text, so it reads whatever the name box holds at the
    // time it asks.
    migration_->setTableNameSource([this] { return xTableName_->text(); });
    connect(migration_, &TMigrationPage::migrated, this, [this](const QString& table) { showMigratedTable(table); });

    // The order of adding fixes the indexes used with setCurrentIndex: 0 is the migration page, 1
    // the designer page.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(migration_);
    pages_->addWidget(designPage);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("Bar"));
    bar_->setTextVisible(false);
    // The bar is created after the migration page and so is handed over separately. Both pages
    // show their progress on it.
    migration_->setProgressBar(bar_);
    auto* close = new Tx11BitBtn(this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setCaptions(QStringLiteral("إغلاق"), QStringLiteral("Close"));
    close->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Close is built by hand because it goes straight to QDialog::reject, so it has to be added to
    // the list here.
    buttons_ << close;
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bar_, 1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(top);
    layout->addWidget(pages_, 1);
    layout->addLayout(bottom);
    resize(940, 510);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("بيانات الجدول"));
    fx_->SetCaption_e(QStringLiteral("Table Data"));
    fx_->SetOptions(FoAutoCenter);
    fx_->SetBeforeOpen([this](QWidget*, bool&) { FxBeforeOpen(); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
}

TMigrateDb::~TMigrateDb() = default;

// Sets the opening state: texts in the current language, value lists read afresh, and the
// migration page in front.
void TMigrateDb::FxBeforeOpen()
{
    ApplyFormStyle(this, false);
    setLayoutDirection(QApplication::layoutDirection());
    QStringList headers;
    for (const Caption& c : kColumns)
        headers << Text(c);
    grid_->setHorizontalHeaderLabels(headers);
    fillValueLists();
    rbMigrateData_->setChecked(true);
    pages_->setCurrentIndex(0);
    setEditButtons(false);
    // setEditButtons(false) has just enabled Create Table, as it does for a new table. No table is
    // being designed yet, so the button is switched off again, and this has to come second.
    button(QStringLiteral("Create Table"))->setEnabled(false);
}

// Reads the id and name pairs offered in the List Name column. The old pairs are dropped first and
// an exception is swallowed, so a failed read still lets the form open, with the blank choice
// remaining in each list box.
void TMigrateDb::fillValueLists()
{
    valueLists_.clear();
    try {
        dataset::ClientDataSet lists;
        OpenRemoteDataSet(lists, QStringLiteral("Value_Lists"), QStringLiteral("Select * from ValueLists"), true);
        if (lists.isActive())
            for (lists.first(); !lists.eof(); lists.next())
                valueLists_.append({lists.value(QStringLiteral("List_id")).toInt(), lists.value(QStringLiteral("List_name")).toString()});
        MethodAdminClient().CloseProvider(QStringLiteral("Value_Lists"));
    } catch (const std::exception&) {
    }
}

// Compares the whole caption, including case: "Update table" is found, "Update Table" is not. The
// callers use the result without a test, so the text they pass must equal the one given to
// makeButton.
Tx11BitBtn* TMigrateDb::button(const QString& englishCaption) const
{
    for (Tx11BitBtn* b : buttons_)
        if (b->Caption_e() == englishCaption)
            return b;
    return nullptr;
}

// Switches between a table still to be created and one that can be updated. With editing true,
// Create Table is off while Update table and Image To Archive are on; with false it is the
// reverse. The other row buttons are not affected.
void TMigrateDb::setEditButtons(bool editing)
{
    button(QStringLiteral("Create Table"))->setEnabled(!editing);
    button(QStringLiteral("Update table"))->setEnabled(editing);
    button(QStringLiteral("Image To Archive"))->setEnabled(editing);
}

// Takes the error text of a designer operation, where empty means success. The grid is redrawn in
// both cases, so a refused edit is replaced by the value designer_ holds. The result lets callers
// go on with their success steps only when there was no error.
bool TMigrateDb::report(const QString& error)
{
    rebuildGrid();
    if (error.isEmpty())
        return true;
    ShowError(error);
    return false;
}

// Both kinds of callback are given the same progress bar. fixAutoClick asks for the steps variant;
// creating, updating and archiving use the other.
rpc::CallbackPtr TMigrateDb::barCallback(bool steps)
{
    if (steps)
        return std::make_shared<TMyCallBack__>(bar_);
    return std::make_shared<TMyCallBack>(bar_);
}

// Draws all rows again from designer_, which holds the real values. This destroys every item and
// cell widget, so pointers to them must not be used after a call.
void TMigrateDb::rebuildGrid()
{
    // Setting items emits cellChanged. Without this mark each new cell would be written back to
    // designer_ as if the user had edited it, so it stays on until the last line.
    filling_ = true;
    // Removing the rows loses the current cell, so its row is noted here and restored at the end.
    const int current = grid_->currentRow();
    const QList<DesignField>& fields = designer_.fields();
    // Rows are made afresh, so no cell widget outlives its row.
    grid_->setRowCount(0);
    grid_->setRowCount(int(fields.size()));
    for (int r = 0; r < fields.size(); ++r) {
        const DesignField& f = fields.at(r);
        grid_->setItem(r, cName, new QTableWidgetItem(f.name));
        auto* type = new QComboBox;
        for (const auto& [code, caption] : FillDataTypeList())
            type->addItem(caption, code);
        // The type list does not offer kCounter, so it is added just for a row that already has
        // it. Otherwise such a row would show no type at all.
        if (f.dataType == kCounter)
            type->addItem(DataTypeCaption(kCounter), kCounter);
        // A row with kNoType is not found, which gives -1 and leaves the box blank until a type is
        // chosen.
        type->setCurrentIndex(type->findData(f.dataType));
        // activated comes from a choice by the user, not from setCurrentIndex. The row number is
        // captured by value and holds until the next rebuild, which every change in the number of
        // rows must therefore be followed by.
        connect(type, &QComboBox::activated, this, [this, type, r] {
            if (!filling_)
                report(designer_.setType(r, type->currentData().toInt()));
        });
        grid_->setCellWidget(r, cType, type);
        grid_->setItem(r, cDuplicate, CheckItem(f.duplicate == 1));
        grid_->setItem(r, cSize, new QTableWidgetItem(QString::number(f.size)));
        grid_->setItem(r, cImage, CheckItem(f.isImage));
        auto* order = new QTableWidgetItem(QString::number(f.designOrder));
        // The design order is for display only; cellChanged has no case for it.
        order->setFlags(order->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, cOrder, order);
        grid_->setItem(r, cNull, CheckItem(f.allowNull));
        auto* list = new QComboBox;
        list->addItem(QString(), 0);
        for (const auto& [id, name] : valueLists_)
            list->addItem(name, id);
        // An id with no match gives -1, and max() turns that into 0, the blank entry. This also
        // covers value lists that could not be read.
        list->setCurrentIndex(std::max(0, list->findData(f.listId)));
        // A list can be picked for a List field alone. A change of type goes through report(),
        // whose rebuild brings this state up to date.
        list->setEnabled(f.dataType == kList);
        connect(list, &QComboBox::activated, this, [this, list, r] {
            if (!filling_)
                designer_.setListId(r, list->currentData().toInt());
        });
        grid_->setCellWidget(r, cList, list);
        grid_->setItem(r, cParent, CheckItem(f.isParent));
        grid_->setItem(r, cColor, CheckItem(f.isColor));
    }
    grid_->resizeColumnsToContents();
    if (grid_->columnWidth(cName) < 180)
        grid_->setColumnWidth(cName, 180);
    // The old row may be gone: with nine rows and the last one (8) deleted, 8 is no longer below
    // the new count of 8 and no cell is selected. Otherwise the cursor returns to the name column
    // of the same row.
    if (current >= 0 && current < grid_->rowCount())
        grid_->setCurrentCell(current, cName);
    filling_ = false;
}

// Passes an edited cell on to designer_. Type and list are cell widgets with handlers of their
// own, so they have no case here.
void TMigrateDb::cellChanged(int row, int column)
{
    if (filling_ || row < 0 || row >= designer_.fields().size())
        return;
    QTableWidgetItem* item = grid_->item(row, column);
    const bool on = item && item->checkState() == Qt::Checked;
    // The name, size, parent and colour cases rebuild the grid, which deletes item, so nothing
    // after the switch may use it. The other marks need no redraw, as the cell already shows the
    // new state.
    switch (column) {
    case cName: report(designer_.setName(row, item ? item->text() : QString())); break;
    // Text that is no number becomes 0. The rebuild then shows the size as designer_ keeps it.
    case cSize: designer_.setSize(row, item ? item->text().toInt() : 0); rebuildGrid(); break;
    case cDuplicate: designer_.setFlag(row, TTableDesigner::kAllowDuplicate, on); break;
    case cImage: designer_.setFlag(row, TTableDesigner::kIsImage, on); break;
    case cNull: designer_.setFlag(row, TTableDesigner::kAllowNull, on); break;
    case cParent: designer_.setFlag(row, TTableDesigner::kIsParent, on); rebuildGrid(); break;
    case cColor: designer_.setFlag(row, TTableDesigner::kIsColor, on); rebuildGrid(); break;
    default: break;
    }
}

bool TMigrateDb::eventFilter(QObject* watched, QEvent* event)
{
    // Any letter typed in a check column flips the mark of the current row.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int column = grid_->currentColumn();
        QTableWidgetItem* item = grid_->currentItem();
        const bool checkColumn = column == cDuplicate || column == cImage || column == cNull || column == cParent
            || column == cColor;
        // Keys with blank or no text, such as the arrows, Space and Enter, are left to the table's
        // own handling.
        if (checkColumn && item && !key->text().trimmed().isEmpty()) {
            // Setting the state emits cellChanged, so the key takes the same path to designer_ as
            // a mouse click. That path may rebuild the grid and delete item, hence the immediate
            // return.
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The rebuild puts the cursor back on the old row, so moving to the new one has to follow it.
void TMigrateDb::addFieldClick()
{
    const int row = designer_.appendField();
    rebuildGrid();
    grid_->setCurrentCell(row, cName);
}

// currentRow() is -1 when no cell is selected, and then nothing happens. If designer_ refuses the
// deletion, report() shows its reason.
void TMigrateDb::deleteFieldClick()
{
    const int row = grid_->currentRow();
    if (row >= 0 && row < designer_.fields().size())
        report(designer_.deleteField(row));
}

// Starts an empty design on page 1 and clears the name box. The designer is reset before the grid
// is drawn, since the grid takes its rows from it.
void TMigrateDb::rbNewTableClick()
{
    bar_->setValue(0);
    rbNewTable_->setChecked(true);
    designer_.newTable();
    xTableName_->setText(QString());
    pages_->setCurrentIndex(1);
    migration_->ClearMigrationSelection();
    setEditButtons(false);
    rebuildGrid();
}

// Resets the designer as well, but keeps the name in the box, because the migration page reads its
// table name from there.
void TMigrateDb::rbMigrateDataClick()
{
    bar_->setValue(0);
    rbMigrateData_->setChecked(true);
    designer_.newTable();
    pages_->setCurrentIndex(0);
    migration_->ClearMigrationSelection();
    rebuildGrid();
}

// Hands the current name to the picker and opens the table it returns. Cancelling changes nothing.
// The schema file may be deleted only after openTable, which passes its path to the designer for
// reading.
void TMigrateDb::selectTableClick()
{
    // Tables listed but missing from the database can be chosen, to be rebuilt.
    int id = 0;
    QString name = xTableName_->text().trimmed(), customSql, schemaFile, lists, parentField;
    if (!SelectTable(id, name, customSql, schemaFile, lists, parentField, true))
        return;
    xTableName_->setText(name);
    openTable(name, schemaFile);
    // The picker's copy of the stored list is read once.
    if (!schemaFile.isEmpty())
        QFile::remove(schemaFile);
}

// Loads a table into the designer page. A blank name is refused before anything changes, so the
// current page and design stay. showMigratedTable calls this without a stored schema file.
void TMigrateDb::openTable(const QString& name, const QString& storedSchemaFile)
{
    if (name.trimmed().isEmpty()) {
        ShowError(DesignerText(9));
        return;
    }
    rbNewTable_->setChecked(true);
    pages_->setCurrentIndex(1);
    migration_->ClearMigrationSelection();
    const QString error = designer_.selectTable(name.trimmed(), storedSchemaFile);
    // If the table could not be selected, Create Table stays available and the two buttons that
    // need an existing table are off.
    setEditButtons(error.isEmpty());
    report(error);
}

// The name box is not connected to designer_, so its text is copied over just before the
// operation. After success the table exists, and the buttons change to updating.
void TMigrateDb::createTableClick()
{
    designer_.setTableName(xTableName_->text());
    bar_->setValue(0);
    if (report(designer_.createTable(barCallback(false)))) {
        bar_->setValue(bar_->maximum());
        setEditButtons(true);
        ShowMsg(DesignerText(11));
    }
}

// Works like createTableClick, except that the buttons keep their state because the table existed
// before.
void TMigrateDb::updateTableClick()
{
    designer_.setTableName(xTableName_->text());
    bar_->setValue(0);
    if (report(designer_.updateTable(barCallback(false)))) {
        bar_->setValue(bar_->maximum());
        ShowMsg(DesignerText(11));
    }
}

// Asks first, then checks the name before the record count, so no request goes out for a table
// without a name.
void TMigrateDb::imageToArchiveClick()
{
    if (!Sure(LangText(QStringLiteral("تحويل الصور إلى ملفات على الخادم "), QStringLiteral("Convert image to files on server "))))
        return;
    designer_.setTableName(xTableName_->text());
    if (designer_.tableName().isEmpty()) {
        ShowError(DesignerText(9));
        return;
    }
    // The bar runs up to the record count. The lower limit of 1 matters for an empty table: a
    // QProgressBar with minimum and maximum both 0 shows a busy indicator instead of a position.
    bar_->setMaximum(std::max(1, admin_.DCount(designer_.tableName(), QString())));
    bar_->setValue(0);
    if (report(designer_.imageToArchive(barCallback(false)))) {
        bar_->setValue(bar_->maximum());
        ShowMsg(DesignerText(16));
    }
}

// No success message is needed: report() redraws the grid, where the new order can be seen.
void TMigrateDb::resetOrderClick()
{
    designer_.setTableName(xTableName_->text());
    report(designer_.resetOrder());
}

// The only operation that asks for the steps callback.
void TMigrateDb::fixAutoClick()
{
    designer_.setTableName(xTableName_->text());
    if (report(designer_.fillAutoNo(barCallback(true))))
        ShowMsg(LangText(QStringLiteral("اكتملت العملية"), QStringLiteral("Proccess complete")));
}

// Runs when the migration page signals that a table is done, and moves the user to the designer
// page with it. The box is filled here because openTable does not write the name itself.
void TMigrateDb::showMigratedTable(const QString& table)
{
    xTableName_->setText(table);
    openTable(table);
}

// Takes the user id and the field display setting from the global session state when called, then
// blocks until the form closes.
bool ShowMigrateDb(QWidget* owner)
{
    TMigrateDb form(MethodAdminClient(), CurrentUser.User_id, GeneralSetup.ShowallTableField, owner);
    return form.exec() == QDialog::Accepted;
}

} // namespace prismara
