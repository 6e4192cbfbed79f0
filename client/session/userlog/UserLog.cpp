/*
 * Shows the audit log in a modal dialog with filters above a grid, and lets it be printed or
 * cleared. The edits are the source of the search: Filter turns them into a UserLogFilter, and
 * Search reloads the shared data set list_, which the grid shows and the report reads. The pickers
 * and the key filter keep each shown name or date in step with the number behind it. Clearing
 * works on userId_, the user the viewer was opened for, and asks for its own date range.
 */
#include "client/session/userlog/UserLog.h"

#include "client/session/DataModule.h"
#include "client/session/FieldHelpers.h"
#include "client/session/pickers/PickDate.h"
#include "client/session/pickers/SelectTable.h"
#include "client/session/reports/ReportWindow.h"
#include "client/session/security/AccountRecord.h"
#include "client/session/security/SelectUser.h"
#include "client/session/userlog/AskForRange.h"
#include "client/session/userlog/UserLogReport.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/Language.h"
#include "framework/core/UserInfo.h"
#include "framework/grid/GridColumn.h"
#include "framework/grid/TsDBGridMod.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

namespace {
const QString kWhere = QStringLiteral("UserLog");

bool RightToLeft()
{
    return QApplication::layoutDirection() == Qt::RightToLeft;
}

// An RPC error carries its text as a QString in message(); other exceptions only offer what(),
// which is read as UTF-8.
QString ErrorText(const std::exception& e)
{
    if (auto* rpcError = dynamic_cast<const rpc::RpcError*>(&e))
        return rpcError->message();
    return QString::fromUtf8(e.what());
}
} // namespace

