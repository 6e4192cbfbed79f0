/*
 * Runs card printing for the entry form: a hidden chooser lists the designs, a pane shows the
 * current record's card, and both draw on one set of design rows. The path to the printer goes
 * from the chooser through emitPrint and the printRequested signal to the form, which calls
 * PrintChosen with its selected keys. Both the print and the preview get their design from
 * CurrentDesign and fill it from the store's data rows. PrintChosen walks those same rows, so it
 * holds the preview off through previewAllowed_ until they are reloaded and back in place.
 */
#include "client/records/printing/EntryCardPrinting.h"

#include "client/carddesign/CardPrintFill.h"
#include "client/records/entry/RecordStore.h"
#include "client/records/printing/CardPrintService.h"
#include "client/records/printing/CardReportCache.h"
#include "client/records/printing/OperatorPrintPort.h"
#include "client/session/DataModule.h"
#include "client/session/ServerProxies.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportRender.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace prismara {

namespace {

// The design of the rows' current row, ready to fill, or nothing.
std::optional<CardPrintDesign> CurrentDesign(dataset::ClientDataSet& rows, int tableId, bool useDefault,
                                              const QString& tableName, const QStringList& colorFields)
{
    // An empty path from a failed preparation needs no check here, since LoadCardPrintDesign
    // answers it with nothing.
    const QString file = PrepareCardReportFile(rows, tableId, useDefault);
    auto design = LoadCardPrintDesign(rows, file);
    if (design) {
        // The cached file and its row supply neither of these two. Without the fetcher stored-file
        // pictures stay empty, and without the field list no memo takes its colour from its text.
        design->FetchStoredFile = ServerStoredFileFetcher(tableName);
        design->ColorFields = colorFields;
    }
    return design;
}

} // namespace

