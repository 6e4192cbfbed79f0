/*
 * Builds the dialog and its wiring in the constructor, but leaves the grid's columns, the SELECT
 * text and the meaning of a choice to the subclass. The subclass constructor sets up the columns
 * and calls finish; openRows can be called again with another SELECT. Ok and a double click share
 * one path through takeChoice, while Cancel goes straight to reject.
 */
#include "client/attendance/lists/PickDialogBase.h"

#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "framework/controls/FormParts.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Label.h"
#include "framework/grid/TsDBGridMod.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace prismara {

TPickDialogBase::TPickDialogBase(const QString& objectName, const QString& provider, const QString& captionA,
                                 const QString& captionE, QWidget* owner)
    : QDialog(owner), provider_(provider)
{
    setObjectName(objectName);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    db_ = new dataset::ClientDataSet(this);

    formCap_ = NewCaptionStrip(this, QStringLiteral("FormCap"), captionA, captionE);

    grid_ = new TsDBGridMod(this);
    grid_->setObjectName(QStringLiteral("GValueList"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);

    const OkCancelRow okCancel = NewOkCancelRow(this);
    btnOk_ = okCancel.ok;
    btnCancel_ = okCancel.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(formCap_);
    layout->addWidget(grid_, 1);
    layout->addLayout(okCancel.layout);

    const QString where = objectName;
    // takeChoice runs before accept, so the chosen values are set by the time the caller sees the
    // dialog accepted. If it throws, accept is not reached and the dialog stays open. The virtual
    // call is made only on a click, when the subclass is fully built.
    auto ok = [this] {
        takeChoice();
        accept();
    };
    connect(grid_, &QAbstractItemView::doubleClicked, this, GuardedSlot(where, ok));
    connect(btnOk_, &QPushButton::clicked, this, GuardedSlot(where, ok));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(captionA);
    fx_->SetCaption_e(captionE);
    fx_->SetOptions(FoAutoCenter | FoSaveSize | FoSavePosition);
}

TPickDialogBase::~TPickDialogBase()
{
    // An exception leaving a destructor would end the program, so a failed close is swallowed;
    // without a connection no call is tried.
    try {
        if (client::DM().Connected())
            MethodAdminClient().CloseProvider(provider_);
    } catch (...) {
    }
}

void TPickDialogBase::finish(int width, int height)
{
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
    resize(width, height);
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
}

void TPickDialogBase::openRows(const QString& selectText)
{
    db_->close();
    // A failed open leaves the dataset inactive instead of throwing, hence the check before
    // first().
    OpenRemoteDataSet(*db_, provider_, selectText, true);
    if (db_->isActive())
        db_->first();
}

} // namespace prismara
