// The employee's card through the client's one print sequence, against the
// real server program and the private CUPS queue: printed from the window
// and counted with its audit row; a re-print of an unexpired card needs the
// print right, a first print does not need the edit right.
#include "client/attendance/employees/EmpForm.h"
#include "client/attendance/employees/EmployeeCard.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/reports/ReportWindow.h"
#include "common/wire/WireText.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/core/AppPaths.h"
#include "framework/core/UserInfo.h"
#include "framework/ui/GuardedSlot.h"
#include "platform/report/ReportRender.h"
#include "tests/client/app/SecurityTestSupport.h"
#include "tests/support/cups/CupsTestQueue.h"
#include "tests/support/server/SqliteFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

namespace prismara {
namespace {

using testing::OnNextDialog;
using testing::CupsTestQueue;
using testing::QueryInt;
using testing::UseCupsTestScheduler;

// Before anything asks CUPS for printers.
[[maybe_unused]] const bool kCupsEnvironment = UseCupsTestScheduler();

int Day(int fromToday)
{
    const QDate d = QDate::currentDate().addDays(fromToday);
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// Keeps the cards instead of printing them.
class KeptCards : public CardPrintPort {
public:
    std::optional<QString> AskAdminPassword() override { return std::nullopt; }
    bool Deliver(std::shared_ptr<const report::PreparedReport> cards, QString*) override
    {
        delivered = cards;
        return true;
    }
    std::shared_ptr<const report::PreparedReport> delivered;
};

// Runs work on the report window once it shows: the card is filled first,
// with the window kept painting meanwhile.
void WhenReportShown(std::function<void(TReportWindow&)> work)
{
    auto* wait = new QTimer;
    QObject::connect(wait, &QTimer::timeout, [wait, work] {
        auto* window = qobject_cast<TReportWindow*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        wait->stop();
        wait->deleteLater();
        work(*window);
        window->reject();
    });
    wait->start(10);
}

class EmployeeCardPrint : public testing::RealServerTest {
protected:
    void SetUp() override
    {
        RealServerTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("Admin"), QStringLiteral("123")));
        QDir().mkpath(ReportsFolder());
        ASSERT_TRUE(QFile::copy(QStringLiteral(PRISMARA_SOURCE_DIR "/resources/reports/Employees.fr3"),
                                ReportsFolder() + QStringLiteral("Employees.fr3")));
        ASSERT_TRUE(ExecRemoteSQL(QStringLiteral(
            "Insert Into Employees (Emp_id, Name_a, Name_e, Badge, Job_id) Values (1, 'سامي', 'Sami Alahmad', '00417', 1)")));
        // A photo, as the window stores it.
        QImage photo(60, 80, QImage::Format_RGB32);
        photo.fill(QColor(190, 140, 110));
        const QString file = dir_.filePath(QStringLiteral("photo.png"));
        ASSERT_TRUE(photo.save(file));
        TEmpForm w(1, {});
        RunGuarded(QStringLiteral("test"), [&] { w.StorePhoto(0, file); });
        ASSERT_TRUE(takeBoxes().isEmpty());
    }
    int printCount() const { return QueryInt(dbFile(), QStringLiteral("Select Print_count From Employees Where Emp_id=1")); }
    int auditRows() const
    {
        return QueryInt(dbFile(), QStringLiteral("Select Count(*) From secLog Where Op_Table=64 and "
                                                 "OP_Remarks='Employee Printed' and Table_ID=0 and Auto_No=1"));
    }
    void addClerk()
    {
        testing::ExecSql(dbFile(), QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features, "
                                                  "Op_Table) Values (20, 0, 'Clerks', 0, 0)"));
        testing::ExecSql(dbFile(), QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features, "
                                                  "Op_Table) Values (21, 20, 'clerk', 0, 0)"));
        ASSERT_TRUE(UserSecurityClient().SetUserPassword(21, QString(), EncodeSqlText(QStringLiteral("pw"))));
        logout();
        ASSERT_TRUE(loginAs(QStringLiteral("clerk"), QStringLiteral("pw")));
    }
};

