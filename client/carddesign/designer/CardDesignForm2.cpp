/*
 * Runs the card design window: a table is picked, its design rows are listed, and the chosen row's
 * front and back are edited as widgets on two surfaces, then saved or previewed. The dataset rows_
 * holds the designs and its current record is the one being worked on; moving to another record
 * must be followed by afterRowChange, which resets the surfaces. The widgets themselves are the
 * working copy: CurrentDesign reads them back, and comparing that with the snapshot from markSaved
 * tells whether there are unsaved edits. loadedRepId_ records which row the surfaces stand for,
 * and saving is refused unless it matches the current row. Commands that replace the surfaces'
 * content call settleChanges first, so edits are offered for saving before they are lost.
 */
#include "client/carddesign/designer/CardDesignForm2.h"
#include "framework/skin/StyledForm.h"
#include "client/carddesign/CardPrintFill.h"
#include "client/carddesign/ComponentFitting.h"
#include "client/carddesign/DesignFormat.h"
#include "client/carddesign/DesignStore.h"
#include "client/carddesign/ElementKinds.h"
#include "client/carddesign/ImagePanel.h"
#include "client/carddesign/LabelPanel.h"
#include "client/carddesign/designer/AskForField.h"
#include "client/carddesign/designer/CardDetails.h"
#include "client/carddesign/designer/DesignSidePanel.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "client/session/pickers/SelectTable.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/FontMap.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRender.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

namespace {

// Both entry functions at the end pass this same kind to ShowWorkWindow, so they ask for the same
// sort of window.
const char kDesignerKind[] = "CardDesigner";
const QString kLayoutName = QStringLiteral("msh");

QString NoTableText()
{
    return BiDiText(QStringLiteral("اسم الجدول فارغ"), QStringLiteral("Table name is Empty"));
}

QString NoRightText()
{
    return BiDiText(QStringLiteral("ليس لديك صلاحية للقيام بهذه المهمة."),
                    QStringLiteral("You don't have permission to act this task."));
}

// The element widget a control belongs to (itself or an ancestor on a surface).
QWidget* ElementWidgetOf(QWidget* control)
{
    // The walk starts at the control itself, so an element widget and anything nested in it give
    // the same answer. Null means the control lies outside the elements.
    for (QWidget* w = control; w; w = w->parentWidget())
        if (qobject_cast<TImagePanel*>(w) || qobject_cast<TLabelPanel*>(w))
            return w;
    return nullptr;
}

// Edge alignments keep the element's own thickness and stretch it along the edge. On a 320 by 200
// surface an element 30 high with AlignBottom gets the geometry (0, 170, 320, 30). Any other align
// value leaves the geometry as it was.
void FillSurface(QWidget* element, const QWidget* surface, int align)
{
    const QSize s = surface->size();
    switch (align) {
    case AlignClient: element->setGeometry(0, 0, s.width(), s.height()); break;
    case AlignBottom: element->setGeometry(0, s.height() - element->height(), s.width(), element->height()); break;
    case AlignLeft: element->setGeometry(0, 0, element->width(), s.height()); break;
    case AlignRight: element->setGeometry(s.width() - element->width(), 0, element->width(), s.height()); break;
    default: break;
    }
}

} // namespace

// The order matters: build makes the surfaces that EnableSideFitting hands to the fitting objects,
// and markSaved reads the finished widgets so that the empty designer counts as unmodified.
TCardDesignForm2::TCardDesignForm2(QWidget* parent) : QWidget(parent), rows_(new dataset::ClientDataSet(this))
{
    setObjectName(QStringLiteral("TCardDesignForm2"));
    setWindowTitle(BiDiText(QStringLiteral("تصميم البطاقة"), QStringLiteral("Card Design")));
    setLayoutDirection(QApplication::layoutDirection());
    build();
    for (int side = 0; side < 2; ++side)
        fitting_[std::size_t(side)] = new TFormComponent_Fitting(this);
    EnableSideFitting(CardSideId::Front, true);
    EnableSideFitting(CardSideId::Back, true);
    markSaved();
    AttachStyledForm(this, QStringLiteral("تصميم البطاقة"), QStringLiteral("Card Design"), FoSavePosition | FoSaveSize);
}

TCardDesignForm2::~TCardDesignForm2() = default;

// Finds a button by its object name; build uses it to wire up buttons it created from a table
// without keeping pointers to them.
QPushButton* TCardDesignForm2::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

