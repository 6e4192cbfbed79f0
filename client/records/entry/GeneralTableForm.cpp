/*
 * Data-entry window for one card-holder table: it builds controls for the chosen schema fields at
 * run time and binds them to the current record of a RecordStore. The constructor lays out the
 * fixed frame, and the first show queues LoadTableData, which creates the field controls, opens
 * the records empty and sets up the grid. Toolbar actions then change the store and refresh the
 * count, the other-calendar days, the pictures and the card preview. They share scrollHandling_:
 * while it is false, moving through the records does not refresh the display. Store errors end up
 * as a message or a log line.
 */
#include "client/records/entry/GeneralTableForm.h"

#include "client/carddesign/ComponentFitting.h"
#include "client/imagectrl/ImageFiles.h"
#include "framework/skin/StyledForm.h"
#include "client/records/entry/CustomizeColumns.h"
#include "client/records/entry/EntryDates.h"
#include "client/records/entry/RecordCriteria.h"
#include "client/records/pictures/EntryPictures.h"
#include "client/records/printing/EntryCardPrinting.h"
#include "client/carddesign/designer/CardDesignForm2.h"
#include "client/records/recordlog/UserLogHistory.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "framework/ui/FlowLayout.h"
#include "client/session/pickers/PickDate.h"
#include "client/session/pickers/SelectTable.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/db/ClientDataSetSource.h"
#include "framework/controls/db/Tx11DbControls.h"
#include "framework/core/IniSettings.h"
#include "framework/core/IntDates.h"
#include "framework/core/Language.h"
#include "common/wire/WireText.h"
#include "framework/core/Log.h"
#include "framework/core/UserInfo.h"
#include "framework/grid/GridColumn.h"
#include "framework/grid/TsDBGridMod.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace prismara {