// Order matters here: the data set gets its calculated fields before the grid is bound to it, and
// the edits are filled before the first search reads them.
TUserLog::TUserLog(int userId, QWidget* owner) : QDialog(owner), userId_(userId)
{
    setObjectName(QStringLiteral("UserLog"));
    list_ = new dataset::ClientDataSet(this);
    PrepareUserLogDataSet(*list_);

    const auto label = [this](const QString& arabic, const QString& english) {
        auto* l = new Tx11Label(this);
        l->setCaptions(arabic, english);
        return l;
    };
    const auto edit = [this](const char* name, int width, bool readOnly) {
        auto* e = new Tx11Edit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedSize(0);
        e->setMinimumWidth(width);
        e->setMaximumWidth(width);
        e->setReadOnly(readOnly);
        return e;
    };
    const auto dots = [this](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        return b;
    };
    edtFrom_ = edit("xDateFrom", 100, true);
    edtTo_ = edit("xDateTo", 100, true);
    edtUserName_ = edit("xUserName", 140, false);
    edtUserId_ = edit("xuserID", 50, false);
    // The upper limit of nine digits keeps a typed id within a 32-bit int, so toInt in Filter does
    // not overflow. The table id has the same limit.
    edtUserId_->setValidator(new QIntValidator(0, 999999999, edtUserId_));
    edtAutoNo_ = edit("edtAutoNo", 80, false);
    edtAutoNo_->setValidator(new QIntValidator(0, 999999999, edtAutoNo_));
    edtTableName_ = edit("edtTableName", 140, true);
    edtTableId_ = edit("xbtntable", 50, false);
    edtTableId_->setValidator(new QIntValidator(0, 999999999, edtTableId_));
    // 0 stands for no restriction in the id filters. The user id is replaced further down by the
    // id the viewer was opened with.
    edtUserId_->setText(QStringLiteral("0"));
    edtTableId_->setText(QStringLiteral("0"));
    // These four edits show values that come from a picker. The event filter lets Backspace empty
    // them, which a read-only edit would not do by itself, and keeps typed text out of the user
    // name, which is not read-only.
    for (Tx11Edit* e : {edtFrom_, edtTo_, edtUserName_, edtTableName_})
        e->installEventFilter(this);
    auto* fromBtn = dots("btnDateFrom");
    auto* toBtn = dots("btnDateTo");
    auto* userBtn = dots("btnUser");
    auto* tableBtn = dots("btnTable");
    auto* searchBtn = new Tx11BitBtn(this);
    searchBtn->setObjectName(QStringLiteral("btnSearch"));
    searchBtn->setCaptions(QStringLiteral("بحث"), QStringLiteral("Search"));
    searchBtn->setToolTip(LangText(QStringLiteral("البحث في فترة محددة "), QStringLiteral("Search in specific period ")));

    auto* filters = new QHBoxLayout;
    filters->addWidget(label(QStringLiteral("من :"), QStringLiteral("From :")));
    filters->addWidget(edtFrom_);
    filters->addWidget(fromBtn);
    filters->addWidget(label(QStringLiteral("إلى :"), QStringLiteral("To :")));
    filters->addWidget(edtTo_);
    filters->addWidget(toBtn);
    filters->addSpacing(8);
    filters->addWidget(label(QStringLiteral("اسم المستخدم :"), QStringLiteral("User Name :")));
    filters->addWidget(edtUserName_);
    filters->addWidget(edtUserId_);
    filters->addWidget(userBtn);
    filters->addStretch();
    auto* filters2 = new QHBoxLayout;
    filters2->addWidget(label(QStringLiteral("رقم البطاقة"), QStringLiteral("Card AutoNo")));
    filters2->addWidget(edtAutoNo_);
    filters2->addSpacing(8);
    filters2->addWidget(label(QStringLiteral("الجدول:"), QStringLiteral("Table:")));
    filters2->addWidget(edtTableName_);
    filters2->addWidget(edtTableId_);
    filters2->addWidget(tableBtn);
    filters2->addStretch();
    filters2->addWidget(searchBtn);

    grid_ = new TsDBGridMod(this);
    grid_->setObjectName(QStringLiteral("G"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    struct ColumnText { const char* field; const char* arabic; const char* english; int width; };
    // LogDateText, LogTimeText and Operation are the calculated fields added by
    // PrepareUserLogDataSet, and their names must match the ones used there. The other columns
    // show fields that come with the rows.
    const ColumnText columns[] = {
        {"LogDateText", "التاريخ", "Date", 90},         {"LogTimeText", "الوقت", "Time", 90},
        {"Operation", "العملية", "Operation", 130},     {"OP_Remarks", "ملاحظات", "Remark", 220},
        {"Table_Name", "اسم الجدول", "Table_Name", 110}, {"Auto_No", "الرقم", "Auto_No", 70},
        {"User_name", "اسم المستخدم", "User_name", 120},
    };
    for (const ColumnText& c : columns) {
        GridColumn& column = grid_->addColumn(QString::fromLatin1(c.field));
        column.title().setCaption_a(QString::fromUtf8(c.arabic));
        column.title().setCaption_e(QString::fromLatin1(c.english));
        column.setWidth(c.width);
    }
    grid_->setDataSet(list_);

    btnClose_ = new Tx11BitBtn(this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setCaptions(QStringLiteral("إغلاق"), QStringLiteral("Close"));
    btnClose_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Return));
    btnClear_ = new Tx11BitBtn(this);
    btnClear_->setObjectName(QStringLiteral("btnClearLog"));
    btnClear_->setCaptions(QStringLiteral("مسح السجل"), QStringLiteral("Clear Log"));
    btnPrint_ = new Tx11BitBtn(this);
    btnPrint_->setObjectName(QStringLiteral("btnPrint"));
    btnPrint_->setCaptions(QStringLiteral("طباعة"), QStringLiteral("Print"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnPrint_);
    bottom->addWidget(btnClear_);
    bottom->addStretch();
    bottom->addWidget(btnClose_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(filters);
    layout->addLayout(filters2);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    connect(fromBtn, &QToolButton::clicked, this, GuardedSlot(kWhere, [this] { pickDate(true); }));
    connect(toBtn, &QToolButton::clicked, this, GuardedSlot(kWhere, [this] { pickDate(false); }));
    connect(userBtn, &QToolButton::clicked, this, GuardedSlot(kWhere, [this] { pickUser(); }));
    connect(tableBtn, &QToolButton::clicked, this, GuardedSlot(kWhere, [this] { pickTable(); }));
    connect(searchBtn, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { Search(); }));
    connect(btnClear_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { ClearLogClick(); }));
    connect(btnPrint_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { PrintClick(); }));
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("سجل المستخدم"));
    fx_->SetCaption_e(QStringLiteral("User Log"));
    fx_->SetOptions(FoAutoCenter | FoSavePosition | FoSaveSize);
    // ClearLogClick fetches these texts by number, so a number and its meaning must be changed in
    // both places.
    fx_->BiStrings().Add(1, QStringLiteral("تاريخ البداية بعد تاريخ النهاية"),
                         QStringLiteral("The start date is after the end date"));
    // %1 is the user, %2 the start and %3 the end of the range. A translation may reorder them but
    // needs all three.
    fx_->BiStrings().Add(2, QStringLiteral("هل تريد مسح سجل %1 من %2 إلى %3 ؟"),
                         QStringLiteral("Clear the log of %1 from %2 to %3?"));
    fx_->BiStrings().Add(3, QStringLiteral("تعذر مسح السجل: "), QStringLiteral("The log could not be cleared: "));
    fx_->BiStrings().Add(4, QStringLiteral("كل المستخدمين"), QStringLiteral("every user"));
    fx_->BiStrings().Add(5, QStringLiteral("البداية"), QStringLiteral("the beginning"));
    fx_->BiStrings().Add(6, QStringLiteral("النهاية"), QStringLiteral("the end"));
    fx_->BiStrings().Add(7, QStringLiteral("ليس لديك صلاحية للقيام بهذه المهمة"),
                         QStringLiteral("You do not have permission to do this task"));
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
    resize(900, 520);
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());

    // The viewer opens on today's rows only; older ones need another range and a new search.
    const int today = TodayYMD();
    SetDates(today, today);
    edtUserId_->setText(QString::number(userId_));
    // For id 0 the name stays empty, which stands for every user.
    if (userId_ != 0)
        edtUserName_->setText(AccountName(userId_));
    // This has to come last, because Search reads its filter from the edits filled above. A
    // standard exception from the server is caught there, so the viewer still opens.
    Search();
}

