/*
 * Lets the operator open a source, tick one table and some of its columns, rename them, preview
 * the rows and send the migration. Ticking drives the rest: a table tick loads its columns, a
 * column tick rebuilds the mapping grid and the preview, and the plan is read back from that grid.
 * The columns list and sourceColumns_ run in parallel by index, and currentTable_ names the table
 * they belong to. Changes made to the lists by code raise the same signals as the operator's, so
 * they are made with filling_ set, and each path must clear it again. A source is replaced only
 * once the new one has opened, and is closed after a successful migration.
 */
#include "client/records/migration/MigrationPage.h"
#include "client/records/migration/WorkbookLimits.h"
#include "client/records/migration/WorkbookOpening.h"
#include "client/session/ChooseFile.h"
#include "client/session/ServerProxies.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/Language.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace prismara {

namespace {

// Enough rows to recognise the data; RefreshPreview stops the source's reading at this count.
constexpr int kPreviewRows = 20;

Tx11BitBtn* Button(QWidget* parent, const char* name, const QString& arabic, const QString& english)
{
    auto* b = new Tx11BitBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->setCaptions(arabic, english);
    return b;
}

} // namespace

TSourceDialog::TSourceDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SourceDialog"));
    setWindowTitle(LangText(QStringLiteral("قاعدة بيانات المصدر"), QStringLiteral("Source database")));
    kind_ = new QComboBox(this);
    // The kind travels as item data, so params() does not depend on the caption's language or the
    // order of the entries.
    kind_->addItem(LangText(QStringLiteral("ملف SQLite"), QStringLiteral("SQLite file")), DatabaseSourceParams::SqliteFile);
    kind_->addItem(QStringLiteral("PostgreSQL"), DatabaseSourceParams::Postgres);
    kind_->addItem(LangText(QStringLiteral("مصدر بيانات ODBC"), QStringLiteral("ODBC data source")), DatabaseSourceParams::Odbc);
    database_ = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    connect(browse, &QPushButton::clicked, this, [this] { this->browse(); });
    auto* where = new QHBoxLayout;
    where->addWidget(database_, 1);
    where->addWidget(browse);
    host_ = new QLineEdit(QStringLiteral("localhost"), this);
    port_ = new QSpinBox(this);
    port_->setRange(1, 65535);
    port_->setValue(5432);
    user_ = new QLineEdit(this);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(LangText(QStringLiteral("النوع"), QStringLiteral("Kind")), kind_);
    form->addRow(LangText(QStringLiteral("الملف / قاعدة البيانات / DSN"), QStringLiteral("File / database / DSN")), where);
    form->addRow(LangText(QStringLiteral("الخادم"), QStringLiteral("Host")), host_);
    form->addRow(LangText(QStringLiteral("المنفذ"), QStringLiteral("Port")), port_);
    form->addRow(LangText(QStringLiteral("المستخدم"), QStringLiteral("User")), user_);
    form->addRow(LangText(QStringLiteral("كلمة المرور"), QStringLiteral("Password")), password_);
    auto* ok = Button(this, "btnOk", QStringLiteral("موافق"), QStringLiteral("Ok"));
    ok->setDefault(true);
    auto* cancel = Button(this, "btnCancel", QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setLayoutDirection(QApplication::layoutDirection());
    resize(460, sizeHint().height());
}

void TSourceDialog::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), database_->text(),
                                                      QStringLiteral("SQLite (*.sqlite *.db *.sqlite3);;* (*)"));
    // A cancelled file dialog returns an empty name, and the typed text then stays.
    if (!file.isEmpty())
        database_->setText(file);
}

// Host and port are filled in for each kind, but DatabaseSource uses them for PostgreSQL only.
DatabaseSourceParams TSourceDialog::params() const
{
    DatabaseSourceParams p;
    p.kind = DatabaseSourceParams::Kind(kind_->currentData().toInt());
    p.fileOrDatabase = database_->text().trimmed();
    p.host = host_->text().trimmed();
    p.port = port_->value();
    p.user = user_->text().trimmed();
    // Not trimmed like the other texts, because spaces can be part of a password.
    p.password = password_->text();
    return p;
}

