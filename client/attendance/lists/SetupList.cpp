/*
 * Shows the program lists in one grid and edits the items of the current list in the other.
 * Scrolling db_ leads to openItems, which reloads db2_ for the new list; scrolling db2_ copies the
 * item's names into the two edits. The edits are not bound to the dataset: an add is just the
 * adding_ flag and the typed text until SaveClick sends it, so undoing one only refills the edits.
 * Saves, grid renames and deletions go to the server at once, and the edits are then filled again
 * from the current item.
 */
#include "client/attendance/lists/SetupList.h"

#include "client/attendance/lists/GridTextEdits.h"
#include "client/attendance/lists/ListItems.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "framework/controls/FormParts.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/grid/GridColumn.h"
#include "framework/grid/TsDBGridMod.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace prismara {

namespace {
// The destructor closes the providers by these same names, so opening and closing must keep using
// the same constants.
const QString kListsProvider = QStringLiteral("List_Names1");
const QString kItemsProvider = QStringLiteral("Lists2");
const QString kWhere = QStringLiteral("SetupList");

QString MessageOf(const std::exception& e)
{
    // An RpcError carries its text as a QString already; for other exceptions the bytes of what()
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
} // namespace

TSetupList::TSetupList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SetupList"));
    db_ = new dataset::ClientDataSet(this);
    db2_ = new dataset::ClientDataSet(this);

    formCap_ = NewCaptionStrip(this, QStringLiteral("FormCap"), QStringLiteral("إعداد قوائم البرنامج"),
                               QStringLiteral("Setup programs lists"));

    g_ = new TsDBGridMod(this);
    g_->setObjectName(QStringLiteral("G"));
    g_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g_->setSelectionBehavior(QAbstractItemView::SelectRows);
    AddColumn(g_, QStringLiteral("List_Id"), QStringLiteral("#"), QStringLiteral("#"), 40);
    AddColumn(g_, QStringLiteral("Name_a"), QStringLiteral("الاسم العربي"), QStringLiteral("Arabic Name"), 140);
    AddColumn(g_, QStringLiteral("Name_e"), QStringLiteral("الاسم الإنجليزي"), QStringLiteral(" English Name"), 140);
    g_->setDataSet(db_);

    g2_ = new TsDBGridMod(this);
    g2_->setObjectName(QStringLiteral("G2"));
    g2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g2_->setSelectionBehavior(QAbstractItemView::SelectRows);
    AddColumn(g2_, QStringLiteral("Item_Id"), QStringLiteral("#"), QStringLiteral("#"), 40);
    AddColumn(g2_, QStringLiteral("Name_a"), QStringLiteral("الاسم"), QStringLiteral("Name"), 150);
    AddColumn(g2_, QStringLiteral("Name_e"), QStringLiteral("الاسم الإنجليزي"), QStringLiteral("English Name"), 150);
    g2_->setDataSet(db2_);
    // The grid has its own edit triggers switched off, so typed text arrives through this callback
    // with the field and the new text, and not as a change to db2_. RenameInGrid can leave by
    // exception, which must not pass through Qt's event handling, so it runs guarded.
    EditTextInGrid(g2_, {QStringLiteral("Name_a"), QStringLiteral("Name_e")},
                   [this](const QString& field, const QString& text) {
                       RunGuarded(kWhere, [&] { RenameInGrid(field, text); });
                   });
    DeleteFromGrid(g2_, [this] { RunGuarded(kWhere, [this] { DeleteClick(); }); });

    lblNameA_ = new Tx11Label(this);
    lblNameA_->setCaptions(QStringLiteral("الاسم"), QStringLiteral("Name"));
    lblNameE_ = new Tx11Label(this);
    lblNameE_->setCaptions(QStringLiteral("الاسم الإنجليزي"), QStringLiteral("English Name"));
    xNameA_ = new Tx11Edit(this);
    xNameA_->setObjectName(QStringLiteral("xName_a"));
    xNameA_->setMaxLength(50);
    xNameA_->setLayoutDirection(Qt::RightToLeft);
    xNameE_ = new Tx11Edit(this);
    xNameE_->setObjectName(QStringLiteral("xName_e"));
    xNameE_->setMaxLength(50);
    xNameE_->setLayoutDirection(Qt::LeftToRight);
    // Lifts the width limits so that both edits stretch with the layout column they share.
    for (Tx11Edit* edit : {xNameA_, xNameE_}) {
        edit->setFixedSize(0);
        edit->setMinimumWidth(0);
        edit->setMaximumWidth(QWIDGETSIZE_MAX);
    }

