/*
 * Edits value lists in one grid and the values of the current list in the other, with one toolbar
 * serving both. atLists_ tells which side the buttons act on, and PointAtLists switches it when a
 * grid is clicked, focused or typed into. Scrolling db_ leads to openRows, which reloads db2_ when
 * the list changes, and showCurrent copies the current name and value to the edits. A started add
 * lives only in adding_ and the typed text until SaveClick sends it, so changing sides or undoing
 * leaves no row behind.
 */
#include "client/attendance/lists/SetupValueList.h"

#include "client/attendance/lists/GridTextEdits.h"
#include "client/attendance/lists/ValueLists.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "framework/controls/FormParts.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/UserInfo.h"
#include "framework/grid/GridColumn.h"
#include "framework/grid/TsDBGridMod.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/SilentAbort.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace prismara {

namespace {
// Rows are opened, saved and closed under these names, so each dataset must stay paired with its
// own provider: db_ with the first, db2_ with the second.
const QString kListsProvider = QStringLiteral("Value_Lists");
const QString kRowsProvider = QStringLiteral("Value_ListD");
const QString kWhere = QStringLiteral("SetupValueList");

QString MessageOf(const std::exception& e)
{
    // The server's own text is taken from an RpcError directly; other exceptions give bytes that
    // are read as UTF-8.
    if (auto* rpcError = dynamic_cast<const rpc::RpcError*>(&e))
        return rpcError->message();
    return QString::fromUtf8(e.what());
}

void AddColumn(TsDBGridMod* grid, const QString& field, const QString& arabic, const QString& english, int width)
{
    GridColumn& column = grid->addColumn(field);
    column.title().setCaption_a(arabic);
    column.title().setCaption_e(english);
    column.setWidth(width);
}

Tx11BitBtn* Button(QWidget* parent, const char* name, const QString& arabic, const QString& english)
{
    auto* button = new Tx11BitBtn(parent);
    button->setObjectName(QLatin1String(name));
    button->setCaptions(arabic, english);
    return button;
}

Tx11Edit* WideEdit(QWidget* parent, const char* name)
{
    auto* edit = new Tx11Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(64);
    // Without width limits the edit fills its layout column and so lines up with the grid above
    // it.
    edit->setFixedSize(0);
    edit->setMinimumWidth(0);
    edit->setMaximumWidth(QWIDGETSIZE_MAX);
    return edit;
}
} // namespace

