/*
 * Runs the window that prints a user's card records from a chosen table. Choosing a table loads
 * its schema fields and builds, for each one shown, a checkable column entry and, where its type
 * allows, a filter control. Print goes the other way: the controls are read back into values, the
 * values become conditions, and the resulting query is used both to build the report file and to
 * fetch its rows. The user, table and date members are the state these steps share, so a table
 * must be chosen before anything can be printed.
 */
#include "client/carddesign/cardreport/RepUserTable.h"
#include "framework/skin/StyledForm.h"

#include "client/carddesign/DesignStore.h"
#include "client/carddesign/cardreport/CardTableFields.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "client/session/pickers/PickDate.h"
#include "client/session/pickers/SelectTable.h"
#include "client/session/reports/ReportWindow.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "client/session/security/SelectUser.h"
#include "common/tableddl/TableDdl.h"
#include "framework/core/IniSettings.h"
#include "framework/core/IntDates.h"
#include "framework/core/Log.h"
#include "framework/core/Language.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace prismara {
namespace {

// Both texts are decoded as UTF-8, so the Arabic literals depend on this source being compiled as
// UTF-8.
QString T(const char* arabic, const char* english)
{
    return LangText(QString::fromUtf8(arabic), QString::fromUtf8(english));
}

// Splits a YYYYMMDD number by division: 20240315 gives 2024, then 202403 % 100 = 3, then 15. Zero
// or less gives an empty text, which is how a missing date shows in its box. The C locale keeps
// the digits the same whatever the system language.
QString DateText(int ymd)
{
    if (ymd <= 0)
        return {};
    const QDate d(ymd / 10000, ymd / 100 % 100, ymd % 100);
    return QLocale::c().toString(d, IsArabicUi() ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("dd/MM/yyyy"));
}

// A date filter: read only, filled by its button; Backspace or Delete
// clears it.
class DateFilterEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // clear() works on a read-only edit, where ordinary typing is refused. It also emits
    // textChanged, and through that signal the window resets its stored date or the filter empties
    // its other-calendar label.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
            clear();
        else
            QLineEdit::keyPressEvent(event);
    }
};

