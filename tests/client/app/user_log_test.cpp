// The audit log viewer against the real server: today's login rows, every
// user's rows with failed logins, printing through the shipped report to
// PDF, and "Clear Log" refused or done.
#include "SecurityTestSupport.h"

#include "client/app/ClientMainForm.h"
#include "client/session/DataModule.h"
#include "client/session/security/GroupsUsersSec.h"
#include "framework/controls/db/Tx11DbTreeView.h"
#include "client/session/ReportHelpers.h"
#include "client/session/ServerProxies.h"
#include "client/session/reports/ReportFiles.h"
#include "client/session/reports/ReportWindow.h"
#include "client/session/userlog/AskForRange.h"
#include "client/session/userlog/UserLog.h"
#include "client/session/userlog/UserLogReport.h"
#include "common/wire/WireText.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/core/AppPaths.h"
#include "framework/core/UserInfo.h"
#include "framework/ui/GuardedSlot.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportRender.h"
#include "tests/support/cups/CupsTestQueue.h"
#include "tests/support/server/SqliteFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>

namespace prismara::testing {
namespace {

// Returns the text of a PDF through the pdftotext tool. "-layout" keeps the columns of a row on
// one line, which the line counts need, and the last "-" sends the text to standard output. If the
// tool cannot start, the result is empty and the callers' checks fail.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Logs the administrator in three times before each test, so the log holds a known number of login
// rows, and compares what the viewer shows with the database file itself.
class UserLogViewer : public RealServerTest {
protected:
    void SetUp() override
    {
        RealServerTest::SetUp();
        // An ASSERT in the base SetUp returns only from that function. Without this check the
        // logins would run against a server that never started.
        if (HasFatalFailure())
            return;
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // Three logins of the administrator; the last one stays.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                logout();
            ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        }
    }
    void TearDown() override
    {
        // The printing test leaves the direction changed if it stops early, so it is reset here as
        // well.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        RealServerTest::TearDown();
    }
    // Counts in the database file, past both client and server. The condition goes into the SQL as
    // it is; the default counts the whole log.
    int logRows(const QString& where = QStringLiteral("1=1"))
    {
        return QueryInt(dbFile(), QStringLiteral("Select Count(*) From secLog Where ") + where);
    }
    // A user of no rights but his own log, with a password set by the administrator.
    void addClerk()
    {
        // Group 20 comes first and user 21 names it as parent. The password is set through the
        // server and not by SQL, so it is stored the way a login expects it; this needs the
        // administrator still logged in, so call it before logout().
        ExecSql(dbFile(), QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                         "Values (20, 0, 'Clerks', 0, 0)"));
        ExecSql(dbFile(), QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                                         "Values (21, 20, 'clerk', 0, 0)"));
        ASSERT_TRUE(UserSecurityClient().SetUserPassword(21, QString(), EncodeSqlText(QStringLiteral("pw"))))
            << UserSecurityClient().ErrorMessage().toStdString();
    }
};

