/*
 * Shows the attendance monitor window: the operator picks a table and its columns, switches
 * polling on, and sees punches, photos and terminal states come in. The timer starts cycles on
 * TAttendancePoller, whose signals are queued back to the window's thread, so the widgets and
 * m_list are touched on that thread alone. A ready file goes through m_list, which asks
 * FindEmployee about badges, and its new rows are added to the grid. Grid rows and list rows share
 * one index, which the photo and filter code depends on. Closing during a read is put off until
 * the cycle has ended.
 */
#include "client/attendance/monitor/FullAutoPullForm.h"

#include "client/attendance/TerminalFiles.h"
#include "client/attendance/kinds/Kinds.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "client/session/pickers/SelectTable.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace prismara {

namespace {

const char kMonitorKind[] = "AttendanceMonitor";

QString OnText() { return LangText(QStringLiteral("تشغيل"), QStringLiteral("On")); }
QString OffText() { return LangText(QStringLiteral("اطفاء"), QStringLiteral("Off")); }

QString NumberText(double v)
{
    // Fixed format without decimals keeps long IDs readable: 12345678 stays "12345678" where the
    // default format would give "1.23457e+07". Filter compares the typed ID with this text.
    return QString::number(v, 'f', 0);
}

QString FailedReadText(const QString& error)
{
    // Both values go into one arg call, so a "%1" inside the error text is not taken for a
    // placeholder.
    return LangText(QStringLiteral("فشلت القراءة %1: %2"), QStringLiteral("Read failed %1: %2"))
        .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), error);
}