// The widgets are children of the form and are deleted with it. Only the design rows are owned
// here, through the unique_ptr.
EntryCardPrinting::EntryCardPrinting(QWidget* form, RecordStore& store)
    : QObject(form), form_(form), store_(store), designRows_(std::make_unique<dataset::ClientDataSet>())
{
    preview_ = new QLabel(form);
    preview_->setObjectName(QStringLiteral("frxPreview1"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumWidth(260);
    preview_->setFrameShape(QFrame::StyledPanel);

    cbPreview_ = new QCheckBox(LangText(QStringLiteral("معاينة قبل الطباعة"), QStringLiteral("Preview before print")), form);
    cbPreview_->setObjectName(QStringLiteral("cbPreview"));

    auto* chooser = new QFrame(form);
    chooser->setObjectName(QStringLiteral("pnl4"));
    chooser->setFrameShape(QFrame::Panel);
    chooser->setFrameShadow(QFrame::Raised);
    chooser->setAutoFillBackground(true);
    chooser_ = chooser;
    auto* column = new QVBoxLayout(chooser);
    auto* title = new QLabel(LangText(QStringLiteral("اختر التصميم"), QStringLiteral("Select Rep")), chooser);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    designList_ = new QTableWidget(0, 2, chooser);
    designList_->setObjectName(QStringLiteral("GValueList"));
    designList_->setHorizontalHeaderLabels({QStringLiteral("#"), LangText(QStringLiteral("الاسم"), QStringLiteral("Name"))});
    designList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    designList_->setSelectionMode(QAbstractItemView::SingleSelection);
    designList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    designList_->verticalHeader()->hide();
    designList_->horizontalHeader()->setStretchLastSection(true);
    designList_->setColumnWidth(0, 40);
    column->addWidget(designList_, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new Tx11BitBtn(chooser);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setCaptions(QStringLiteral("موافق"), QStringLiteral("Ok"));
    ok->setText(LangText(QStringLiteral("موافق"), QStringLiteral("Ok")));
    auto* cancel = new Tx11BitBtn(chooser);
    cancel->setObjectName(QStringLiteral("btnCancelRep"));
    cancel->setCaptions(QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    cancel->setText(LangText(QStringLiteral("إلغاء"), QStringLiteral("Cancel")));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    chooser->resize(320, 220);
    chooser->hide();
    connect(cancel, &QPushButton::clicked, this, [this] { ShowReportChooser(QString(), false); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), chooser);
    // Escape closes the chooser only while the focus is inside it; elsewhere in the form the key
    // is left alone.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { ShowReportChooser(QString(), false); });
    // "Ok" and a double-click print; the form supplies the selection.
    connect(ok, &QPushButton::clicked, this, [this] { emitPrint(); });
    connect(designList_, &QTableWidget::cellDoubleClicked, this, [this] { emitPrint(); });
}

// Defined here, where ClientDataSet is a complete type, because the unique_ptr needs that to
// delete it and the header only declares the class.
EntryCardPrinting::~EntryCardPrinting() = default;

dataset::ClientDataSet& EntryCardPrinting::DesignRows()
{
    // No design yet: one may have been made in the designer since.
    if (!designRows_->isActive() || designRows_->recordCount() == 0)
        OpenEntryDesignRows(*designRows_, store_.tableId());
    return *designRows_;
}

void EntryCardPrinting::ForgetDesigns()
{
    if (designRows_->isActive())
        designRows_->close();
}

void EntryCardPrinting::ShowReportChooser(const QString& mode, bool visible, QWidget* anchor)
{
    mode_ = mode;
    // Closing the rows is what makes DesignRows read them from the server again. Hiding skips
    // this, so the rows PrintChosen is about to use stay as they were listed.
    if (visible && designRows_->isActive())
        designRows_->close();
    auto& rows = DesignRows();
    if (visible) {
        designList_->setRowCount(0);
        // Record numbers start at 1 and list rows at 0, so list row 0 shows record 1. PrintChosen
        // relies on this order when it turns the chosen row back into a record, so the list must
        // not be sorted or filtered on its own.
        for (int i = 1; i <= rows.recordCount(); ++i) {
            rows.setRecNo(i);
            const int r = designList_->rowCount();
            designList_->insertRow(r);
            designList_->setItem(r, 0, new QTableWidgetItem(rows.value(QStringLiteral("Rep_ID")).toString()));
            designList_->setItem(r, 1, new QTableWidgetItem(rows.value(QStringLiteral("Report_Name")).toString()));
        }
        // With the first design selected, "Ok" has a choice to work with from the start.
        if (designList_->rowCount() > 0)
            designList_->selectRow(0);
        if (anchor) {
            const QPoint at = anchor->mapTo(form_, QPoint(0, anchor->height()));
            int left = at.x();
            // In a right-to-left form the right edges line up instead. An anchor at 500, 80 wide,
            // with a chooser 320 wide gives 500 + 80 - 320 = 260.
            if (form_->layoutDirection() == Qt::RightToLeft)
                left = at.x() + anchor->width() - chooser_->width();
            // Keeps the chooser inside the form's width: in a form 800 wide its left edge ends at
            // 480 at most. The inner max keeps the upper bound from going below 0 in a form
            // narrower than the chooser, since std::clamp needs ordered bounds.
            chooser_->move(std::clamp(left, 0, std::max(0, form_->width() - chooser_->width())), at.y());
        }
        chooser_->raise();
        chooser_->show();
        designList_->setFocus();
    } else {
        chooser_->hide();
    }
}

void EntryCardPrinting::emitPrint()
{
    // In any other mode "Ok" and a double-click do nothing, and the chooser stays open.
    if (mode_ == QStringLiteral("print"))
        emit printRequested();
}

void EntryCardPrinting::PrintChosen(const QList<double>& selectedKeys)
{
    auto& rows = DesignRows();
    // Read before the chooser is hidden, and checked afterwards: currentRow is -1 when the list
    // has no current row.
    const int chosen = designList_->currentRow();
    ShowReportChooser(QString(), false);
    if (chosen < 0 || chosen >= rows.recordCount())
        return;
    rows.setRecNo(chosen + 1);
    auto& data = store_.data();
    if (data.recordCount() == 0)
        return;
    QList<double> keys = selectedKeys;
    // One selected key is replaced by the current record's, so a single card is for the record on
    // screen.
    if (keys.size() < 2)
        keys = {data.value(QStringLiteral("AutoNo")).toDouble()};
    const auto design = CurrentDesign(rows, store_.tableId(), false, store_.tableName(), colorFields_);
    if (!design)
        return;  // a design that cannot be loaded prints nothing
    // Remembered because the reload below replaces the rows; the key finds the record again where
    // a row number might not.
    const QVariant current = data.value(QStringLiteral("AutoNo"));
    // PrintCards moves the data rows from key to key, and a refresh in between would put those
    // cards in the pane.
    previewAllowed_ = false;
    OperatorPrintPort port(form_, cbPreview_->isChecked(), store_.tableName());
    const CardPrintOutcome outcome = PrintCards(MethodAdminClient(), store_.tableName(), *design, data, keys, port);
    // The server raised the counts: show them, the printed records kept.
    try {
        // Built from all the keys asked for, not from outcome.Printed, so records that were not
        // printed are kept in the reload too.
        QList<qint64> printed;
        for (double key : keys)
            printed << qint64(key);
        store_.reloadKeeping(printed);
        data.locate(QStringLiteral("AutoNo"), {current});
    } catch (const std::exception& e) {
        // A failed reload is only logged: the preview must still be switched on again and the
        // print outcome still shown.
        WriteLogLine(QStringLiteral("update print count:") + QString::fromUtf8(e.what()));
    }
    // Has to come before the refresh, which returns at once while the flag is false.
    previewAllowed_ = true;
    RefreshCardPreview();
    // Tested before ok() because a refusal also fills Error, and the operator should get the
    // permission text for it.
    if (outcome.Refused)
        ShowError(RecordNoPermissionText());
    else if (!outcome.ok())
        ShowError(QStringLiteral(" print Error:") + outcome.Error);
}

void EntryCardPrinting::RefreshCardPreview()
{
    if (!previewAllowed_)
        return;
    try {
        auto& data = store_.data();
        auto& rows = DesignRows();
        if (data.recordCount() == 0 || rows.recordCount() == 0) {
            preview_->clear();
            return;
        }
        // This moves the design rows to the default design. The chooser's choice is not lost by
        // it, as PrintChosen sets the record number itself.
        const auto design = CurrentDesign(rows, store_.tableId(), true, store_.tableName(), colorFields_);
        if (!design) {
            preview_->clear();
            return;
        }
        const report::PreparedReport card = FillCard(*design, data, [](const QString& line) { WriteLogLine(line); });
        if (card.Pages.empty()) {
            preview_->clear();
            return;
        }
        const QImage page = report::renderPageImage(card.Pages.front(), 96);
        // Leaves a small margin and never scales into less than 40 by 40. A pane of 260 by 30
        // gives 252 by 22, which is raised to 252 by 40; the card keeps its proportions within
        // that.
        const QSize room = preview_->size() - QSize(8, 8);
        preview_->setPixmap(QPixmap::fromImage(page).scaled(room.expandedTo(QSize(40, 40)), Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation));
    } catch (const std::exception& e) {
        // The card of the record before must not stay in the pane.
        preview_->clear();
        WriteLogLine(QStringLiteral("RefreshCardPreview:") + QString::fromUtf8(e.what()));
    }
}

// Leaves previewAllowed_ alone, so the next allowed refresh fills the pane again.
void EntryCardPrinting::ClearCardPreview()
{
    preview_->clear();
}

} // namespace prismara