// Pads by plain arithmetic, so 20240307 becomes 2024-03-07, ten characters long as the filter's
// textChanged handler expects. No QDate is involved because the number may be a Hijri date:
// 14450230 is possible there, while QDate would refuse a 30th of February.
QString DashedDate(int ymd)
{
    return QStringLiteral("%1-%2-%3")
        .arg(ymd / 10000, 4, 10, QLatin1Char('0'))
        .arg(ymd / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(ymd % 100, 2, 10, QLatin1Char('0'));
}

// Text direction by the column's name: "A_" right-to-left, "E_" left-to-right.
void DirectionByName(QWidget* control, const QString& column)
{
    // The comparison ignores case, so "a_name" counts as well. A column with neither prefix keeps
    // the direction it inherits from the filter area, which is left-to-right.
    if (column.startsWith(u"A_", Qt::CaseInsensitive))
        control->setLayoutDirection(Qt::RightToLeft);
    else if (column.startsWith(u"E_", Qt::CaseInsensitive))
        control->setLayoutDirection(Qt::LeftToRight);
}

// The widest the three grid columns need, so the area scrolls rather than clips.
constexpr int kFilterAreaMinWidth = 840;

QLineEdit* DateBox(QWidget* parent, const char* name)
{
    auto* edit = new DateFilterEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TRepUserTable::TRepUserTable(bool ownRecords, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RepUserTable"));
    setWindowTitle(T("طباعة البطاقات", "Card Print"));
    SetOpensMaximised(this);
    setLayoutDirection(IsArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);

    userName_ = new QLineEdit(this);
    userName_->setObjectName(QStringLiteral("xUserName"));
    userName_->setReadOnly(true);
    userButton_ = new QToolButton(this);
    userButton_->setText(QStringLiteral("..."));
    tableNameEdit_ = new QLineEdit(this);
    tableNameEdit_->setObjectName(QStringLiteral("xTableName"));
    tableNameEdit_->setReadOnly(true);
    auto* tableButton = new QToolButton(this);
    tableButton->setText(QStringLiteral("..."));
    dateFromEdit_ = DateBox(this, "xDateFrom");
    dateToEdit_ = DateBox(this, "xDateTo");
    auto* fromButton = new QToolButton(this);
    fromButton->setText(QStringLiteral("..."));
    auto* toButton = new QToolButton(this);
    toButton->setText(QStringLiteral("..."));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(T("اسم المستخدم", "User Name"), this), 0, 0);
    top->addWidget(userName_, 0, 1);
    top->addWidget(userButton_, 0, 2);
    top->addWidget(new QLabel(T("اسم الجدول", "Table Name"), this), 0, 3);
    top->addWidget(tableNameEdit_, 0, 4);
    top->addWidget(tableButton, 0, 5);
    top->addWidget(new QLabel(T("من تاريخ", "From"), this), 1, 0);
    top->addWidget(dateFromEdit_, 1, 1);
    top->addWidget(fromButton, 1, 2);
    top->addWidget(new QLabel(T("إلى تاريخ", "To"), this), 1, 3);
    top->addWidget(dateToEdit_, 1, 4);
    top->addWidget(toButton, 1, 5);

    columns_ = new QListWidget(this);
    columns_->setObjectName(QStringLiteral("cbFieldName2"));
    columns_->setMaximumWidth(220);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox1"));
    // The filter area is sized by CreateTableControls and its children are placed by coordinates,
    // with no layout. Letting the scroll area resize it would shrink it to the viewport and cut
    // filters off instead of scrolling to them.
    scroll_->setWidgetResizable(false);
    // The filters keep left-to-right places in both directions.
    filters_ = new QWidget;
    filters_->setObjectName(QStringLiteral("FilterArea"));
    filters_->setLayoutDirection(Qt::LeftToRight);
    filters_->resize(kFilterAreaMinWidth, 40);
    scroll_->setWidget(filters_);
    // Both stay hidden until CreateTableControls has filled them for a table.
    columns_->hide();
    scroll_->hide();
    auto* middle = new QHBoxLayout;
    middle->addWidget(scroll_, 1);
    middle->addWidget(columns_);

    auto* print = new QPushButton(T("طباعة", "Print"), this);
    auto* close = new QPushButton(T("إغلاق", "Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(1100, 560);

    // With own records the user is fixed to the one logged in and the picker is disabled. The name
    // shown comes from the saved login setting, with the session's name as fallback; the query
    // itself goes by userId_.
    if (ownRecords) {
        userId_ = CurrentUser.User_id;
        userName_->setText(
            ReadIniSetting(QStringLiteral("Login"), QStringLiteral("User name"), CurrentUser.User_name).toString());
        userName_->setEnabled(false);
        userButton_->setEnabled(false);
    }

    connect(userButton_, &QToolButton::clicked, this, GuardedSlot(QStringLiteral("SelectUser"), [this] {
        // Work on copies, so cancelling the picker leaves the current user as it was.
        int id = userId_;
        QString name;
        if (SelectUser(id, name))
            ChooseUser(id, name);
    }));
    connect(tableButton, &QToolButton::clicked, this, GuardedSlot(QStringLiteral("SelectTable"), [this] {
        freeFilterControls();
        int id = 0;
        QString name, customSql, schema, lists, parent;
        if (SelectTable(id, name, customSql, schema, lists, parent, false))
            ChooseCardTable(id, name, schema);
    }));
    // Stores the picked number first and then rewrites both boxes from the two members, so numbers
    // and texts stay in step. Picking only a From date leaves dateTo_ at 0 and the To box empty,
    // which means no upper limit.
    auto pickInto = [this](int* target) {
        int date = 0;
        if (PickDate(date, false)) {
            *target = date;
            SetDates(dateFrom_, dateTo_);
        }
    };
    connect(fromButton, &QToolButton::clicked, this, [this, pickInto] { pickInto(&dateFrom_); });
    connect(toButton, &QToolButton::clicked, this, [this, pickInto] { pickInto(&dateTo_); });
    // Backspace empties a date box and drops its date.
    connect(dateFromEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            dateFrom_ = 0;
    });
    connect(dateToEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            dateTo_ = 0;
    });
    connect(print, &QPushButton::clicked, this, GuardedSlot(QStringLiteral("Print"), [this] { printClick(); }));
    connect(close, &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });
    AttachStyledForm(this, QStringLiteral("طباعة البطاقات"), QStringLiteral("Card Print"), FoSavePosition | FoSaveSize);
}

void TRepUserTable::ChooseUser(int userId, const QString& userName)
{
    userId_ = userId;
    userName_->setText(userName);
}

void TRepUserTable::SetDates(int from, int to)
{
    dateFrom_ = from;
    dateTo_ = to;
    dateFromEdit_->setText(DateText(from));
    dateToEdit_->setText(DateText(to));
}