QString GoodReadText()
{
    return LangText(QStringLiteral("قُرئت %1"), QStringLiteral("Read %1"))
        .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

QPixmap Scaled(const QPixmap& p, const QLabel* label)
{
    // A null picture is handed back unscaled and leaves the label blank. Otherwise the proportions
    // are kept: 320 x 160 in a label of 160 x 160 becomes 160 x 80.
    return p.isNull() ? p : p.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

TFullAutoPullForm::TFullAutoPullForm(QWidget* parent)
    : QWidget(parent), m_poller(std::make_unique<TAttendancePoller>())
{
    setObjectName(QStringLiteral("FullAutoPullForm"));
    setWindowTitle(LangText(QStringLiteral("بحث حضور الموظفين"), QStringLiteral("Employee attendance Search")));
    setLayoutDirection(IsArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    // The signal is sent from the worker thread. The queued connection moves the call to the
    // window's thread, where widgets may be changed.
    connect(m_poller.get(), &TAttendancePoller::fileReady, this, &TFullAutoPullForm::onFileReady, Qt::QueuedConnection);
    connect(m_poller.get(), &TAttendancePoller::terminalFailed, this,
            [this](qint16 clockId, const QString& error) {
                WriteLogLine(QStringLiteral("PollTimer: terminal %1: %2").arg(clockId).arg(error));
                setTerminalStatus(clockId, FailedReadText(error));
            }, Qt::QueuedConnection);
    // Queued calls from one thread arrive in the order they were sent, so the end of a cycle is
    // handled after all of its files and failures.
    connect(m_poller.get(), &TAttendancePoller::cycleFinished, this, &TFullAutoPullForm::onCycleFinished,
            Qt::QueuedConnection);
    // The monitor shows up to a hundred cells in the shared grids.
    GeneralSetup.GRowCount = 100;
    buildUi();
    resize(980, 640);
}

TFullAutoPullForm::~TFullAutoPullForm()
{
    m_timer->stop();
    // The poller is destroyed right after this body, and its destructor waits for the worker. The
    // request keeps that wait to the terminal being read.
    m_poller->RequestStop();
}

void TFullAutoPullForm::buildUi()
{
    auto* outer = new QVBoxLayout(this);

    auto* settings = new QGroupBox(this);
    auto* sl = new QGridLayout(settings);
    m_table = new QLineEdit(settings);
    m_table->setObjectName(QStringLiteral("edtTableName"));
    m_table->setReadOnly(true);
    m_tableButton = new QPushButton(QStringLiteral("..."), settings);
    m_tableButton->setObjectName(QStringLiteral("xbtntable"));
    connect(m_tableButton, &QPushButton::clicked, this, [this] { pickTable(); });
    // The four column boxes differ only in their object names, so one helper builds them all.
    auto combo = [settings](const char* name) {
        auto* c = new QComboBox(settings);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(140);
        return c;
    };
    m_idField = combo("cbEmpIDFieldName");
    m_nameField = combo("cbEmpnameField");
    m_photoField = combo("cbEmpphotoField");
    m_badgeField = combo("cbBadgFieldName");
    sl->addWidget(new QLabel(LangText(QStringLiteral("الجدول:"), QStringLiteral("Table:")), settings), 0, 0);
    sl->addWidget(m_table, 0, 1);
    sl->addWidget(m_tableButton, 0, 2);
    sl->addWidget(new QLabel(LangText(QStringLiteral("حقل الرقم:"), QStringLiteral("ID field:")), settings), 0, 3);
    sl->addWidget(m_idField, 0, 4);
    sl->addWidget(new QLabel(LangText(QStringLiteral("حقل الاسم:"), QStringLiteral("Name field:")), settings), 0, 5);
    sl->addWidget(m_nameField, 0, 6);
    sl->addWidget(new QLabel(LangText(QStringLiteral("حقل الصورة:"), QStringLiteral("Photo field:")), settings), 1, 3);
    sl->addWidget(m_photoField, 1, 4);
    sl->addWidget(new QLabel(LangText(QStringLiteral("حقل البطاقة:"), QStringLiteral("Badge field:")), settings), 1, 5);
    sl->addWidget(m_badgeField, 1, 6);
    outer->addWidget(settings);

    auto* actions = new QHBoxLayout;
    m_toggle = new QPushButton(OnText(), this);
    m_toggle->setObjectName(QStringLiteral("btnOnOff"));
    // The button decides by m_polling at the moment of the click, not by its caption.
    connect(m_toggle, &QPushButton::clicked, this, [this] { m_polling ? SwitchOff() : SwitchOn(); });
    m_filterId = new QLineEdit(this);
    m_filterId->setObjectName(QStringLiteral("edtEmpID"));
    m_filterId->setMaximumWidth(120);
    m_filterName = new QLineEdit(this);
    m_filterName->setObjectName(QStringLiteral("edtEmpName"));
    auto* filter = new QPushButton(LangText(QStringLiteral("تصفية"), QStringLiteral("Filter")), this);
    connect(filter, &QPushButton::clicked, this, [this] { Filter(m_filterId->text(), m_filterName->text()); });
    auto* search = new QPushButton(LangText(QStringLiteral("بحث في الجدول"), QStringLiteral("Search table")), this);
    connect(search, &QPushButton::clicked, this, [this] { SearchTable(m_filterId->text(), m_filterName->text()); });
    m_close = new QPushButton(LangText(QStringLiteral("إغلاق"), QStringLiteral("Close")), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    connect(m_close, &QPushButton::clicked, this, [this] { CloseClick(); });
    actions->addWidget(m_toggle);
    actions->addWidget(new QLabel(LangText(QStringLiteral("الرقم:"), QStringLiteral("ID:")), this));
    actions->addWidget(m_filterId);
    actions->addWidget(new QLabel(LangText(QStringLiteral("الاسم:"), QStringLiteral("Name:")), this));
    actions->addWidget(m_filterName, 1);
    actions->addWidget(filter);
    actions->addWidget(search);
    actions->addStretch();
    actions->addWidget(m_close);
    outer->addLayout(actions);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(LangText(QStringLiteral("الحركات"), QStringLiteral("Transactions")), this));
    // The seven columns follow the order of the cells in appendGridRow; a change in one place
    // needs the same change in the other.
    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("GTransactions"));
    m_grid->setHorizontalHeaderLabels(
        {LangText(QStringLiteral("رقم الموظف"), QStringLiteral("Emp ID")), LangText(QStringLiteral("البطاقة"), QStringLiteral("Badge")),
         LangText(QStringLiteral("اسم الموظف"), QStringLiteral("Emp Name")), LangText(QStringLiteral("التاريخ"), QStringLiteral("Date")),
         LangText(QStringLiteral("الوقت"), QStringLiteral("Time")), LangText(QStringLiteral("دخول"), QStringLiteral("In")),
         LangText(QStringLiteral("خروج"), QStringLiteral("Out"))});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    // This also runs when appendGridRow selects the first row, so a picture appears without a
    // click.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { LoadImages(); });
    left->addWidget(m_grid, 3);
    left->addWidget(new QLabel(LangText(QStringLiteral("نتيجة البحث"), QStringLiteral("Search Result")), this));
    // The columns here must match the cells that SearchTable fills: ID, badge, name.
    m_searchGrid = new QTableWidget(0, 3, this);
    m_searchGrid->setObjectName(QStringLiteral("G2"));
    m_searchGrid->setHorizontalHeaderLabels(
        {LangText(QStringLiteral("رقم الموظف"), QStringLiteral("Emp ID")), LangText(QStringLiteral("البطاقة"), QStringLiteral("Badge")),
         LangText(QStringLiteral("اسم الموظف"), QStringLiteral("Emp Name"))});
    m_searchGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_searchGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_searchGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_searchGrid->verticalHeader()->hide();
    // Both grids show their person in m_personPicture, so the latest selection in either one
    // decides what is seen.
    connect(m_searchGrid, &QTableWidget::currentCellChanged, this, [this] { showSearchPhoto(); });
    left->addWidget(m_searchGrid, 1);
    left->addWidget(new QLabel(LangText(QStringLiteral("الساعات"), QStringLiteral("Terminals")), this));
    // The rows keep the order of m_clocks, and setTerminalStatus uses a row's number as the index
    // into that list.
    m_terminals = new QTableWidget(0, 2, this);
    m_terminals->setObjectName(QStringLiteral("GTerminals"));
    m_terminals->setHorizontalHeaderLabels({LangText(QStringLiteral("الساعة"), QStringLiteral("Terminal")),
                                            LangText(QStringLiteral("الحالة"), QStringLiteral("Status"))});
    m_terminals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_terminals->setSelectionMode(QAbstractItemView::NoSelection);
    m_terminals->setColumnWidth(0, 160);
    m_terminals->horizontalHeader()->setStretchLastSection(true);
    m_terminals->verticalHeader()->hide();
    left->addWidget(m_terminals, 1);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    m_personPicture = new QLabel(this);
    m_personPicture->setObjectName(QStringLiteral("EmpImage"));
    m_terminalPicture = new QLabel(this);
    m_terminalPicture->setObjectName(QStringLiteral("ClockImage"));
    for (QLabel* l : {m_personPicture, m_terminalPicture}) {
        l->setFixedSize(160, 160);  // two of them and the counters fit a 720-line screen
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
    }
    m_connecting = new QLabel(LangText(QStringLiteral("الاتصال بالساعة"), QStringLiteral("Connecting Clock")), this);
    m_connecting->setVisible(false);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pb1"));
    m_progress->setFixedWidth(160);
    // A range of 0 to 0 would make Qt show a moving busy bar; 0 to 1 with value 0 shows an empty
    // one.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_counters = new QLabel(this);
    m_counters->setObjectName(QStringLiteral("Counters"));
    right->addWidget(m_personPicture);
    right->addWidget(m_terminalPicture);
    right->addWidget(new QLabel(LangText(QStringLiteral("معالجة الحركات"), QStringLiteral("Processing transactions")), this));
    right->addWidget(m_connecting);
    right->addWidget(m_progress);
    right->addWidget(m_counters);
    right->addStretch();
    body->addLayout(right);
    outer->addLayout(body, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    outer->addWidget(m_status);
    // This comes last because it writes to m_counters and m_status, which must exist by then.
    showCounters();
}

void TFullAutoPullForm::showCounters()
{
    m_counters->setText(LangText(QStringLiteral("السجلات المعالجة: %1\nعدد الأيام: %2\nعدد الأخطاء: %3"),
                                 QStringLiteral("Processed records: %1\nDays count: %2\nErrors count: %3"))
                            .arg(m_totals.processed)
                            .arg(m_totals.days)
                            .arg(m_totals.errors));
    // The status line normally holds the number of listed punches, so this replaces any problem
    // text that RunPollCycle left there.
    m_status->setText(QString::number(m_list.Count()));
}

bool TFullAutoPullForm::SetTable(const QString& table)
{
    QString error;
    const QStringList columns = TableColumns(table, &error);
    // On failure the earlier table and its column choices stay as they were, because nothing has
    // been changed yet.
    if (columns.isEmpty()) {
        ShowError(error);
        return false;
    }
    m_table->setText(table);
    for (QComboBox* c : {m_idField, m_nameField, m_photoField, m_badgeField}) {
        c->clear();
        // The blank first entry stands for "no column". Code that collects the real column names
        // therefore starts at index 1.
        c->addItem(QString());
        c->addItems(columns);
    }
    // The finder holds a copy of the old choice and answers found with it, so it is dropped and
    // built again when next needed.
    m_finder.reset();
    return true;
}

bool TFullAutoPullForm::ChooseColumns(const QString& idField, const QString& nameField, const QString& photoField,
                                      const QString& badgeField)
{
    const QList<QPair<QComboBox*, QString>> choices{
        {m_idField, idField}, {m_nameField, nameField}, {m_photoField, photoField}, {m_badgeField, badgeField}};
    for (const auto& [combo, name] : choices) {
        // MatchFixedString compares whole names without regard to case, so "empno" selects
        // "EmpNo".
        const int at = combo->findText(name, Qt::MatchFixedString);
        if (at < 0)
            return false;
        combo->setCurrentIndex(at);
    }
    m_finder.reset();
    return true;
}

TTablePick TFullAutoPullForm::Pick() const
{
    // A box left on its blank entry gives an empty string, which the statement builders read as a
    // column not picked.
    return {m_table->text(), m_idField->currentText(), m_nameField->currentText(), m_photoField->currentText(),
            m_badgeField->currentText()};
}

void TFullAutoPullForm::pickTable()
{
    int id = 0;
    QString name, customSql, schemaFile, lists, parent;
    // A cancelled dialog leaves the present table alone.
    if (SelectTable(id, name, customSql, schemaFile, lists, parent, false))
        SetTable(name);
}

void TFullAutoPullForm::SetIntervals(int firstMs, int laterMs)
{
    // The values are only stored here. The first delay is used by the next SwitchOn and the later
    // one by the next tick that starts a cycle.
    m_firstMs = firstMs;
    m_laterMs = laterMs;
}

void TFullAutoPullForm::SwitchOn()
{
    // Terminals added or deleted meanwhile count from this switch on.
    m_clocks.clear();
    // Makes the next cycle read the terminals from the server again. A cycle still running is not
    // disturbed, since the poller works on its own copy of the list.
    m_clocksLoaded = false;
    m_polling = true;
    // The first cycle comes after m_firstMs; tick then changes over to m_laterMs.
    m_timer->start(m_firstMs);
    m_toggle->setText(OffText());
}

void TFullAutoPullForm::SwitchOff()
{
    // Only the starting of new cycles ends here. A running cycle continues, and its files are
    // still processed when they arrive.
    m_polling = false;
    m_timer->stop();
    m_toggle->setText(OnText());
}

void TFullAutoPullForm::tick()
{
    // A tick that falls into a running cycle is dropped, not saved up, so slow terminals do not
    // cause cycles to pile up.
    if (m_poller->IsBusy())
        return;
    RunPollCycle();
    // The change is made even if the cycle was refused, so a wrong column choice is tried again at
    // the later interval. The comparison avoids restarting the timer needlessly, as setInterval
    // does on an active timer.
    if (m_timer->interval() != m_laterMs)
        m_timer->setInterval(m_laterMs);
}

bool TFullAutoPullForm::RunPollCycle()
{
    // Once the window is waiting to close, no new cycle may start, or the wait would begin again.
    if (m_poller->IsBusy() || m_closeWhenIdle)
        return false;
    const TTablePick pick = Pick();
    QStringList columns;
    // All four boxes are filled with the same columns, so any of them could supply the list; index
    // 0 is the blank entry.
    for (int i = 1; i < m_badgeField->count(); ++i)
        columns << m_badgeField->itemText(i);
    // The choice is checked before any terminal is read, so no punches are fetched that could not
    // be matched to a person.
    const QString problem = CheckPick(pick, columns);
    if (!problem.isEmpty()) {
        WriteLogLine(QStringLiteral("PollTimer: ") + problem);
        m_status->setText(problem);
        return false;
    }
    if (!m_clocksLoaded) {
        QString error;
        m_clocks = LoadClockList(&error);
        // A failed load leaves the flag false, so the next cycle asks the server again.
        m_clocksLoaded = error.isEmpty();
        showTerminals();
        if (m_clocks.isEmpty()) {
            if (!error.isEmpty())
                m_status->setText(error);
            return false;
        }
    }
    // Each cycle gets a new finder, so changes to the employee table show up from one cycle to the
    // next while repeated badges within a cycle are looked up once.
    m_finder = std::make_unique<TEmployeeFinder>(pick);
    return m_poller->RunPollCycle(m_clocks, pick);
}

TEmployeeMatch TFullAutoPullForm::FindEmployee(const QString& paddedBadge)
{
    // There may be no finder after the table or a column was changed, or when a file is processed
    // before the first cycle.
    if (!m_finder)
        m_finder = std::make_unique<TEmployeeFinder>(Pick());
    return m_finder->Find(paddedBadge);
}

namespace {

int LineCount(const QString& fileName)
{
    // The file is read through once just to size the progress bar. One that cannot be opened
    // counts as 0 lines, and a last line without a line break still counts.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int lines = 0;
    while (!file.atEnd()) {
        file.readLine();
        ++lines;
    }
    return lines;
}

} // namespace

TMonitorCounters TFullAutoPullForm::ProcessTransFile(const QString& fileName, bool suprema, qint16 clockId)
{
    // A missing file gives zero counts and leaves the totals and the grid untouched.
    if (!QFile::exists(fileName))
        return {};
    m_connecting->setVisible(true);
    TProcessOptions options;
    options.badgeDigits = GeneralSetup.BadgeDigits;
    options.ignoreOn = GeneralSetup.IgnoreTransbef;
    options.ignoreTime = GeneralSetup.IgnoreTransbefTime;
    options.suprema = suprema;
    options.clockId = clockId;
    // Each file runs the bar from empty to full, a step per line.
    m_progress->setRange(0, std::max(1, LineCount(fileName)));
    m_progress->setValue(0);
    // The minimum holds the bar at full should more lines be reported than were counted.
    options.lineDone = [this] { m_progress->setValue(std::min(m_progress->maximum(), m_progress->value() + 1)); };
    // Remembers where the new rows begin. With 40 rows before and 43 after, the loop below adds
    // rows 40, 41 and 42 to the grid.
    const int before = m_list.Count();
    const TMonitorCounters c = m_list.ProcessTransFile(
        fileName, options, [this](const QString& badge) { return FindEmployee(badge); }, IsArabicUi());
    // The totals run for the life of the window, while the returned counters cover this file
    // alone.
    m_totals.processed += c.processed;
    m_totals.days += c.days;
    m_totals.errors += c.errors;
    m_totals.added += c.added;
    for (int i = before; i < m_list.Count(); ++i)
        appendGridRow(m_list.Rows()[i]);
    m_connecting->setVisible(false);
    showCounters();
    return c;
}

void TFullAutoPullForm::appendGridRow(const TMonitorRow& row)
{
    // The row goes to the end so that its number equals its index in m_list. Sorting this grid
    // would break that and attach photos and filters to the wrong punches.
    const int r = m_grid->rowCount();
    m_grid->insertRow(r);
    const QStringList cells{NumberText(row.Emp_id), row.BadgeNo, row.EmpName, row.Trans_Date, row.TrTime,
                            row.Check_in ? QStringLiteral("✓") : QString(), row.Check_out ? QStringLiteral("✓") : QString()};
    for (int c = 0; c < cells.size(); ++c)
        m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    // Only the first punch is selected automatically; later ones leave the operator's selection in
    // place.
    if (m_grid->currentRow() < 0)
        m_grid->setCurrentCell(r, 0);
}

void TFullAutoPullForm::showTerminals()
{
    const terminals::VendorBackends vendors = terminals::PlatformVendorBackends();
    m_terminals->setRowCount(0);
    for (const TClockRec& clock : std::as_const(m_clocks)) {
        const int r = m_terminals->rowCount();
        m_terminals->insertRow(r);
        const QString name = clock.Name.isEmpty() ? QString::number(clock.ClockId) : clock.Name;
        auto* item = new QTableWidgetItem(name);
        // The cell shows the terminal's name when it has one, so its number is kept as item data
        // for setTerminalStatus to find the row by.
        item->setData(Qt::UserRole, int(clock.ClockId));
        m_terminals->setItem(r, 0, item);
        // A dash means no result yet. A kind that this platform cannot read says so at once,
        // before any attempt.
        m_terminals->setItem(r, 1, new QTableWidgetItem(ReaderKindAvailable(clock.ReaderKind, vendors)
                                                            ? QStringLiteral("-")
                                                            : KindNotAvailableText(clock.ReaderKind)));
    }
}

void TFullAutoPullForm::setTerminalStatus(qint16 clockId, const QString& status)
{
    for (int r = 0; r < m_terminals->rowCount(); ++r)
        if (m_terminals->item(r, 0)->data(Qt::UserRole).toInt() == clockId) {
            // SwitchOn empties m_clocks while the table still shows the old rows. A late report
            // from an earlier cycle then finds no entry and falls back to the plain status text.
            const int at = m_clocks.size() > r ? r : -1;
            // A kind this platform lacks says so in the operator's language.
            const bool missing = at >= 0 && !ReaderKindAvailable(m_clocks[at].ReaderKind, terminals::PlatformVendorBackends());
            m_terminals->item(r, 1)->setText(missing ? KindNotAvailableText(m_clocks[at].ReaderKind) : status);
            // The tooltip keeps the status as reported, also where the cell shows the "not
            // available" text instead.
            m_terminals->item(r, 1)->setToolTip(status);
        }
}

void TFullAutoPullForm::onFileReady(qint16 clockId, bool suprema, const QString& fileName, const QString& readFile)
{
    // The status is set before the closing check, so a terminal that was read counts as read even
    // if its file is not taken in.
    setTerminalStatus(clockId, GoodReadText());
    // A file read while the window closes is not taken in: it stays on disk
    // rather than going with its punches.
    if (m_closeWhenIdle)
        return;
    ProcessTransFile(fileName, suprema, clockId);
    // The files go only after their punches are in the list. For kinds without a conversion both
    // names are the same, and the second removal is skipped.
    if (!GeneralSetup.KeepTransFile) {
        QFile::remove(fileName);
        if (readFile != fileName)
            QFile::remove(readFile);
    }
    LoadImages();
}

void TFullAutoPullForm::onCycleFinished()
{
    // Listeners hear of the end before the window may close, since the signal has to be sent while
    // the window is still there.
    emit cycleEnded();
    // The poller gave up its busy flag before this call was queued, and RunPollCycle refuses new
    // cycles while m_closeWhenIdle is set, so closeEvent does not put the closing off again.
    if (m_closeWhenIdle)
        CloseWorkWindow(this);
}

void TFullAutoPullForm::LoadImages()
{
    // Both pictures are cleared first, so a row without photos does not show those of the row
    // before.
    m_personPicture->clear();
    m_terminalPicture->clear();
    const int r = m_grid->currentRow();
    // There is no current row while the grid is empty, and Qt then gives -1.
    if (r < 0 || r >= m_list.Count())
        return;
    try {
        const TMonitorRow& row = m_list.Rows()[r];
        QPixmap person;
        // Picture bytes that came with the lookup are used directly. Otherwise the stored name is
        // turned into a local file, which can mean a call to the server.
        if (!row.EMp_Image1.isEmpty()) {
            person.loadFromData(row.EMp_Image1);
        } else if (!row.EMpIamagestr.isEmpty()) {
            const QString file = m_photos.LocalFile(Pick().table, Pick().photoField, row.AutoNo, row.EMpIamagestr);
            if (!file.isEmpty())
                person.load(file);
        }
        m_personPicture->setPixmap(Scaled(person, m_personPicture));
        // The name becomes part of a path below PhotoFolder, so only a plain file name is
        // accepted: "1024_0815" is loaded from "1024_0815.jpg", while a name with a slash is
        // ignored.
        if (!row.Photo_out.isEmpty() && IsPlainFileName(row.Photo_out))
            m_terminalPicture->setPixmap(Scaled(QPixmap(PhotoFolder() + row.Photo_out + QStringLiteral(".jpg")), m_terminalPicture));
    } catch (const std::exception& e) {
        // A photo that cannot be fetched is only logged, because the punch itself is already
        // listed and polling should go on.
        WriteLogLine(QStringLiteral("LoadImages:") + QString::fromUtf8(e.what()));
    }
}

void TFullAutoPullForm::showSearchPhoto()
{
    const int r = m_searchGrid->currentRow();
    m_personPicture->clear();
    // SearchTable inserts the grid row before it appends the entry to m_searchRows, so the grid
    // can be one row ahead for a moment.
    if (r < 0 || r >= m_searchRows.size())
        return;
    try {
        const TEmployeeMatch& m = m_searchRows[r];
        QPixmap person;
        if (!m.photo.isEmpty())
            person.loadFromData(m.photo);
        else if (!m.photoName.isEmpty()) {
            const QString file = m_photos.LocalFile(Pick().table, Pick().photoField, m.autoNo, m.photoName);
            if (!file.isEmpty())
                person.load(file);
        }
        m_personPicture->setPixmap(Scaled(person, m_personPicture));
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("LoadImages:") + QString::fromUtf8(e.what()));
    }
}

void TFullAutoPullForm::Filter(const QString& id, const QString& name)
{
    const QString i = id.trimmed(), n = name.trimmed();
    // A blank or "0" means no condition. With neither field set all rows are shown again, which is
    // how a filter is removed.
    const bool byId = !i.isEmpty() && i != QLatin1String("0");
    const bool byName = !n.isEmpty() && n != QLatin1String("0");
    for (int r = 0; r < m_list.Count(); ++r) {
        const TMonitorRow& row = m_list.Rows()[r];
        bool shown = true;
        // The ID is compared as text with the number shown in the grid, so "7" finds employee 7
        // but "007" does not. The name must match in full, including case, and with both given a
        // row has to meet both.
        if (byId)
            shown = NumberText(row.Emp_id) == i;
        if (byName)
            shown = shown && row.EmpName == n;
        // Rows are hidden, not removed, which keeps grid and list numbers equal. Punches that
        // arrive later are shown whatever the filter says until it is applied again.
        m_grid->setRowHidden(r, !shown);
    }
}

bool TFullAutoPullForm::SearchTable(const QString& id, const QString& name)
{
    QString error;
    const TTablePick pick = Pick();
    QStringList columns;
    for (int i = 1; i < m_badgeField->count(); ++i)
        columns << m_badgeField->itemText(i);
    error = CheckPick(pick, columns);
    // The statement is built only for a choice that passed the check. Either step leaves its
    // reason in error, so one message covers both.
    const QString sql = error.isEmpty() ? SearchSql(pick, id, name, &error) : QString();
    if (sql.isEmpty()) {
        ShowError(error);
        return false;
    }
    dataset::ClientDataSet ds;
    OpenRemoteDataSet(ds, QStringLiteral("btnSearchTable1"), sql, true);
    // The old result is cleared even if the query failed, so it cannot be mistaken for the answer
    // to the new search.
    m_searchGrid->setRowCount(0);
    m_searchRows.clear();
    if (!ds.isActive())
        return false;
    // The photo column is looked up once for all rows; -1 stands for no photo column and skips the
    // photo part.
    const int photoAt = pick.photoField.isEmpty() ? -1 : ds.fieldIndex(pick.photoField);
    for (ds.first(); !ds.eof(); ds.next()) {
        TEmployeeMatch m;
        m.found = true;
        m.autoNo = ds.value(QStringLiteral("AutoNo")).toLongLong();
        // Without an ID column the search shows 0, whereas the badge lookup falls back to the
        // badge number.
        m.empId = pick.idField.isEmpty() ? 0 : ds.value(pick.idField).toDouble();
        m.name = pick.nameField.isEmpty() ? QString() : ds.value(pick.nameField).toString();
        if (photoAt >= 0) {
            // This is the same split as in TEmployeeFinder::Find: binary data is the picture,
            // anything else is the name of a stored document.
            if (ds.fields().at(photoAt).isBlobLike() && !ds.fields().at(photoAt).isText())
                m.photo = ds.value(photoAt).toByteArray();
            else
                m.photoName = ds.value(photoAt).toString();
        }
        const int r = m_searchGrid->rowCount();
        m_searchGrid->insertRow(r);
        m_searchGrid->setItem(r, 0, new QTableWidgetItem(NumberText(m.empId)));
        m_searchGrid->setItem(r, 1, new QTableWidgetItem(ds.value(pick.badgeField).toString()));
        m_searchGrid->setItem(r, 2, new QTableWidgetItem(m.name));
        m_searchRows.append(m);
    }
    return true;
}

void TFullAutoPullForm::CloseClick()
{
    // The button does nothing while polling is on, so the operator has to switch off first. Escape
    // and the window's own close control switch polling off themselves.
    if (m_polling)
        return;
    // Inside the class this name means the member, so this window closes and not the newest
    // monitor.
    StopAttendanceMonitor();
}

void TFullAutoPullForm::StopAttendanceMonitor()
{
    SwitchOff();
    if (m_poller->IsBusy()) {
        // The closing is only noted here; onCycleFinished carries it out once the worker has
        // finished.
        m_closeWhenIdle = true;
        m_poller->RequestStop();
        return;
    }
    CloseWorkWindow(this);
}

void TFullAutoPullForm::closeEvent(QCloseEvent* event)
{
    // Polling ends even when the close is refused below, so no further cycle can delay it.
    SwitchOff();
    if (m_poller->IsBusy()) {
        // The window goes once the terminal being read is done.
        m_closeWhenIdle = true;
        m_poller->RequestStop();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TFullAutoPullForm::keyPressEvent(QKeyEvent* event)
{
    // Only Escape without modifier keys closes the window; other keys keep Qt's normal handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        StopAttendanceMonitor();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {
// QPointer turns null by itself when the window is destroyed, so no stale pointer is left after a
// close.
QPointer<TFullAutoPullForm> g_newestMonitor;
}

TFullAutoPullForm* ShowAttendanceMonitor()
{
    // Each call opens a monitor of its own (a window per terminal group, say).
    static int opened = 0;
    // The counter makes each key different, "AttendanceMonitor:1" and then "AttendanceMonitor:2",
    // so an open monitor is not taken for the one asked for.
    g_newestMonitor = qobject_cast<TFullAutoPullForm*>(ShowWorkWindow(
        QStringLiteral("%1:%2").arg(QLatin1String(kMonitorKind)).arg(++opened), [] { return new TFullAutoPullForm; }));
    return g_newestMonitor;
}

void StopAttendanceMonitor()
{
    // Only the monitor opened last is stopped; earlier ones keep running. With no monitor open the
    // call does nothing.
    if (g_newestMonitor)
        g_newestMonitor->StopAttendanceMonitor();
}

} // namespace prismara
