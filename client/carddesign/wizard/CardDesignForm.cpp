/*
 * Builds the wizard window and carries out what its buttons do. Choosing a table comes first: it
 * fills the front, back and QR check lists from the table's columns and opens that table's design
 * rows in rows_. From then on the current record of rows_ is the shared state; the grid selects
 * it, and the flag boxes, pictures and preview are drawn from it. Creating a design reads the
 * controls into one options value, has the layout code generate a report from it, stores that as a
 * row and previews the row. Steps that change the set of rows refill the grid afterwards, because
 * the grid only holds copies of the row texts.
 */
#include "client/carddesign/wizard/CardDesignForm.h"
#include "framework/skin/StyledForm.h"

#include "client/carddesign/CardPrintFill.h"
#include "client/carddesign/designer/CardDesignForm2.h"
#include "client/carddesign/wizard/CardWizardStore.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "client/session/pickers/SelectTable.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "framework/core/IniSettings.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportPreview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {
namespace {

// Both literals are decoded as UTF-8 here, so callers can pass Arabic source text directly.
QString T(const char* arabic, const char* english)
{
    return LangText(QString::fromUtf8(arabic), QString::fromUtf8(english));
}

// Texts used by requireReady are functions rather than constants, so the language is looked up
// when the message is shown and not when the program starts.
QString TableNameEmptyText() { return T("اسم الجدول فارغ", "Table name is Empty"); }
QString NoRightText() { return T("ليس لديك صلاحية للقيام بهذه المهمة", "You don't have permission to act this task."); }

QListWidget* CheckList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setMinimumHeight(120);
    return list;
}

// Setting flags and check state makes the list emit itemChanged, so filling the front or back list
// also runs sideItemChanged. An unticked item is left as it is there, so the fill needs no guard.
void FillCheckList(QListWidget* list, const QStringList& names)
{
    list->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws no box for an item that has no check state, so the unticked state has to be set
        // explicitly.
        item->setCheckState(Qt::Unchecked);
    }
}

} // namespace