// Sets the numbers and the texts together. Filter needs both: an empty text overrides the number.
void TUserLog::SetDates(int from, int to)
{
    dateFrom_ = from;
    dateTo_ = to;
    edtFrom_->setText(DateEditText(from, RightToLeft()));
    edtTo_->setText(DateEditText(to, RightToLeft()));
}

// An empty edit means no restriction: an empty date gives 0, and empty number edits convert to 0
// as well. Only the ids count for the search; the user and table names beside them are for
// display.
UserLogFilter TUserLog::Filter() const
{
    UserLogFilter f;
    f.userId = edtUserId_->text().trimmed().toInt();
    f.dateFrom = edtFrom_->text().isEmpty() ? 0 : dateFrom_;
    f.dateTo = edtTo_->text().isEmpty() ? 0 : dateTo_;
    // The record number travels as a double, since OpenUserLog sends it as a real value.
    f.autoNo = edtAutoNo_->text().trimmed().toDouble();
    f.tableId = edtTableId_->text().trimmed().toInt();
    return f;
}

// Reloads the list with the present filters. A failure is not shown in a message but kept in
// lastError_, which each new search clears first.
void TUserLog::Search()
{
    lastError_.clear();
    try {
        OpenUserLog(*list_, Filter());
        // Puts the cursor on the first row of the new result.
        list_->first();
    } catch (const std::exception& e) {
        // The list stays closed; the viewer stays usable.
        lastError_ = ErrorText(e);
    }
}

// Clears the log on the server after a check of the right, a date range and a confirmation. The
// user is userId_, not the one now in the filter edits, so picking another user for the search
// does not change whose rows are cleared.
void TUserLog::ClearLogClick()
{
    // No return follows, so the method relies on ShowErrorAbort to leave it. The same holds for
    // the range check below.
    if (!CurrentUser.ClearUserLog)
        ShowErrorAbort(fx_->BiStrings().GetText(7));
    int from = 0;
    int to = 0;
    if (!AskDateRange(from, to))
        return;
    // AskDateRange leaves the order unchecked, so it is tested here. A 0 is an open end and cannot
    // be out of order; equal dates pass as a range of one day.
    if (from != 0 && to != 0 && from > to)
        ShowErrorAbort(fx_->BiStrings().GetText(1));
    const QString who = userId_ == 0 ? fx_->BiStrings().GetText(4) : AccountName(userId_);
    // The three values are filled in by one arg call, so a "%2" inside a user name is not taken
    // for a placeholder. With userId_ 0, from 20240301 and to 20240331 in a left-to-right layout,
    // the question reads "Clear the log of every user from 01/03/2024 to 31/03/2024?".
    const QString question = fx_->BiStrings().GetText(2).arg(
        who, from == 0 ? fx_->BiStrings().GetText(5) : DateEditText(from, RightToLeft()),
        to == 0 ? fx_->BiStrings().GetText(6) : DateEditText(to, RightToLeft()));
    if (!Sure(question, false))
        return;
    // A null string stands for success. A refusal by the server and an exception both put their
    // text here, so one message below serves both.
    QString failure;
    try {
        if (!UserSecurityClient().CLearUserLog(userId_, from, to))
            failure = UserSecurityClient().ErrorMessage();
    } catch (const std::exception& e) {
        failure = ErrorText(e);
    }
    if (!failure.isNull())
        ShowError(fx_->BiStrings().GetText(3) + failure);
    // The list is reloaded after a failure too, so it shows what the server holds now. The search
    // uses the filter edits, not the range just cleared.
    Search();
}