TSetupValueList::TSetupValueList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SetupValueList"));
    db_ = new dataset::ClientDataSet(this);
    db2_ = new dataset::ClientDataSet(this);

    formCap_ = NewCaptionStrip(this, QStringLiteral("FormCap"), QStringLiteral("قوائم القيم"),
                               QStringLiteral("Value Lists"));

    gLists_ = new TsDBGridMod(this);
    gLists_->setObjectName(QStringLiteral("GValueList"));
    AddColumn(gLists_, QStringLiteral("List_id"), QStringLiteral("#"), QStringLiteral("#"), 40);
    AddColumn(gLists_, QStringLiteral("List_name"), QStringLiteral("اسم القائمة"), QStringLiteral("List name"), 200);
    gRows_ = new TsDBGridMod(this);
    gRows_->setObjectName(QStringLiteral("GValueListD"));
    AddColumn(gRows_, QStringLiteral("Row_id"), QStringLiteral("#"), QStringLiteral("#"), 40);
    AddColumn(gRows_, QStringLiteral("Row_data"), QStringLiteral("القيمة"), QStringLiteral("Value"), 220);
    for (TsDBGridMod* grid : {gLists_, gRows_}) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    gLists_->setDataSet(db_);
    gRows_->setDataSet(db2_);
    // One handler serves both grids, because ChangeInGrid tells them apart by the field name. It
    // may leave by exception, so it runs guarded inside Qt's event handling.
    auto typedInGrid = [this](const QString& field, const QString& text) {
        RunGuarded(kWhere, [&] { ChangeInGrid(field, text); });
    };
    EditTextInGrid(gLists_, {QStringLiteral("List_name")}, typedInGrid);
    EditTextInGrid(gRows_, {QStringLiteral("Row_data")}, typedInGrid);
    // The values grid is made the target first. Otherwise, with the toolbar still on the lists,
    // DeleteClick would offer to delete the whole list. The switch also drops a list being added,
    // so the deletion goes on, while a value being added is only cancelled.
    DeleteFromGrid(gRows_, [this] {
        RunGuarded(kWhere, [this] {
            PointAtLists(false);
            DeleteClick();
        });
    });
    xListName_ = WideEdit(this, "xList_name");
    xRowData_ = WideEdit(this, "xRow_data");

    btnAdd_ = Button(this, "btnAdd", QStringLiteral("إضافة"), QStringLiteral("Add"));
    btnDelete_ = Button(this, "btnDelete", QStringLiteral("حذف"), QStringLiteral("Delete"));
    btnSave_ = Button(this, "btnSave", QStringLiteral("حفظ"), QStringLiteral("Save"));
    btnUndo_ = Button(this, "btnUndo", QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    btnExit_ = Button(this, "btnExit", QStringLiteral("خروج"), QStringLiteral("Exit"));
    btnExit_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));

    auto* bar = new QHBoxLayout;
    for (Tx11BitBtn* b : {btnAdd_, btnDelete_, btnSave_, btnUndo_})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(btnExit_);
    auto* panes = new QGridLayout;
    panes->addWidget(gLists_, 0, 0);
    panes->addWidget(gRows_, 0, 1);
    panes->addWidget(xListName_, 1, 0);
    panes->addWidget(xRowData_, 1, 1);
    // Spare width is shared 2 to 3 between lists and values: of 500 pixels, 200 go to the lists
    // and 300 to the values.
    panes->setColumnStretch(0, 2);
    panes->setColumnStretch(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(formCap_);
    layout->addLayout(bar);
    layout->addLayout(panes, 1);

    connect(btnAdd_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { AddClick(); }));
    connect(btnDelete_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { DeleteClick(); }));
    connect(btnSave_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { SaveClick(); }));
    connect(btnUndo_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { UndoClick(); }));
    connect(btnExit_, &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });
    // A click anywhere in a grid, rows or not, or the focus entering it points
    // the toolbar there: a new list's first value is added in its empty grid.
    for (TsDBGridMod* grid : {gLists_, gRows_}) {
        // Qt sends mouse presses in an item view to its viewport but gives the focus to the view
        // itself, so the filter has to watch both objects. It is installed only now because
        // eventFilter uses both grids and both edits.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }
    connect(db_, &dataset::ClientDataSet::scrolled, this, GuardedSlot(kWhere, [this] { openRows(); }));
    // A value being typed for an add must survive moves in the grid. The lists need no such test
    // here, since openRows deals with adding_ itself.
    connect(db2_, &dataset::ClientDataSet::scrolled, this, GuardedSlot(kWhere, [this] {
        if (!adding_)
            showCurrent();
    }));

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("قوائم القيم"));
    fx_->SetCaption_e(QStringLiteral("Value Lists"));
    fx_->SetOptions(FoSavePosition | FoSaveSize);
    fx_->BiStrings().Add(1, QStringLiteral("سيتم حذف القائمة التالية:"),
                         QStringLiteral("Attempt to delete the following class:"));
    // SaveClick and ChangeInGrid use number 2 for a missing list name and 3 for a missing value;
    // DeleteClick opens its question with number 1.
    fx_->BiStrings().Add(2, QStringLiteral("اسم القائمة مطلوب"), QStringLiteral("List name required"));
    fx_->BiStrings().Add(3, QStringLiteral("القيمة مطلوبة"), QStringLiteral("Field name required"));
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    resize(640, 420);

    OpenRemoteDataSet(*db_, kListsProvider, ValueListsSelect(), true);
    if (db_->isActive()) {
        db_->first();
        // Loads the first list's values even if first() raised no signal; a repeat for the same
        // list only refills the edits.
        openRows();
    }
    // Sets the starting side, with the list name enabled and the value disabled. It comes last so
    // that the edits are filled from the opened rows.
    PointAtLists(true);
}

