/*
 * Loads the audit rows of one record and shows them in a modal dialog with an optional period,
 * from which they can also be printed. Rows flow from the server query through LoadRecordLog into
 * rows_, which feeds both the grid and the report. The setters change a date and its box together,
 * but the rows follow only when Search runs; the constructor runs it once, so the dialog opens
 * already loaded. Printing to a window and to PDF share PrepareRecordLogReport. A failed Search
 * leaves rows_ closed, which print() takes as nothing to print.
 */
#include "client/records/recordlog/UserLogHistory.h"
#include "framework/skin/StyledForm.h"

#include "client/records/recordlog/RecordLogReport.h"
#include "client/session/DataModule.h"
#include "client/session/pickers/PickDate.h"
#include "client/session/ReportHelpers.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "client/session/reports/ReportFiles.h"
#include "client/session/reports/ReportWindow.h"
#include "client/session/userlog/UserLogData.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IntDates.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/grid/GridColumn.h"
#include "framework/grid/TsDBGridMod.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/WirePacket.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRender.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

namespace {

QString T(const char* arabic, const char* english)
{
    return LangText(QString::fromUtf8(arabic), QString::fromUtf8(english));
}

// The layout direction decides the date order in the two boxes and which report design is loaded,
// whereas the captions go through LangText.
bool Rtl()
{
    return QApplication::layoutDirection() == Qt::RightToLeft;
}

// Dates as ####-##-## and times as ##:##:##:##, as the audit viewer shows them.
class LogGrid : public TsDBGridMod {
public:
    using TsDBGridMod::TsDBGridMod;

protected:
    // The base class runs first, so this rewrites the text it produced. A date is split only when
    // it has exactly eight characters: "20240315" becomes "2024-03-15", while an empty or shorter
    // text stays as it is. Just the displayed text changes, not the value in the dataset.
    void adjustCellText(int row, const GridColumn& column, QString& text) const override
    {
        TsDBGridMod::adjustCellText(row, column, text);
        const QString field = column.fieldName();
        if (field.compare(QStringLiteral("Log_date"), Qt::CaseInsensitive) == 0 && text.size() == 8)
            text = text.left(4) + u'-' + text.mid(4, 2) + u'-' + text.mid(6);
        else if (field.compare(QStringLiteral("Log_time"), Qt::CaseInsensitive) == 0 && !text.isEmpty())
            text = FormatLogTime(text.toLongLong());
    }
};

} // namespace

// The query fills a temporary packet, whose rows are then copied into a wider dataset with three
// extra text columns. OpenUserLog runs before rows is touched, so an exception from it reaches the
// caller with the old rows still in place; Search closes them itself in that case.
void LoadRecordLog(dataset::ClientDataSet& rows, int autoNo, int tableId, int dateFrom, int dateTo)
{
    UserLogFilter filter;
    filter.dateFrom = dateFrom;
    filter.dateTo = dateTo;
    filter.tableId = tableId;
    filter.autoNo = autoNo;
    dataset::ClientDataSet packet;
    OpenUserLog(packet, filter);
    // The packet's columns and the calculated operation name.
    QList<dataset::FieldDef> fields = packet.storedFields();
    dataset::FieldDef op;
    op.name = QStringLiteral("Operation");
    op.type = dataset::FieldType::WideString;
    op.size = 30;
    fields.append(op);
    // The printed list shows days and times as the grid does, not the stored numbers.
    for (const char* name : {"LogDateText", "LogTimeText"}) {
        dataset::FieldDef text;
        text.name = QString::fromLatin1(name);
        text.type = dataset::FieldType::WideString;
        // Eleven characters fit the longer of the two forms: a time as ##:##:##:## takes 11, a
        // date as ####-##-## takes 10.
        text.size = 11;
        fields.append(text);
    }
    // Search passes the same dataset each time, so rows may still hold the previous result. It is
    // closed and given its structure anew before loading starts.
    rows.close();
    rows.setFields(fields);
    rows.createDataSet();
    rows.beginLoad();
    // The positions are looked up once, ahead of the loop. A column absent from the packet gives a
    // negative index, and the loop then falls back to 0 or to empty text.
    const int security = packet.fieldIndex(QStringLiteral("Op_security"));
    const int table = packet.fieldIndex(QStringLiteral("Op_Table"));
    const int date = packet.fieldIndex(QStringLiteral("Log_date"));
    const int time = packet.fieldIndex(QStringLiteral("Log_time"));
    packet.forEachNaturalRow([&](const QVector<QVariant>& values) {
        // Values go in by position, so the three appended here must keep the order in which the
        // fields were appended above: Operation, LogDateText, LogTimeText. Changing one order
        // without the other would put texts under the wrong columns.
        QVector<QVariant> row = values;
        row.append(OperationName(security >= 0 ? values.value(security).toInt() : 0,
                                 table >= 0 ? values.value(table).toInt() : 0));
        // A null day stays empty text, because toInt() would turn it into 0 and print it as if it
        // were a date. The time is treated the same way.
        row.append(date >= 0 && !values.value(date).isNull() ? FormatLogDate(values.value(date).toInt()) : QString());
        row.append(time >= 0 && !values.value(time).isNull() ? FormatLogTime(values.value(time).toLongLong()) : QString());
        rows.loadRow(row);
    });
    rows.endLoad();
    rows.first();
}