// Prints the rows now in the list without asking the server again. A list left closed by a failed
// search gives nothing to print.
void TUserLog::PrintClick()
{
    if (!list_->isActive())
        return;
    // The report is held by a shared pointer, which is passed on to the report window.
    auto prepared = std::make_shared<report::PreparedReport>();
    // The grid is detached while the report reads the same data set, so it does not follow the
    // cursor row by row. RunGuarded stands between the two calls so that enableControls is reached
    // even when preparing the report fails; ok then stays false and no window opens.
    list_->disableControls();
    bool ok = false;
    RunGuarded(kWhere, [&] { ok = PrepareUserLogReport(*list_, RightToLeft(), *prepared); });
    list_->enableControls();
    if (ok)
        ShowReport(prepared, LangText(QStringLiteral("سجل المستخدم"), QStringLiteral("User Log")));
}

// Handles key presses of the four picker edits. Returning true swallows the key before the edit
// sees it; everything else goes to the base class.
bool TUserLog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool backspace = key == Qt::Key_Backspace;
    if (watched == edtFrom_ || watched == edtTo_) {
        // Backspace removes the whole date rather than one digit, and sets the number to 0 with
        // it, which opens that end of the range.
        if (backspace) {
            (watched == edtFrom_ ? dateFrom_ : dateTo_) = 0;
            static_cast<Tx11Edit*>(watched)->clear();
        }
        // Keys that produce text are swallowed. A key without text, such as an arrow, gives false
        // and still reaches the edit.
        return backspace || static_cast<QKeyEvent*>(event)->text().size() > 0;
    }
    if (watched == edtUserName_ || watched == edtTableName_) {
        // The id must go back to "0" together with the name, otherwise the search would still
        // filter by a user or table no longer shown.
        if (backspace) {
            static_cast<Tx11Edit*>(watched)->clear();
            (watched == edtUserName_ ? edtUserId_ : edtTableId_)->setText(QStringLiteral("0"));
        }
        // Every other typed key is dropped: the names come from the pickers.
        return backspace || static_cast<QKeyEvent*>(event)->text().size() > 0;
    }
    return QDialog::eventFilter(watched, event);
}

// The calendar opens on today, not on the date set before. Only a confirmed pick changes the
// member and its edit, and the list waits for the next search.
void TUserLog::pickDate(bool from)
{
    int& date = from ? dateFrom_ : dateTo_;
    int picked = TodayYMD();
    if (!PickDate(picked, false))
        return;
    date = picked;
    (from ? edtFrom_ : edtTo_)->setText(DateEditText(date, RightToLeft()));
}

// The picker's tree holds groups as well as users, so the id may be that of a group. Cancel leaves
// both edits as they were.
void TUserLog::pickUser()
{
    int id = 0;
    QString name;
    if (!SelectUser(id, name))
        return;
    edtUserId_->setText(QString::number(id));
    edtUserName_->setText(name);
}

// SelectTable also returns the sql, schema, lists and parent of the table; the filter needs only
// its id and name.
void TUserLog::pickTable()
{
    int id = 0;
    QString name, sql, schema, lists, parent;
    if (!SelectTable(id, name, sql, schema, lists, parent, false))
        return;
    edtTableId_->setText(QString::number(id));
    edtTableName_->setText(name);
}

// The dialog lives on the stack and exec blocks until it is closed, so its data set and controls
// are gone when this returns.
void ShowUserLog(int UserId)
{
    TUserLog form(UserId, QApplication::activeWindow());
    form.exec();
}

} // namespace prismara