namespace {

// Dynamic property that carries the real field name on a control. The object name cannot serve for
// this, because SafeComponentName changes it: "Card No" becomes "Card_No".
const char* const kFieldProperty = "fieldName";
const char* const kIniSection = "GenSetting";

QString T(const char* arabic, const char* english)
{
    return LangText(QString::fromUtf8(arabic), QString::fromUtf8(english));
}

// A missing or zero width becomes 120 and is written back, so later reads find the same value.
int IniWidth(const QString& key)
{
    int v = ReadIniSetting(QString::fromLatin1(kIniSection), key, 0).toInt();
    if (v == 0) {
        v = 120;
        WriteIniSetting(QString::fromLatin1(kIniSection), key, v);
    }
    return v;
}

// The other calendar's day of a date as dd-mm-yyyy; "-" when empty.
QString OtherCalendarText(const QVariant& value)
{
    // The value may be a plain date or a date with a time; both are cut down to the day.
    QDate date = value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    if (value.isNull() || !date.isValid())
        return QStringLiteral("-");
    // The day is swapped as one year-month-day number and then split again. Day 5, month 9, year
    // 1445 comes out as "05-09-1445".
    const int other = SwapCalendarYMD(DateToYMD(date));
    int y = 0, m = 0, d = 0;
    DecodeYMD(other, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(d, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(y, 4, 10, QLatin1Char('0'));
}

// A layout name is a file name: letters, digits and "_" only.
QString LayoutNameOf(const QString& tableName, int tableId)
{
    // With Unicode properties on, \w also matches Arabic letters, so an Arabic table name is kept
    // as it is. "Staff 2" with id 7 holds a blank and becomes "Table_7".
    static const QRegularExpression safe(QStringLiteral("^\\w+$"), QRegularExpression::UseUnicodePropertiesOption);
    return safe.match(tableName).hasMatch() ? tableName : QStringLiteral("Table_%1").arg(tableId);
}

} // namespace

// The form has WA_DeleteOnClose set, so the returned pointer is dead once the window has closed.
TGeneralTableForm* TGeneralTableForm::CreateForTable(int tableId, const QString& tableName, const QString& schemaFile,
                                                     const QString& parentField)
{
    return new TGeneralTableForm(tableId, tableName, schemaFile, parentField);
}

// Builds only what does not depend on the table's schema. The field controls wait for
// LoadTableData, because their placement uses the width of the scroll area's viewport.
TGeneralTableForm::TGeneralTableForm(int tableId, const QString& tableName, const QString& schemaFile,
                                     const QString& parentField)
    : tableId_(tableId), tableName_(tableName), schemaFile_(schemaFile), parentField_(parentField),
      store_(std::make_unique<RecordStore>(tableId, tableName, CurrentUser.User_id)),
      parentList_(std::make_unique<dataset::ClientDataSet>())
{
    setObjectName(QStringLiteral("GeneralTableForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetOpensMaximised(this);
    setLayoutDirection(QApplication::layoutDirection());
    buildWindow();
    // The theme and the guard against closing on a record being added or
    // edited; it opens maximised, so no placement is kept.
    Tx11Form* fx = AttachStyledForm(this, tableName_, tableName_, FoCheckModified);
    store_->data().setObjectName(tableName_);
    fx->RegisterDataSource(&store_->data(),
                           [this] { return store_->data().state() != dataset::DataSetState::Browse; });
}

TGeneralTableForm::~TGeneralTableForm()
{
    // An exception that leaves a destructor ends the program, so a failed close of the provider is
    // dropped here.
    try {
        MethodAdminClient().CloseProvider(store_->providerName());
    } catch (...) {
    }
}

// Runs an action and turns a RecordError or standard exception into a message box, so that it does
// not escape into Qt's event loop. The action stops at the line that threw. Work that must happen
// either way, such as turning scrollHandling_ back on, therefore belongs after the guarded call
// and not inside it.
template <class F> void TGeneralTableForm::guarded(F&& action)
{
    try {
        action();
    } catch (const RecordError& e) {
        // A field may have no editor, for instance when it is not among the chosen columns; then
        // only the message appears.
        if (QWidget* editor = EditorOf(e.field()))
            editor->setFocus();
        ShowError(e.text());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TGeneralTableForm::buildWindow()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);

    title_ = new QLabel(tableName_, this);
    title_->setObjectName(QStringLiteral("PFFormCap"));
    title_->setAlignment(Qt::AlignCenter);
    QFont f = title_->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    title_->setFont(f);
    outer->addWidget(title_);

    // Both helpers are made before the toolbar, because buildCardButtons takes a widget from
    // cardPrinting_ and the splitter further down takes its preview pane.
    pictures_ = new EntryPictures(this, *store_);
    cardPrinting_ = new EntryCardPrinting(this, *store_);
    connect(pictures_, &EntryPictures::picturesChanged, cardPrinting_, &EntryCardPrinting::RefreshCardPreview);
    connect(cardPrinting_, &EntryCardPrinting::printRequested, this,
            [this] {
                // guarded has its own catch, so the two refreshes below run even when the print
                // failed part way.
                guarded([this] { cardPrinting_->PrintChosen(selectedKeys()); });
                // The print reloads the records: the current one may be another.
                RefreshOtherCalendarDates();
                ShowRecordCard();
            });
    auto* bar = new QWidget(this);
    buildToolbar(bar);
    outer->addWidget(bar);

    buildSearchPanel();
    outer->addWidget(searchPanel_);
    buildBulkPanel();
    outer->addWidget(bulkPanel_);

    pb1_ = new QProgressBar(this);
    pb1_->setObjectName(QStringLiteral("pb1"));
    pb1_->hide();
    outer->addWidget(pb1_);
    xmessage_ = new QLabel(T("الرجاء الانتظار حتى يتم تحميل البيانات", "Please wait while loading data"), this);
    xmessage_->setObjectName(QStringLiteral("xmessage"));
    xmessage_->hide();
    outer->addWidget(xmessage_);

    // Side by side stand the parent grid, the fields above the record list, and the card preview.
    // The parent grid stays hidden until LoadTableData finds a parent field.
    auto* horizontal = new QSplitter(Qt::Horizontal, this);
    parentGrid_ = new TsDBGridMod(horizontal);
    parentGrid_->setObjectName(QStringLiteral("G1"));
    parentGrid_->hide();
    splitter_ = new QSplitter(Qt::Vertical, horizontal);
    scrollBox_ = new QScrollArea(splitter_);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
    scrollContent_ = new QWidget;
    scrollContent_->setObjectName(QStringLiteral("ScrollBox1Content"));
    scrollContent_->setMinimumSize(900, 300);
    scrollBox_->setWidget(scrollContent_);
    // The content grows with the viewport but not below its minimum size. CreateTableControls sets
    // that minimum from the placed controls, and this is what brings up the scroll bars on a small
    // window.
    scrollBox_->setWidgetResizable(true);
    grid_ = new TsDBGridMod(splitter_);
    grid_->setObjectName(QStringLiteral("dbgrd1"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setSortOnTitleClick(true);
    grid_->setDataSet(&store_->data());
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    splitter_->setSizes({420, 280});  // the controls first, the record list below
    horizontal->addWidget(cardPrinting_->PreviewPane());
    horizontal->setStretchFactor(1, 1);
    outer->addWidget(horizontal, 1);

    // The bound editors share this one data source, so it must exist before CreateTableControls
    // runs.
    source_ = new EntryDataSource(&store_->data(), this);
    // Moves are ignored while scrollHandling_ is off, as during a load, search or bulk update, and
    // while a record is being added or edited. Those methods refresh once at their end, instead of
    // loading pictures for each record passed on the way.
    connect(&store_->data(), &dataset::ClientDataSet::scrolled, this, [this] {
        if (scrollHandling_ && store_->data().state() == dataset::DataSetState::Browse) {
            RefreshOtherCalendarDates();
            ShowRecordCard();
        }
    });

    fitting_ = new TFormComponent_Fitting(this);
    // The layout is saved on request instead: lockControlsClicked calls SaveLayout when the
    // controls are locked again.
    fitting_->SaveLayoutOnClose = false;
}

// Makes a button for each spec and connects its click, and its key if it has one, to the same
// member function. Each button is also kept in buttons_ under its object name.
void TGeneralTableForm::addToolbarButtons(QLayout* row, QWidget* bar, std::span<const ToolbarButton> specs)
{
    for (const ToolbarButton& s : specs) {
        auto* b = new Tx11BitBtn(bar);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setCaptions(QString::fromUtf8(s.arabic), QString::fromUtf8(s.english));
        b->setText(T(s.arabic, s.english));
        if (!s.key.isEmpty()) {
            b->setToolTip(s.key.toString());
            auto* shortcut = new QShortcut(s.key, this);
            // The key works only while the focus is inside this form, so two open entry windows do
            // not compete for F2 or F4.
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, s.action);
        }
        connect(b, &QPushButton::clicked, this, s.action);
        buttons_.insert(QString::fromLatin1(s.name), b);
        row->addWidget(b);
    }
}

void TGeneralTableForm::buildToolbar(QWidget* bar)
{
    // Wraps onto a second row on a narrow screen: every button stays reachable.
    auto* row = new FlowLayout(bar);
    // The order of this table is the order of the buttons on the bar. An empty key sequence means
    // the button gets neither shortcut nor tool tip.
    const ToolbarButton specs[] = {
        {"btnAdd", "إضافة", "Add", QKeySequence(Qt::Key_F2), &TGeneralTableForm::AddRecord},
        {"btnSave", "حفظ", "Save", QKeySequence(Qt::Key_F4), &TGeneralTableForm::SaveRecord},
        {"btnCancel", "تراجع", "Cancel", QKeySequence(Qt::Key_F6), &TGeneralTableForm::CancelRecord},
        {"btnDelete", "حذف", "Delete ", QKeySequence(Qt::CTRL | Qt::Key_D), &TGeneralTableForm::DeleteRecord},
        {"btnEdit", "تعديل", "Edit", QKeySequence(), &TGeneralTableForm::ShowBulkPanel},
        {"btnSearch", "بحث", "Search", QKeySequence(Qt::Key_F3), &TGeneralTableForm::ShowSearchPanel},
        {"btnReset", "الكل", "Reset", QKeySequence(Qt::Key_F5), &TGeneralTableForm::ResetRecords},
        {"btnCustomize", "تخصيص", "Customize", QKeySequence(), &TGeneralTableForm::CustomizeColumns},
        {"btnhistory", "السجل", "History", QKeySequence(), &TGeneralTableForm::ShowHistory},
    };
    addToolbarButtons(row, bar, specs);
    auto* exit = new Tx11BitBtn(bar);
    // The card buttons join the row before Exit is added to it, so Exit stands after Print,
    // Preview and Design.
    buildCardButtons(row, bar);
    exit->setObjectName(QStringLiteral("btnExit"));
    exit->setCaptions(QStringLiteral("خروج"), QStringLiteral("Exit"));
    exit->setText(T("خروج", "Exit"));
    connect(exit, &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });
    buttons_.insert(QStringLiteral("btnExit"), exit);
    row->addWidget(exit);
    cbLockControl_ = new QCheckBox(T("تثبيت العناصر", "Lock Controls"), bar);
    cbLockControl_->setObjectName(QStringLiteral("cbLockControl"));
    // The form starts locked: FittingEnabled is set to the opposite of this box, so the fitting is
    // off until the operator unticks it.
    cbLockControl_->setChecked(true);
    // clicked is emitted for the operator's clicks and not for setChecked, so setting the box in
    // code does not save a layout.
    connect(cbLockControl_, &QCheckBox::clicked, this, &TGeneralTableForm::lockControlsClicked);
    row->addWidget(cbLockControl_);
    lblRecordCount_ = new QLabel(QStringLiteral("#(0)"), bar);
    lblRecordCount_->setObjectName(QStringLiteral("lblRecordCount"));
    row->addWidget(lblRecordCount_);
}

// Field, operator and value make up one condition. AddToCriteria collects several of them in
// criteria_, shown in the label, and RunSearch hands the whole text to the store.
void TGeneralTableForm::buildSearchPanel()
{
    searchPanel_ = new QFrame(this);
    searchPanel_->setObjectName(QStringLiteral("Pform1"));
    static_cast<QFrame*>(searchPanel_)->setFrameShape(QFrame::StyledPanel);
    auto* row = new FlowLayout(searchPanel_);
    row->setContentsMargins(4, 4, 4, 4);
    searchField_ = new QComboBox(searchPanel_);
    searchField_->setObjectName(QStringLiteral("cbFieldName2"));
    searchField_->setMinimumWidth(140);
    // A value typed for one field may not suit the type of the next, so choosing a field empties
    // the value.
    connect(searchField_, &QComboBox::activated, this, [this] { searchValue_->clear(); });
    searchOperator_ = new QComboBox(searchPanel_);
    searchOperator_->setObjectName(QStringLiteral("cmbOperator"));
    searchOperator_->addItems(CriteriaOperators());
    searchValue_ = new QLineEdit(searchPanel_);
    searchValue_->setObjectName(QStringLiteral("xSearchField"));
    searchValue_->setMinimumWidth(160);
    connect(searchValue_, &QLineEdit::returnPressed, this, &TGeneralTableForm::RunSearch);
    auto* add = new Tx11BitBtn(searchPanel_);
    add->setText(T("أضف إلى الشروط", "AddTo Criteria"));
    add->setObjectName(QStringLiteral("btn1"));
    connect(add, &QPushButton::clicked, this, &TGeneralTableForm::AddToCriteria);
    auto* search = new Tx11BitBtn(searchPanel_);
    search->setText(T("بحث", "Search"));
    search->setObjectName(QStringLiteral("btn3"));
    connect(search, &QPushButton::clicked, this, &TGeneralTableForm::RunSearch);
    auto* cancel = new Tx11BitBtn(searchPanel_);
    cancel->setText(T("إلغاء", "Cancel"));
    cancel->setObjectName(QStringLiteral("btn2"));
    connect(cancel, &QPushButton::clicked, searchPanel_, &QWidget::hide);
    cbCheckAll2_ = new QCheckBox(T("تحديد كل البيانات في الجدول", "Select all data in grid"), searchPanel_);
    cbCheckAll2_->setObjectName(QStringLiteral("cbCheckAll2"));
    // clicked passes the new check state, so ticking selects the rows and unticking clears the
    // selection.
    connect(cbCheckAll2_, &QCheckBox::clicked, this, &TGeneralTableForm::SelectAllRows);
    criteriaLabel_ = new QLabel(searchPanel_);
    criteriaLabel_->setObjectName(QStringLiteral("lblSQLCria"));
    row->addWidget(new QLabel(T("الحقل", "Field"), searchPanel_));
    row->addWidget(searchField_);
    row->addWidget(searchOperator_);
    row->addWidget(searchValue_);
    row->addWidget(add);
    row->addWidget(search);
    row->addWidget(cancel);
    row->addWidget(criteriaLabel_);
    row->addWidget(cbCheckAll2_);
    // Escape hides the panel only while the focus is inside it; elsewhere in the form the key
    // keeps its usual meaning.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), searchPanel_);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, searchPanel_, &QWidget::hide);
    searchPanel_->hide();
}

// Sets one field to one value in the rows selected in the grid. ShowBulkPanel checks the edit
// permission before it shows this panel.
void TGeneralTableForm::buildBulkPanel()
{
    bulkPanel_ = new QFrame(this);
    bulkPanel_->setObjectName(QStringLiteral("pnlEdit"));
    static_cast<QFrame*>(bulkPanel_)->setFrameShape(QFrame::StyledPanel);
    auto* row = new FlowLayout(bulkPanel_);
    row->setContentsMargins(4, 4, 4, 4);
    bulkField_ = new QComboBox(bulkPanel_);
    bulkField_->setObjectName(QStringLiteral("cbFieldName3"));
    bulkField_->setMinimumWidth(140);
    connect(bulkField_, &QComboBox::activated, this, [this] { bulkValue_->clear(); });
    bulkValue_ = new QLineEdit(bulkPanel_);
    bulkValue_->setObjectName(QStringLiteral("xEdit"));
    bulkValue_->setMinimumWidth(160);
    auto* update = new Tx11BitBtn(bulkPanel_);
    update->setText(T("تعديل", "Update"));
    update->setObjectName(QStringLiteral("btnUpdate"));
    connect(update, &QPushButton::clicked, this, &TGeneralTableForm::UpdateSelectedRows);
    auto* close = new Tx11BitBtn(bulkPanel_);
    close->setText(T("إغلاق", "Close"));
    close->setObjectName(QStringLiteral("btn7"));
    connect(close, &QPushButton::clicked, bulkPanel_, &QWidget::hide);
    row->addWidget(new QLabel(T("تعديل الحقل للسجلات المحددة", "Set the field of the selected rows"), bulkPanel_));
    row->addWidget(bulkField_);
    row->addWidget(bulkValue_);
    cbCheckAll_ = new QCheckBox(T("تحديد كل البيانات في الجدول", "Select all data in grid"), bulkPanel_);
    cbCheckAll_->setObjectName(QStringLiteral("cbCheckAll"));
    connect(cbCheckAll_, &QCheckBox::clicked, this, &TGeneralTableForm::SelectAllRows);
    row->addWidget(update);
    row->addWidget(close);
    row->addWidget(cbCheckAll_);
    bulkPanel_->hide();
}

void TGeneralTableForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The load is queued, so the show event finishes first and the layout can give the viewport
    // its width before CreateTableControls measures it.
    if (!loaded_)
        QMetaObject::invokeMethod(this, [this] { LoadTableData(); }, Qt::QueuedConnection);
}

void TGeneralTableForm::closeEvent(QCloseEvent* event)
{
    // A provider that fails to close must not stop the window from closing.
    try {
        MethodAdminClient().CloseProvider(store_->providerName());
    } catch (...) {
    }
    // Converted and fetched pictures live in the Temp folder only while the form is open.
    if (pictures_)
        pictures_->Cache().clear();
    EmptyTempFolder();
    QWidget::closeEvent(event);
}

// Builds the controls first and opens the records afterwards, since only the schema tells whether
// there is a parent list to open beside them. An error is shown and ends the load at that point.
void TGeneralTableForm::LoadTableData()
{
    if (loaded_)
        return;
    // Set before the work starts, so another show event during or after the load does not run it
    // again.
    loaded_ = true;
    scrollHandling_ = false;
    xmessage_->show();
    ClearTableControls();
    title_->setText(tableName_);

    // "*", "-1" and an empty setting all mean every column, and chosen then stays empty.
    // "Name|Phone" becomes the two names Name and Phone.
    QString columns = ReadIniSetting(QStringLiteral("Shown Columns"),
                                     QStringLiteral("CustomColumns") + QString::number(tableId_), QStringLiteral("*"))
                          .toString();
    if (columns == u"-1" || columns.isEmpty())
        columns = QStringLiteral("*");
    columns.replace(u'|', u',');
    QStringList chosen;
    if (columns != u"*")
        for (const QString& part : columns.split(u',', Qt::SkipEmptyParts))
            chosen << part.trimmed();

    bool hasParent = false;
    try {
        CreateTableControls(chosen, hasParent);
    } catch (const std::exception& e) {
        xmessage_->hide();
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    try {
        if (hasParent) {
            // parentListId_ was filled in by CreateTableControls when it met the parent field.
            OpenRemoteDataSet(*parentList_, QStringLiteral("Value_ListD"),
                              QStringLiteral("Select * from ValueListsD where List_Id=") + QString::number(parentListId_),
                              true);
            parentGrid_->setDataSet(parentList_.get());
            parentGrid_->show();
            // Connected only after the list is open, so opening it does not run parentScrolled.
            // The unique connection keeps a repeated connect from running the slot twice for each
            // move.
            connect(parentList_.get(), &dataset::ClientDataSet::scrolled, this, &TGeneralTableForm::parentScrolled,
                    Qt::UniqueConnection);
            // With a parent list the records start empty; parentScrolled fills them when the
            // operator moves in the parent grid.
            store_->openEmpty();
        } else {
            // Asked before the open, so that a missing table gets a plain message instead of an
            // error from the store.
            if (!MethodAdminClient().CheckIfTableExist(tableName_)) {
                xmessage_->hide();
                ShowError(T("هذا الجدول غير موجود", "This table does not exist"));
                return;
            }
            store_->openEmpty();
        }
    } catch (const RecordError& e) {
        xmessage_->hide();
        ShowError(e.text());
        return;
    }
    // SetupGridColumns reads shownColumns_, so the choice is stored before the call.
    shownColumns_ = chosen;
    SetupGridColumns();
    scrollHandling_ = true;
    RefreshOtherCalendarDates();
    // CreateTableControls collected the colour fields; the card printing needs them before
    // ShowRecordCard draws the first preview.
    cardPrinting_->setColorFields(colorFields_);
    ShowRecordCard();
    xmessage_->hide();
    showCount(false);
}

void TGeneralTableForm::ClearTableControls()
{
    // Direct children only: deleting the frame of a list field also deletes the label and list
    // inside it. A full search would return those too and delete them a second time.
    for (QWidget* child : scrollContent_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // These maps hold plain pointers to the widgets just deleted, so they are emptied along with
    // them.
    editors_.clear();
    otherDates_.clear();
    pictures_->Reset();
}

// Puts the schema's fields in the store, then places them across three columns. Positions are
// worked out left to right and mirrored at the end. An empty chosen list means all fields.
// hasParent is set to true here but not to false, so the caller must pass it in as false.
void TGeneralTableForm::CreateTableControls(const QStringList& chosen, bool& hasParent)
{
    colorFields_.clear();
    store_->setFields(LoadEntryFields(tableName_, schemaFile_, CurrentUser.User_id));
    // A failure here is only logged, and the form is built from the fields the store holds. An
    // error from LoadEntryFields above is not caught here and ends the load in LoadTableData.
    try {
        store_->openEmpty();
        store_->refineFieldTypes();
    } catch (const RecordError& e) {
        WriteLogLine(QStringLiteral("CreateTableControls:") + e.text());
    }
    QList<EntryField> fields = store_->fields();
    // The system fields are removed from this copy only; the store keeps its full field list.
    if (!GeneralSetup.ShowallTableField)
        fields.erase(std::remove_if(fields.begin(), fields.end(), [](const EntryField& f) { return IsSystemField(f.name); }),
                     fields.end());
    const int w1 = IniWidth(QStringLiteral("iFirstWidth"));
    const int w2 = IniWidth(QStringLiteral("iSecondWidth"));
    int fontSize = ReadIniSetting(QString::fromLatin1(kIniSection), QStringLiteral("FontSize"), 0).toInt();
    if (fontSize == 0) {
        fontSize = 10;
        WriteIniSetting(QString::fromLatin1(kIniSection), QStringLiteral("fontSize"), fontSize);
    }
    const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
    scrollContent_->setLayoutDirection(Qt::LeftToRight);  // placed by hand, mirrored below
    QFont font = scrollContent_->font();
    font.setPointSize(fontSize);
    // Wide enough for dd/mm/yyyy beside its button at the form's font.
    const int dateWidth = std::max(86, QFontMetrics(font).horizontalAdvance(QStringLiteral("00/00/00000")) + 34);
    // The last column's date with its other-calendar day must fit too: a
    // control past the edge is pulled back over its neighbours.
    const int lastDateEnd = PlaceOfColumn(2, false, w1, w2, 0).editorLeft + dateWidth + 5 + w1 + 5;
    // With both widths at 120 the middle term is 7 x 120 + 120 + 40 = 1000. A viewport of 800
    // therefore still gets at least 1000, and the box scrolls sideways.
    const int W = std::max({scrollBox_->viewport()->width(), 7 * w1 + w2 + 40, lastDateEnd});
    scrollContent_->setMinimumWidth(W);
    searchField_->clear();
    bulkField_->clear();

    QStringList dateFields;
    int column = 0;
    // Rows used so far in each column. The columns fill independently, so a tall picture pushes
    // down only the fields below it.
    int rows[3] = {0, 0, 0};
    int bottom = 0;
    for (const EntryField& f : fields) {
        // Colour and parent fields are noted before the test on chosen, so they take effect even
        // when their column is not shown. If several fields are marked as parent, the last one
        // sets parentListId_.
        if (f.isColor)
            colorFields_ << f.name;
        if (f.isParent) {
            parentListId_ = f.listId;
            hasParent = true;
        }
        if (!chosen.isEmpty() && !chosen.contains(f.name, Qt::CaseInsensitive))
            continue;
        // Only fields that pass the choice can be searched or bulk edited from the panels.
        searchField_->addItem(f.name);
        bulkField_->addItem(f.name);
        // Placed left to right, mirrored below when the form reads right to left.
        const ColumnPlace place = PlaceOfColumn(column, false, w1, w2, W);
        const int top = TopOfRow(rows[column]);
        const QString base = SafeComponentName(f.name);
        Qt::LayoutDirection dir = QApplication::layoutDirection();
        // The prefix sets the text direction whatever the form's own direction is: "A_Name" is
        // written right to left, "E_Name" left to right, and other names follow the application.
        if (f.name.startsWith(QStringLiteral("A_"), Qt::CaseInsensitive))
            dir = Qt::RightToLeft;
        else if (f.name.startsWith(QStringLiteral("E_"), Qt::CaseInsensitive))
            dir = Qt::LeftToRight;

        // Both helpers capture the loop's variables by reference, so they may be used only within
        // this pass and not kept in a connection.
        auto makeLabel = [&](const QString& suffix) {
            auto* label = new QLabel(f.name, scrollContent_);
            label->setObjectName(base + suffix);
            label->setProperty(kFieldProperty, f.name);
            label->setFont(font);
            // The text hugs its editor: on the right left to right, on the left right to left.
            label->setAlignment((rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter);
            label->setGeometry(place.labelLeft, top, w1, 25);
            return label;
        };
        auto bindEdit = [&](Tx11dbEdit* edit, const QString& suffix, int width) {
            edit->setObjectName(base + suffix);
            edit->setProperty(kFieldProperty, f.name);
            edit->setDataSource(source_);
            edit->setDataField(f.name);
            edit->setFont(font);
            edit->setLayoutDirection(dir);
            edit->setGeometry(place.editorLeft, top, width, 25);
            // The key is in lower case, so a lookup must lower the field name too.
            editors_.insert(f.name.toLower(), edit);
        };

        const bool picture = f.dataType == kTypeImage || f.isImage;
        if (picture) {
            makeLabel(QStringLiteral("_Lbl"));
            // The picture sits under its label: 25 for the label and 105 for the box make 130,
            // which fits in the 6 rows of 30 that RowsTakenBy reserves.
            QWidget* box = pictures_->AddPictureBox(scrollContent_, f.name, QRect(place.editorLeft, top + 25, w2, 105));
            box->setProperty(kFieldProperty, f.name);
        } else if (f.dataType == kTypeText) {
            makeLabel(QStringLiteral("_lbl"));
            bindEdit(new Tx11dbEdit(scrollContent_), QStringLiteral("_Memo"), w2);
        } else if (f.dataType == kTypeNumber || f.dataType == kTypeBigNumber) {
            makeLabel(QStringLiteral("_lbl"));
            auto* edit = new Tx11dbEdit(scrollContent_);
            bindEdit(edit, QStringLiteral("_text"), w2);
            // Digits only: neither a sign nor a decimal point can be typed.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            // These two values can be seen but not typed over, though their type is an ordinary
            // number.
            if (f.name.compare(QStringLiteral("Print_count"), Qt::CaseInsensitive) == 0
                || f.name.compare(QStringLiteral("User_ID"), Qt::CaseInsensitive) == 0)
                edit->setReadOnly(true);
        } else if (f.dataType == kTypeDate) {
            makeLabel(QStringLiteral("_lbl"));
            auto* edit = new Tx11dbEditButton(scrollContent_);
            const int width = dateWidth;
            // "9" takes a digit or a blank: only digits and the fixed "/" go in.
            edit->setInputMask(QStringLiteral("99/99/9999; "));
            bindEdit(edit, QStringLiteral("_Date"), width);
            edit->setAlignment(rtl ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            // The filter lets eventFilter see Backspace and Delete in this edit and empty the date
            // once only the mask is left.
            edit->installEventFilter(this);
            dateFields << f.name;
            // The lambdas outlive this pass of the loop, so they capture a copy of the name and
            // not the field.
            const QString name = f.name;
            connect(edit, &Tx11dbEditButton::_OnButtonClick, this, [this, name] { DateButtonClick(name); });
            connect(edit, &QLineEdit::textChanged, this, [this, name](const QString& text) {
                // QLineEdit leaves the mask's blanks out of its text, so ten characters mean that
                // all eight digits are in. A half-typed date is shorter and leaves the label
                // alone.
                if (text.size() == 10)
                    ShowOtherCalendarDate(name);
            });
            auto* other = new QLabel(QStringLiteral("_"), scrollContent_);
            other->setObjectName(base + QStringLiteral("_lbl2"));
            other->setProperty(kFieldProperty, f.name);
            other->setFrameShape(QFrame::Panel);
            other->setAlignment(Qt::AlignCenter);
            // The other calendar's day sits beside the edit and its button, never on them.
            const QRect at = edit->geometry();
            other->setGeometry(at.right() + 5, top, w1, 25);
            otherDates_.insert(f.name.toLower(), other);
        } else if (f.dataType == kTypeTime) {
            makeLabel(QStringLiteral("_lbl"));
            auto* edit = new Tx11dbEdit(scrollContent_);
            bindEdit(edit, QStringLiteral("_Time"), w2);
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:]*")), edit));
        } else if (f.dataType == kTypeLogical) {
            // The box shows the field name as its own caption, so no separate label is made.
            auto* box = new Tx11dbCheckBox(scrollContent_);
            box->setObjectName(base + QStringLiteral("_check"));
            box->setProperty(kFieldProperty, f.name);
            box->setCaption_a(f.name);  // the caption shown is the direction's one
            box->setCaption_e(f.name);
            box->setDataSource(source_);
            box->setDataField(f.name);
            box->setGeometry(place.labelLeft, top, 2 * w1, 25);
            editors_.insert(f.name.toLower(), box);
        } else if (f.dataType == kTypeList) {
            // Label and list share a frame, so the mirroring below and the layout fitting handle
            // them as one control.
            auto* frame = new QFrame(scrollContent_);
            frame->setObjectName(base + QStringLiteral("P_lbl"));
            frame->setProperty(kFieldProperty, f.name);
            frame->setFrameShape(QFrame::StyledPanel);
            frame->setGeometry(place.labelLeft, top, w1 + w2 + 10, 25);
            auto* inner = new QHBoxLayout(frame);
            inner->setContentsMargins(1, 0, 1, 0);
            auto* label = new QLabel(f.name, frame);
            label->setObjectName(base + QStringLiteral("_lbl"));
            label->setFont(font);
            auto* list = new Tx11dbFixedDropList(frame);
            list->setObjectName(base + QStringLiteral("_FixedList"));
            list->setProperty(kFieldProperty, f.name);
            list->setDataSource(source_);
            list->setDataField(f.name);
            list->setLayoutDirection(dir);
            list->setFixedWidth(w2);
            QString text;
            // A colour field offers the fixed colour names; the texts of other lists are fetched
            // by the field's list id.
            if (f.isColor)
                text = ColorListText();
            else
                MethodAdminClient().GetList(f.listId, text);
            FillListCombo(list, text);
            inner->addWidget(label, 1);
            inner->addWidget(list);
            editors_.insert(f.name.toLower(), list);
        }
        // After a picture in row 0 the column continues at row 6, which is 180 from the top. A
        // type with no branch above, such as auto-increment, gets no control but still takes its
        // row.
        rows[column] += RowsTakenBy(f);
        bottom = std::max(bottom, TopOfRow(rows[column]) + 30);
        // Fields go across before they go down: columns 0, 1, 2, then 0 again.
        column = (column + 1) % 3;
    }
    scrollContent_->setMinimumHeight(bottom + 140);
    source_->setDateFields(dateFields);
    // Children made after the window is shown stay hidden until told.
    for (QWidget* child : scrollContent_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (rtl) {
            // The mirror of the left-to-right placement: each field keeps its
            // label, editor and other-calendar day clear of the next column.
            const QRect g = child->geometry();
            // With W at 1000, a label at 10 and 120 wide moves to 1000 - 10 - 120 = 870, so the
            // gap of 10 is now on the right.
            child->setGeometry(W - g.x() - g.width(), g.y(), g.width(), g.height());
            // An editor that was given its direction from the field name keeps it. The frame of a
            // list field has none of its own, so its layout turns round and the label moves to the
            // right of the list.
            if (!child->testAttribute(Qt::WA_SetLayoutDirection))
                child->setLayoutDirection(Qt::RightToLeft);
        }
        child->show();
    }

    // The box is hidden while the fitting works on its content. It is shown again even when
    // StartFitting throws, since that error is only logged.
    scrollBox_->hide();
    try {
        fitting_->StartFitting(LayoutNameOf(tableName_, tableId_), scrollContent_, true);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("StartFitting:") + QString::fromUtf8(e.what()));
    }
    fitting_->FittingEnabled = !cbLockControl_->isChecked();
    scrollBox_->show();
}

// "1.Red|2.Green" fills the list with Red and Green. The numbers are dropped, and the same texts
// go in for all three arguments of setEntries.
void TGeneralTableForm::FillListCombo(Tx11dbFixedDropList* list, const QString& text)
{
    QStringList items;
    for (QString item : ListItemsFromText(text)) {
        const int stop = item.indexOf(u'.');
        items << (stop >= 0 ? item.left(stop) : item);
    }
    list->setEntries(items, items, items);
}

void TGeneralTableForm::SetupGridColumns()
{
    try {
        // Columns are added only when there are none, so later calls, after a search or a reload,
        // work on the existing ones.
        if (grid_->columnCount() == 0)
            grid_->addDefaultColumns();
        int shown = 0;
        for (int i = 0; i < grid_->columnCount(); ++i) {
            GridColumn& c = grid_->column(i);
            bool visible = true;
            if (!GeneralSetup.ShowallTableField && IsSystemField(c.fieldName()))
                visible = false;
            // A column choice overrides the rule above: a chosen system column is shown even when
            // ShowallTableField is off.
            if (!shownColumns_.isEmpty())
                visible = shownColumns_.contains(c.fieldName(), Qt::CaseInsensitive);
            c.setVisible(visible);
            shown += visible ? 1 : 0;
        }
        // In a viewport of 1000, four chosen columns get 250 each. Twenty-five would get 40 and
        // are raised to 60, so the grid then scrolls. Without a choice the hidden columns count in
        // the division too.
        const int divisor = shownColumns_.isEmpty() ? grid_->columnCount() : int(shownColumns_.size());
        if (divisor > 0) {
            const int width = int(std::nearbyint(double(grid_->viewport()->width()) / divisor));
            for (int i = 0; i < grid_->columnCount(); ++i)
                grid_->column(i).setWidth(std::max(width, 60));
        }
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("FXOpen:") + QString::fromUtf8(e.what()));
    }
}

// Shows "#(12)" for a plain list and "Found(12)" after a search; a closed data set counts as 0.
void TGeneralTableForm::showCount(bool found)
{
    const int count = store_->data().isActive() ? store_->data().recordCount() : 0;
    lblRecordCount_->setText((found ? T("الموجود(", "Found(") : QStringLiteral("#(")) + QString::number(count)
                             + QStringLiteral(")"));
}

// Ticking the box saves the arrangement made so far and turns the fitting off; unticking turns it
// on.
void TGeneralTableForm::lockControlsClicked()
{
    if (cbLockControl_->isChecked()) {
        scrollBox_->ensureVisible(0, 0);
        fitting_->SaveLayout();
    }
    fitting_->FittingEnabled = !cbLockControl_->isChecked();
    fitting_->SetNodesVisible(false);
}

bool TGeneralTableForm::commitFocusedEditor()
{
    // Typed text not yet in its field goes in before the save; a text the
    // field refused (its box was shown) stops the save.
    return source_->updateRecord();
}

void TGeneralTableForm::AddRecord()
{
    guarded([this] {
        // A record can be appended only to an open data set, so a closed one is first opened
        // empty.
        if (!store_->data().isActive())
            store_->openEmpty();
        store_->append();
        // The defaults went into the new record's buffer: show them.
        emit source_->dataChanged();
        RefreshOtherCalendarDates();
    });
    // While the new record is being inserted, this clears the pictures and card of the record
    // before it.
    ShowRecordCard();
}

void TGeneralTableForm::SaveRecord()
{
    if (!commitFocusedEditor())
        return;
    guarded([this] {
        store_->save();
        showCount(false);
    });
    ShowRecordCard();
}

void TGeneralTableForm::CancelRecord()
{
    if (store_->data().isActive() && store_->data().state() != dataset::DataSetState::Browse)
        store_->data().cancel();
    // The labels followed the dates as they were typed, so after a cancel they are set again from
    // the record's own values.
    RefreshOtherCalendarDates();
    ShowRecordCard();
}

void TGeneralTableForm::DeleteRecord()
{
    if (!store_->data().isActive() || store_->data().isEmpty())
        return;
    if (!CurrentUser.Delete_Data) {
        ShowError(RecordNoPermissionText());
        return;
    }
    // Asked after the permission check, so a user without the right is not made to confirm first.
    if (!Sure(T("سيتم حذف السجل", "Record will be deleted"), false))
        return;
    guarded([this] {
        store_->deleteCurrent();
        showCount(false);
    });
    RefreshOtherCalendarDates();
    ShowRecordCard();
}

void TGeneralTableForm::ShowBulkPanel()
{
    if (!CurrentUser.Edit_Data) {
        ShowError(NoTaskPermissionText());
        return;
    }
    // The bulk and search panels take turns: showing one hides the other.
    searchPanel_->hide();
    bulkPanel_->show();
}

void TGeneralTableForm::ShowSearchPanel()
{
    bulkPanel_->hide();
    if (searchField_->count() > 0)
        searchField_->setCurrentIndex(0);
    searchOperator_->setCurrentIndex(0);
    searchValue_->clear();
    // Each opening of the panel starts a new search, so conditions left from the last one are
    // dropped.
    criteria_.clear();
    criteriaLabel_->clear();
    searchPanel_->show();
    searchValue_->setFocus();
}

void TGeneralTableForm::AddToCriteria()
{
    const EntryField* f = store_->field(searchField_->currentText());
    // An unknown field or a blank value adds nothing and gives no message.
    if (!f || searchValue_->text().trimmed().isEmpty())
        return;
    try {
        criteria_ = JoinCriteria(criteria_, CriteriaClause(*f, searchOperator_->currentText(), searchValue_->text()));
        criteriaLabel_->setText(criteria_);
        // Reached only when the clause was accepted. A refused value stays in the box, so the
        // operator can correct it.
        searchValue_->clear();
    } catch (const std::invalid_argument&) {
        ShowError(BadCriteriaText());
    }
}

void TGeneralTableForm::RunSearch()
{
    scrollHandling_ = false;
    // One typed value can be searched without pressing the add button first. Once criteria_ holds
    // a condition, text still in the box is not added here and plays no part in the search.
    if (criteria_.isEmpty() && !searchValue_->text().trimmed().isEmpty()) {
        AddToCriteria();
        // Still empty means that AddToCriteria refused the value and has already shown its
        // message.
        if (criteria_.isEmpty()) {
            scrollHandling_ = true;
            return;
        }
    }
    try {
        const int found = store_->search(criteria_);
        SetupGridColumns();
        // Turned back on after the search has moved through the records, so the display is
        // refreshed once, by the calls below.
        scrollHandling_ = true;
        RefreshOtherCalendarDates();
        searchPanel_->hide();
        showCount(true);
        ShowRecordCard();
        if (found == 0)
            ShowMsg(T("هذا السجل غير موجود ", "This record does not exist "));
    } catch (const RecordError& e) {
        // The failed conditions are dropped, so the next search does not start from them.
        criteria_.clear();
        criteriaLabel_->clear();
        scrollHandling_ = true;
        // The store reopened empty: no earlier record's card stays.
        ShowRecordCard();
        ShowError(e.text());
    }
}

void TGeneralTableForm::ResetRecords()
{
    scrollHandling_ = false;
    xmessage_->show();
    guarded([this] {
        store_->reload();
        showCount(false);
        SetupGridColumns();
        store_->data().first();
    });
    // These lines stand outside guarded, so a failed reload still turns scrolling back on and
    // hides the waiting text.
    scrollHandling_ = true;
    RefreshOtherCalendarDates();
    ShowRecordCard();
    xmessage_->hide();
}

// Reads the selected rows by index, so the current record does not move. It relies on the grid's
// row numbers being the data set's. A table without an AutoNo column gives an empty list.
QList<QVariant> TGeneralTableForm::SelectedAutoNos() const
{
    QList<QVariant> out;
    const dataset::ClientDataSet& d = store_->data();
    const int autoNo = d.fieldIndex(QStringLiteral("AutoNo"));
    if (autoNo < 0)
        return out;
    for (int row = 0; row < d.recordCount(); ++row)
        if (grid_->rowMultiSelected(row))
            out << d.valueAt(row, autoNo);
    return out;
}

void TGeneralTableForm::UpdateSelectedRows()
{
    const QString field = bulkField_->currentText();
    if (field.isEmpty())
        return;
    // The rows are noted by AutoNo and not by row number, so they still name the same records if
    // the order changes during the update.
    const QList<QVariant> rows = SelectedAutoNos();
    // The bar goes from empty to full in one step, because bulkUpdate handles the rows in a single
    // call.
    pb1_->setRange(0, int(rows.size()));
    pb1_->setValue(0);
    pb1_->show();
    scrollHandling_ = false;
    guarded([&] { store_->bulkUpdate(rows, field, bulkValue_->text()); });
    pb1_->setValue(int(rows.size()));
    grid_->clearSelection();
    // Either box may have made the selection, so both are unticked once it is gone.
    cbCheckAll_->setChecked(false);
    cbCheckAll2_->setChecked(false);
    pb1_->hide();
    scrollHandling_ = true;
    RefreshOtherCalendarDates();
    ShowRecordCard();
}

void TGeneralTableForm::CustomizeColumns()
{
    // The controls are built once for each form, so a new column choice takes effect when the
    // table is opened again. This window is therefore closed.
    if (ExecuteCustomizeColumns(tableId_, tableName_))
        CloseWorkWindow(this);
}

void TGeneralTableForm::ShowHistory()
{
    const dataset::ClientDataSet& d = store_->data();
    if (!d.isActive() || d.isEmpty())
        return;
    // Without an AutoNo column the log is asked for record 0.
    const int autoNo = d.fieldIndex(QStringLiteral("AutoNo")) >= 0 ? d.value(QStringLiteral("AutoNo")).toInt() : 0;
    ShowRecordLog(autoNo, tableId_, title_->text());
}

// Opens the records whose parent field equals Row_data of the current parent row. An empty parent
// list leaves the records as they are.
void TGeneralTableForm::parentScrolled()
{
    if (!parentList_->isActive() || parentList_->isEmpty())
        return;
    guarded([this] {
        store_->openWhereEquals(parentField_, parentList_->value(QStringLiteral("Row_data")).toString());
        SetupGridColumns();
        showCount(false);
    });
    ShowRecordCard();
}

void TGeneralTableForm::DateButtonClick(const QString& fieldName)
{
    try {
        // The picker works in Hijri for a field named "A_...", but the value is swapped back
        // below, so the field holds a Gregorian date in either case.
        const bool hijri = fieldName.startsWith(QStringLiteral("A_"), Qt::CaseInsensitive);
        int ymd = 0;
        if (!PickDate(ymd, hijri))
            return;
        dataset::ClientDataSet& d = store_->data();
        // Editing starts only after a day was picked, so leaving the picker without one does not
        // put the record into edit state.
        if (d.state() == dataset::DataSetState::Browse)
            d.edit();
        const int gregorian = hijri ? SwapCalendarYMD(ymd) : ymd;
        const QDate date = YMDToDate(gregorian);
        const auto type = d.fieldDef(fieldName).type;
        // A field that also holds a time gets the picked day at midnight; a plain date field gets
        // the day alone.
        d.setValue(fieldName, type == dataset::FieldType::DateTime ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant(date));
        ShowOtherCalendarDate(fieldName);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("editbutton:") + QString::fromUtf8(e.what()));
    }
}

// The old selection is cleared in each case, so calling this with false only clears. Scroll
// handling is off during the move to the first record, and one refresh follows at the end.
void TGeneralTableForm::SelectAllRows(bool all)
{
    grid_->clearSelection();
    if (!all || !store_->data().isActive() || store_->data().isEmpty())
        return;
    scrollHandling_ = false;
    try {
        store_->data().first();
        grid_->selectAll();
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("SelectAll:") + QString::fromUtf8(e.what()));
    }
    scrollHandling_ = true;
    RefreshOtherCalendarDates();
    ShowRecordCard();
}

bool TGeneralTableForm::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release because the edit has by then handled the press, so its text already
    // shows what the key left behind.
    if (event->type() == QEvent::KeyRelease) {
        auto* edit = qobject_cast<Tx11dbEditButton*>(watched);
        if (edit && ClearEmptyDateKey(*edit, static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TGeneralTableForm::ClearEmptyDateKey(Tx11dbEdit& edit, int key)
{
    // Other keys, and a date that still has digits in it, are left to the edit.
    if ((key != Qt::Key_Backspace && key != Qt::Key_Delete) || edit.displayText() != kEmptyDateMask)
        return false;
    // The bare mask is no day: the field is emptied, not refused.
    edit.updateRecord();
    edit.clear();
    if (QLabel* other = OtherDateOf(edit.property(kFieldProperty).toString()))
        other->setText(QStringLiteral("-"));
    return true;
}

// Sets the label beside a date edit. A complete typed date wins over the field's value. Text that
// is empty or not a date is ignored, and the field's own day is shown.
void TGeneralTableForm::ShowOtherCalendarDate(const QString& fieldName)
{
    try {
        QVariant day = store_->data().value(fieldName);
        // While the operator types, the day in the edit is not yet the field's.
        if (auto* edit = qobject_cast<QLineEdit*>(EditorOf(fieldName))) {
            try {
                const QVariant typed = EntryDateValue(edit->text(), dataset::FieldType::Date);
                if (!typed.isNull())
                    day = typed;
            } catch (const std::invalid_argument&) {
            }
        }
        if (QLabel* other = OtherDateOf(fieldName))
            other->setText(OtherCalendarText(day));
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("DataChange:") + QString::fromUtf8(e.what()));
    }
}

void TGeneralTableForm::RefreshOtherCalendarDates()
{
    if (!store_->data().isActive())
        return;
    for (auto it = otherDates_.begin(); it != otherDates_.end(); ++it) {
        // The map's key is the lower-case name, so the real one is read from the label's property.
        const QString field = it.value()->property(kFieldProperty).toString();
        // The try stands inside the loop, so one field that cannot be read does not stop the
        // labels after it.
        try {
            // An empty data set in Browse state has no record to read and shows "-". During an
            // insert there is one, even if the table was empty before.
            const bool noRecord = store_->data().isEmpty() && store_->data().state() == dataset::DataSetState::Browse;
            it.value()->setText(noRecord ? QStringLiteral("-") : OtherCalendarText(store_->data().value(field)));
        } catch (const std::exception& e) {
            WriteLogLine(QStringLiteral("DataChange:") + QString::fromUtf8(e.what()));
        }
    }
}

void ShowGeneralDataEntry()
{
    int tableId = 0;
    QString tableName, customSql, schemaFile, lists, parentField;
    if (!SelectTable(tableId, tableName, customSql, schemaFile, lists, parentField, false))
        return;
    // The table id is part of the window's key, which gives tables with different ids different
    // keys.
    ShowWorkWindow(QStringLiteral("GeneralTableForm:") + QString::number(tableId), [&]() -> QWidget* {
        return TGeneralTableForm::CreateForTable(tableId, tableName, schemaFile, parentField);
    });
}

} // namespace prismara

namespace prismara {

// ---- Pictures and card printing

void TGeneralTableForm::buildCardButtons(QLayout* row, QWidget* bar)
{
    const ToolbarButton specs[] = {
        {"btnPrint", "طباعة", "Print", QKeySequence(Qt::Key_F10), &TGeneralTableForm::PrintClick},
        {"btnPreview", "معاينة", "Preview", QKeySequence(Qt::Key_F11), &TGeneralTableForm::PreviewClick},
        {"btnDesign", "تصميم", "Design", QKeySequence(), &TGeneralTableForm::DesignClick},
    };
    addToolbarButtons(row, bar, specs);
    // The usual print key of other programs prints too.
    auto* printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    printKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(printKey, &QShortcut::activated, this, &TGeneralTableForm::PrintClick);
    // cardPrinting_ supplies this widget, but the bar becomes its Qt parent here and will delete
    // it.
    cardPrinting_->PreviewBeforePrint()->setParent(bar);
    row->addWidget(cardPrinting_->PreviewBeforePrint());
}

// The printing takes its keys as doubles, which hold whole numbers exactly up to 2 to the power
// 53. With no row selected the list is empty.
QList<double> TGeneralTableForm::selectedKeys() const
{
    QList<double> keys;
    for (const QVariant& v : SelectedAutoNos())
        keys << v.toDouble();
    return keys;
}

// Opens the report chooser only. The print itself starts when cardPrinting_ emits printRequested,
// which buildWindow connects to PrintChosen.
void TGeneralTableForm::PrintClick()
{
    guarded([this] {
        if (!store_->data().isActive() || store_->data().recordCount() == 0)
            return;
        if (store_->data().state() != dataset::DataSetState::Browse) {
            commitFocusedEditor();
            // If the save throws, guarded shows the error and the chooser does not open.
            store_->save();
        }
        cardPrinting_->ShowReportChooser(QStringLiteral("print"), true, Button(QStringLiteral("btnPreview")));
    });
}

void TGeneralTableForm::PreviewClick()
{
    guarded([this] {
        cardPrinting_->ShowReportChooser(QString(), false);
        cardPrinting_->RefreshCardPreview();
    });
}

void TGeneralTableForm::DesignClick()
{
    if (!CurrentUser.Create_Edit_Report) {
        ShowError(NoTaskPermissionText());
        return;
    }
    guarded([this] { ShowCardDesignerForTable(tableId_, tableName_); });
    // Stands outside guarded, so it runs even when the designer ended with an error.
    cardPrinting_->ForgetDesigns();
}

// Brings the pictures and the card preview in line with the current record. Actions that may
// change the record or its state call this last, after the store has settled.
void TGeneralTableForm::ShowRecordCard()
{
    // A print moves through the records: nothing is shown until it ends.
    if (!cardPrinting_->PreviewAllowed())
        return;
    const dataset::ClientDataSet& d = store_->data();
    // Only a closed set or an insert clears the display; a record being edited keeps its pictures
    // and card.
    if (!d.isActive() || d.state() == dataset::DataSetState::Insert) {
        // A new record has no pictures yet; nothing of the one before stays.
        pictures_->ClearRecordPictures();
        cardPrinting_->ClearCardPreview();
        return;
    }
    pictures_->LoadImages();
    cardPrinting_->RefreshCardPreview();
}

} // namespace prismara
