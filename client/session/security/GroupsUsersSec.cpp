/*
 * Shows the groups and users of secUsers as a tree and runs the commands that add, delete, modify
 * and log them. One dataset feeds the tree through a data source, and the handlers read the
 * selected record from the dataset's current row. Both ways into the task menu go through
 * PrepareTaskMenu, which hides commands that do not fit the selection or the current user's
 * rights. The handlers check those rights again, as they are public and can be called without the
 * menu. After a stored change the rows are read again and the earlier selection is restored where
 * possible.
 */
#include "client/session/options/SetupOptions.h"
#include "client/session/security/GroupsUsersSec.h"

#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "client/session/security/AccountEditors.h"
#include "client/session/security/SecurityRules.h"
#include "client/session/userlog/UserLog.h"
#include "framework/controls/FormParts.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Label.h"
#include "framework/controls/db/ClientDataSetSource.h"
#include "framework/controls/db/Tx11DbTreeView.h"
#include "framework/core/Language.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace prismara {

namespace {

const QString kProvider = QStringLiteral("SecUser2");
const QString kWhere = QStringLiteral("GroupsUsersSec");

// An RpcError carries its text as a QString, which is taken as it is; for other exceptions what()
// is read as UTF-8.
QString MessageOf(const std::exception& e)
{
    if (auto* rpcError = dynamic_cast<const rpc::RpcError*>(&e))
        return rpcError->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TGroupsUsersSec::TGroupsUsersSec(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GroupsUsersSec"));
    ds_ = new dataset::ClientDataSet(this);
    source_ = new ClientDataSetSource(ds_, this);

    // The doubled ampersand is Qt's way to write a literal & where a single one would mark a
    // mnemonic. The form caption further down uses a single one.
    caption_ = NewCaptionStrip(this, QStringLiteral("PFCaption"), QStringLiteral("المجموعات والمستخدمين"),
                               QStringLiteral("Groups && Users"));

    tree_ = new Tx11dbTreeView(this);
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderHidden(true);
    // Parent_id refers to the User_ID of another row, which is what nests users under their group.
    tree_->setFields(QStringLiteral("User_ID"), QStringLiteral("Parent_id"), QStringLiteral("User_Name"),
                     QStringLiteral("User_Name"));
    tree_->setDataSource(source_);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);

    taskM_ = new QMenu(this);
    taskM_->setObjectName(QStringLiteral("TaskM"));
    // The name given here is the key for both Action() and the bilingual captions, so it must stay
    // the same in all these places. The English text is only a start until ApplyCaptions runs.
    auto addAction = [this](const char* name, const QString& arabic, const QString& english,
                            void (TGroupsUsersSec::*handler)()) {
        QAction* a = taskM_->addAction(english);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, GuardedSlot(kWhere, [this, handler] { (this->*handler)(); }));
        fx_->BiMenuItems().Add(QLatin1String(name), arabic, english);
    };
    // The form helper must exist before the first addAction call, because the lambda reads fx_
    // when it runs, not when it is defined.
    fx_ = new Tx11Form(this);
    addAction("mAddGroup", QStringLiteral("إضافة مجموعة"), QStringLiteral("Add group"), &TGroupsUsersSec::AddGroupClick);
    addAction("mAddUser", QStringLiteral("إضافة مستخدم"), QStringLiteral("Add user"), &TGroupsUsersSec::AddUserClick);
    addAction("mDelete", QStringLiteral("حذف"), QStringLiteral("Delete"), &TGroupsUsersSec::DeleteClick);
    addAction("mModify", QStringLiteral("تعديل"), QStringLiteral("Modify"), &TGroupsUsersSec::ModifyClick);
    addAction("mLog", QStringLiteral("السجل"), QStringLiteral("Log"), &TGroupsUsersSec::LogClick);