// Controls are built first and connected near the end, so the initial setChecked and setEnabled
// calls trigger none of the handlers. The order also matters for flags_, which must be complete
// before the loop that connects its boxes.
TCardDesignForm::TCardDesignForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CardDesignForm"));
    setWindowTitle(T("تقرير تصميم البطاقة", "Card Design Report"));
    setLayoutDirection(IsArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);

    tableName_Edit_ = new QLineEdit(this);
    tableName_Edit_->setObjectName(QStringLiteral("xTableName"));
    // The name changes only through ChooseTable, which keeps it in step with tableId_ and the
    // opened rows.
    tableName_Edit_->setReadOnly(true);
    auto* pick = new QToolButton(this);
    pick->setText(QStringLiteral("..."));
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel(T("اسم الجدول", "Table name"), this));
    tableRow->addWidget(tableName_Edit_, 1);
    tableRow->addWidget(pick);

    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("x11dbGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Report_Name")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setMinimumWidth(220);

    // These two exclude each other because they are radio buttons with the same parent. The second
    // means a back page in addition to the front one, so the front list stays enabled in both
    // cases.
    onePage_ = new QRadioButton(T("الوجه الأمامي", "Front side"), this);
    twoPages_ = new QRadioButton(T("الوجه الخلفي", "Back side"), this);
    onePage_->setChecked(true);
    front_ = CheckList(this, "cbOnePage");
    back_ = CheckList(this, "cbTwoPage");
    back_->setEnabled(false);
    auto* sides = new QGridLayout;
    sides->addWidget(onePage_, 0, 0);
    sides->addWidget(twoPages_, 0, 1);
    sides->addWidget(front_, 1, 0);
    sides->addWidget(back_, 1, 1);

    // "Report" tab.
    auto* reportTab = new QWidget(this);
    auto* form = new QFormLayout(reportTab);
    auto* sizeValidator = new QDoubleValidator(0, 9999, 1, this);
    // The C locale makes the point the decimal sign in any interface language, which is how
    // Options() parses the text again.
    sizeValidator->setLocale(QLocale::c());
    width_ = new QLineEdit(QStringLiteral("100"), reportTab);
    height_ = new QLineEdit(QStringLiteral("50"), reportTab);
    for (QLineEdit* edit : {width_, height_}) {
        // Four characters hold 100 or 85.5, for example, but not 100.5.
        edit->setMaxLength(4);
        edit->setValidator(sizeValidator);
    }
    form->addRow(T("العرض (مم)", "Width (mm)"), width_);
    form->addRow(T("الارتفاع (مم)", "Height(mm)"), height_);
    auto* portrait = new QRadioButton(T("طولي", "Portrait"), reportTab);
    landscape_ = new QRadioButton(T("عرضي", "Landscape"), reportTab);
    portrait->setChecked(true);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait);
    orientation->addWidget(landscape_);
    // The report tab holds three independent pairs of radio buttons under one parent. Without a
    // group for each pair, Qt would treat all six as one choice and ticking Landscape would clear
    // the arrangement.
    auto* orientationGroup = new QButtonGroup(reportTab);
    orientationGroup->addButton(portrait);
    orientationGroup->addButton(landscape_);
    form->addRow(orientation);
    header_ = new QLineEdit(QStringLiteral("Design Header"), reportTab);
    form->addRow(T("العنوان", "Header"), header_);
    auto* vertical = new QRadioButton(T("تسلسل عمودي", "Vertical sequential"), reportTab);
    horizontal_ = new QRadioButton(T("تسلسل أفقي", "Horizontal sequential"), reportTab);
    vertical->setChecked(true);
    auto* arrangement = new QHBoxLayout;
    arrangement->addWidget(vertical);
    arrangement->addWidget(horizontal_);
    auto* arrangementGroup = new QButtonGroup(reportTab);
    arrangementGroup->addButton(vertical);
    arrangementGroup->addButton(horizontal_);
    form->addRow(arrangement);
    duplex_ = new QComboBox(reportTab);
    // Options() casts the list index straight to report::DuplexMode, so this order must match the
    // order of that enum.
    duplex_->addItems({QStringLiteral("None"), QStringLiteral("Vertical"), QStringLiteral("Horizontal"),
                       QStringLiteral("Simplex")});
    form->addRow(T("الطباعة على الوجهين", "Duplex"), duplex_);
    qr_ = CheckList(reportTab, "cbQrFields");
    qr_->setMinimumHeight(80);
    form->addRow(T("حقول الرمز", "QR fields"), qr_);
    auto* qrFront = new QRadioButton(T("الرمز في الأمام", "QR in  Front"), reportTab);
    qrBack_ = new QRadioButton(T("الرمز في الخلف", "Qr in back"), reportTab);
    qrFront->setChecked(true);
    auto* qrSide = new QHBoxLayout;
    qrSide->addWidget(qrFront);
    qrSide->addWidget(qrBack_);
    auto* qrGroup = new QButtonGroup(reportTab);
    qrGroup->addButton(qrFront);
    qrGroup->addButton(qrBack_);
    form->addRow(qrSide);
    separator_ = new QLineEdit(QStringLiteral(";"), reportTab);
    form->addRow(T("فاصل الرمز", "QR Separator"), separator_);
    default_ = new QCheckBox(T("التقرير الافتراضي", "Default Report"), reportTab);
    default_->setObjectName(QStringLiteral("ckbDefault"));
    // Being in flags_ is what gets a box loaded by showRowState and written back on a click.
    flags_.insert(kDefaultDesignFlag, default_);
    form->addRow(default_);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(reportTab, T("التقرير", "Report"));
    // buildPhotosTab adds its own boxes to flags_, so it has to run before the loop below connects
    // them.
    tabs->addTab(buildPhotosTab(), T("الصور", "Photos"));
    // Each box writes its own column of the design row when clicked.
    for (auto it = flags_.cbegin(); it != flags_.cend(); ++it) {
        // The handler outlives the iterator, so it captures a copy of the column name.
        const QString column = it.key();
        QCheckBox* box = it.value();
        // The signal is clicked and not toggled: showRowState calls setChecked while loading a
        // row, and with toggled that would write the values straight back to the row.
        connect(box, &QCheckBox::clicked, this, GuardedSlot(QStringLiteral("ckbMouseDown"), [this, column](bool on) {
            try {
                SetDesignFlag(rows_, column, on);
            } catch (...) {
                // By now the click has already changed the box. Reloading the row puts the stored
                // value back on screen before the error goes on to the caller.
                showRowState();
                throw;
            }
        }));
    }

    preview_ = new report::ReportPreview(this);
    preview_->setObjectName(QStringLiteral("frxPreview1"));
    preview_->setMinimumSize(320, 200);

    auto* create = new QPushButton(T("إنشاء", "Create"), this);
    edit_ = new QPushButton(T("تعديل", "Edit"), this);
    connect(edit_, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Edit"), [this] { EditClick(); }));
    auto* previewButton = new QPushButton(T("معاينة", "Preview"), this);
    auto* remove = new QPushButton(T("حذف التقرير", "Delete Report"), this);
    auto* copy = new QPushButton(T("نسخ التقرير", "Copy Report"), this);
    auto* copyMenu = new QMenu(copy);
    copyMenu->addAction(T("نسخ الحالي إلى تقرير جديد", "Copy current to new report"), this,
                        GuardedSlot(QStringLiteral("Copy"), [this] { CopyCurrentClick(); }));
    copyMenu->addAction(T("نسخ تقرير من ملف إلى تقرير جديد", "Copy report from file  to new "), this, GuardedSlot(QStringLiteral("Copy"), [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.Fr3 *.fr3"));
        if (!file.isEmpty())
            CopyFromFileClick(file);
    }));
    // With a menu set, pressing the button opens the two copy actions, so it needs no click
    // handler of its own.
    copy->setMenu(copyMenu);
    auto* close = new QPushButton(T("إغلاق", "Close"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {create, edit_, previewButton, remove, copy})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* left = new QVBoxLayout;
    left->addLayout(tableRow);
    left->addWidget(grid_, 1);
    auto* middle = new QVBoxLayout;
    middle->addLayout(sides, 1);
    middle->addWidget(tabs, 2);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(middle, 2);
    body->addWidget(preview_, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(1100, 620);

    connect(pick, &QToolButton::clicked, this, [this] {
        int id = 0;
        QString name, customSql, schema, lists, parent;
        // Only the id and the name are used; the other outputs are there because SelectTable
        // requires them. Cancelling leaves the current table as it was.
        if (SelectTable(id, name, customSql, schema, lists, parent, false))
            ChooseTable(id, name);
    });
    // Switching to the front side only disables the back list. Its ticks stay and apply again when
    // the back side is chosen.
    connect(twoPages_, &QRadioButton::toggled, back_, &QWidget::setEnabled);
    // Both lists share one handler with the roles swapped, so the rule that a column sits on one
    // side holds whichever list is clicked.
    connect(front_, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { sideItemChanged(front_, back_, front_->row(item)); });
    connect(back_, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { sideItemChanged(back_, front_, back_->row(item)); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Grid rows count from 0 and records from 1, so grid row 2 is record 3. The row is -1 when
        // the grid has no current cell, and the dataset must then stay where it is.
        if (row >= 0 && rows_.isActive() && row < rows_.recordCount())
            rows_.setRecNo(row + 1);
        // The shown preview belongs to the row just left.
        clearPreview();
        showRowState();
    });
    connect(create, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Create"), [this] { CreateClick(); }));
    connect(previewButton, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Preview"), [this] { PreviewClick(); }));
    connect(remove, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Delete"), [this] { DeleteClick(); }));
    connect(close, &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });
    AttachStyledForm(this, QStringLiteral("تقرير تصميم البطاقة"), QStringLiteral("Card Design Report"), FoSavePosition | FoSaveSize);
}

// Builds one line per picture column, then the logo box, and registers the views in pictures_ and
// the boxes in flags_. The constructor connects the boxes, while the picture buttons are connected
// here.
QWidget* TCardDesignForm::buildPhotosTab()
{
    auto* tab = new QWidget(this);
    auto* grid = new QGridLayout(tab);
    struct Picture {
        QString column;
        const char* name;
        const char* arabic;
        const char* english;
    };
    const Picture pictures[] = {
        {kLogoPicture, "imgLogo", "تغيير الشعار", "Logo change"},
        {kFrontFooterPicture, "imgfrontFooter", "تذييل أمامي", "Front Footer"},
        {kBackFooterPicture, "imgBackFooter", "تذييل خلفي", "Back Footer"},
    };
    int row = 0;
    for (const Picture& p : pictures) {
        auto* view = new QLabel(tab);
        view->setObjectName(QLatin1String(p.name));
        view->setFixedSize(200, 60);
        view->setFrameShape(QFrame::Box);
        view->setAlignment(Qt::AlignCenter);
        pictures_.insert(p.column, view);
        auto* button = new QPushButton(T(p.arabic, p.english), tab);
        button->setToolTip(QString());
        // The array of pictures is gone when the button is clicked, so the handler keeps its own
        // copy of the column name.
        const QString column = p.column;
        connect(button, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Button_Img_Click"), [this, column] {
            // Tested before the file dialog opens, so the user is not asked for a picture that has
            // no row to go to. PictureClick tests again because it can be called without the
            // button.
            if (!rows_.isActive() || rows_.isEmpty())
                return;
            const QString file = QFileDialog::getOpenFileName(
                this, QString(), QString(), QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff"));
            if (!file.isEmpty())
                PictureClick(column, file);
        }));
        grid->addWidget(view, row, 0);
        grid->addWidget(button, row, 1);
        ++row;
    }
    printLogo_ = new QCheckBox(T("طباعة الشعار", "Print Logo"), tab);
    printLogo_->setObjectName(QStringLiteral("ckbprintLogo"));
    grid->addWidget(printLogo_, row, 0, 1, 2);
    flags_.insert(kPrintLogoFlag, printLogo_);
    // The footers' boxes are kept with the row but not offered.
    for (const QString& column : {kPrintFrontFooterFlag, kPrintBackFooterFlag}) {
        // These boxes stay out of the layout, but as members of flags_ they still follow the
        // current row.
        auto* hidden = new QCheckBox(tab);
        hidden->setObjectName(column);
        hidden->hide();
        flags_.insert(column, hidden);
    }
    // After the three pictures row is 3, where the logo box sits, so the stretch goes to the empty
    // row 4 and pushes the content to the top.
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(2, 1);
    return tab;
}

// Returns null for a column that has no box; pictureView does the same for its views.
QCheckBox* TCardDesignForm::flagBox(const QString& column) const { return flags_.value(column); }

QLabel* TCardDesignForm::pictureView(const QString& column) const { return pictures_.value(column); }

// Needs a current row and a column that is a key of pictures_. The view is cleared first, so an
// empty or unreadable value leaves it blank instead of showing the previous row's picture; an
// unreadable one is also logged.
void TCardDesignForm::LoadImages(const QString& column)
{
    QLabel* view = pictures_.value(column);
    view->clear();
    const QByteArray bytes = rows_.value(column).toByteArray();
    if (bytes.isEmpty())
        return;
    QPixmap picture;
    if (picture.loadFromData(bytes))
        view->setPixmap(picture.scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        WriteLogLine(QStringLiteral("LoadImages:") + QStringLiteral("not a picture in ") + column);
}

// The boxes and pictures of the current design row; all cleared without one.
void TCardDesignForm::showRowState()
{
    // Without a row no field is read, since the tests below stop before rows_.value. A flag counts
    // as set only when it equals 1, so a null field shows as unticked.
    const bool hasRow = rows_.isActive() && !rows_.isEmpty();
    for (auto it = flags_.cbegin(); it != flags_.cend(); ++it)
        it.value()->setChecked(hasRow && rows_.value(it.key()).toInt() == 1);
    for (auto it = pictures_.cbegin(); it != pictures_.cend(); ++it) {
        if (hasRow)
            LoadImages(it.key());
        else
            it.value()->clear();
    }
}

// Failures are logged and not passed on. The view is updated after the store call, so a failed
// store leaves the old picture showing.
void TCardDesignForm::PictureClick(const QString& column, const QString& fileName)
{
    if (!rows_.isActive() || rows_.isEmpty())
        return;
    try {
        const CardWizardOptions o = Options();
        // The label size comes from the edits as they stand now, not from the stored design, and
        // is passed with the screen resolution.
        StoreDesignPicture(rows_, column, fileName, o.LabelWidthMm, o.LabelHeightMm, logicalDpiX());
        QPixmap chosen(fileName);
        QLabel* view = pictures_.value(column);
        view->setPixmap(chosen.scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Button_Img_Click:") + QString::fromUtf8(e.what()));
    }
}

// Takes a snapshot in list order. Changing the returned entries does not touch the list widget.
SideList TCardDesignForm::sideOf(const QListWidget* list) const
{
    SideList side;
    for (int i = 0; i < list->count(); ++i)
        side << WizardEntry{list->item(i)->text(), list->item(i)->checkState() == Qt::Checked};
    return side;
}

// Keeps a column from being ticked on both sides. If Name is ticked in the front list and the user
// ticks it in the back list, SetSideItem answers false and the new back tick is removed; the front
// one stays.
void TCardDesignForm::sideItemChanged(QListWidget* clicked, QListWidget* other, int row)
{
    if (syncing_ || row < 0)
        return;
    QListWidgetItem* item = clicked->item(row);
    SideList side = sideOf(clicked);
    // side is a local copy, so only the returned state matters here.
    const bool checked = SetSideItem(side, sideOf(other), item->text(), item->checkState() == Qt::Checked);
    if (checked != (item->checkState() == Qt::Checked)) {
        // setCheckState emits itemChanged again and would re-enter this method; the flag makes
        // that inner call return at once.
        syncing_ = true;
        item->setCheckState(Qt::Unchecked);
        syncing_ = false;
    }
}

// Starts over for another table: refilling the lists drops their ticks. Each footer entry is
// offered only on its own side, and the QR list gets real columns only.
void TCardDesignForm::ChooseTable(int tableId, const QString& tableName)
{
    tableId_ = tableId;
    tableName_ = tableName;
    tableName_Edit_->setText(tableName);
    columns_ = ReadWizardColumns(tableName);
    QStringList names;
    for (const WizardColumn& column : columns_)
        names << column.Name;
    FillCheckList(front_, names + QStringList{kFrontFooterEntry});
    FillCheckList(back_, names + QStringList{kBackFooterEntry});
    FillCheckList(qr_, names);
    OpenWizardRows(rows_, tableId);
    fillRowsGrid();
}

// Rebuilds the grid from rows_ and puts both back on the record that was current before.
void TCardDesignForm::fillRowsGrid()
{
    // selectRow would otherwise emit currentCellChanged, whose handler moves rows_ and clears the
    // preview.
    const QSignalBlocker block(grid_);
    grid_->setRowCount(0);
    if (!rows_.isActive())
        return;
    // The loop below leaves rows_ at its end, so the position is remembered first.
    const int current = rows_.recNo();
    for (rows_.first(); !rows_.eof(); rows_.next()) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        grid_->setItem(row, 0, new QTableWidgetItem(rows_.value(QStringLiteral("Rep_ID")).toString()));
        grid_->setItem(row, 1, new QTableWidgetItem(rows_.value(QStringLiteral("Report_Name")).toString()));
    }
    // Record 3 becomes grid row 2 again. With no current record nothing is selected.
    if (current > 0) {
        rows_.setRecNo(current);
        grid_->selectRow(current - 1);
    }
    // Called directly because the grid's own handler is blocked here.
    showRowState();
}

// Collects the controls into a plain value, so the layout code never touches a widget. Nothing is
// checked here; CreateClick tests the size.
CardWizardOptions TCardDesignForm::Options() const
{
    CardWizardOptions o;
    // Text that is not a number gives 0, which CreateClick then rejects as too small.
    o.LabelWidthMm = QLocale::c().toDouble(width_->text());
    o.LabelHeightMm = QLocale::c().toDouble(height_->text());
    o.Orientation = landscape_->isChecked() ? report::PageOrientation::Landscape : report::PageOrientation::Portrait;
    o.Header = header_->text();
    o.BackSide = twoPages_->isChecked();
    o.Arrangement = horizontal_->isChecked() ? WizardArrangement::HorizontalSequential
                                             : WizardArrangement::VerticalSequential;
    o.Duplex = report::DuplexMode(duplex_->currentIndex());
    for (const WizardEntry& entry : sideOf(qr_))
        if (entry.Checked)
            o.QrFields << entry.Name;
    o.QrInFront = !qrBack_->isChecked();
    o.QrSeparator = separator_->text();
    o.PrintLogo = printLogo_->isChecked();
    // The logo file comes from the settings and not from the row's logo picture; without a setting
    // the path is empty.
    o.LogoFile = ReadIniSetting(QStringLiteral("RepLogo"), QStringLiteral("Picture"), QString()).toString();
    o.Front = sideOf(front_);
    // Filled even when BackSide is false. GenerateCardReport reads it only for a back page.
    o.Back = sideOf(back_);
    return o;
}

// Callers test no result and simply carry on, so they rely on ShowErrorAbort not returning.
void TCardDesignForm::requireReady()
{
    if (tableName_.isEmpty())
        ShowErrorAbort(TableNameEmptyText());
    if (!CurrentUser.Create_Edit_Report)
        ShowErrorAbort(NoRightText());
}

void TCardDesignForm::clearPreview() { preview_->setReport(nullptr); }

void TCardDesignForm::CreateClick()
{
    requireReady();
    const CardWizardOptions options = Options();
    // The layout takes 2 mm off each dimension, so a label of 2 mm or less would have no area left
    // to draw on.
    if (options.LabelWidthMm <= 2 || options.LabelHeightMm <= 2)
        ShowErrorAbort(T("مقاس البطاقة غير صحيح", "The label size is not valid."));
    StoreGeneratedReport(rows_, tableId_, tableName_, GenerateCardReport(columns_, options));
    // The report is already stored at this point, so a failed log entry must not stop the grid and
    // preview from being updated.
    try {
        MethodAdminClient().UpdateLogUser(CurrentUser.User_id, 0, 4, QStringLiteral("Create Report Name : ") + tableName_,
                                          tableId_, 0);
    } catch (const std::exception&) {
    }
    fillRowsGrid();
    // Loads the report back from the current row, so what appears is the stored design.
    PreviewClick();
}

// Opens the designer for the whole table, not for the row selected in the grid. The log entry
// follows and its failure is ignored, as in CreateClick.
void TCardDesignForm::EditClick()
{
    requireReady();
    if (tableId_ <= 0)
        return;
    // The generated design is edited in the card designer window, opened on
    // this table; its right is checked there and on the server.
    ShowCardDesignerForTable(tableId_, tableName_);
    try {
        MethodAdminClient().UpdateLogUser(CurrentUser.User_id, 0, 4, QStringLiteral("Edit Report Name : ") + tableName_,
                                          tableId_, 0);
    } catch (const std::exception&) {
    }
}

// Prepares the current row's report with the table's first record as sample data. A row without a
// loadable report ends the step silently, before the table and the right are checked.
void TCardDesignForm::PreviewClick()
{
    report::TfrxReport stored;
    if (!LoadRowReport(rows_, stored))
        return;
    requireReady();
    dataset::ClientDataSet record;
    OpenFirstRecord(record, tableName_);
    // Limits the report to the one opened record, so a card is not repeated for further data.
    ClientDataSetReportSource source(record, ClientDataSetReportSource::Rows::CurrentRecord);
    report::PrepareOptions prepare;
    // The name must be the one the generated views carry in DataSet, otherwise their fields find
    // no data. The binding holds a pointer to the local source, so the report has to be prepared
    // before this method returns.
    prepare.bind(kWizardDataSet, &source);
    CardFillSources sources;
    sources.Assets = AssetBytesOfRow(rows_);
    sources.FetchStoredFile = ServerStoredFileFetcher(tableName_);
    prepare.OnBeforePrint = CardBeforePrintHook(std::move(sources));
    preview_->setReport(std::make_shared<report::PreparedReport>(report::prepareReport(stored, prepare)));
    preview_->fitWidth();
}

void TCardDesignForm::DeleteClick()
{
    // Done before the question, so the preview is empty even if the user answers no. The refill
    // below cannot do it, because it blocks the grid's signals.
    clearPreview();
    if (!rows_.isActive() || rows_.isEmpty())
        return;
    if (!Sure(T("سيتم حذف التقرير ", "Report will be deleted "), false))
        return;
    DeleteCurrentDesign(rows_);
    fillRowsGrid();
}

void TCardDesignForm::CopyCurrentClick()
{
    // The preview goes first and stays cleared if requireReady aborts.
    clearPreview();
    requireReady();
    if (!rows_.isActive() || rows_.isEmpty())
        return;
    CopyCurrentDesign(rows_, tableId_);
    fillRowsGrid();
}

void TCardDesignForm::CopyFromFileClick(const QString& fileName)
{
    clearPreview();
    requireReady();
    // An open dataset is enough here, unlike for copying the current row: a file can supply the
    // first design of a table that has none.
    if (!rows_.isActive())
        return;
    QString error;
    if (!CopyReportFromFile(rows_, tableId_, fileName, &error))
        ShowErrorAbort(T("الملف ليس تقريراً: ", "The file is not a report: ") + error);
    fillRowsGrid();
}

// Refuses before any window is created. The right is tested again in requireReady when a step
// runs.
void ShowCardDesignWizard()
{
    if (!CurrentUser.Create_Edit_Report)
        ShowErrorAbort(T("ليس لديك صلاحية للقيام بهذه المهمة", "You have no premission to do this task"));
    ShowWorkWindow(QStringLiteral("CardDesignWizard"), [] { return new TCardDesignForm; });
}

} // namespace prismara