TEST_F(UserLogViewer, ListsTodaysLoginRowsOfTheUser)
{
    // The constructor already runs a search, so the list and LastError can be checked without
    // calling Search.
    TUserLog log(CurrentUser.User_id);
    ASSERT_TRUE(log.LastError().isEmpty()) << log.LastError().toStdString();
    dataset::ClientDataSet& list = *log.List();
    ASSERT_TRUE(list.isActive());
    int logins = 0;
    for (list.first(); !list.eof(); list.next()) {
        EXPECT_EQ(list.value(QStringLiteral("User_id")).toInt(), CurrentUser.User_id);
        EXPECT_EQ(list.value(QStringLiteral("User_name")).toString(), QStringLiteral("Admin"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d$"))
                        .match(list.value(QStringLiteral("LogTimeText")).toString())
                        .hasMatch());
        // The leading blank is part of the text the list gives for an operation, so the comparison
        // needs it.
        if (list.value(QStringLiteral("Operation")).toString() == QStringLiteral(" Log_in_user"))
            ++logins;
    }
    EXPECT_EQ(logins, 3);
    // The date edits show today in the left-to-right form.
    EXPECT_EQ(log.EdtDateFrom()->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

TEST_F(UserLogViewer, EveryUserListsFailedLoginsAndRowsOfDeletedUsers)
{
    logout();
    EXPECT_FALSE(loginAs(QStringLiteral("Admin"), QStringLiteral("wrong")));
    ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
    // User 77 does not exist, and the date and time are fixed numbers, so the text columns can be
    // checked exactly.
    ExecSql(dbFile(), QStringLiteral("Insert Into secLog (Log_date, Log_time, User_id, Op_security, Op_Table, "
                                     "OP_Remarks, Table_ID, Auto_No) Values (20200101, 9051234, 77, 0, 64, 'gone', 0, 5)"));
    // User id 0 stands for every user, while the other tests pass a real id.
    TUserLog log(0);
    // Both dates emptied: every day.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // sendEvent delivers the key at once, so both date edits are empty before Search reads them.
    QApplication::sendEvent(log.EdtDateFrom(), &backspace);
    QApplication::sendEvent(log.EdtDateTo(), &backspace);
    EXPECT_TRUE(log.EdtDateFrom()->text().isEmpty());
    log.Search();
    dataset::ClientDataSet& list = *log.List();
    ASSERT_TRUE(list.isActive()) << log.LastError().toStdString();
    // Compared with the whole table: a row lost because its user is missing would show up here.
    EXPECT_EQ(list.recordCount(), logRows());
    ASSERT_TRUE(list.locate(QStringLiteral("User_id"), {77}));
    // The stored number 9051234 has lost its leading zero. Padded to eight digits it reads 09 05
    // 12 34.
    EXPECT_EQ(list.value(QStringLiteral("LogTimeText")).toString(), QStringLiteral("09:05:12:34"));
    EXPECT_EQ(list.value(QStringLiteral("LogDateText")).toString(), QStringLiteral("2020-01-01"));
    EXPECT_EQ(list.value(QStringLiteral("Operation")).toString(), QStringLiteral(" Print_Report"));
    EXPECT_TRUE(list.value(QStringLiteral("User_name")).toString().isEmpty());
    // The record filter goes to the server as a number.
    log.EdtAutoNo()->setText(QStringLiteral("5"));
    log.Search();
    EXPECT_EQ(list.recordCount(), 1);
    bool failed = false;
    for (list.first(); !list.eof(); list.next())
        failed = failed || list.value(QStringLiteral("OP_Remarks")).toString().contains(QStringLiteral("Failed"));
    // The filter left only the inserted row, whose remark is "gone". The failed login can be found
    // only after the full list is fetched again.
    log.EdtAutoNo()->clear();
    log.Search();
    for (list.first(); !list.eof(); list.next())
        failed = failed || list.value(QStringLiteral("OP_Remarks")).toString().contains(QStringLiteral("Failed"));
    EXPECT_TRUE(failed);
}

TEST_F(UserLogViewer, UserWithoutViewRightSeesOnlyHisOwnRows)
{
    addClerk();
    logout();
    ASSERT_TRUE(loginAs(QStringLiteral("clerk"), QStringLiteral("pw")));
    // The id is read from the database because CurrentUser is now the clerk.
    TUserLog other(QueryInt(dbFile(), QStringLiteral("Select User_id From secUsers Where User_name = 'Admin'")));
    // A refused search leaves the list closed with an error text, and not open and empty, so a
    // refusal can be told from a log without rows.
    EXPECT_FALSE(other.List()->isActive());
    EXPECT_FALSE(other.LastError().isEmpty());
    TUserLog own(21);
    ASSERT_TRUE(own.List()->isActive()) << own.LastError().toStdString();
    // The clerk's own login has just been logged, so there is at least one row.
    EXPECT_GE(own.List()->recordCount(), 1);
    for (own.List()->first(); !own.List()->eof(); own.List()->next())
        EXPECT_EQ(own.List()->value(QStringLiteral("User_id")).toInt(), 21);
}

TEST_F(UserLogViewer, FilteredListPrintsOneLinePerRowToPdf)
{
    // Both directions run the whole path, since each has its own report file and captions.
    for (const bool rtl : {false, true}) {
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        TUserLog log(CurrentUser.User_id);
        ASSERT_TRUE(log.List()->isActive());
        // Taken from the open list before printing; the PDF must show as many rows as the viewer
        // does.
        const int rows = log.List()->recordCount();
        report::PreparedReport prepared;
        ASSERT_TRUE(PrepareUserLogReport(*log.List(), rtl, prepared));
        // The shipped files were installed by name and language.
        EXPECT_TRUE(QFile::exists(ReportsFolder() + (rtl ? QStringLiteral("UserLog.fr3") : QStringLiteral("eUserLog.fr3"))));
        const QString pdf = dir_.filePath(rtl ? QStringLiteral("ar.pdf") : QStringLiteral("en.pdf"));
        // The prepared pages are moved into the window, which shares them from here on; the local
        // object is not used again.
        TReportWindow window(std::make_shared<report::PreparedReport>(std::move(prepared)), QStringLiteral("User Log"));
        ASSERT_TRUE(window.SaveAsPdf(pdf)) << takeBoxes().join(u'\n').toStdString();
        const QString text = PdfText(pdf);
        // Each row prints one time of the form 09:05:12:34, so counting the times counts the rows.
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d:\\d\\d"))), rows) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("Log_in_user")), 3);
        // The English file has English captions; the Arabic one none of them.
        EXPECT_EQ(text.contains(QStringLiteral("User Log")), !rtl) << text.toStdString();
        // The same pages through the private CUPS queue when the test setup started one:
        // the title, the column titles, one line per row and the page number. The
        // queue's PDF loses the fonts' text map, so only left-to-right lines keep
        // their order when read back.
        const auto queue = CupsTestQueue::Find();
        if (rtl || !queue)
            continue;
        // A snapshot of the finished files before printing lets the wait tell the new job from
        // older ones.
        const QStringList before = queue->pdfs();
        ASSERT_TRUE(window.PrintToPrinter(queue->name())) << takeBoxes().join(u'\n').toStdString();
        const QString job = queue->waitForNewPdf(before, QStringLiteral("User_Log"));
        ASSERT_FALSE(job.isEmpty()) << "no finished PDF from the queue";
        const QStringList lines = PdfText(job).split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("\\S")));
        // The three extra lines are the title, the column titles and the page number: 5 rows would
        // give 8 lines. Lines with blanks only were filtered out above.
        EXPECT_EQ(lines.size(), rows + 3) << lines.join(u'|').toStdString();
    }
}

TEST_F(UserLogViewer, ClearLogNeedsTheRightAndARange)
{
    const int before = logRows();
    TUserLog log(CurrentUser.User_id);
    // Without the right: one box and nothing else.
    CurrentUser.ClearUserLog = false;
    // No dialog handler is installed for this call, because the right is checked before a range is
    // asked for.
    RunGuarded(QStringLiteral("test"), [&] { log.ClearLogClick(); });
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You do not have permission to do this task")});
    EXPECT_EQ(logRows(), before);

    // A reversed range is refused before anything is asked.
    CurrentUser.ClearUserLog = true;
    const int today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toInt();
    OnNextDialog<TAskForRangeF>([&](TAskForRangeF& d) {
        // The dates are numbers of the form yyyyMMdd, so a smaller number as the end makes the
        // range run backwards.
        d.SetDates(today, today - 1);
        d.BtnOk()->click();
    });
    RunGuarded(QStringLiteral("test"), [&] { log.ClearLogClick(); });
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("The start date is after the end date")});
    EXPECT_EQ(logRows(), before);

    // Today only: the question names the user and the range, the rows go
    // and the list is searched again.
    OnNextDialog<TAskForRangeF>([&](TAskForRangeF& d) { d.BtnOk()->click(); });
    RunGuarded(QStringLiteral("test"), [&] { log.ClearLogClick(); });
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    const QString day = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // arg() replaces both places marked %1, so the same day appears as start and end.
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Clear the log of Admin from %1 to %1?").arg(day)))
        << boxes.first().toStdString();
    const QString admin = QString::number(CurrentUser.User_id);
    EXPECT_EQ(logRows(QStringLiteral("User_id = %1 And Op_security = 32").arg(admin)), 0);
    // Searched again: what is left is the server's own row about the clearing.
    EXPECT_EQ(log.List()->recordCount(), logRows(QStringLiteral("User_id = %1 And Log_date = %2").arg(admin).arg(today)));
    EXPECT_EQ(log.List()->recordCount(), 1);
}