    btnTask_ = new Tx11BitBtn(this);
    btnTask_->setObjectName(QStringLiteral("btnTask"));
    btnTask_->setCaptions(QStringLiteral("مهام"), QStringLiteral("Task"));
    btnTask_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Return));
    btnOptions_ = new Tx11BitBtn(this);
    btnOptions_->setObjectName(QStringLiteral("x11BitBtn1"));
    btnOptions_->setCaptions(QStringLiteral("خيارات"), QStringLiteral("Options"));
    btnClose_ = new Tx11BitBtn(this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setCaptions(QStringLiteral("إغلاق"), QStringLiteral("Close"));
    btnClose_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));

    auto* bar = new QHBoxLayout;
    bar->addWidget(btnTask_);
    bar->addWidget(btnOptions_);
    bar->addStretch();
    bar->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(caption_);
    layout->addWidget(tree_, 1);
    layout->addLayout(bar);

    connect(btnTask_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] {
        PrepareTaskMenu();
        // The menu is placed at the button's lower edge, on the side where reading starts. For a
        // button 90 wide and 28 high that is point (0, 28) left to right and (90, 28) right to
        // left.
        const QPoint at = btnTask_->mapToGlobal(
            QPoint(layoutDirection() == Qt::RightToLeft ? btnTask_->width() : 0, btnTask_->height()));
        taskM_->popup(at);
    }));
    connect(tree_, &QWidget::customContextMenuRequested, this, GuardedSlot(kWhere, [this](const QPoint& pos) {
        PrepareTaskMenu();
        // Qt reports the position of a scroll area's context menu in viewport coordinates, so the
        // viewport has to map it, not the tree.
        taskM_->popup(tree_->viewport()->mapToGlobal(pos));
    }));
    connect(btnOptions_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { OptionsClick(); }));
    connect(btnClose_, &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });

    fx_->SetCaption_a(QStringLiteral("المجموعات والمستخدمين"));
    fx_->SetCaption_e(QStringLiteral("Groups & Users"));
    fx_->SetOptions(FoAutoCenter | FoSavePosition | FoSaveSize);
    // The numbers are the keys that the handlers pass to BiString, so renumbering a text means
    // changing its callers too.
    fx_->BiStrings().Add(1, QStringLiteral("هذه المجموعة تحتوي على مجموعات أو مستخدمين"),
                         QStringLiteral("This Group contain groups or users"));
    fx_->BiStrings().Add(2, QStringLiteral("سيتم حذف هذا السجل : "), QStringLiteral("This record will be deleted : "));
    fx_->BiStrings().Add(3, QStringLiteral("ليس لديك صلاحية للقيام بهذه المهمة"),
                         QStringLiteral("You don't have permission to do this task"));
    fx_->BiStrings().Add(4, QStringLiteral("لا يمكن حذف هذا السجل لوجود بيانات مرتبطة به"),
                         QStringLiteral("You can't delete this record it has related data"));
    fx_->BiStrings().Add(5, QStringLiteral("الرجاء اختيار مستخدم أو مجموعة أولاً."),
                         QStringLiteral("Please select user or group first."));
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    // This reads the form's language, so it has to follow SetLanguage and the addAction calls.
    fx_->BiMenuItems().ApplyCaptions(fx_->Language());
    resize(420, 460);

    OpenRemoteDataSet(*ds_, kProvider, QStringLiteral("Select User_id, Parent_id, User_name, Features, Op_Table "
                                                      "From secUsers Where User_ID > 0"),
                      true);
    tree_->rebuild();
    tree_->setFocus();
}

TGroupsUsersSec::~TGroupsUsersSec()
{
    try {
        if (client::DM().Connected())
            MethodAdminClient().CloseProvider(kProvider);
    } catch (...) {
    }
}

// Gives null for an unknown name. PrepareTaskMenu uses the result without a test, so its names
// must match those given to addAction.
QAction* TGroupsUsersSec::Action(const QString& name) const
{
    return taskM_->findChild<QAction*>(name);
}

// An item in the tree is not enough: selectedId and its companions read the dataset, which must be
// open and have rows.
bool TGroupsUsersSec::hasSelection() const
{
    return tree_->currentItem() && ds_->isActive() && !ds_->isEmpty();
}

int TGroupsUsersSec::selectedId() const { return ds_->value(QStringLiteral("User_id")).toInt(); }
int TGroupsUsersSec::selectedParentId() const { return ds_->value(QStringLiteral("Parent_id")).toInt(); }

