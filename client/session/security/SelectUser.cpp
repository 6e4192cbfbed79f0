/*
 * Shows groups and users as a tree in a modal dialog and hands the chosen id and name back to the
 * caller. The constructor builds the controls, loads the rows from the server into a data set and
 * then has the tree built from them. OK, or a double click, accepts only while a tree item is
 * current. The destructor closes the server provider that the load used.
 */
#include "client/session/security/SelectUser.h"

#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "framework/controls/FormParts.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Label.h"
#include "framework/controls/db/ClientDataSetSource.h"
#include "framework/controls/db/Tx11DbTreeView.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace prismara {

namespace {
// Opening and closing must use the same provider name, so both take it from here.
const QString kProvider = QStringLiteral("User_select");
} // namespace

TSelectUser::TSelectUser(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("SelectUser"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ds_ = new dataset::ClientDataSet(this);
    source_ = new ClientDataSetSource(ds_, this);

    auto* caption = NewCaptionStrip(this, QStringLiteral("PFCaption"), QStringLiteral("اختيار مجموعة - مستخدم"),
                                   QStringLiteral("Select Group - User"));

    tree_ = new Tx11dbTreeView(this);
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderHidden(true);
    // Parent_id links a row to the User_ID of the row above it, which gives the tree its levels.
    tree_->setFields(QStringLiteral("User_ID"), QStringLiteral("Parent_id"), QStringLiteral("User_Name"),
                     QStringLiteral("User_Name"));
    tree_->setDataSource(source_);

    const OkCancelRow okCancel = NewOkCancelRow(this);
    btnOk_ = okCancel.ok;
    btnCancel_ = okCancel.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(caption);
    layout->addWidget(tree_, 1);
    layout->addLayout(okCancel.layout);

    // Without a current item OK does nothing and the dialog stays open, so an accepted dialog had
    // a row chosen.
    connect(btnOk_, &QPushButton::clicked, this, [this] {
        if (tree_->currentItem())
            accept();
    });
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The double click goes through the OK button, so the same test for a current item applies.
    connect(tree_, &QTreeWidget::itemDoubleClicked, btnOk_, &QPushButton::click);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("اختيار مجموعة - مستخدم"));
    fx_->SetCaption_e(QStringLiteral("Select Group - User"));
    fx_->SetOptions(FoAutoCenter | FoSavePosition);
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    resize(320, 380);

    // The condition keeps rows with an id of zero or less out of the tree.
    OpenRemoteDataSet(*ds_, kProvider, QStringLiteral("Select User_id, Parent_id, User_name From secUsers "
                                                      "Where User_ID > 0"),
                      true);
    // The tree is built after the load, when the data set has its rows.
    tree_->rebuild();
}

// Closing the provider calls the server and may throw. An exception leaving a destructor would end
// the program, so it is swallowed here, and without a connection the call is skipped.
TSelectUser::~TSelectUser()
{
    try {
        if (client::DM().Connected())
            MethodAdminClient().CloseProvider(kProvider);
    } catch (...) {
    }
}

int TSelectUser::SelectedId() const
{
    return Tx11dbTreeView::idOf(tree_->currentItem());
}

// The name comes from the current record of the data set, while SelectedId reads the tree item. A
// closed or empty data set gives an empty string.
QString TSelectUser::SelectedName() const
{
    return ds_->isActive() && !ds_->isEmpty() ? ds_->value(QStringLiteral("User_name")).toString() : QString();
}

// On cancel UserId keeps its old value, but UserName has already been cleared.
bool SelectUser(int& UserId, QString& UserName)
{
    UserName.clear();
    TSelectUser form(QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return false;
    UserId = form.SelectedId();
    UserName = form.SelectedName();
    return true;
}

} // namespace prismara