// Creates the widgets first and connects them at the end, because the connections look the command
// buttons up by object name.
void TCardDesignForm2::build()
{
    auto* root = new QHBoxLayout(this);

    // The design list.
    auto* listColumn = new QVBoxLayout;
    auto* tableRow = new QHBoxLayout;
    tableEdit_ = new QLineEdit(this);
    tableEdit_->setObjectName(QStringLiteral("xTableName"));
    tableEdit_->setReadOnly(true);
    tableEdit_->setPlaceholderText(BiDiText(QStringLiteral("اختيار الجدول"), QStringLiteral("Table Select")));
    auto* chooseTable = new QPushButton(QStringLiteral("…"), this);
    chooseTable->setObjectName(QStringLiteral("btnTable"));
    tableRow->addWidget(tableEdit_, 1);
    tableRow->addWidget(chooseTable);
    listColumn->addLayout(tableRow);
    list_ = new QTableWidget(0, 2, this);
    list_->setObjectName(QStringLiteral("x60DBGrid1"));
    list_->setHorizontalHeaderLabels({QStringLiteral("#"), BiDiText(QStringLiteral("اسم التصميم"),
                                                                    QStringLiteral("Design  Name"))});
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setColumnWidth(0, 40);
    listColumn->addWidget(list_, 1);
    auto* listButtons = new QGridLayout;
    // The first column becomes the object name and must match the names used in the button() calls
    // below. With a mismatch the lookup gives null and the command is never connected.
    const struct {
        const char* name;
        const char* arabic;
        const char* english;
    } listCommands[] = {{"btncreate", "إضافة تصميم", "Add design"},
                        {"btnEdit", "تعديل التصميم", "Edit design"},
                        {"btnCopy", "نسخ التصميم", "Copy design"},
                        {"btnProperties", "خصائص التصميم", "Design properties"},
                        {"btnDelete", "حذف التصميم", "Delete design"}};
    int at = 0;
    for (const auto& c : listCommands) {
        auto* b = new QPushButton(BiDiText(QString::fromUtf8(c.arabic), QString::fromLatin1(c.english)), this);
        b->setObjectName(QString::fromLatin1(c.name));
        // Two buttons per row: the fifth one, at index 4, lands in row 2, column 0.
        listButtons->addWidget(b, at / 2, at % 2);
        ++at;
    }
    listColumn->addLayout(listButtons);
    auto* previewBox = new QGroupBox(BiDiText(QStringLiteral("معاينة"), QStringLiteral("Preview")), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    preview_ = new QLabel(previewBox);
    preview_->setObjectName(QStringLiteral("frxPreview1"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumSize(220, 150);
    previewLayout->addWidget(preview_);
    listColumn->addWidget(previewBox);
    root->addLayout(listColumn, 1);

    // Tool bar, side choice and the surfaces.
    auto* designColumn = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    // These names are also looked up below when the tool buttons are connected, so both places
    // have to change together.
    const struct {
        const char* name;
        const char* arabic;
        const char* english;
    } toolCommands[] = {{"x11BitBtn2", "إضافة حقل", "Add Field"},
                        {"btnSave", "حفظ التصميم", "Save Design"},
                        {"btnPreview", "معاينة", "Preview"},
                        {"BtnClear", "مسح المصمم", "Clear designer"},
                        {"btnClose", "إغلاق", "Close"}};
    for (const auto& c : toolCommands) {
        auto* b = new QPushButton(BiDiText(QString::fromUtf8(c.arabic), QString::fromLatin1(c.english)), this);
        b->setObjectName(QString::fromLatin1(c.name));
        tools->addWidget(b);
    }
    tools->addStretch();
    designColumn->addLayout(tools);
    auto* sideRow = new QHBoxLayout;
    frontButton_ = new QRadioButton(BiDiText(QStringLiteral("الوجه الأمامي"), QStringLiteral("Front side")), this);
    frontButton_->setObjectName(QStringLiteral("rbOnePage"));
    backButton_ = new QRadioButton(BiDiText(QStringLiteral("الوجه الخلفي"), QStringLiteral("Back side")), this);
    backButton_->setObjectName(QStringLiteral("rbTwoPages"));
    // Checked before the toggled signal is connected further down, so this does not call showSide
    // while the surfaces are still missing.
    frontButton_->setChecked(true);
    sideRow->addWidget(frontButton_);
    sideRow->addWidget(backButton_);
    sideRow->addStretch();
    designColumn->addLayout(sideRow);
    sideStack_ = new QStackedWidget(this);
    const char* surfaceNames[2] = {"Work", "work2"};
    // Index 0 is the front and 1 the back. The same index is used for the stack page, the panel,
    // the colour check box and the fitting object.
    for (int side = 0; side < 2; ++side) {
        auto* page = new QWidget(sideStack_);
        auto* pageLayout = new QVBoxLayout(page);
        auto* colorRow = new QHBoxLayout;
        auto* useColor = new QCheckBox(BiDiText(QStringLiteral("لون الخلفية"), QStringLiteral("Background Color")), page);
        auto* colorButton = new QToolButton(page);
        colorButton->setText(QStringLiteral("■"));
        colorButton->setEnabled(false);
        colorRow->addWidget(useColor);
        colorRow->addWidget(colorButton);
        colorRow->addStretch();
        pageLayout->addLayout(colorRow);
        auto* panel = new TDesignSidePanel(QString::fromLatin1(surfaceNames[side]), page);
        pageLayout->addWidget(panel, 1, Qt::AlignLeft | Qt::AlignTop);
        sides_[std::size_t(side)] = panel;
        useColor_[std::size_t(side)] = useColor;
        sideStack_->addWidget(page);
        // The colour button follows the check box: a colour can be picked only while the side uses
        // a background colour.
        connect(useColor, &QCheckBox::toggled, colorButton, &QToolButton::setEnabled);
        connect(colorButton, &QToolButton::clicked, this, [this, panel] {
            const QColor chosen = QColorDialog::getColor(panel->surface()->palette().color(QPalette::Window), this);
            // A cancelled colour dialog returns an invalid colour, and the surface then keeps the
            // one it has.
            if (chosen.isValid())
                panel->setSurfaceColor(chosen);
        });
        // Both surfaces carry the ruler menu.
        panel->surface()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(panel->surface(), &QWidget::customContextMenuRequested, this, [this, panel](const QPoint& pos) {
            QMenu menu;
            menu.addAction(BiDiText(QStringLiteral("إظهار المسطرة"), QStringLiteral("Show Ruler")), this, [this] {
                // The choice applies to both sides, whichever surface the menu was opened on.
                for (auto* s : sides_)
                    s->setRulersVisible(true);
            });
            menu.addAction(BiDiText(QStringLiteral("إخفاء المسطرة"), QStringLiteral("Hide Ruler")), this, [this] {
                for (auto* s : sides_)
                    s->setRulersVisible(false);
            });
            menu.exec(panel->surface()->mapToGlobal(pos));
        });
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(sideStack_);
    scroll->setWidgetResizable(true);
    designColumn->addWidget(scroll, 1);
    root->addLayout(designColumn, 3);

    connect(chooseTable, &QPushButton::clicked, this, GuardedSlot(objectName(), [this] { ChooseTableClick(); }));
    // fillingList_ is set while code moves the list's current cell, so that only a move by the
    // user selects another design. A negative row means that no cell is current.
    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (fillingList_ || row < 0)
            return;
        RunGuarded(objectName(), [&] { selectDesignRow(row); });
    });
    connect(list_, &QTableWidget::cellDoubleClicked, this,
            GuardedSlot(objectName(), [this] { DesignPropertiesClick(); }));
    connect(button(QStringLiteral("btncreate")), &QPushButton::clicked, this,
            GuardedSlot(objectName(), [this] { AddDesignClick(); }));
    connect(button(QStringLiteral("btnEdit")), &QPushButton::clicked, this,
            GuardedSlot(objectName(), [this] { EditDesignClick(); }));
    connect(button(QStringLiteral("btnCopy")), &QPushButton::clicked, this,
            GuardedSlot(objectName(), [this] { CopyDesignClick(); }));
    connect(button(QStringLiteral("btnProperties")), &QPushButton::clicked, this,
            GuardedSlot(objectName(), [this] { DesignPropertiesClick(); }));
    connect(button(QStringLiteral("btnDelete")), &QPushButton::clicked, this,
            GuardedSlot(objectName(), [this] { DeleteDesignClick(); }));
    connect(button(QStringLiteral("x11BitBtn2")), &QPushButton::clicked, this,
            GuardedSlot(objectName(), [this] { AddFieldClick(); }));
    connect(button(QStringLiteral("btnSave")), &QPushButton::clicked, this,
            GuardedSlot(objectName(), [this] { SaveDesignClick(); }));
    connect(button(QStringLiteral("btnPreview")), &QPushButton::clicked, this,
            GuardedSlot(objectName(), [this] { PreviewClick(); }));
    connect(button(QStringLiteral("BtnClear")), &QPushButton::clicked, this,
            GuardedSlot(objectName(), [this] { ClearClick(); }));
    connect(button(QStringLiteral("btnClose")), &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });
    // The two radio buttons exclude each other, so the front button's signal alone covers both
    // directions.
    connect(frontButton_, &QRadioButton::toggled, this, [this](bool front) {
        showSide(front ? CardSideId::Front : CardSideId::Back);
    });
}

void TCardDesignForm2::showSide(CardSideId side)
{
    (side == CardSideId::Front ? frontButton_ : backButton_)->setChecked(true);
    sideStack_->setCurrentIndex(int(side));
    // The handles float over the window: those of the hidden side would stay.
    for (TFormComponent_Fitting* fitting : fitting_)
        if (fitting)
            fitting->SetNodesVisible(false);
}

QWidget* TCardDesignForm2::surface(CardSideId side) const
{
    return sides_[std::size_t(side)]->surface();
}

// ---- The table and its designs

bool TCardDesignForm2::LoadTableDesigns(int tableId, const QString& tableName)
{
    // An empty name leaves the form as it was, with the former table and its designs still loaded.
    if (tableName.isEmpty())
        return false;
    // The bracketed name is not used here; the call is made for its check, which throws on a name
    // it does not accept. It runs before any member changes, so a refused name leaves the former
    // table loaded.
    try {
        BracketedTableName(tableName);
    } catch (const std::invalid_argument& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    tableId_ = tableId;
    tableName_ = tableName;
    tableEdit_->setText(tableName);
    // The dataset is closed before it is opened on the new table's rows. The list is filled next,
    // and afterRowChange then sets the surfaces to whichever record is current.
    rows_->close();
    OpenRemoteDataSet(*rows_, kDesignRowsProvider, DesignRowsSql(tableId), true);
    fillDesignList();
    afterRowChange();
    return rows_->isActive();
}

void TCardDesignForm2::ChooseTableClick()
{
    // Edits are settled before the picker opens, because LoadTableDesigns clears the surfaces
    // without asking.
    if (!settleChanges())
        return;
    int id = 0;
    QString name, customSql, schemaFile, lists, parentField;
    if (SelectTable(id, name, customSql, schemaFile, lists, parentField, false))
        LoadTableDesigns(id, name);
}

// Rebuilds the list from rows_ and puts the highlight back on the current record. An inactive
// dataset gives an empty list.
void TCardDesignForm2::fillDesignList()
{
    fillingList_ = true;
    // Record numbers start at 1 and list rows at 0, so record 3 is highlighted as row 2.
    const int current = rows_->isActive() ? rows_->recNo() - 1 : -1;
    list_->setRowCount(rows_->isActive() ? rows_->recordCount() : 0);
    const int idColumn = rows_->fieldIndex(QStringLiteral("Rep_ID"));
    const int nameColumn = rows_->fieldIndex(QStringLiteral("Report_Name"));
    for (int row = 0; row < list_->rowCount(); ++row) {
        list_->setItem(row, 0, new QTableWidgetItem(rows_->valueAt(row, idColumn).toString()));
        list_->setItem(row, 1, new QTableWidgetItem(rows_->valueAt(row, nameColumn).toString()));
    }
    if (current >= 0 && current < list_->rowCount())
        list_->setCurrentCell(current, 0);
    // Cleared only after the current cell is set; otherwise refilling the list would look like the
    // user choosing a design.
    fillingList_ = false;
}

// Makes a list row the current record. False means that the row does not exist or that the move
// was stopped because the edits were not settled; the dataset then stays on its old record.
bool TCardDesignForm2::selectDesignRow(int row)
{
    if (!rows_->isActive() || row < 0 || row >= rows_->recordCount())
        return false;
    // Choosing the record that is already current must not reach afterRowChange, which would clear
    // the surfaces.
    if (row == rows_->recNo() - 1)
        return true;
    if (!settleChanges()) {
        fillingList_ = true;
        // The user's click has already moved the highlight, so it is put back on the record that
        // is still being edited.
        list_->setCurrentCell(rows_->recNo() - 1, 0);
        fillingList_ = false;
        return false;
    }
    rows_->setRecNo(row + 1);
    fillingList_ = true;
    // Needed even after a click in the list: a save inside settleChanges refills the list, which
    // moves the highlight back to the record that was current at that moment.
    list_->setCurrentCell(row, 0);
    fillingList_ = false;
    afterRowChange();
    return true;
}

// Zero stands for no current design, and the commands test for it before they touch the row.
int TCardDesignForm2::currentRepId() const
{
    if (!rows_->isActive() || rows_->isEmpty())
        return 0;
    return rows_->value(QStringLiteral("Rep_ID")).toInt();
}

// Refills the list whether or not the id was found, so the highlight matches the dataset. The
// surfaces are left alone; callers go on to afterRowChange or a fresh load.
bool TCardDesignForm2::locateRep(int repId)
{
    const bool found = rows_->locate(QStringLiteral("Rep_ID"), {repId});
    fillDesignList();
    return found;
}

// Brings the surfaces and the bookkeeping in line with the record that is now current. Edits on
// the surfaces are dropped without a question, so they must be settled beforehand.
void TCardDesignForm2::afterRowChange()
{
    previewPages_.clear();
    ClearDesigner();
    assets_.clear();
    fixSurfacesToRow();
    // A row without a stored design is what the empty surfaces show.
    const bool empty = currentRepId() != 0 && rows_->isNull(QStringLiteral("Report"));
    // A new row with no stored report, say id 7, counts as loaded and can be saved straight away.
    // A row 8 that has a report gives 0 until loadCurrentDesign has run, which stops the blank
    // surfaces from being saved over it.
    loadedRepId_ = empty ? currentRepId() : 0;
    loaded_.clear();
    // The snapshot is taken after clearing and resizing, so that those steps are not taken for
    // edits by the user.
    markSaved();
    // With automatic loading on, a stored design opens as soon as its row is selected. Without it
    // the surfaces stay blank until the design is opened for editing or a command loads it.
    if (autoLoad_ && CurrentUser.Create_Edit_Report && !tableName_.isEmpty() && currentRepId() != 0 && !empty)
        loadCurrentDesign(false);
}

void TCardDesignForm2::fixSurfacesToRow()
{
    const bool has = currentRepId() != 0;
    // Without a current row both sizes are 0, and an empty column also converts to 0.
    auto value = [&](const char* column) { return has ? rows_->value(QString::fromLatin1(column)).toInt() : 0; };
    sides_[0]->fixSurfaceSize(value("frpwidth"), value("frpHieght"));
    sides_[1]->fixSurfaceSize(value("bpwidth"), value("bpHieght"));
}

// Replaces the surfaces with the stored design. With complain set, the reason for a read-only
// design is shown to the user.
bool TCardDesignForm2::loadCurrentDesign(bool complain)
{
    CardDesign design;
    ClearDesigner();
    if (!LoadDesignFromReport(*rows_, tableName_, design, complain)) {
        // Whatever the first reader put into the design before failing is removed, so the second
        // reader starts from an empty one.
        design.clear();
        LoadDesignFromPageReport(*rows_, kDesignRowsProvider, tableName_, design, complain);
    }
    showDesign(design);
    loadedRepId_ = currentRepId();
    loaded_.clear();
    // The widgets cannot carry the source and the read-only reason, so both are kept in loaded_.
    // designToSave adds them again, and the save checks read the reason from here.
    loaded_.Source = design.Source;
    loaded_.ReadOnlyReason = design.ReadOnlyReason;
    // The snapshot is read from the widgets rather than taken from the design, so a value that a
    // widget holds differently from the stored one does not count as an edit.
    markSaved();
    if (complain && !design.ReadOnlyReason.isEmpty())
        ShowMsg(design.ReadOnlyReason);
    return true;
}

// Only adds widgets; it does not remove those already there. The caller has to run ClearDesigner
// first or elements would appear twice.
void TCardDesignForm2::showDesign(const CardDesign& design)
{
    assets_.AssetFiles = design.AssetFiles;
    fixSurfacesToRow();
    const CardSide* sides[2] = {&design.Front, &design.Back};
    for (int side = 0; side < 2; ++side) {
        const CardSide& s = *sides[side];
        // The row's size was set just above and serves as the fallback; a size stored in the
        // design replaces it when its width is above zero.
        if (s.Size.isValid() && s.Size.width() > 0)
            sides_[std::size_t(side)]->fixSurfaceSize(s.Size.width(), s.Size.height());
        useColor_[std::size_t(side)]->setChecked(s.UseColor);
        if (s.UseColor && s.Color.isValid())
            sides_[std::size_t(side)]->setSurfaceColor(s.Color);
        // Taken by value because the side flags are rewritten: the list an element came from
        // decides its side, not the flags stored with it.
        for (TObject_Data element : s.Elements) {
            element.OnFront = side == 0;
            element.OnBack = side == 1;
            QWidget* parent = sides_[std::size_t(side)]->surface();
            QWidget* w = nullptr;
            if (IsPictureKind(element.Kind)) {
                auto* panel = new TImagePanel(parent);
                panel->setElement(element);
                w = panel;
            } else {
                auto* label = new TLabelPanel(parent);
                label->setElement(element);
                w = label;
            }
            w->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(w, &QWidget::customContextMenuRequested, this,
                    [this, w](const QPoint& pos) { elementMenu(w, w->mapToGlobal(pos)); });
            w->show();
        }
        // Fitting is started again once the side's elements exist, since ClearDesigner had
        // switched it off.
        EnableSideFitting(CardSideId(side), true);
    }
}

// Reads the design back from the widgets, without the source and the read-only reason. Elements
// follow the order of the surface's children, which Qt changes when a widget is raised or lowered,
// so stacking is part of the result.
CardDesign TCardDesignForm2::CurrentDesign() const
{
    CardDesign design;
    design.AssetFiles = assets_.AssetFiles;
    CardSide* sides[2] = {&design.Front, &design.Back};
    for (int side = 0; side < 2; ++side) {
        CardSide& s = *sides[side];
        const TDesignSidePanel* panel = sides_[std::size_t(side)];
        s.Size = panel->surface()->size();
        s.UseColor = useColor_[std::size_t(side)]->isChecked();
        // A colour counts only while its box is ticked. With the box off an invalid colour is
        // recorded, whatever the surface shows.
        s.Color = s.UseColor ? panel->surface()->palette().color(QPalette::Window) : QColor();
        for (QWidget* w : elementsOn(CardSideId(side))) {
            TObject_Data r;
            // ElementFromControl is not const because it can delete the widget. With false as the
            // last argument it only reads, so casting the const away changes nothing here.
            const_cast<TCardDesignForm2*>(this)->ElementFromControl(w, r, false);
            s.Elements.push_back(r);
        }
    }
    return design;
}

void TCardDesignForm2::markSaved()
{
    saved_ = CurrentDesign();
}

// This, not CurrentDesign, is what gets stored, since it also carries the source and the read-only
// reason kept from loading.
CardDesign TCardDesignForm2::designToSave() const
{
    CardDesign design = CurrentDesign();
    design.Source = loaded_.Source;
    design.ReadOnlyReason = loaded_.ReadOnlyReason;
    return design;
}

bool TCardDesignForm2::IsModified() const
{
    const CardDesign now = CurrentDesign();
    // The source and the read-only reason are left out because neither side of the comparison
    // holds them.
    return !(now.Front == saved_.Front && now.Back == saved_.Back && now.AssetFiles == saved_.AssetFiles);
}

// True means the caller may go on, either because there is nothing to save, the user declined, or
// the save worked. Declining leaves the edits on the surfaces, and the caller then replaces them
// or closes.
bool TCardDesignForm2::settleChanges()
{
    // A read-only design cannot be saved: its surfaces are only a view.
    if (loadedRepId_ == 0 || !loaded_.ReadOnlyReason.isEmpty() || !IsModified())
        return true;
    if (!SelectYes(BiDiText(QStringLiteral("في التصميم تغييرات لم تحفظ. هل تريد حفظها؟"),
                            QStringLiteral("The design has changes that are not saved. Save them?"))))
        return true;
    return SaveDesignClick();
}

// Callers ignore the return value and simply carry on, so the check depends on ShowErrorAbort not
// returning to this method.
bool TCardDesignForm2::requireTableAndRight()
{
    if (!CurrentUser.Create_Edit_Report)
        ShowErrorAbort(NoRightText());
    if (tableName_.isEmpty())
        ShowErrorAbort(NoTableText());
    return true;
}

// ---- Commands

void TCardDesignForm2::AddDesignClick()
{
    // Tested here as well so that a missing table is reported before a missing right;
    // requireTableAndRight checks them in the opposite order.
    if (tableName_.isEmpty())
        ShowErrorAbort(NoTableText());
    requireTableAndRight();
    if (!settleChanges())
        return;
    // Passed as 0 because there is no row yet. The dialog hands back the id, by which the row is
    // found after the refresh.
    int repId = 0;
    if (!EditCardDetails(tableId_, tableName_, repId))
        return;
    RefreshRemoteDataSet(*rows_);
    locateRep(repId);
    try {
        MethodAdminClient().UpdateLogUser(CurrentUser.User_id, 0, 4,
                                          QStringLiteral("Create Report Name : ") + tableName_, qint16(tableId_), 0);
    } catch (const std::exception& e) {
        // A failed log entry is only written to the local log; the design has been created by then
        // and stays.
        WriteLogLine(objectName() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    afterRowChange();
}

void TCardDesignForm2::EditDesignClick()
{
    requireTableAndRight();
    if (currentRepId() == 0)
        return;
    // loadCurrentDesign clears the surfaces, so edits are settled before the design is read again.
    if (!settleChanges())
        return;
    loadCurrentDesign(true);
}

void TCardDesignForm2::CopyDesignClick()
{
    requireTableAndRight();
    if (currentRepId() == 0)
        return;
    if (!settleChanges())
        return;
    int id = 0;
    QString name, customSql, schemaFile, lists, parentField;
    if (SelectTable(id, name, customSql, schemaFile, lists, parentField, false))
        CopyDesignTo(id, name);
}

// Copies the current design to a table, which may be another one, and leaves the form on that
// table with the copy selected. Returns the new id, or 0 when nothing was copied.
int TCardDesignForm2::CopyDesignTo(int targetId, const QString& targetName)
{
    requireTableAndRight();
    if (currentRepId() == 0 || targetName.isEmpty())
        return 0;
    // What the copy takes; backgrounds, the back orientation, the default
    // flag and the footer print flags stay with the original.
    static const char* const kCopied[] = {"Report_CRC", "frpwidth", "frpHieght", "bpwidth", "bpHieght", "Paper_type",
                                          "Duplex_type", "QR_Separator", "Report", "Logo_Pict", "Footer_Page1",
                                          "Footer_Page2"};
    // The values are gathered before the target table is loaded, because loading it closes rows_
    // and the source record is then gone. Missing and null columns are skipped and stay unset in
    // the copy.
    std::vector<std::pair<QString, QVariant>> kept;
    for (const char* column : kCopied) {
        const QString name = QString::fromLatin1(column);
        if (rows_->fieldIndex(name) >= 0 && !rows_->isNull(name))
            kept.emplace_back(name, rows_->value(name));
    }
    const QString copyName = CopyDesignName(rows_->value(QStringLiteral("Report_Name")).toString());
    const bool hasLogo = !rows_->isNull(QStringLiteral("Logo_Pict"));

    // The source design is put aside here; with loadedRepId_ at 0, settleChanges has nothing to
    // ask about.
    ClearDesigner();
    loadedRepId_ = 0;
    loaded_.clear();
    if (!LoadTableDesigns(targetId, targetName))
        return 0;
    int repId = 0;
    // The server decides whether this user may add designs; a refusal is
    // shown and leaves no half-made row behind.
    try {
        // Ids are numbered within one table, hence the filter on the target's Table_id. A design
        // is identified by both values together.
        repId = MethodAdminClient().Get_Next_ID(QStringLiteral("Table_Reports"), QStringLiteral("Rep_ID"),
                                                QStringLiteral("Table_id=%1").arg(targetId));
        rows_->append();
        rows_->setValue(QStringLiteral("Table_id"), targetId);
        rows_->setValue(QStringLiteral("Rep_ID"), repId);
        rows_->setValue(QStringLiteral("Report_Name"), copyName);
        for (const auto& [column, value] : kept)
            rows_->setValue(column, value);
        // The PrintLogo flag is not among the copied columns, so it is set here whenever the
        // original has a logo.
        if (hasLogo)
            rows_->setValue(QStringLiteral("PrintLogo"), 1);
        rows_->post();
        ApplyRemoteDelta(*rows_, kDesignRowsProvider);
    } catch (const std::exception& e) {
        // A failure before post leaves the new row open for editing, and cancel drops it. If post
        // had succeeded and sending failed, the row is already a pending change, which
        // cancelUpdates removes.
        if (rows_->state() != dataset::DataSetState::Browse)
            rows_->cancel();
        rows_->cancelUpdates();
        fillDesignList();
        afterRowChange();
        ShowError(objectName() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return 0;
    }
    // After the refresh the new row has to be located again, and afterRowChange then sets the
    // surfaces to it.
    RefreshRemoteDataSet(*rows_);
    locateRep(repId);
    afterRowChange();
    return repId;
}

void TCardDesignForm2::DesignPropertiesClick()
{
    requireTableAndRight();
    int repId = currentRepId();
    if (repId == 0)
        return;
    // The design is saved again below: edits not saved yet are asked about first.
    if (!settleChanges())
        return;
    // Remembered before the dialog and the refresh; it decides at the end whether there is a
    // report to build again.
    const bool stored = !rows_->isNull(QStringLiteral("Report"));
    if (stored && rows_->value(QStringLiteral("frpwidth")).toInt() == 0) {
        // A design stored without sizes gets them first, so the dialog shows them.
        loadCurrentDesign(false);
        // designToSave takes the sizes from the surfaces that were just loaded. A read-only design
        // is not written, so its row keeps the zero width.
        if (loaded_.ReadOnlyReason.isEmpty())
            SaveDesignToReport(*rows_, kDesignRowsProvider, tableName_, designToSave(), false);
    }
    if (!EditCardDetails(tableId_, tableName_, repId))
        return;
    RefreshRemoteDataSet(*rows_);
    locateRep(repId);
    try {
        MethodAdminClient().UpdateLogUser(CurrentUser.User_id, 0, 4,
                                          QStringLiteral("Create Report Name : ") + tableName_, qint16(tableId_), 0);
    } catch (const std::exception& e) {
        WriteLogLine(objectName() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    // Without a stored report there is nothing to rebuild; the blank surfaces only take on the
    // row's new sizes.
    if (!stored) {
        afterRowChange();
        return;
    }
    // Printing reads the stored report: it is built again with the row's new
    // sizes, orientation and duplex, so what prints is what the row says.
    loadCurrentDesign(true);
    // Loading let the size stored in the design win over the row. If the dialog changed the width
    // from 320 to 340, the surface is back at 320 after the load, and this call makes it 340
    // before the design is saved.
    fixSurfacesToRow();
    if (!loaded_.ReadOnlyReason.isEmpty())
        return;
    if (SaveDesignToReport(*rows_, kDesignRowsProvider, tableName_, designToSave(), true)) {
        markSaved();
        fillDesignList();
    }
}

void TCardDesignForm2::DeleteDesignClick()
{
    requireTableAndRight();
    if (currentRepId() == 0)
        return;
    // Edits are not offered for saving here, as they belong to the design that is about to go.
    if (!Sure(BiDiText(QStringLiteral("سيتم حذف التصميم "), QStringLiteral("Report will be deleted "))))
        return;
    ClearDesigner();
    // With no loaded row, nothing on the surfaces can later be taken for unsaved edits of the
    // deleted design.
    loadedRepId_ = 0;
    loaded_.clear();
    rows_->deleteRecord();
    try {
        ApplyRemoteDelta(*rows_, kDesignRowsProvider);
    } catch (const std::exception& e) {
        ShowError(objectName() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    fillDesignList();
    // Sets the surfaces to whichever record is current after the delete, or to none when the list
    // is empty.
    afterRowChange();
}

// Returns false when the store step fails; the earlier checks end the command with a message
// instead. settleChanges passes the result on, so a failed save also stops a change of row.
bool TCardDesignForm2::SaveDesignClick()
{
    requireTableAndRight();
    if (currentRepId() == 0)
        ShowErrorAbort(BiDiText(QStringLiteral("يجب إنشاء تصميم أولا"), QStringLiteral("You must Create design first")));
    // Protects a stored design that was never opened: for row 8 loadedRepId_ is still 0, and
    // saving would replace its report with blank surfaces.
    if (loadedRepId_ != currentRepId())
        ShowErrorAbort(BiDiText(QStringLiteral("افتح التصميم بزر \"تعديل التصميم\" قبل حفظه"),
                                QStringLiteral("Open the design with \"Edit design\" before saving it")));
    if (!loaded_.ReadOnlyReason.isEmpty())
        ShowErrorAbort(loaded_.ReadOnlyReason);
    if (!SaveDesignToReport(*rows_, kDesignRowsProvider, tableName_, designToSave(), true))
        return false;
    // Only after a successful save does the present state become the new baseline; after a failure
    // the edits still count as unsaved.
    markSaved();
    fillDesignList();
    return true;
}

void TCardDesignForm2::AddFieldClick()
{
    if (tableName_.isEmpty())
        return;
    if (currentRepId() == 0)
        ShowErrorAbort(BiDiText(QStringLiteral("يجب إنشاء تصميم أولا"), QStringLiteral("You must Create design first")));
    // A new element joins the row's design: load it first when the surfaces
    // do not hold it yet, so saving cannot drop what is stored.
    if (loadedRepId_ != currentRepId())
        loadCurrentDesign(false);
    TObject_Data record;
    InitElement(record, false);
    // The new element goes to the side whose button is checked. The buttons exclude each other, so
    // just one flag is set.
    record.OnFront = frontButton_->isChecked();
    record.OnBack = backButton_->isChecked();
    if (AskNewField(tableName_, record)) {
        placeNewElement(record);
        AddElement(record);
    }
}

// Changes only what still has its default value, so a width or position entered in the dialog is
// kept.
void TCardDesignForm2::placeNewElement(TObject_Data& record) const
{
    const TObject_Data defaults;
    const QWidget* side = surface(record.OnFront ? CardSideId::Front : CardSideId::Back);
    const QSize room = side->size();
    // A text as wide as it is, so that a caption shows whole.
    const std::optional<CardElementKind> kind = KindOfElement(record);
    if (kind && AbilitiesOf(*kind).drawsText && record.Width == defaults.Width) {
        // Measures with the first installed family that stands in for the named font, or with the
        // name itself when there is none.
        QFont font(report::installedFamiliesFor(record.FontName).value(0, record.FontName));
        font.setPointSize(record.FontSize);
        font.setBold(record.FontStyle & StyleBold);
        font.setItalic(record.FontStyle & StyleItalic);
        const QFontMetrics metrics(font);
        // A text 150 pixels wide gets 158, but only 100 on a surface 100 wide. The inner max keeps
        // the upper limit from falling below 20, which std::clamp requires.
        record.Width = std::clamp(metrics.horizontalAdvance(ElementLabelText(record)) + 8, 20, std::max(20, room.width()));
        // The height can only grow, so a taller element keeps its height.
        record.Height = std::max(record.Height, metrics.height() + 4);
    }
    // Each new element a step below and beside the one before, not on it.
    if (record.Left == defaults.Left && record.Top == defaults.Top) {
        // With two elements already on the side, the third is moved by 32 in both directions. The
        // clamp stops it at the surface's edge, and the max with 0 covers an element larger than
        // the surface.
        const int step = 16 * int(elementsOn(record.OnFront ? CardSideId::Front : CardSideId::Back).size());
        record.Left = std::clamp(defaults.Left + step, 0, std::max(0, room.width() - record.Width));
        record.Top = std::clamp(defaults.Top + step, 0, std::max(0, room.height() - record.Height));
    }
}

void TCardDesignForm2::ClearClick()
{
    // The row stays loaded and the snapshot is untouched, so clearing counts as an edit: it can be
    // saved, and leaving the row asks about it.
    if (Sure(BiDiText(QStringLiteral("سيتم مسح المصمم "), QStringLiteral("Current designer will be cleared "))))
        ClearDesigner();
}

// Renders the report stored in the row, filled with a record of the table. Edits not saved yet do
// not appear in it.
void TCardDesignForm2::PreviewClick()
{
    requireTableAndRight();
    if (currentRepId() == 0 || rows_->isNull(QStringLiteral("Report")))
        return;
    previewPages_.clear();
    preview_->clear();
    dataset::ClientDataSet record;
    // One record is enough to fill the card. The table name goes through BracketedTableName
    // because it becomes part of the SQL text.
    OpenRemoteDataSet(record, QStringLiteral("GeneralTable"),
                      QStringLiteral("select top 1 * From ") + BracketedTableName(tableName_), true);
    if (!record.isActive())
        return;
    record.first();
    report::TfrxReport stored;
    if (!report::loadReport(rows_->value(QStringLiteral("Report")).toByteArray(), stored))
        ShowErrorAbort(BiDiText(QStringLiteral("لا يمكن قراءة التصميم"), QStringLiteral("The design cannot be read")));
    UseCardPageSize(stored);  // the card as it prints
    ClientDataSetReportSource source(record, ClientDataSetReportSource::Rows::CurrentRecord);
    CardFillSources sources;
    sources.Assets = AssetBytesOfRow(*rows_);
    sources.FetchStoredFile = ServerStoredFileFetcher(tableName_);
    report::PrepareOptions options;
    options.bind(QStringLiteral("dbTable"), &source);
    // The sources are moved into the hook, so they must be complete before this line and are not
    // to be used after it.
    options.OnBeforePrint = CardBeforePrintHook(std::move(sources));
    const report::PreparedReport prepared = report::prepareReport(stored, options);
    for (const auto& page : prepared.Pages)
        previewPages_.push_back(report::renderPageImage(page, 96));
    // Page 0 is taken as the front and page 1 as the back. A report with a single page shows
    // nothing while the back side is selected.
    const std::size_t shown = frontButton_->isChecked() ? 0 : 1;
    if (shown < previewPages_.size())
        preview_->setPixmap(QPixmap::fromImage(previewPages_[shown]).scaled(
            preview_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// ---- Elements

QWidget* TCardDesignForm2::AddElement(TObject_Data record)
{
    // Turns a record into one or two widgets on its side. Null comes back when the kind is
    // unknown, no side is set, or a text has no caption.
    const std::optional<CardElementKind> kind = KindOfElement(record);
    if (!kind)
        return nullptr;
    // When both flags are set, the front wins.
    const bool front = record.OnFront;
    if (!record.OnFront && !record.OnBack)
        return nullptr;
    QWidget* parent = front ? surface(CardSideId::Front) : surface(CardSideId::Back);
    // Builds and shows a single widget. The lambda takes the record as it is at the moment of the
    // call, so name, kind and position have to be set beforehand.
    auto place = [&](const TObject_Data& r, bool picture) -> QWidget* {
        QWidget* w = nullptr;
        if (picture) {
            auto* panel = new TImagePanel(parent);
            panel->setElement(r);
            if (r.IsBackground || SameKind(r.Kind, ElementKindText::Background)) {
                FillSurface(panel, parent, AlignClient);
                // A background covers the whole surface, so it goes to the bottom of the stack;
                // otherwise it would hide the elements and take their mouse clicks.
                panel->lower();
            }
            FillSurface(panel, parent, r.Align);
            w = panel;
        } else {
            auto* label = new TLabelPanel(parent);
            label->setElement(r);
            w = label;
        }
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { elementMenu(w, w->mapToGlobal(pos)); });
        w->show();
        return w;
    };
    QWidget* made = nullptr;
    // Logo, footer and background get a fixed name, and their picture file is noted in assets_.
    // CurrentDesign reads the files from there, so a changed picture counts as an edit.
    auto setAsset = [&](DesignAsset asset) {
        record.Name = AssetElementName(asset);
        assets_.assetFile(asset) = record.PictureFile;
    };
    switch (*kind) {
    case CardElementKind::Logo:
        record.Kind = ElementKindText::Logo;
        // There is one logo entry for the whole card, while footers and backgrounds have one for
        // each side.
        setAsset(DesignAsset::Logo);
        made = place(record, true);
        break;
    case CardElementKind::Footer:
        record.Kind = ElementKindText::Footer;
        setAsset(front ? DesignAsset::FrontFooter : DesignAsset::BackFooter);
        made = place(record, true);
        break;
    case CardElementKind::Background:
        record.Kind = ElementKindText::Background;
        record.IsBackground = true;
        setAsset(front ? DesignAsset::FrontBackground : DesignAsset::BackBackground);
        made = place(record, true);
        break;
    case CardElementKind::TextOnly:
        record.Kind = ElementKindText::Text;
        record.Name.clear();
        if (!record.Caption.isEmpty())
            made = place(record, false);
        break;
    default: {
        // A caption becomes a text element of its own at the element's place;
        // a data field always starts at (70, 10), beside where a caption goes.
        const bool captioned = !record.Caption.isEmpty();
        if (captioned) {
            // Copied before the kind and position below are changed, so the caption keeps the
            // place the record came with.
            TObject_Data caption = record;
            caption.Name.clear();
            caption.Kind = ElementKindText::Text;
            caption.IsField = false;
            caption.IsTextOnly = true;
            caption.IsImage = caption.IsQR = caption.IsBarcode = false;
            place(caption, false);
            // The text now lives in its own widget; left in the record, it would be split off
            // again the next time this element is edited.
            record.Caption.clear();
        }
        record.Kind = KindTextOf(*kind);
        if (*kind == CardElementKind::Field) {
            // Replaces the position chosen by placeNewElement, which a data field therefore does
            // not keep.
            record.Left = 70;
            record.Top = 10;
        }
        // Only a data field is drawn as a label; the remaining kinds use the image panel. The
        // returned widget is the element itself, not its caption.
        made = place(record, *kind != CardElementKind::Field);
        break;
    }
    }
    EnableSideFitting(front ? CardSideId::Front : CardSideId::Back, true);
    return made;
}

// Fills the record from the element that the control belongs to, and with freeIt deletes that
// element, after which the caller's pointer must not be used. False means no element was found,
// and nothing is changed.
bool TCardDesignForm2::ElementFromControl(QWidget* control, TObject_Data& record, bool freeIt)
{
    QWidget* element = ElementWidgetOf(control);
    if (!element)
        return false;
    if (auto* panel = qobject_cast<TImagePanel*>(element))
        record = panel->element();
    else
        record = static_cast<TLabelPanel*>(element)->element();
    // The surface that holds the widget decides the side, so the flags are right even if the
    // stored element says otherwise.
    record.OnFront = element->parentWidget() == surface(CardSideId::Front);
    record.OnBack = element->parentWidget() == surface(CardSideId::Back);
    if (freeIt)
        delete element;
    return true;
}

// Returns a separate list, so a caller can delete the widgets while looping over it. Other
// children of the surface are left out.
std::vector<QWidget*> TCardDesignForm2::elementsOn(CardSideId side) const
{
    std::vector<QWidget*> elements;
    for (QObject* child : surface(side)->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && (qobject_cast<TImagePanel*>(w) || qobject_cast<TLabelPanel*>(w)))
            elements.push_back(w);
    return elements;
}

// An edit replaces the widget: the record is read, changed in the dialog, and built again through
// AddElement, so the same rules for kinds and captions apply as for a new element.
void TCardDesignForm2::EditElement(QWidget* element)
{
    TObject_Data record;
    if (!ElementFromControl(element, record, false))
        return;
    const std::optional<CardElementKind> kind = KindOfElement(record);
    if (kind)
        SetKindFlags(record, *kind);
    // The current picture of these three kinds is taken from assets_, where AddElement noted it,
    // so the dialog starts with the file in use.
    if (record.IsLogo)
        record.PictureFile = assets_.assetFile(DesignAsset::Logo);
    else if (record.IsBackground)
        record.PictureFile = assets_.assetFile(record.OnFront ? DesignAsset::FrontBackground : DesignAsset::BackBackground);
    else if (record.IsFooter)
        record.PictureFile = assets_.assetFile(record.OnFront ? DesignAsset::FrontFooter : DesignAsset::BackFooter);
    if (!AskEditField(tableName_, record))
        return;
    // Deleted only once the dialog was accepted; cancelling leaves the element as it was.
    delete element;
    AddElement(record);
}

void TCardDesignForm2::DeleteElement(QWidget* element)
{
    TObject_Data record;
    // The record is filled before the widget is deleted, so its side is still known when fitting
    // is restarted.
    if (ElementFromControl(element, record, true))
        EnableSideFitting(record.OnFront ? CardSideId::Front : CardSideId::Back, true);
}

void TCardDesignForm2::elementMenu(QWidget* element, const QPoint& globalPos)
{
    QMenu menu;
    menu.addAction(BiDiText(QStringLiteral("الخصائص"), QStringLiteral("Properities")), this,
                   GuardedSlot(objectName(), [this, element] { EditElement(element); }));
    menu.addAction(BiDiText(QStringLiteral("حذف"), QStringLiteral("Delete")), this,
                   [this, element] { DeleteElement(element); });
    // Raising and lowering also reorder the surface's children, and CurrentDesign reads its
    // elements in that order. The new stacking is therefore part of what gets saved.
    menu.addAction(BiDiText(QStringLiteral("إحضار للأمام"), QStringLiteral("Bring to Front")), element, &QWidget::raise);
    menu.addAction(BiDiText(QStringLiteral("إرسال للخلف"), QStringLiteral("Send to Back")), element, &QWidget::lower);
    menu.exec(globalPos);
}

// Empties both surfaces and the preview picture, but leaves assets_, loadedRepId_ and the snapshot
// alone. Callers that move to another design reset those themselves.
void TCardDesignForm2::ClearDesigner()
{
    for (int side = 0; side < 2; ++side) {
        for (QWidget* w : elementsOn(CardSideId(side)))
            delete w;
        EnableSideFitting(CardSideId(side), false);
        // Unticking the box also disables the colour button through their connection. The white
        // surface keeps the previous design's colour from showing through.
        useColor_[std::size_t(side)]->setChecked(false);
        sides_[std::size_t(side)]->setSurfaceColor(Qt::white);
    }
    preview_->clear();
}

// Starts a side's fitting afresh; called again whenever elements were added to or removed from the
// side. The handles stay hidden afterwards in either case.
void TCardDesignForm2::EnableSideFitting(CardSideId side, bool allowed)
{
    TFormComponent_Fitting* fitting = fitting_[std::size_t(side)];
    if (!fitting)
        return;
    RunGuarded(objectName(), [&] {
        fitting->StartFitting(kLayoutName, surface(side), false);
        fitting->FittingEnabled = allowed;
        fitting->KeepInside = true;
        fitting->SetNodesVisible(false);
    });
}

void TCardDesignForm2::closeEvent(QCloseEvent* event)
{
    bool goOn = true;
    RunGuarded(objectName(), [&] { goOn = settleChanges(); });
    // The window stays open when settleChanges reports that the edits could not be saved.
    if (!goOn) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// ---- Entries

namespace {
// Checked before a window is opened. It reports with a plain message and a false result, since the
// entry functions do not run inside a guarded slot.
bool HasDesignRight()
{
    if (CurrentUser.Create_Edit_Report)
        return true;
    ShowError(BiDiText(QStringLiteral("ليس لديك صلاحية للقيام بهذه المهمة"),
                       QStringLiteral("You have no premission to do this task")));
    return false;
}
} // namespace

void ShowCardDesigner()
{
    if (!HasDesignRight())
        return;
    ShowWorkWindow(QString::fromLatin1(kDesignerKind), [] { return new TCardDesignForm2; });
}

// Opens the designer on a given table. Without the right or a table name, no window is opened.
void ShowCardDesignerForTable(int tableId, const QString& tableName)
{
    if (!HasDesignRight() || tableName.isEmpty())
        return;
    auto* form = qobject_cast<TCardDesignForm2*>(
        ShowWorkWindow(QString::fromLatin1(kDesignerKind), [] { return new TCardDesignForm2; }));
    if (!form)
        return;
    // Must come before LoadTableDesigns, which reaches afterRowChange, where this setting is read;
    // set later, the first design would not open by itself.
    form->setAutoLoad(true);
    form->LoadTableDesigns(tableId, tableName);
}

} // namespace prismara