// Builds the widgets from top to bottom, loads the log, and attaches the form styling last. The
// record and table numbers are fixed here for the life of the dialog; only the period can change
// afterwards.
TUserLogHistory::TUserLogHistory(int autoNo, int tableId, const QString& caption, QWidget* owner)
    : QDialog(owner), autoNo_(autoNo), tableId_(tableId), rows_(std::make_unique<dataset::ClientDataSet>())
{
    setObjectName(QStringLiteral("UserLogHistory"));
    setWindowTitle(T("سجل العمليات على السجل", "Record  Log"));
    setLayoutDirection(QApplication::layoutDirection());
    resize(760, 460);
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle() + QStringLiteral(" - ") + caption, this);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    outer->addWidget(title);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(T("رقم البطاقة : ", "Card AutoNo : "), this));
    auto* number = new QLabel(QString::number(autoNo), this);
    number->setObjectName(QStringLiteral("lblAutoNo"));
    filter->addWidget(number);
    filter->addSpacing(20);
    // Adds one label, date box and pick button, and stores the new box in the member passed as
    // edit. The click handler holds copies of the box pointer and of the address of the date
    // member, both of which last as long as the dialog.
    auto addDate = [&](const QString& label, QLineEdit*& edit, int& ymd) {
        filter->addWidget(new QLabel(label, this));
        edit = new QLineEdit(this);
        // The box cannot be typed into, so its text comes from setFromDate or setToDate. Clearing
        // it is done with Backspace, which reaches eventFilter through the filter installed here.
        edit->setReadOnly(true);
        edit->setFixedWidth(100);
        edit->installEventFilter(this);
        filter->addWidget(edit);
        auto* pick = new QToolButton(this);
        pick->setText(QStringLiteral("..."));
        QLineEdit* target = edit;
        int* value = &ymd;
        connect(pick, &QToolButton::clicked, this, [this, target, value] { pickDate(target, *value); });
        filter->addWidget(pick);
    };
    addDate(T("من :", "From :"), from_, dateFrom_);
    addDate(T("إلى :", "To :"), to_, dateTo_);
    auto* search = new Tx11BitBtn(this);
    search->setObjectName(QStringLiteral("btnSearch"));
    search->setText(T("بحث", "Search"));
    search->setToolTip(T("البحث في فترة محددة ", "Search in specific period "));
    connect(search, &QPushButton::clicked, this, &TUserLogHistory::Search);
    filter->addWidget(search);
    filter->addStretch(1);
    outer->addLayout(filter);

    grid_ = new LogGrid(this);
    grid_->setObjectName(QStringLiteral("G"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSortOnTitleClick(true);
    outer->addWidget(grid_, 1);

    auto* bar = new QHBoxLayout;
    btnPrint_ = new Tx11BitBtn(this);
    btnPrint_->setObjectName(QStringLiteral("btnPrint"));
    btnPrint_->setText(T("طباعة", "Print"));
    connect(btnPrint_, &QPushButton::clicked, this, &TUserLogHistory::print);
    auto* close = new Tx11BitBtn(this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setText(T("إغلاق", "Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bar->addStretch(1);
    bar->addWidget(btnPrint_);
    bar->addWidget(close);
    outer->addLayout(bar);

    // Search uses grid_, from_ and to_, so it has to come after all three are created. Both boxes
    // are still empty, so the first load has no date bounds.
    Search();
    AttachStyledForm(this, QStringLiteral("سجل العمليات على السجل"), QStringLiteral("Record  Log"), FoAutoCenter | FoSavePosition | FoSaveSize);
}

TUserLogHistory::~TUserLogHistory() = default;

// Keeps the number and its text in step: 20240315 shows as "2024/03/15" right to left and
// "15/03/2024" left to right. Zero empties the box. A number that is no calendar date also gives
// empty text, which Search reads as no bound. The rows are not reloaded here.
void TUserLogHistory::setFromDate(int ymd)
{
    dateFrom_ = ymd;
    from_->setText(ymd == 0 ? QString() : QDate::fromString(QString::number(ymd), QStringLiteral("yyyyMMdd"))
                                              .toString(Rtl() ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("dd/MM/yyyy")));
}

void TUserLogHistory::setToDate(int ymd)
{
    dateTo_ = ymd;
    to_->setText(ymd == 0 ? QString() : QDate::fromString(QString::number(ymd), QStringLiteral("yyyyMMdd"))
                                            .toString(Rtl() ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("dd/MM/yyyy")));
}

// Offers today as the starting day. Cancelling the picker leaves the date and its box unchanged;
// otherwise the box tells which setter to call, and the setter updates the member.
void TUserLogHistory::pickDate(QLineEdit* edit, int& ymd)
{
    int chosen = DateToYMD(QDate::currentDate());
    if (!PickDate(chosen, false))
        return;
    if (edit == from_)
        setFromDate(chosen);
    else
        setToDate(chosen);
    (void)ymd;
}

// Detaches the grid, reloads rows_ and attaches it again with fresh columns. On failure the text
// is logged, the grid stays detached and rows_ is closed, so no rows of an earlier period remain
// on view.
void TUserLogHistory::Search()
{
    // LoadRecordLog closes and redefines rows_, so the grid must let go of it before that starts.
    grid_->setDataSet(nullptr);
    try {
        // The box text decides whether a bound applies: an empty box sends 0 whatever the member
        // holds.
        LoadRecordLog(*rows_, autoNo_, tableId_, from_->text().isEmpty() ? 0 : dateFrom_,
                      to_->text().isEmpty() ? 0 : dateTo_);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Record log: ") + QString::fromUtf8(e.what()));
        rows_->close();
        return;
    }
    grid_->setDataSet(rows_.get());
    grid_->clearColumns();
    struct Col {
        const char* field;
        const char* arabic;
        const char* english;
        int width;
    };
    // Log_date and Log_time are the names LogGrid::adjustCellText looks for, so the grid binds the
    // stored columns and formats them on display. The ready-made text columns of LoadRecordLog are
    // for the report.
    const Col cols[] = {{"Log_date", "التاريخ", "Date", 90},        {"Log_time", "الوقت", "Time", 90},
                        {"Auto_No", "رقم السجل", "Auto_No", 70},    {"Operation", "العملية", "Operation", 130},
                        {"OP_Remarks", "ملاحظة", "Remark", 200},    {"User_name", "المستخدم", "User_name", 110}};
    for (const Col& c : cols) {
        GridColumn& column = grid_->addColumn(QString::fromLatin1(c.field));
        column.title().setCaption_a(QString::fromUtf8(c.arabic));
        column.title().setCaption_e(QString::fromUtf8(c.english));
        column.setWidth(c.width);
    }
}

// Loads the design for the given direction and runs it over rows. When the design cannot be
// loaded, this is logged, the result is false and out is left untouched.
bool PrepareRecordLogReport(const dataset::ClientDataSet& rows, bool rightToLeft, report::PreparedReport& out)
{
    InstallReportFiles();
    report::TfrxReport design;
    if (!LoadReportFile(design, RecordLogReportName(rightToLeft), -1, false)) {
        WriteLogLine(QStringLiteral("Record log print: no report ") + RecordLogReportName(rightToLeft));
        return false;
    }
    // The options hold a pointer to this local source, which is enough because prepareReport runs
    // before the function returns. The name it is bound under has to match the dataset name used
    // in the design.
    ClientDataSetReportSource source(rows);
    report::PrepareOptions options;
    options.bind(QString::fromLatin1(kRecordLogDataSet), &source);
    out = report::prepareReport(design, options);
    return true;
}

// Answers pdfFile on success and an empty string when the design is missing or rendering fails;
// both cases are logged. Unlike print(), it catches no exceptions, so those reach the caller.
QString TUserLogHistory::PrintToPdf(const QString& pdfFile)
{
    report::PreparedReport prepared;
    QString error;
    if (!PrepareRecordLogReport(*rows_, Rtl(), prepared))
        return {};
    if (!report::renderToPdf(prepared, pdfFile, &error)) {
        WriteLogLine(QStringLiteral("Record log print: ") + error);
        return {};
    }
    return pdfFile;
}

// Does nothing while rows_ is closed, as after a failed Search. An exception during preparation is
// logged and leaves ok false, so no report window opens.
void TUserLogHistory::print()
{
    if (!rows_->isActive())
        return;
    // The grid and the button stay disabled while the report reads rows_. They are enabled again
    // after the catch, so a failed preparation does not leave them locked.
    grid_->setEnabled(false);
    btnPrint_->setEnabled(false);
    auto prepared = std::make_shared<report::PreparedReport>();
    bool ok = false;
    try {
        ok = PrepareRecordLogReport(*rows_, Rtl(), *prepared);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Record log print: ") + QString::fromUtf8(e.what()));
    }
    grid_->setEnabled(true);
    btnPrint_->setEnabled(true);
    if (ok)
        ShowReport(prepared, windowTitle());
}

// Backspace in a date box removes that bound, but the list changes only at the next Search. The
// event is then passed on; the boxes are read-only, so the key edits nothing there.
bool TUserLogHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        if (watched == from_)
            setFromDate(0);
        else if (watched == to_)
            setToDate(0);
    }
    return QDialog::eventFilter(watched, event);
}

// The constructor already loads the log, so the query runs before the window appears. exec()
// blocks until the dialog closes, and the dialog is destroyed on return.
void ShowRecordLog(int AutoNo, int TableId, const QString& Caption)
{
    TUserLogHistory dialog(AutoNo, TableId, Caption, QApplication::activeWindow());
    dialog.exec();
}

} // namespace prismara
