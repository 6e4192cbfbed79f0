// The report window and the shipped report files: the files match their
// design and never replace an operator's copy, pages and zoom move, the
// printer of the settings is found by name before index, and output goes
// to PDF and to a real CUPS queue when the test setup started one.
#include "client/session/ReportHelpers.h"
#include "client/session/reports/ReportFiles.h"
#include "client/session/reports/ReportOutput.h"
#include "client/session/reports/ReportWindow.h"
#include "client/session/reports/UserLogReportDesign.h"
#include "framework/core/AppPaths.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRender.h"
#include "tests/support/cups/CupsTestQueue.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

// Before anything asks CUPS for printers.
[[maybe_unused]] const bool kCupsEnvironment = UseCupsTestScheduler();

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReportFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolderForTesting(dir_.path());
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            boxes_ << box.text();
            return TQ11FormMsg::kResultOk;
        });
    }
    void TearDown() override
    {
        SetMessageBoxPresenterForTesting({});
        SetAppFolderForTesting(QString());
    }
    // A long list: pages enough to move between.
    std::shared_ptr<report::PreparedReport> longReport(int lines)
    {
        report::TfrxReport rep;
        report::TfrxReportPage& page = rep.addPage();
        report::TfrxBand& band = page.addBand(report::BandKind::PageHeader, 20);
        auto& memo = band.add<report::TfrxMemoView>();
        memo.Text = QStringLiteral("Header [Page#]");
        memo.Width = 300;
        memo.Height = 20;
        auto prepared = std::make_shared<report::PreparedReport>(report::prepareReport(rep));
        for (int i = 1; i < lines / 50; ++i) {
            report::PreparedReport more = report::prepareReport(rep);
            prepared->append(std::move(more));
        }
        return prepared;
    }
    QTemporaryDir dir_;
    QStringList boxes_;
};

TEST_F(ReportFilesTest, ShippedFilesAreTheDesignSaved)
{
    // PRISMARA_WRITE_REPORTS=<resources/reports> writes them afresh.
    const QString target = qEnvironmentVariable("PRISMARA_WRITE_REPORTS");
    for (const bool arabic : {true, false}) {
        report::TfrxReport rep;
        BuildUserLogReport(rep, arabic);
        const QString name = LocalizedReportName(QStringLiteral("UserLog.fr3"), arabic);
        if (!target.isEmpty()) {
            ASSERT_TRUE(report::saveReportFile(rep, target + QLatin1Char('/') + name));
        }
        EXPECT_EQ(ReadAll(QStringLiteral(":/reports/") + name), report::saveReport(rep)) << name.toStdString();
    }
    EXPECT_TRUE(ShippedReportFiles().contains(QStringLiteral("eUserLog.fr3")));
}

TEST_F(ReportFilesTest, InstallingKeepsAnOperatorsCopy)
{
    QDir().mkpath(ReportsFolder());
    {
        QFile edited(ReportsFolder() + QStringLiteral("UserLog.fr3"));
        ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
        edited.write("edited by hand");
    }
    QStringList others = ShippedReportFiles();
    others.removeAll(QStringLiteral("UserLog.fr3"));
    EXPECT_TRUE(others.contains(QStringLiteral("eUserLog.fr3")));
    EXPECT_EQ(InstallReportFiles(), others);
    EXPECT_EQ(ReadAll(ReportsFolder() + QStringLiteral("UserLog.fr3")), QByteArray("edited by hand"));
    EXPECT_EQ(ReadAll(ReportsFolder() + QStringLiteral("eUserLog.fr3")), ReadAll(QStringLiteral(":/reports/eUserLog.fr3")));
    EXPECT_TRUE(InstallReportFiles().isEmpty());
    // The installed file loads as a report with the list's dataset.
    report::TfrxReport rep;
    ASSERT_TRUE(LoadReportFile(rep, QStringLiteral("eUserLog.fr3"), -1, false));
    EXPECT_EQ(rep.DataSets, QStringList{QString::fromLatin1(kUserLogDataSet)});
}

TEST_F(ReportFilesTest, PrinterOfTheSettingsByNameThenIndex)
{
    const QStringList printers{QStringLiteral("Office"), QStringLiteral("Cards"), QStringLiteral("PDF")};
    struct Case { QString name; int index; QString expected; };
    const Case cases[] = {
        {QStringLiteral("Cards"), 0, QStringLiteral("Cards")},     // the name wins over a moved index
        {QStringLiteral(" PDF "), -1, QStringLiteral("PDF")},
        {QStringLiteral("Gone"), 2, QStringLiteral("PDF")},        // a renamed printer: the index
        {QStringLiteral("Gone"), 3, QString()},                    // neither: the system default
        {QString(), -1, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoosePrinter(printers, c.name, c.index), c.expected) << c.name.toStdString() << c.index;
}

TEST_F(ReportFilesTest, WindowMovesBetweenPagesAndZooms)
{
    TReportWindow window(longReport(200), QStringLiteral("List"));
    ASSERT_EQ(window.Preview()->pageCount(), 4);
    EXPECT_EQ(window.PageText(), QStringLiteral("1 of 4"));
    window.ShowPage(9);
    EXPECT_EQ(window.CurrentPage(), 3);
    EXPECT_EQ(window.PageText(), QStringLiteral("4 of 4"));
    const double zoom = window.Preview()->zoom();
    window.findChild<QToolButton*>(QStringLiteral("btnZoomIn"))->click();
    EXPECT_GT(window.Preview()->zoom(), zoom);
    // An unknown printer is a shown failure, not a silent one.
    EXPECT_FALSE(window.PrintToPrinter(QStringLiteral("No such printer")));
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_TRUE(boxes_.first().contains(QStringLiteral("No such printer")));
    // A PDF of every page.
    const QString pdf = dir_.filePath(QStringLiteral("list.pdf"));
    ASSERT_TRUE(window.SaveAsPdf(pdf));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+4"))));
    // A PDF into a folder that is not there fails with a box.
    EXPECT_FALSE(window.SaveAsPdf(dir_.filePath(QStringLiteral("missing/list.pdf"))));
    EXPECT_EQ(boxes_.size(), 2);
}

// The test setup's private CUPS (tests/support/cups) exports CUPS_SERVER and
// the folder its PDF printer writes to.
TEST_F(ReportFilesTest, PrintsToTheCupsQueue)
{
    const auto queue = CupsTestQueue::Find();
    if (!queue)
        GTEST_SKIP() << "no private CUPS queue (run through ctest with the cups fixture)";
    const QStringList before = queue->pdfs();
    TReportWindow window(longReport(100), QStringLiteral("CupsList"));
    ASSERT_TRUE(window.PrintToPrinter(queue->name())) << boxes_.join(u'\n').toStdString();
    const QString job = queue->waitForNewPdf(before, QStringLiteral("CupsList"));
    ASSERT_FALSE(job.isEmpty()) << "no finished PDF from the queue";
    // The PDF printer rewrites the fonts without their text map, so the
    // words do not come back; the pages and their one line each do.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {job});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {job, QStringLiteral("-")});
    text.waitForFinished(30000);
    const QStringList lines =
        QString::fromUtf8(text.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("\\S")));
    EXPECT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
}

} // namespace
} // namespace prismara::testing