    auto* itemsPane = new QWidget(this);
    auto* itemsLayout = new QGridLayout(itemsPane);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->addWidget(g2_, 0, 0, 1, 2);
    itemsLayout->addWidget(lblNameA_, 1, 0);
    itemsLayout->addWidget(xNameA_, 1, 1);
    itemsLayout->addWidget(lblNameE_, 2, 0);
    itemsLayout->addWidget(xNameE_, 2, 1);
    // Spare height goes to the grid in row 0 and spare width to the edits in column 1, so the
    // labels keep their natural size.
    itemsLayout->setRowStretch(0, 1);
    itemsLayout->setColumnStretch(1, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(g_);
    splitter->addWidget(itemsPane);
    // When the window is widened, the extra width goes to the items pane. The sizes below act as
    // proportions, which the splitter scales to the room it has.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({340, 420});
    splitter->setChildrenCollapsible(false);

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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(formCap_);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(btnAdd_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { AddClick(); }));
    connect(btnDelete_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { DeleteClick(); }));
    connect(btnSave_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { SaveClick(); }));
    connect(btnUndo_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { UndoClick(); }));
    connect(btnExit_, &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });
    connect(db_, &dataset::ClientDataSet::scrolled, this, GuardedSlot(kWhere, [this] { openItems(); }));
    // While an item is being added the edits hold text that exists nowhere else, so a move in the
    // grid must not overwrite it.
    connect(db2_, &dataset::ClientDataSet::scrolled, this, GuardedSlot(kWhere, [this] {
        if (!adding_)
            showCurrentItem();
    }));

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("إعداد قوائم البرنامج"));
    fx_->SetCaption_e(QStringLiteral("Setup programs lists"));
    fx_->SetOptions(FoSavePosition | FoSaveSize);
    // SaveClick and RenameInGrid fetch this message by the number 3, so the number must stay the
    // same in all three places.
    fx_->BiStrings().Add(3, QStringLiteral("اسم القائمة مطلوب"), QStringLiteral(" Lis name  required"));
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    resize(820, 460);

    // The signals are connected by now, so first() may already have loaded the items. The direct
    // openItems call makes sure of it in either case, since a repeat for a list whose items are
    // open returns early.
    OpenRemoteDataSet(*db_, kListsProvider, ListNamesSelect(), true);
    if (db_->isActive()) {
        db_->first();
        openItems();
    }
}

TSetupList::~TSetupList()
{
    // A destructor must not let an exception out, so errors while closing are dropped; the
    // connection is checked first because the window may outlive it.
    try {
        if (client::DM().Connected()) {
            MethodAdminClient().CloseProvider(kListsProvider);
            MethodAdminClient().CloseProvider(kItemsProvider);
        }
    } catch (...) {
    }
}

int TSetupList::currentListId() const
{
    // Answers 0 when the lists are closed or empty, and callers treat 0 as "no list".
    return db_->isActive() && !db_->isEmpty() ? db_->value(QStringLiteral("List_Id")).toInt() : 0;
}

bool TSetupList::ChooseList(int listId)
{
    // False means that the lists are not open or hold no such id; the items shown then stay as
    // they are. After a successful locate the scroll signal may have loaded the items already, and
    // openItems then does nothing.
    if (!db_->isActive() || !db_->locate(QStringLiteral("List_Id"), {listId}))
        return false;
    openItems();
    return true;
}

void TSetupList::openItems()
{
    const int listId = currentListId();
    // Saves a server call when the list has not changed. Both tests are needed: after a failed
    // open the id matches but db2_ is closed, so the next call tries again.
    if (listId == shownListId_ && db2_->isActive())
        return;
    // Moving to another list gives up a started add, which would otherwise be saved into the wrong
    // list. Going from list 3 to list 5 with Add pressed drops the typed names and shows the first
    // item of list 5.
    adding_ = false;
    shownListId_ = listId;
    db2_->close();
    // For id 0 db2_ stays closed, and showCurrentItem then blanks both edits.
    if (listId > 0) {
        OpenRemoteDataSet(*db2_, kItemsProvider, ListItemsSelect(listId), true);
        if (db2_->isActive())
            db2_->first();
    }
    showCurrentItem();
}