// When the id is no longer in the tree, for instance after a delete, the first top-level node is
// chosen. An empty tree is left without a selection.
void TGroupsUsersSec::reselect(int id)
{
    if (!tree_->SelectNode(id) && tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
}

void TGroupsUsersSec::ReloadTree()
{
    // The id has to be read before close, since the current row is gone afterwards.
    const int id = hasSelection() ? selectedId() : 0;
    ds_->close();
    RefreshRemoteDataSet(*ds_);
    tree_->rebuild();
    reselect(id);
}

void TGroupsUsersSec::PrepareTaskMenu()
{
    // ShowErrorAbort does not return, so with nothing selected the callers never reach their
    // popup.
    if (!hasSelection())
        ShowErrorAbort(fx_->BiString(5));
    const TaskMenuItems items = TaskMenuFor(selectedIsUser(), CurrentUser);
    Action(QStringLiteral("mAddGroup"))->setVisible(items.addGroup);
    Action(QStringLiteral("mAddUser"))->setVisible(items.addUser);
    Action(QStringLiteral("mDelete"))->setVisible(items.remove);
    Action(QStringLiteral("mModify"))->setVisible(items.modify);
    Action(QStringLiteral("mLog"))->setVisible(items.log);
}

void TGroupsUsersSec::AddGroupClick()
{
    if (!CurrentUser.GGAdd)
        ShowErrorAbort(fx_->BiString(3));
    // No selection is needed, as a group has no parent. The tree is read again only when the
    // editor stored something.
    if (EditGroup(0))
        ReloadTree();
}

void TGroupsUsersSec::AddUserClick()
{
    if (!CurrentUser.GAddUser)
        ShowErrorAbort(fx_->BiString(3));
    // A user can only be added under a group, so a selected user is refused like a missing
    // selection.
    if (!hasSelection() || selectedIsUser())
        ShowErrorAbort(fx_->BiString(5));
    // The group's rights are the new user's starting rights: with group 12 and Features 5 selected
    // this calls EditUser(0, 12, 5).
    if (EditUser(0, selectedId(), ds_->value(QStringLiteral("Features")).toInt()))
        ReloadTree();
}

// The checks go from local to remote: right, selection, child nodes, then the server's answer on
// related data. The user is asked to confirm only when all of them have passed.
void TGroupsUsersSec::DeleteClick()
{
    if (!CurrentUser.GDeleteUser)
        ShowErrorAbort(fx_->BiString(3));
    if (!hasSelection())
        ShowErrorAbort(fx_->BiString(5));
    const bool isGroup = !selectedIsUser();
    if (tree_->currentItem()->childCount() > 0)
        ShowErrorAbort(fx_->BiString(1));
    // Kept in a variable because deleteRecord below takes the row away, and the error path still
    // needs the id to select it again.
    const int id = selectedId();
    if (!UserSecurityClient().CanDeleteUser(id, isGroup)) {
        ShowError(fx_->BiString(4));
        return;
    }
    const QString name = ds_->value(QStringLiteral("User_name")).toString();
    if (!Sure(fx_->BiString(2) + QStringLiteral("\n") + name + QStringLiteral("\n"), false))
        return;
    // This removes the row only from the local dataset; ApplyRemoteDelta then sends the deletion
    // to the server.
    ds_->deleteRecord();
    try {
        ApplyRemoteDelta(*ds_, kProvider);
    } catch (const std::exception& e) {
        // The server kept the row: so does the tree.
        ds_->cancelUpdates();
        tree_->rebuild();
        reselect(id);
        ShowError(MessageOf(e));
        return;
    }
    ReloadTree();
}

void TGroupsUsersSec::ModifyClick()
{
    if (!CurrentUser.GEditPerm)
        ShowErrorAbort(NoPermissionText());
    if (!hasSelection())
        ShowErrorAbort(fx_->BiString(5));
    // The parent id tells the two editors apart: above 0 it is a user, otherwise a group. The last
    // 0 stands in for the group's features, which only a new user needs.
    const bool changed = selectedIsUser() ? EditUser(selectedId(), selectedParentId(), 0) : EditGroup(selectedId());
    if (changed)
        ReloadTree();
}

void TGroupsUsersSec::LogClick()
{
    if (!CurrentUser.GViewUserLog)
        ShowErrorAbort(NoPermissionText());
    // Without a selection the log is opened with id 0 instead of being refused.
    ShowUserLog(hasSelection() ? selectedId() : 0);
}

void TGroupsUsersSec::OptionsClick()
{
    // The options need the same right as modifying an account.
    if (!CurrentUser.GEditPerm)
        ShowErrorAbort(NoPermissionText());
    ShowOptions();
}

void ShowUsersAndGroups()
{
    // The right is checked before any window is built, so a refused user causes no query for the
    // rows.
    if (!CanOpenSecurityWindow(CurrentUser))
        ShowErrorAbort(NoPermissionText());
    ShowWorkWindow(QString::fromLatin1(kSecurityWindowKind), [] { return new TGroupsUsersSec; });
}

} // namespace prismara
