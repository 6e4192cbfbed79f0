// A remote dataset read by the report module through the client's adapter:
// rows opened from the real provider calls, laid out as a list report.
#include "ClientOfMethodServer.h"

#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportLayout.h"


namespace prismara::testing {
namespace {

// Feeds three table rows through a remotely opened dataset into a report source, then checks what
// the source answers and the text that a prepared list report lays out from it. SetUp creates the
// rows before the test body queries them, once per engine. Two sources share the one dataset, one
// covering its rows and one its current record, so moving or closing the dataset changes what they
// return.
class ReportSource : public ClientOfMethodServer {
protected:
    void SetUp() override
    {
        ClientOfMethodServer::SetUp();
        serverSessionWithAllRights();
        // Rows go in as 2, 1, 3, so the order 1, 2, 3 seen later comes from the query's order by.
        // One name is non-ASCII and one is NULL, to take both through the whole path.
        sql(QStringLiteral("Create Table ReportRows (List_id integer, List_name varchar(64));"
                           "Insert Into ReportRows (List_id, List_name) Values (2, 'Jobs');"
                           "Insert Into ReportRows (List_id, List_name) Values (1, 'ألوان');"
                           "Insert Into ReportRows (List_id, List_name) Values (3, NULL)"));
    }
};

TEST_P(ReportSource, RemoteRowsFillAListReport)
{
    dataset::ClientDataSet lists;
    OpenRemoteDataSet(lists, QStringLiteral("ReportSourceTest"),
                      QStringLiteral("select List_id, List_name from ReportRows order by List_id"), true);
    ASSERT_TRUE(lists.isActive()) << boxes_.join(u'\n').toStdString();

    ClientDataSetReportSource source(lists);
    ASSERT_EQ(source.recordCount(), 3);
    EXPECT_TRUE(source.hasField(QStringLiteral("LIST_NAME")));
    // A null value of a real column is not the same as a missing column.
    EXPECT_TRUE(source.value(2, QStringLiteral("List_name")).isValid());
    EXPECT_TRUE(source.value(2, QStringLiteral("List_name")).isNull());
    EXPECT_FALSE(source.value(0, QStringLiteral("No_Such")).isValid());
    // Row indexes start at 0, so index 3 is one past the last of three rows.
    EXPECT_FALSE(source.value(3, QStringLiteral("List_id")).isValid());

    report::TfrxReport report;
    report::TfrxReportPage& page = report.addPage();
    report::TfrxBand& band = page.addBand(report::BandKind::MasterData, 20, QStringLiteral("dbList"));
    auto& memo = band.add<report::TfrxMemoView>();
    memo.Width = 200;
    memo.Height = 20;
    // One field is qualified with the band's dataset name and the other is bare, so both spellings
    // must resolve against the source bound below.
    memo.Text = QStringLiteral("[dbList.\"List_id\"]: [List_name]");
    report::PrepareOptions options;
    options.bind(QStringLiteral("dbList"), &source);
    const report::PreparedReport prepared = report::prepareReport(report, options);
    ASSERT_EQ(prepared.Pages.size(), 1u);
    QStringList lines;
    for (const auto& object : prepared.Pages[0].Objects)
        lines << report::viewCast<report::TfrxMemoView>(object.get())->Text;
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1: ألوان"), QStringLiteral("2: Jobs"), QStringLiteral("3: ")}));

    // The current-record form follows the dataset's cursor.
    ClientDataSetReportSource current(lists, ClientDataSetReportSource::Rows::CurrentRecord);
    // Record numbers start at 1 while source rows start at 0: record 2 is reached as row 0 of
    // current.
    lists.setRecNo(2);
    EXPECT_EQ(current.recordCount(), 1);
    EXPECT_EQ(report::fieldText(current.value(0, QStringLiteral("List_name"))), QStringLiteral("Jobs"));
    lists.close();
    EXPECT_EQ(current.recordCount(), 0);
    EXPECT_EQ(source.recordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportSource, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace prismara::testing