TSetupValueList::~TSetupValueList()
{
    // Errors are dropped because an exception must not leave a destructor.
    try {
        if (client::DM().Connected()) {
            MethodAdminClient().CloseProvider(kListsProvider);
            MethodAdminClient().CloseProvider(kRowsProvider);
        }
    } catch (...) {
    }
}

bool TSetupValueList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        if (watched == gLists_ || watched == gLists_->viewport())
            PointAtLists(true);
        else if (watched == gRows_ || watched == gRows_->viewport())
            PointAtLists(false);
    }
    // The event is only observed and still reaches the grid, so the click goes on to select a row.
    // The side is therefore switched before the selection moves.
    return QWidget::eventFilter(watched, event);
}

void TSetupValueList::PointAtLists(bool lists)
{
    // Only a real change of side gives up an add. With a new list name half typed, a click in the
    // lists grid keeps it, while a click in the values grid drops it and the edit shows the
    // current list's name again.
    if (atLists_ != lists)
        adding_ = false;
    atLists_ = lists;
    // Just one edit is enabled at a time, so the text that can be typed is the text Save will
    // send.
    xListName_->setEnabled(lists);
    xRowData_->setEnabled(!lists);
    showCurrent();
}

void TSetupValueList::openRows()
{
    const int listId = db_->isActive() && !db_->isEmpty() ? db_->value(QStringLiteral("List_id")).toInt() : 0;
    // The list is the same, so its values are kept, but its name may have changed and the edits
    // are filled again. If db2_ is closed after a failed open, the code goes on and tries once
    // more.
    if (listId == shownListId_ && db2_->isActive()) {
        showCurrent();
        return;
    }
    // Moving to another list ends the add of a new list; the flag is cleared before showCurrent so
    // that the name edit is refilled.
    if (atLists_)
        adding_ = false;
    shownListId_ = listId;
    db2_->close();
    // Without a current list the id is 0, db2_ stays closed and the value edit becomes empty.
    if (listId > 0) {
        OpenRemoteDataSet(*db2_, kRowsProvider, ValueListRowsSelect(listId), true);
        if (db2_->isActive())
            db2_->first();
    }
    showCurrent();
}

void TSetupValueList::showCurrent()
{
    const bool hasList = db_->isActive() && !db_->isEmpty();
    const bool hasRow = db2_->isActive() && !db2_->isEmpty();
    // The edit that holds a new entry is left alone and the other one is still updated. While a
    // value is being added, atLists_ is false, so the list name is refreshed and the typed value
    // stays.
    if (!(adding_ && atLists_))
        xListName_->setText(hasList ? db_->value(QStringLiteral("List_name")).toString() : QString());
    if (!(adding_ && !atLists_))
        xRowData_->setText(hasRow ? db2_->value(QStringLiteral("Row_data")).toString() : QString());
}

void TSetupValueList::AddClick()
{
    // A new value needs a list to belong to, so on the values side a list id above 0 is required;
    // a new list needs only the open dataset.
    if (!db_->isActive() || (!atLists_ && shownListId_ <= 0))
        return;
    adding_ = true;
    Tx11Edit* edit = atLists_ ? xListName_ : xRowData_;
    edit->clear();
    edit->setFocus();
}

