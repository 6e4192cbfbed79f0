/*
 * Lists the known tables in a grid, narrows them by typed text and returns the stored details of
 * the chosen one. Each refresh reads the list from the server, fetches the names of existing
 * tables when missing ones are to be hidden, and then puts a filter on the local data set. Opening
 * the form and a pause in typing both lead to that refresh. The calling function reads the chosen
 * id from the form, lets the form go, and only then loads the details.
 */
#include "client/session/pickers/SelectTable.h"

#include "client/session/DataModule.h"
#include "client/session/FieldHelpers.h"
#include "client/session/RemoteData.h"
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

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace prismara {

namespace {
// Typing refreshes the list once the operator pauses this long.
constexpr int kTypingPauseMs = 300;
const QString kListSql = QStringLiteral("Select Table_id, Table_Name From Table_List");
} // namespace

TTableSearch::TTableSearch(bool allowMissing, QWidget* owner)
    : QDialog(owner), allowMissing_(allowMissing)
{
    setObjectName(QStringLiteral("TableSearch"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    db_ = new dataset::ClientDataSet(this);

    formCap_ = NewCaptionStrip(this, QStringLiteral("FormCap"), QStringLiteral("اختيار جدول"),
                               QStringLiteral("Select table"));

    txtTable_ = new Tx11Edit(this);
    txtTable_->setObjectName(QStringLiteral("txttable"));
    txtTable_->setMaxLength(50);
    txtTable_->setFixedSize(0);   // the filter runs across the form
    txtTable_->setMinimumWidth(0);
    txtTable_->setMaximumWidth(QWIDGETSIZE_MAX);

    grid_ = new TsDBGridMod(this);
    grid_->setObjectName(QStringLiteral("GValueList"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridColumn& idColumn = grid_->addColumn(QStringLiteral("Table_id"));
    idColumn.title().setCaption_a(QStringLiteral("#"));
    idColumn.title().setCaption_e(QStringLiteral("#"));
    idColumn.title().setAlignment(Qt::AlignCenter);
    idColumn.setAlignment(Qt::AlignCenter);
    idColumn.setWidth(64);
    GridColumn& nameColumn = grid_->addColumn(QStringLiteral("Table_Name"));
    nameColumn.title().setCaption_a(QStringLiteral("الاسم"));
    nameColumn.title().setCaption_e(QStringLiteral("Name"));
    nameColumn.setWidth(260);
    grid_->setDataSet(db_);

    const OkCancelRow okCancel = NewOkCancelRow(this);
    btnOk_ = okCancel.ok;
    btnCancel_ = okCancel.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(formCap_);
    layout->addWidget(txtTable_);
    layout->addWidget(grid_, 1);
    layout->addLayout(okCancel.layout);

    filterTimer_ = new QTimer(this);
    filterTimer_->setSingleShot(true);
    filterTimer_->setInterval(kTypingPauseMs);
    const QString where = QStringLiteral("TableSearch");
    connect(filterTimer_, &QTimer::timeout, this, GuardedSlot(where, [this] { RefreshList(); }));
    // Every change of the text starts the single-shot timer again from 300 ms, so fast typing ends
    // in one refresh and not one for each letter. The empty qOverload selects the start() that
    // takes no interval.
    connect(txtTable_, &QLineEdit::textChanged, filterTimer_, qOverload<>(&QTimer::start));
    connect(grid_, &QAbstractItemView::doubleClicked, this, GuardedSlot(where, [this] { okClicked(); }));
    connect(btnOk_, &QPushButton::clicked, this, GuardedSlot(where, [this] { okClicked(); }));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("بحث"));
    fx_->SetCaption_e(QStringLiteral("Search"));
    fx_->SetOptions(FoAutoCenter | FoSaveSize);
    fx_->BiStrings().Add(1, QStringLiteral("يجب اختيار جدول "), QStringLiteral("You must select table "));
    fx_->BiStrings().Add(2, QStringLiteral("هذا الجدول غير موجود"), QStringLiteral("This table does not exist"));
    // The first list is read as the form opens, so the constructor itself asks the server for
    // nothing.
    fx_->SetBeforeOpen([this](QWidget*, bool&) {
        ApplyFormStyle(this, false);
        RunGuarded(QStringLiteral("TableSearch"), [this] { RefreshList(); });
    });
    resize(428, 347);
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
}

TTableSearch::~TTableSearch()
{
    // An exception that left a destructor would end the program, so a failure to close the
    // provider is swallowed. Without a connection the call is not even tried.
    try {
        if (client::DM().Connected())
            MethodAdminClient().CloseProvider(QString::fromLatin1(kTableSearchProvider));
    } catch (...) {
    }
}

void TTableSearch::RefreshList()
{
    // A refresh called directly makes a waiting one needless, so the timer is stopped before the
    // list is read.
    filterTimer_->stop();
    db_->close();
    OpenRemoteDataSet(*db_, QString::fromLatin1(kTableSearchProvider), kListSql, true);
    // When the list could not be opened the data set stays inactive; ShownNames is then empty and
    // OK shows the first message.
    if (!db_->isActive())
        return;
    // The second request to the server is needed only when missing tables are to be hidden.
    if (!allowMissing_)
        existing_ = ParseExistingTables(MethodAdminClient().ListExistingTables());
    applyFilter();
}

void TTableSearch::applyFilter()
{
    const QString filter = txtTable_->text();
    // The filter gets its own copies, so it does not depend on the form's members when the data
    // set runs it later. A text typed afterwards counts only once this method has run again.
    const bool allowMissing = allowMissing_;
    const QSet<QString> existing = existing_;
    db_->setFilter([filter, allowMissing, existing](const dataset::RecordRef& r) {
        const QString name = r.value(QStringLiteral("Table_Name")).toString();
        return TableNameMatches(name, filter) && (allowMissing || IsExistingTable(existing, name));
    });
    db_->setFiltered(true);
    // The first matching row becomes current, so OK without a click on the grid takes that row.
    db_->first();
}

QStringList TTableSearch::ShownNames() const
{
    QStringList names;
    if (!db_->isActive())
        return names;
    for (int row = 0; row < db_->recordCount(); ++row)
        names << grid_->fieldValue(row, QStringLiteral("Table_Name")).toString();
    return names;
}

void TTableSearch::okClicked()
{
    // The lines below read the current row, so they rely on ShowErrorAbort not returning.
    if (!db_->isActive() || db_->isEmpty())
        ShowErrorAbort(fx_->BiString(1));
    // Both values are stored before the last check, so they count as the choice only once the
    // dialog has been accepted.
    tableId_ = db_->value(QStringLiteral("Table_id")).toInt();
    tableName_ = db_->value(QStringLiteral("Table_Name")).toString();
    // Checked again: the table may have been dropped since the list was read.
    if (!allowMissing_ && !MethodAdminClient().CheckIfTableExist(tableName_))
        ShowErrorAbort(fx_->BiString(2));
    accept();
}

bool SelectTable(int& TableId, QString& TableName, QString& CustomSQL, QString& SchemaFile, QString& Lists,
                 QString& ParentField, bool AllowMissing)
{
    // The id outlives the inner block, at whose end the form is destroyed and its provider closed.
    // The details are loaded only after that.
    int chosenId = 0;
    {
        TTableSearch form(AllowMissing, QApplication::activeWindow());
        if (form.exec() != QDialog::Accepted)
            return false;
        chosenId = form.ChosenTableId();
    }
    TableChoice choice;
    // The details go into a local object first, so a failed load returns false with all of the
    // caller's arguments unchanged.
    if (!LoadTableChoice(chosenId, choice))
        return false;
    TableId = choice.TableId;
    TableName = choice.TableName;
    CustomSQL = choice.CustomSQL;
    Lists = choice.Lists;
    ParentField = choice.ParentField;
    if (!choice.SchemaFile.isEmpty())
        SchemaFile = choice.SchemaFile;
    return true;
}

} // namespace prismara