TMigrationPage::TMigrationPage(TMethodAdminClient& admin, int userId, QWidget* parent)
    : QWidget(parent), admin_(admin), userId_(userId)
{
    setObjectName(QStringLiteral("MigrationPage"));
    auto* openDb = Button(this, "btnOpenDB", QStringLiteral("فتح قاعدة المصدر"), QStringLiteral("Open Source DB"));
    auto* openExcel = Button(this, "btnExcel", QStringLiteral("فتح ملف Excel"), QStringLiteral("Open Excel "));
    auto* migrate = Button(this, "btnGenSelectedField", QStringLiteral("نقل الحقول المختارة"), QStringLiteral("Migrate Selected Fields"));
    auto* clear = Button(this, "btnClearSelec", QStringLiteral("حذف الاختيار"), QStringLiteral("Delete selection"));
    copyData_ = new Tx11CheckBox(this);
    copyData_->setObjectName(QStringLiteral("cbCopyData"));
    copyData_->setCaptions(QStringLiteral(" نسخ البيانات من المصدر"), QStringLiteral(" Copy Data from source"));
    copyData_->setChecked(true);
    checkAll_ = new Tx11CheckBox(this);
    checkAll_->setObjectName(QStringLiteral("cbCheckAll"));
    checkAll_->setCaptions(QStringLiteral("اختيار الكل"), QStringLiteral("Check All"));
    connect(openDb, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Migrate"), [this] { openSourceClick(); }));
    connect(openExcel, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Migrate"), [this] { openExcelClick(); }));
    connect(migrate, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Migrate"), [this] { migrateSelectedFields(); }));
    connect(clear, &QPushButton::clicked, this, [this] { ClearMigrationSelection(); });
    connect(checkAll_, &QAbstractButton::clicked, this, GuardedSlot(QStringLiteral("Migrate"), [this] { checkAllClick(); }));

    tables_ = new QListWidget(this);
    tables_->setObjectName(QStringLiteral("cbTabName2"));
    columns_ = new QListWidget(this);
    columns_->setObjectName(QStringLiteral("cbFieldName2"));
    // itemChanged also fires when code sets a check state; without the filling_ test those changes
    // would run the slot again from inside itself.
    connect(tables_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!filling_)
            tableTicked(item);
    });
    // Moving through the list shows each table's columns only while no table is ticked. Once one
    // is, the columns and the mapping stay with it.
    connect(tables_, &QListWidget::currentTextChanged, this, [this](const QString& table) {
        if (!filling_ && !table.isEmpty() && tickedTable().isEmpty())
            showColumns(table);
    });
    connect(columns_, &QListWidget::itemChanged, this, [this] {
        if (!filling_)
            columnTicked();
    });
    mapping_ = new QTableWidget(0, 3, this);
    mapping_->setObjectName(QStringLiteral("DBAuto"));
    mapping_->setHorizontalHeaderLabels({LangText(QStringLiteral("الاسم الأصلي"), QStringLiteral("Original Name")),
                                         LangText(QStringLiteral("الاسم الجديد"), QStringLiteral("Converted Name")),
                                         LangText(QStringLiteral("النوع"), QStringLiteral("Type"))});
    mapping_->horizontalHeader()->setStretchLastSection(true);
    mapping_->verticalHeader()->setDefaultSectionSize(22);
    preview_ = new QTableWidget(0, 0, this);
    preview_->setObjectName(QStringLiteral("DBGrid1"));
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->verticalHeader()->setDefaultSectionSize(22);

    auto* sourceButtons = new QHBoxLayout;
    sourceButtons->addWidget(openDb);
    sourceButtons->addWidget(openExcel);
    sourceButtons->addWidget(copyData_);
    sourceButtons->addStretch();
    sourceButtons->addWidget(clear);
    sourceButtons->addWidget(migrate);
    auto* lists = new QHBoxLayout;
    auto* tableBox = new QVBoxLayout;
    auto* tablesLabel = new Tx11Label(this);
    tablesLabel->setCaptions(QStringLiteral("الجداول"), QStringLiteral("Tables"));
    tableBox->addWidget(tablesLabel);
    tableBox->addWidget(tables_);
    auto* columnBox = new QVBoxLayout;
    auto* columnsHead = new QHBoxLayout;
    auto* columnsLabel = new Tx11Label(this);
    columnsLabel->setCaptions(QStringLiteral("الحقول"), QStringLiteral("Fields"));
    columnsHead->addWidget(columnsLabel);
    columnsHead->addStretch();
    columnsHead->addWidget(checkAll_);
    columnBox->addLayout(columnsHead);
    columnBox->addWidget(columns_);
    lists->addLayout(tableBox, 2);
    lists->addLayout(columnBox, 2);
    lists->addWidget(mapping_, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(sourceButtons);
    layout->addLayout(lists, 3);
    layout->addWidget(preview_, 2);
}

TMigrationPage::~TMigrationPage() = default;

bool TMigrationPage::ConnectSource(const DatabaseSourceParams& params)
{
    return replaceSource([&params] { return OpenDatabaseSource(params); });
}

bool TMigrationPage::ConnectExcel(const QString& fileName)
{
    return replaceSource([this, &fileName] { return OpenWorkbookInBackground(this, fileName); });
}

// Shared by both kinds of source; open either returns a source or throws. The selection is cleared
// even when the opening then fails, so the operator has to tick again in the old source.
bool TMigrationPage::replaceSource(const std::function<std::unique_ptr<MigrationSource>()>& open)
{
    ClearMigrationSelection();
    // A source that does not open leaves the previous one in place, with
    // its table list, so nothing on screen points at a closed source.
    std::unique_ptr<MigrationSource> opened;
    try {
        opened = open();
    } catch (const WorkbookCancelled&) {
        showSource();
        return false;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error Msg :") + QString::fromUtf8(e.what()));
        showSource();
        return false;
    }
    // The previous source is destroyed here, after the new one has opened.
    source_ = std::move(opened);
    showSource();
    return true;
}

void TMigrationPage::openSourceClick()
{
    TSourceDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        ConnectSource(dialog.params());
}

void TMigrationPage::openExcelClick()
{
    QString file;
    if (ChooseOpenFile(file, QStringLiteral("XLS"),
                       QStringLiteral("Excel files 2007(*.xls)|*.xls|Excel files (*.xlsx)|*.xlsx")))
        ConnectExcel(file);
}

// Lists the tables unticked. With filling_ set, adding and preparing the items does not start
// tableTicked or load columns.
void TMigrationPage::showSource()
{
    filling_ = true;
    tables_->clear();
    // Before the first source is opened, and after a migration, there is nothing to list. The
    // early return has to clear filling_ itself, or later ticks would be ignored.
    if (!source_) {
        filling_ = false;
        return;
    }
    try {
        for (const QString& t : source_->tables()) {
            auto* item = new QListWidgetItem(t, tables_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error Msg :") + QString::fromUtf8(e.what()));
    }
    filling_ = false;
}

// The first ticked table is the only one, because tableTicked takes back a second tick and
// checkAllClick ticks a table only when none is.
QString TMigrationPage::tickedTable() const
{
    for (int i = 0; i < tables_->count(); ++i)
        if (tables_->item(i)->checkState() == Qt::Checked)
            return tables_->item(i)->text();
    return {};
}

// Loads a table's columns without ticks and drops the old mapping, names typed there included.
// currentTable_ is set before the reading, so it names this table even when its columns cannot be
// read.
void TMigrationPage::showColumns(const QString& table)
{
    filling_ = true;
    columns_->clear();
    mapping_->setRowCount(0);
    currentTable_ = table;
    sourceColumns_.clear();
    if (!source_) {
        filling_ = false;
        return;
    }
    try {
        sourceColumns_ = source_->columns(table);
        // Names are conformed over all columns, not just the ticked ones, so the name offered for
        // a column does not depend on what else is ticked.
        ConformColumnNames(sourceColumns_);
        for (const SourceColumn& c : sourceColumns_) {
            auto* item = new QListWidgetItem(c.name, columns_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const std::exception&) {
        // An unreadable table shows no columns.
    }
    filling_ = false;
    RefreshPreview();
}

void TMigrationPage::tableTicked(QListWidgetItem* item)
{
    if (item->checkState() == Qt::Checked) {
        for (int i = 0; i < tables_->count(); ++i) {
            QListWidgetItem* other = tables_->item(i);
            if (other != item && other->checkState() == Qt::Checked) {
                // Several tables would be joined into every combination of their rows.
                filling_ = true;
                // The second tick is taken back and the first table keeps its columns and mapping.
                // Without filling_ this change would enter the slot again as an untick.
                item->setCheckState(Qt::Unchecked);
                filling_ = false;
                ShowError(MigrationText(20));
                return;
            }
        }
        // This also raises currentTextChanged, but its handler does nothing as a table is already
        // ticked, so the columns are loaded once, by the next call.
        tables_->setCurrentItem(item);
        showColumns(item->text());
    } else if (item->text() == currentTable_) {
        // Unticking the table on show unticks its columns in one go; the single columnTicked call
        // afterwards empties the mapping and brings the preview back to all columns.
        filling_ = true;
        for (int i = 0; i < columns_->count(); ++i)
            columns_->item(i)->setCheckState(Qt::Unchecked);
        filling_ = false;
        columnTicked();
    }
}

void TMigrationPage::columnTicked()
{
    // Columns count only for the ticked table.
    if (tickedTable() != currentTable_) {
        filling_ = true;
        for (int i = 0; i < columns_->count(); ++i)
            columns_->item(i)->setCheckState(Qt::Unchecked);
        filling_ = false;
    }
    FillColumnMapping();
    RefreshPreview();
}

void TMigrationPage::checkAllClick()
{
    // Columns count only with a ticked table, so the highlighted one is ticked first when none is.
    if (tickedTable().isEmpty() && tables_->currentItem()) {
        filling_ = true;
        tables_->currentItem()->setCheckState(Qt::Checked);
        filling_ = false;
    }
    // With filling_ set, thirty columns cause one rebuild of the mapping and preview at the end
    // instead of thirty, each reading the source again.
    filling_ = true;
    for (int i = 0; i < columns_->count(); ++i)
        columns_->item(i)->setCheckState(checkAll_->isChecked() ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
    columnTicked();
}

// Rebuilds the grid from the ticked columns. A typed name lives only in its grid row, so unticking
// a column forgets it, and ticking the column again offers the conformed name.
void TMigrationPage::FillColumnMapping()
{
    // Names the operator already changed are kept.
    QHash<QString, QString> edited;
    // Must be read before the rows are removed, as that deletes their items. The key is the
    // original name, which cannot be edited.
    for (int r = 0; r < mapping_->rowCount(); ++r)
        edited.insert(mapping_->item(r, 0)->text(), mapping_->item(r, 1)->text());
    filling_ = true;
    mapping_->setRowCount(0);
    for (int i = 0; i < columns_->count() && i < sourceColumns_.size(); ++i) {
        if (columns_->item(i)->checkState() != Qt::Checked)
            continue;
        const SourceColumn& c = sourceColumns_.at(i);
        const int r = mapping_->rowCount();
        mapping_->insertRow(r);
        auto* original = new QTableWidgetItem(c.name);
        // Locked because buildPlan finds the source column by this text.
        original->setFlags(original->flags() & ~Qt::ItemIsEditable);
        mapping_->setItem(r, 0, original);
        mapping_->setItem(r, 1, new QTableWidgetItem(edited.value(c.name, c.convertedName)));
        auto* type = new QTableWidgetItem(DataTypeCaption(c.typeCode));
        type->setFlags(type->flags() & ~Qt::ItemIsEditable);
        mapping_->setItem(r, 2, type);
    }
    mapping_->resizeColumnsToContents();
    filling_ = false;
}

// Shows the ticked columns, or all of them while none is ticked, and reads the source again on
// each call.
void TMigrationPage::RefreshPreview()
{
    preview_->clear();
    preview_->setRowCount(0);
    preview_->setColumnCount(0);
    if (!source_ || currentTable_.isEmpty())
        return;
    QStringList names;
    for (int i = 0; i < columns_->count() && i < sourceColumns_.size(); ++i)
        if (columns_->item(i)->checkState() == Qt::Checked)
            names << sourceColumns_.at(i).name;
    if (names.isEmpty())
        for (const SourceColumn& c : sourceColumns_)
            names << c.name;
    preview_->setColumnCount(int(names.size()));
    preview_->setHorizontalHeaderLabels(names);
    try {
        source_->readRows(currentTable_, names, [this](const QVariantList& values) {
            const int r = preview_->rowCount();
            preview_->insertRow(r);
            for (int c = 0; c < values.size(); ++c)
                preview_->setItem(r, c, new QTableWidgetItem(values.at(c).toString()));
            // The row is added before the test, so the 20th row answers false and ends the reading
            // with exactly 20 shown.
            return preview_->rowCount() < kPreviewRows;
        });
    } catch (const std::exception&) {
        // The preview stays as far as it got.
    }
    // The viewport is shared out evenly, then kept between 60 and 150 pixels: 800 pixels over 10
    // columns give 75 each, over 4 columns 195, cut to 150. The max avoids dividing by zero when
    // there are no columns.
    const int width = preview_->viewport()->width() / std::max(1, preview_->columnCount()) - 5;
    for (int c = 0; c < preview_->columnCount(); ++c)
        preview_->setColumnWidth(c, std::clamp(width, 60, 150));
}

// Gathers the plan without judging it; CheckMigrationPlan does that. Without a tableName_ function
// the name is empty and the plan is refused for it.
MigrationPlan TMigrationPage::buildPlan() const
{
    MigrationPlan plan;
    plan.tableName = tableName_ ? tableName_().trimmed() : QString();
    plan.sourceTable = tickedTable();
    plan.copyData = copyData_->isChecked();
    // The mapping belongs to currentTable_, so for another ticked table the plan goes out without
    // columns and is refused.
    if (plan.sourceTable != currentTable_)
        return plan;
    // Follows the grid's order. Type and size come from sourceColumns_, and only the new name
    // comes from the operator's cell.
    for (int r = 0; r < mapping_->rowCount(); ++r)
        for (const SourceColumn& c : sourceColumns_)
            if (c.name == mapping_->item(r, 0)->text()) {
                SourceColumn chosen = c;
                chosen.convertedName = mapping_->item(r, 1)->text().trimmed();
                plan.columns.append(chosen);
            }
    return plan;
}

// On any refusal or failure the source, the ticks and the typed names stay, so the operator can
// correct them and try again.
bool TMigrationPage::migrateSelectedFields()
{
    if (!source_) {
        ShowError(MigrationText(1));
        return false;
    }
    const MigrationPlan plan = buildPlan();
    // RunMigration checks the plan too; checking here first leaves the progress bar untouched when
    // the plan is refused.
    if (const QString refusal = CheckMigrationPlan(plan); !refusal.isEmpty()) {
        ShowError(refusal);
        return false;
    }
    if (bar_)
        bar_->setValue(0);
    const auto readProgress = [this](qint64 read, qint64 total) {
        if (!bar_)
            return;
        // The maximum is at least 1, since Qt shows a range of 0 to 0 as a busy bar. With an
        // unknown total it follows the rows read, so the bar looks full; 500 of 2000 rows show a
        // quarter.
        bar_->setMaximum(int(std::max<qint64>(1, total < 0 ? read : total)));
        bar_->setValue(int(std::min<qint64>(read, bar_->maximum())));
        // Lets the bar repaint during a long read. User input is held back, so no click can start
        // a second migration or replace the source while it is being read.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Without a bar the callback is null and the upload runs without progress.
    rpc::CallbackPtr upload = bar_ ? std::make_shared<TMyCallBack>(bar_) : rpc::CallbackPtr();
    const QString error = RunMigration(admin_, userId_, *source_, plan, upload, readProgress);
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    if (bar_)
        bar_->setValue(bar_->maximum());
    ShowMsg(MigrationText(11));
    ClearMigrationSelection();
    // Closes the source, and the table list is emptied with it so that no listed table points at a
    // closed source.
    source_.reset();
    filling_ = true;
    tables_->clear();
    filling_ = false;
    // Sent last, when the page is already empty, so a receiver may open another source on it. The
    // name comes from the local plan, which the clearing does not touch.
    emit migrated(plan.tableName);
    return true;
}

// Removes the ticks and what depends on them, but keeps the source open and its tables listed.
void TMigrationPage::ClearMigrationSelection()
{
    filling_ = true;
    for (int i = 0; i < tables_->count(); ++i)
        tables_->item(i)->setCheckState(Qt::Unchecked);
    columns_->clear();
    mapping_->setRowCount(0);
    preview_->clear();
    preview_->setRowCount(0);
    preview_->setColumnCount(0);
    // The check box is connected through clicked, which setChecked does not raise, so
    // checkAllClick does not run here.
    checkAll_->setChecked(false);
    currentTable_.clear();
    sourceColumns_.clear();
    filling_ = false;
}

} // namespace prismara