void TSetupList::showCurrentItem()
{
    const bool hasItem = db2_->isActive() && !db2_->isEmpty();
    xNameA_->setText(hasItem ? db2_->value(QStringLiteral("Name_a")).toString() : QString());
    xNameE_->setText(hasItem ? db2_->value(QStringLiteral("Name_e")).toString() : QString());
}

void TSetupList::AddClick()
{
    // db2_ must be open because the new item is appended to it on Save; a list that is open but
    // has no items is accepted.
    if (currentListId() <= 0 || !db2_->isActive())
        return;
    adding_ = true;
    xNameA_->clear();
    xNameE_->clear();
    xNameA_->setFocus();
}

void TSetupList::SaveClick()
{
    // A rename needs a current item, but an add does not: with an empty list Save goes on only
    // when adding_ is set.
    if (!db2_->isActive() || (!adding_ && db2_->isEmpty()))
        return;
    // This check stands before the try block, so its abort is not reported a second time as an
    // "Error:". It also leaves before showCurrentItem, so the typed text and adding_ survive and
    // the operator can correct the name.
    const auto names = NormaliseItemNames(xNameA_->text(), xNameE_->text());
    if (!names)
        ShowErrorAbort(fx_->BiString(3), xNameA_);
    try {
        if (adding_) {
            // The new item goes to the current list, which is still the one Add was pressed on,
            // because openItems clears adding_ on a change of list.
            AddListItem(*db2_, kItemsProvider, currentListId(), *names);
            adding_ = false;
        } else {
            RenameListItem(*db2_, kItemsProvider, *names);
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error: ") + MessageOf(e));
    }
    showCurrentItem();
}

void TSetupList::RenameInGrid(const QString& field, const QString& text)
{
    // During an add the toolbar's Save belongs to the new item, so a rename from the grid is
    // ignored until the add is saved or cancelled.
    if (adding_ || !db2_->isActive() || db2_->isEmpty())
        return;
    // The rules apply to the pair of names, so the stored values are read first and only the typed
    // one is replaced. Typing "Leave" into Name_e sends the stored Name_a together with "Leave". A
    // field other than Name_a counts as Name_e; the constructor registers just these two.
    QString nameA = db2_->value(QStringLiteral("Name_a")).toString();
    QString nameE = db2_->value(QStringLiteral("Name_e")).toString();
    (field.compare(QStringLiteral("Name_a"), Qt::CaseInsensitive) == 0 ? nameA : nameE) = text;
    const auto names = NormaliseItemNames(nameA, nameE);
    if (!names)
        ShowErrorAbort(fx_->BiString(3), g2_);
    try {
        RenameListItem(*db2_, kItemsProvider, *names);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error: ") + MessageOf(e));
    }
    showCurrentItem();
}

void TSetupList::UndoClick()
{
    // The flag goes first, in step with the scroll handler, which refills the edits only when no
    // add is under way. Nothing was appended to db2_, so there is no row to cancel.
    adding_ = false;
    showCurrentItem();
}

void TSetupList::DeleteClick()
{
    // During an add the grid still stands on an existing item. Delete therefore means dropping the
    // new one, and the existing item is kept.
    if (adding_) {
        UndoClick();
        return;
    }
    if (!db2_->isActive() || db2_->isEmpty())
        return;
    const int itemId = db2_->value(QStringLiteral("Item_Id")).toInt();
    // The answer is the text of a refusal, and an empty one means the item is gone. A refusal
    // aborts here, before the rows are read again.
    const QString refusal = DeleteListItemOnServer(currentListId(), itemId);
    if (!refusal.isEmpty())
        ShowErrorAbort(refusal);
    // The deletion was made by ids and not through db2_, which still holds the row. The provider
    // is refreshed before the dataset, so that the rows are read from its new state.
    MethodAdminClient().RefreshProvider(kItemsProvider);
    RefreshRemoteDataSet(*db2_);
    showCurrentItem();
}

void ShowSetupList()
{
    // Passing a function instead of a window leaves it to ShowWorkWindow whether a new one is
    // built. The name is the same as the object name set in the constructor.
    ShowWorkWindow(QStringLiteral("SetupList"), [] { return new TSetupList; });
}

} // namespace prismara