// Order matters here: schemaFile_ and tableName_ must be set before CreateTableControls, which
// loads the fields from them. Old filters and column entries go first, because CreateTableControls
// only adds to both lists.
void TRepUserTable::ChooseCardTable(int tableId, const QString& tableName, const QString& schemaFile)
{
    schemaFile_ = schemaFile;
    freeFilterControls();
    columns_->clear();
    tableId_ = tableId;
    tableName_ = tableName;
    tableNameEdit_->setText(tableName);
    // A new object has no remembered query, so the first print after choosing a table builds the
    // layout afresh, even when the same table is chosen again.
    reportFile_ = std::make_unique<CardReportFile>(CardReportFile::PathFor(tableName));
    CreateTableControls(QStringLiteral("*"));
}

void TRepUserTable::freeFilterControls()
{
    // Direct children only: a memo or combo owns inner widgets that it deletes itself, and a
    // recursive search would list those too and delete them twice. This also removes the labels,
    // which controls_ does not list as entries of their own.
    qDeleteAll(filters_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // The entries hold plain pointers to the widgets just deleted, and filterValues would read
    // through them.
    controls_.clear();
}

// Fills the column list and the filter area from the table's fields. A columnFilter of "*" takes
// all of them; otherwise it is a comma-separated list of names, compared without regard to case.
// Names are not trimmed, so "Name, Age" would look for " Age". When the schema cannot be loaded,
// the error is shown and both parts stay hidden.
void TRepUserTable::CreateTableControls(const QString& columnFilter)
{
    columns_->hide();
    scroll_->hide();
    QList<CardTableField> fields;
    try {
        fields = LoadCardTableFields(tableName_, schemaFile_, CurrentUser.User_id);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    // Without this setting system columns get neither a list entry nor a filter, so they are also
    // left out when PrintQuery falls back to all listed columns.
    const bool allColumns = GeneralSetup.ShowallTableField;
    const QStringList only = columnFilter == QStringLiteral("*") ? QStringList() : columnFilter.split(u',');
    int fontSize = ReadIniSetting(QStringLiteral("GenSetting"), QStringLiteral("FontSize"), 8).toInt();
    // QFont does not accept a point size of zero or less, and a setting that is not a number reads
    // as 0.
    if (fontSize <= 0)
        fontSize = 8;
    QFont font = filters_->font();
    font.setPointSize(fontSize);
    const bool rtl = IsArabicUi();
    // The right-to-left places are worked out from this width, so it must be the same width the
    // area is resized to below.
    const int areaWidth = std::max(scroll_->viewport()->width(), kFilterAreaMinWidth);
    int k = 0;
    int bottom = 0;
    for (const CardTableField& field : fields) {
        if (!allColumns && IsSystemColumn(field.Name))
            continue;
        if (!only.isEmpty() && !only.contains(field.Name, Qt::CaseInsensitive))
            continue;
        // The entry is added before the filter is built: a column whose type has no filter control
        // can still be ticked for printing.
        auto* item = new QListWidgetItem(field.Name, columns_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        const CardFilterPlace place = FilterCellPlace(k++, rtl, areaWidth);
        // Follows the lowest row. With four fields the last one starts the second row at Top 35,
        // so bottom is 65 and the area becomes 70 high, leaving a margin under controls that are
        // 25 high.
        bottom = std::max(bottom, place.Top + 30);
        FilterControl built = buildFilterControl(field, place, rtl, font);
        if (built.Control)
            controls_ << built;
    }
    filters_->resize(areaWidth, bottom + 5);
    scroll_->show();
    columns_->show();
}

// Builds the control for one field at its grid place, parented to the filter area so that
// freeFilterControls deletes it. Control stays null for a type without a filter, and the caller
// then leaves the entry out of controls_. The widget class chosen here is what filterValues later
// uses to read the value back, so a new kind of widget needs a branch there too.
TRepUserTable::FilterControl TRepUserTable::buildFilterControl(const CardTableField& field,
                                                               const CardFilterPlace& place, bool rtl,
                                                               const QFont& font)
{
    const QString base = ControlBaseName(field.Name);
    // Name and type code joined by a semicolon, so a number column Age gives "Age;1".
    const QString hint = field.Name + u';' + QString::number(field.DataType);
    FilterControl built{field.Name, field.DataType, nullptr};
    QWidget* control = nullptr;
    int controlLeft = place.ControlLeft;
    int width = 100;
    switch (field.DataType) {
    case kFilterText: {
        auto* memo = new QPlainTextEdit(filters_);
        memo->setObjectName(base + QStringLiteral("_Memo"));
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        DirectionByName(memo, field.Name);
        control = memo;
        break;
    }
    case kFilterNumber:
    case kFilterPicture:
    case kFilterDecimal: {
        auto* edit = new QLineEdit(filters_);
        edit->setObjectName(base + QStringLiteral("_text"));
        // Digits only, with no sign or decimal point, in line with conditions that write numbers
        // as whole numbers. An empty text passes, which leaves the filter unused.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        control = edit;
        break;
    }
    case kFilterDate: {
        auto* edit = new DateFilterEdit(filters_);
        edit->setObjectName(base + QStringLiteral("_Date"));
        edit->setReadOnly(true);
        QPalette white = edit->palette();
        white.setColor(QPalette::Base, Qt::white);
        edit->setPalette(white);
        // Left to right, the edit is 86 wide and the other-calendar label starts at 90, leaving a
        // gap of 4. Right to left, that label ends at the edit's left edge instead, so the full
        // 100 can be used.
        width = rtl ? 100 : 86;
        edit->setAlignment(rtl ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        auto* other = new QLabel(QStringLiteral("_"), filters_);
        other->setObjectName(base + QStringLiteral("_lbl2"));
        other->setProperty("filterHint", hint);
        other->setFont(font);
        // Narrow enough to end before the next grid column's label (575 -
        // 420 - 90 leaves 65 in the middle column).
        other->resize(64, 25);
        other->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        other->move(rtl ? controlLeft - other->width() : controlLeft + 90, place.Top);
        other->show();
        auto* pick = edit->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        pick->setObjectName(base + QStringLiteral("_Button"));
        const bool hijri = IsHijriColumn(field.Name);
        // The edit is the connection's context object, so the connection goes away with it when
        // the filters are freed and the captured pointer is not used afterwards.
        connect(pick, &QAction::triggered, edit, GuardedSlot(QStringLiteral("OnEditButtonClick"), [edit, hijri] {
            int ymd = 0;
            if (PickDate(ymd, hijri))
                edit->setText(DashedDate(ymd));
        }));
        // Shows the same day in the other calendar. The old text is cleared first, so emptying the
        // filter empties this label too. A full text such as "2024-03-07" becomes 20240307 before
        // the swap; a result of zero or less means no date, which is logged and leaves the label
        // blank.
        connect(edit, &QLineEdit::textChanged, other, [other](const QString& text) {
            other->clear();
            if (text.size() != 10)
                return;
            QString digits = text;
            digits.remove(u'-');
            const int swapped = SwapCalendarYMD(digits.toInt());
            if (swapped > 0)
                other->setText(YMDToText(swapped));
            else
                WriteLogLine(QStringLiteral("DataChange:") + QStringLiteral("no date ") + text);
        });
        // Hijri is kept with the control because the edit holds the date in the column's own
        // calendar, and filterValues needs to know whether to convert it.
        built.OtherDate = other;
        built.Hijri = hijri;
        control = edit;
        break;
    }
    case kFilterTime: {
        auto* edit = new QLineEdit(filters_);
        edit->setObjectName(base + QStringLiteral("_Time"));
        QPalette white = edit->palette();
        white.setColor(QPalette::Base, Qt::white);
        edit->setPalette(white);
        // Limits the characters only: "99:99" passes here, so this does not prove that the text is
        // a time.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:]*")), edit));
        control = edit;
        break;
    }
    case kFilterBoolean: {
        auto* box = new QCheckBox(field.Name, filters_);
        box->setObjectName(base + QStringLiteral("_check"));
        // Right to left, the box ends where its cell's label would: its long
        // caption runs into its own cell, not over the next column's label.
        controlLeft = rtl ? place.LabelLeft + 100 - 200 : place.LabelLeft;
        width = 200;
        control = box;
        break;
    }
    case kFilterList: {
        auto* combo = new QComboBox(filters_);
        combo->setObjectName(base + QStringLiteral("_Memo"));
        combo->setEditable(true);
        DirectionByName(combo, field.Name);
        QString listText;
        // Without a list id, or when the list cannot be fetched, the combo is still usable as a
        // free text field because it is editable.
        if (field.ListId > 0 && MethodAdminClient().GetList(field.ListId, listText))
            combo->addItems(FillValueListCombo(listText));
        // Adding items to an empty combo selects the first one, which would then count as a filled
        // filter that the user never chose.
        combo->setCurrentIndex(-1);
        combo->clearEditText();
        control = combo;
        break;
    }
    default:
        return built;   // the cell stays used
    }
    control->setProperty("filterHint", hint);
    control->setFont(font);
    control->setGeometry(controlLeft, place.Top, width, 25);
    control->show();
    // A check box already carries the column name as its caption.
    if (field.DataType != kFilterBoolean) {
        auto* label = new QLabel(field.Name, filters_);
        label->setObjectName(base + QStringLiteral("_lbl"));
        label->setFont(font);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(place.LabelLeft, place.Top, 100, 25);
        label->show();
    }
    built.Control = control;
    return built;
}

// Reads the controls back in the order they were built, choosing the branch by widget class. Empty
// ones are included as well; leaving them out of the query is up to AppendFilterConditions.
QList<CardFilterValue> TRepUserTable::filterValues() const
{
    QList<CardFilterValue> values;
    for (const FilterControl& c : controls_) {
        CardFilterValue value;
        value.Column = c.Column;
        value.DataType = c.DataType;
        // Date filters are converted here because their edits may hold a Hijri date while the
        // table keeps Gregorian ones. Text that names no date passes through unchanged and is
        // refused later, in PrintQuery.
        if (const auto* edit = qobject_cast<const QLineEdit*>(c.Control))
            value.Text = c.DataType == kFilterDate ? GregorianFilterDate(edit->text(), c.Hijri) : edit->text();
        else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(c.Control))
            value.Text = memo->toPlainText();
        else if (const auto* box = qobject_cast<const QCheckBox*>(c.Control))
            value.Checked = box->isChecked();
        else if (const auto* combo = qobject_cast<const QComboBox*>(c.Control))
            value.Text = combo->currentText();
        values << value;
    }
    return values;
}

// Checks the input and builds the SELECT text from the current state of the window, without
// running it. Ticked columns are selected, or all listed ones when none is ticked; either way they
// keep the order of the list.
QString TRepUserTable::PrintQuery()
{
    if (userName_->text().isEmpty() || tableName_.isEmpty() || userId_ <= 0)
        ShowErrorAbort(T("اسم المستخدم أو اسم الجدول فارغ", "User Name or Table Name Is empty"));
    // The server lists only the user's own rows without this right; say so
    // rather than print an empty list.
    if (userId_ != CurrentUser.User_id && !CurrentUser.GViewUserLog)
        ShowErrorAbort(T("ليس لديك صلاحية لعرض بطاقات مستخدم آخر", "You don't have permission to view another user's cards."));
    QStringList chosen;
    QStringList all;
    for (int i = 0; i < columns_->count(); ++i) {
        all << columns_->item(i)->text();
        if (columns_->item(i)->checkState() == Qt::Checked)
            chosen << columns_->item(i)->text();
    }
    QStringList conditions;
    try {
        // On a refused value nothing has been appended, and the reason is shown to the user in
        // place of a query with that filter silently missing.
        AppendFilterConditions(conditions, filterValues());
    } catch (const CardFilterError& e) {
        ShowErrorAbort(QString::fromUtf8(e.what()));
    }
    AppendCardDateConditions(conditions, dateFrom_, dateTo_);
    return CardReportSql(tableName_, chosen.isEmpty() ? all : chosen, userId_, conditions);
}

// PrintQuery has to come first: it refuses an empty table name, and reportFile_ exists only once
// ChooseCardTable has run. The same query text then goes to both steps, so the layout's columns
// match the rows bound to it. Returns null when either step fails.
std::shared_ptr<report::PreparedReport> TRepUserTable::PrepareReport()
{
    const QString query = PrintQuery();
    const QString logo = ReadIniSetting(QStringLiteral("RepLogo"), QStringLiteral("Picture"), QString()).toString();
    QString error;
    if (!reportFile_->BuildCardReportFile(tableName_, query, logo, &error))
        return nullptr;
    return RunCardReport(reportFile_->path(), query, T("حقل", "Record Found "), &error).Prepared;
}

void TRepUserTable::printClick()
{
    const std::shared_ptr<report::PreparedReport> prepared = PrepareReport();
    if (prepared)
        ShowReport(prepared, windowTitle());
}

// Opens the window with a free choice of user; PrintQuery still checks the right to view another
// user's cards.
void ShowCardReport()
{
    ShowWorkWindow(QStringLiteral("CardReport"), [] { return new TRepUserTable(false); });
}

// Opens the same window fixed to the logged-in user. It has a window key of its own, separate from
// the one above.
void ShowUserCardReport()
{
    ShowWorkWindow(QStringLiteral("UserCardReport"), [] { return new TRepUserTable(true); });
}

} // namespace prismara