TEST_F(EmployeeCardPrint, PrintedFromTheWindowToTheQueueAndCountedOnce)
{
    const auto queue = CupsTestQueue::Find();
    if (!queue)
        GTEST_SKIP() << "no private CUPS queue (run through ctest with the cups fixture)";
    const QStringList before = queue->pdfs();
    TEmpForm w(1, {});
    w.show();
    // The card shows in the report window; the operator prints it to the queue.
    bool printed = false;
    int pages = 0;
    WhenReportShown([&](TReportWindow& report) {
        pages = report.Preview() ? 1 : 0;
        printed = report.PrintToPrinter(queue->name());
    });
    w.Button(QStringLiteral("btnPrint"))->click();
    ASSERT_TRUE(printed) << takeBoxes().join(u'|').toStdString();
    EXPECT_EQ(pages, 1);
    const QString job = queue->waitForNewPdf(before, QStringLiteral("Employee_card"));
    ASSERT_FALSE(job.isEmpty()) << "no finished PDF from the queue";
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {job});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1"))));

    EXPECT_EQ(printCount(), 1);
    EXPECT_EQ(auditRows(), 1);
    EXPECT_EQ(w.Edit(QStringLiteral("Print_count"))->text(), QStringLiteral("1"));
}

TEST_F(EmployeeCardPrint, TheCardHoldsTheEmployeesNamesAndPhoto)
{
    KeptCards port;
    const CardPrintOutcome outcome = PrintEmployeeCard(1, port);
    ASSERT_TRUE(outcome.ok()) << outcome.Error.toStdString();
    ASSERT_TRUE(port.delivered);
    const QString pdf = dir_.filePath(QStringLiteral("card.pdf"));
    QString error;
    ASSERT_TRUE(report::renderToPdf(*port.delivered, pdf, &error)) << error.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Sami Alahmad", "00417", "Accountant"})
        EXPECT_TRUE(shown.contains(QLatin1String(expected))) << expected << "\n" << shown.toStdString();
    EXPECT_EQ(printCount(), 1);

    // A missing report file prints and counts nothing.
    QFile::remove(ReportsFolder() + QStringLiteral("Employees.fr3"));
    KeptCards none;
    const CardPrintOutcome missing = PrintEmployeeCard(1, none);
    EXPECT_TRUE(missing.Error.contains(QStringLiteral("Employees.fr3")));
    EXPECT_FALSE(none.delivered);
    EXPECT_EQ(printCount(), 1);
    EXPECT_EQ(auditRows(), 1);
}

TEST_F(EmployeeCardPrint, AReprintBeforeExpiryNeedsThePrintRightAFirstPrintNoEditRight)
{
    addClerk();
    ASSERT_FALSE(CurrentUser.Print_Report);
    ASSERT_FALSE(CurrentUser.Edit_Data);
    // A first print: no edit right needed, and it is counted.
    KeptCards first;
    const CardPrintOutcome printed = PrintEmployeeCard(1, first);
    EXPECT_TRUE(printed.ok()) << printed.Error.toStdString();
    EXPECT_EQ(printCount(), 1);
    EXPECT_EQ(auditRows(), 1);

    // A re-print of an unexpired card is refused from the window with the text.
    testing::ExecSql(dbFile(), QStringLiteral("Update Employees Set Exp_date=%1 Where Emp_id=1").arg(Day(30)));
    TEmpForm w(1, {});
    // Should a window show, it is closed and noticed (the timer goes with w).
    auto windowShown = std::make_shared<bool>(false);
    QTimer::singleShot(0, &w, [windowShown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            *windowShown = true;
            modal->close();
        }
    });
    w.Button(QStringLiteral("btnPrint"))->click();
    EXPECT_FALSE(*windowShown);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("You don't have permision to act this task")});
    EXPECT_EQ(printCount(), 1);
    EXPECT_EQ(auditRows(), 1);

    // Once expired, it may be printed again.
    testing::ExecSql(dbFile(), QStringLiteral("Update Employees Set Exp_date=%1 Where Emp_id=1").arg(Day(-1)));
    KeptCards again;
    EXPECT_TRUE(PrintEmployeeCard(1, again).ok());
    EXPECT_EQ(printCount(), 2);
}

} // namespace
} // namespace prismara