void TSetupValueList::SaveClick()
{
    if (!db_->isActive())
        return;
    try {
        if (atLists_) {
            const QString name = xListName_->text().trimmed();
            // An add is allowed on an empty table, but a rename needs a current row.
            if (!adding_ && db_->isEmpty())
                return;
            if (name.isEmpty())
                ShowErrorAbort(fx_->BiString(2), xListName_);
            if (adding_)
                AddValueList(*db_, kListsProvider, name);
            else
                SetValueText(*db_, kListsProvider, QStringLiteral("List_name"), name);
            // The flag must be down before openRows, or the name edit would still count as being
            // typed in. After an add openRows loads the new list's values; after a rename it finds
            // the same id and only refills the edits.
            adding_ = false;
            openRows();
        } else {
            if (!db2_->isActive() || (!adding_ && db2_->isEmpty()))
                return;
            const QString value = xRowData_->text().trimmed();
            if (value.isEmpty())
                ShowErrorAbort(fx_->BiString(3), xRowData_);
            // The value is stored under shownListId_, the list whose values db2_ holds.
            if (adding_)
                AddValueRow(*db2_, kRowsProvider, shownListId_, value);
            else
                SetValueText(*db2_, kRowsProvider, QStringLiteral("Row_data"), value);
            adding_ = false;
        }
    } catch (const EAbortSilent&) {
        throw;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error: ") + MessageOf(e));
    }
    showCurrent();
}

void TSetupValueList::ChangeInGrid(const QString& field, const QString& text)
{
    const bool list = field.compare(QStringLiteral("List_name"), Qt::CaseInsensitive) == 0;
    // The toolbar follows the grid that was typed into. This comes before the adding_ test, so an
    // add on the other side is dropped and the change goes through, while an add on the same side
    // stays and blocks it.
    PointAtLists(list);
    dataset::ClientDataSet& data = list ? *db_ : *db2_;
    if (adding_ || !data.isActive() || data.isEmpty())
        return;
    const QString value = text.trimmed();
    // Message 2 goes with the lists grid and 3 with the values grid. The check is outside the try
    // block, so its abort is not caught below.
    if (value.isEmpty())
        ShowErrorAbort(fx_->BiString(list ? 2 : 3), list ? gLists_ : gRows_);
    try {
        SetValueText(data, list ? kListsProvider : kRowsProvider, field, value);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error: ") + MessageOf(e));
    }
    showCurrent();
}

void TSetupValueList::UndoClick()
{
    adding_ = false;
    showCurrent();
}

void TSetupValueList::DeleteClick()
{
    // The current row is an existing one, not the entry being typed, so Delete during an add only
    // drops that entry.
    if (adding_) {
        UndoClick();
        return;
    }
    if (!atLists_) {
        // A row goes without a question, applied at once.
        if (!db2_->isActive() || db2_->isEmpty())
            return;
        db2_->deleteRecord();
        ApplyRemoteUpdates(*db2_, kRowsProvider, true);
        showCurrent();
        return;
    }
    if (!db_->isActive() || db_->isEmpty())
        return;
    const int listId = db_->value(QStringLiteral("List_id")).toInt();
    // The operator is asked first, with the list's name and the columns bound to it passed into
    // the question; the last argument tells whether the layout runs right to left.
    const QString question = DeleteValueListQuestion(fx_->BiString(1), db_->value(QStringLiteral("List_name")).toString(),
                                                     ColumnsBoundToValueList(listId),
                                                     QApplication::layoutDirection() == Qt::RightToLeft);
    if (!Sure(question, false))
        return;
    if (MethodAdminClient().DeleteVlaueLists(listId, CurrentUser.User_id, kListsProvider)) {
        // The server deleted the list by its id, so db_ still holds it until the rows are read
        // again.
        RefreshRemoteDataSet(*db_);
        db_->first();
        // -1 equals no list id and not the 0 of "no list", so openRows cannot take its shortcut
        // and must load afresh. When the last list has been deleted, it gets 0, closes the values
        // and empties both edits.
        shownListId_ = -1;
        openRows();
    } else {
        ShowError(MethodAdminClient().ErrorMessage());
    }
}

void ShowSetupValueList()
{
    // The window is passed as a function, so ShowWorkWindow decides when one is built; the name
    // matches the constructor's object name.
    ShowWorkWindow(QStringLiteral("SetupValueList"), [] { return new TSetupValueList; });
}

} // namespace prismara