TEST_F(UserLogViewer, ServerRefusesClearingWithoutTheRight)
{
    addClerk();
    logout();
    ASSERT_TRUE(loginAs(QStringLiteral("clerk"), QStringLiteral("pw")));
    // Counted after the clerk's login, which adds a row of its own.
    const int before = logRows();
    TUserLog log(21);
    // Only the client's copy of the right is changed. The question therefore appears, and the
    // refusal has to come from the server.
    CurrentUser.ClearUserLog = true;   // a client that believes it may
    OnNextDialog<TAskForRangeF>([&](TAskForRangeF& d) { d.BtnOk()->click(); });
    RunGuarded(QStringLiteral("test"), [&] { log.ClearLogClick(); });
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 2);   // the question, then the failure
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("The log could not be cleared: "))) << boxes.last().toStdString();
    // The failed attempt removes nothing and adds no row about a clearing either.
    EXPECT_EQ(logRows(), before);
}

TEST_F(UserLogViewer, OpensFromTheMainMenuAndTheSecurityWindow)
{
    // "User Report": the logged-in user's rows.
    TClientMainForm main;
    // The fixture has already logged in, so the form's timer must not begin a start-up of its own.
    main.Timer()->stop();
    // -1 is no user id, so the check also fails if the viewer never opens.
    int seenUser = -1;
    int seenRows = -1;
    OnNextDialog<TUserLog>([&](TUserLog& log) {
        seenUser = log.Filter().userId;
        seenRows = log.List()->isActive() ? log.List()->recordCount() : -1;
    });
    main.MenuItem(QStringLiteral("mUserReport"))->trigger();
    EXPECT_EQ(seenUser, CurrentUser.User_id);
    EXPECT_GE(seenRows, 3);

    // The security window's "Log": the selected user's rows.
    TGroupsUsersSec security;
    // The search is recursive because users stand below their groups in the tree. Exactly one
    // match is needed before the first is selected.
    const auto admin = security.Tree()->findItems(QStringLiteral("Admin"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(admin.size(), 1);
    security.Tree()->setCurrentItem(admin.first());
    // Reset, so the value from the main menu cannot pass for the one from the security window.
    seenUser = -1;
    OnNextDialog<TUserLog>([&](TUserLog& log) { seenUser = log.Filter().userId; });
    RunGuarded(QStringLiteral("test"), [&] { security.LogClick(); });
    EXPECT_EQ(seenUser, CurrentUser.User_id);
    EXPECT_TRUE(takeBoxes().isEmpty());
}

} // namespace
} // namespace prismara::testing
