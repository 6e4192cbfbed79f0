// The card print report: filter texts by type, and the user's records for
// card date ranges read from a real server on both engines, printed to PDF.
#include "tests/client/session/ClientOfMethodServer.h"

#include "client/carddesign/cardreport/CardReportQuery.h"
#include "client/carddesign/cardreport/CardReportRun.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "platform/dataset/ClientDataSet.h"
#include "framework/core/IntDates.h"
#include "framework/core/UserInfo.h"
#include "platform/report/ReportRender.h"
#include "platform/rpc/Value.h"

#include <QProcess>

namespace prismara::testing {
namespace {

using namespace report;

// Each filter is run alone against a list that already holds "kept", so a case passes only when
// the condition is appended after the earlier text in exactly the expected wording.
TEST(CardReportQuery, FilterValuesAreWrittenByTheirType)
{
    struct Case {
        CardFilterValue filter;
        QString condition;   // empty: nothing appended
    };
    // Text, list and time values are quoted, with inner quotes doubled, while numbers stand bare.
    // Blank text, an unticked box and an auto number add nothing, even when the auto number has a
    // value. A date becomes a half-open range up to the next day, so a time of day in the column
    // still matches: 2026-02-28 ends before 2026-03-01 because 2026 is not a leap year.
    const Case cases[] = {
        {{QStringLiteral("Last_Name"), kFilterText, QStringLiteral("O'Brien")}, QStringLiteral("[Last_Name] = 'O''Brien'")},
        {{QStringLiteral("Last_Name"), kFilterText, QStringLiteral("   ")}, {}},
        {{QStringLiteral("Staff No"), kFilterNumber, QStringLiteral("42")}, QStringLiteral("[Staff No] = 42")},
        {{QStringLiteral("Shift"), kFilterTime, QStringLiteral("08:30")}, QStringLiteral("[Shift] = '08:30'")},
        {{QStringLiteral("Active"), kFilterBoolean, {}, true}, QStringLiteral("[Active] = 1")},
        {{QStringLiteral("Active"), kFilterBoolean, {}, false}, {}},
        {{QStringLiteral("City"), kFilterList, QStringLiteral("Al 'Ula")}, QStringLiteral("[City] = 'Al ''Ula'")},
        {{QStringLiteral("Born"), kFilterDate, QStringLiteral("2026-02-28")},
         QStringLiteral("([Born] >= '2026-02-28' AND [Born] < '2026-03-01')")},
        {{QStringLiteral("AutoNo"), kFilterAutoNumber, QStringLiteral("3")}, {}},
    };
    for (const Case& c : cases) {
        QStringList conditions{QStringLiteral("kept")};
        AppendFilterConditions(conditions, {c.filter});
        QStringList expected{QStringLiteral("kept")};
        // An empty condition leaves the expected list at its seed, which turns these cases into a
        // check that no stray or empty entry was added.
        if (!c.condition.isEmpty())
            expected << c.condition;
        EXPECT_EQ(conditions, expected) << c.filter.Column.toStdString();
    }
    // A number that is not one, a date that is not one, or a column name that
    // could close its brackets refuse the whole collection; earlier text stays.
    const QList<CardFilterValue> refused[] = {
        {{QStringLiteral("A"), kFilterText, QStringLiteral("x")}, {QStringLiteral("N"), kFilterNumber, QStringLiteral("1 or 1=1")}},
        {{QStringLiteral("D"), kFilterDate, QStringLiteral("2026/02/30")}},
        {{QStringLiteral("X] = 1 or [Y"), kFilterText, QStringLiteral("a")}},
    };
    // The first set puts a good text filter before the bad number. Had the conditions been added
    // one by one before the throw, [A] = 'x' would be left in the list and the comparison after it
    // would fail.
    for (const auto& filters : refused) {
        QStringList conditions{QStringLiteral("kept")};
        EXPECT_THROW(AppendFilterConditions(conditions, filters), CardFilterError);
        EXPECT_EQ(conditions, QStringList{QStringLiteral("kept")});
    }
}

TEST(CardReportQuery, NamesListsAndLayout)
{
    // The space and the # each turn into one underscore, so " #" gives two in a row and is not
    // collapsed. The result can serve as the stem of a control name.
    EXPECT_EQ(ControlBaseName(QStringLiteral("Staff No #2")), QStringLiteral("Staff_No__2"));
    // An item gives the text between its first and second dot: "1.Riyadh.x " becomes Riyadh. Item
    // 2 has nothing after its number and "junk" has no number at all, so both are dropped instead
    // of leaving blank entries.
    EXPECT_EQ(FillValueListCombo(QStringLiteral("1.Riyadh.x \\| 2. \\|3.Jeddah\\|junk")),
              (QStringList{QStringLiteral("Riyadh"), QStringLiteral("Jeddah")}));
    // The server's list text joins the items with a plain "|".
    EXPECT_EQ(FillValueListCombo(QStringLiteral("1.Riyadh|2.Jeddah")),
              (QStringList{QStringLiteral("Riyadh"), QStringLiteral("Jeddah")}));

    struct Place {
        int k;
        bool rtl;
        int label, control, top;
    };
    // Cells run three to a row: k % 3 picks the column and k / 3 the row, so k = 7 is the second
    // column of the third row. The row tops are 5, 30 and 60, which is not an even step. Right to
    // left, the offsets are taken from the right edge and differ from the left to right ones, so
    // the area width matters only there.
    const Place places[] = {
        {0, false, 5, 110, 5},   {1, false, 310, 420, 5},       {2, false, 575, 680, 5},
        {3, false, 5, 110, 30},  {7, false, 310, 420, 60},      {0, true, 1000 - 120, 1000 - 230, 5},
        {4, true, 1000 - 405, 1000 - 520, 30}, {8, true, 1000 - 625, 1000 - 730, 60},
    };
    for (const Place& p : places) {
        const CardFilterPlace got = FilterCellPlace(p.k, p.rtl, 1000);
        EXPECT_EQ(got.LabelLeft, p.label) << p.k << p.rtl;
        EXPECT_EQ(got.ControlLeft, p.control) << p.k << p.rtl;
        EXPECT_EQ(got.Top, p.top) << p.k << p.rtl;
    }

    // A Hijri column's picked day is compared as the Gregorian day it names.
    const int hijri = SwapCalendarYMD(20260104);
    // The date is an integer of the form yyyymmdd, taken apart by division. Month and day are
    // padded to two digits so that the text has the same year-first form as the Gregorian dates
    // below.
    const QString hijriText = QStringLiteral("%1-%2-%3").arg(hijri / 10000).arg(hijri / 100 % 100, 2, 10, QLatin1Char('0'))
                                  .arg(hijri % 100, 2, 10, QLatin1Char('0'));
    // The mark is a prefix and its letter case does not matter; the same letters at the end of a
    // name do not count.
    EXPECT_TRUE(IsHijriColumn(QStringLiteral("a_Joined")));
    EXPECT_FALSE(IsHijriColumn(QStringLiteral("Joined_A_")));
    EXPECT_EQ(GregorianFilterDate(hijriText, true), QStringLiteral("2026-01-04"));
    EXPECT_EQ(GregorianFilterDate(QStringLiteral("2026-01-04"), false), QStringLiteral("2026-01-04"));
    // An empty date stays empty, so an unused filter does not turn into a day. Text that cannot be
    // read as a date comes back unchanged.
    EXPECT_EQ(GregorianFilterDate(QString(), true), QString());
    EXPECT_EQ(GregorianFilterDate(QStringLiteral("soon"), true), QStringLiteral("soon"));

    // The owner's condition comes first in its own brackets and the other conditions follow with
    // AND, so they can narrow the user's rows. The table name goes into the text as an identifier,
    // which is why a name with other characters throws instead of being quoted.
    EXPECT_EQ(CardReportSql(QStringLiteral("Staff"), {QStringLiteral("Staff_No")}, 4, {QStringLiteral("a = 1")}),
              QStringLiteral("SELECT [Staff_No] FROM [Staff] WHERE ([User_ID] = 4) AND a = 1"));
    EXPECT_THROW(CardReportSql(QStringLiteral("Staff; drop"), {}, 4, {}), std::invalid_argument);

    const TfrxReport report = BuildCardListReport(
        QStringLiteral("Staff"), {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}}, {});
    const TfrxReportPage& page = report.Pages.at(0);
    EXPECT_EQ(page.PaperSize, kPaperA4);
    EXPECT_DOUBLE_EQ(page.LeftMargin, 5);
    ASSERT_EQ(page.Bands.size(), 4u);
    const TfrxBand& header = page.Bands[1];
    // One header view is expected for each of the three columns. The count is asserted because the
    // lines below index the views directly.
    ASSERT_EQ(header.Views.size(), 3u);
    // w = 700 / 3 = 233.33, rounded to 233
    EXPECT_EQ(header.Views[2]->Left, 466);
    // The width is rounded before it is multiplied: the third column starts at 2 * 233 = 466,
    // whereas rounding 2 * 233.33 would give 467. Columns therefore meet without a gap or an
    // overlap.
    EXPECT_EQ(header.Views[2]->Width, 233);
    EXPECT_EQ(page.Bands[2].DataSet, kCardReportDataSet);
}

// Runs against a server with a small Staff table, once per engine. Two paths lead to the rows:
// read asks a provider directly with any text, while staffNumbers goes through the query builder,
// the report file and the report run as the client does.
class CardReportRunTest : public ClientOfMethodServer {
protected:
    void SetUp() override
    {
        ClientOfMethodServer::SetUp();
        TzSecUserInfo user;
        user.User_id = 1;
        user.User_name = QStringLiteral("admin");
        user.Parent_id = 1;
        user.GEditPerm = true;
        actAs(user);
        // The rows differ so that each test can tell its rules apart: S-4 belongs to user 2, S-2
        // is spelled without the apostrophe, and the dates of user 1 spread over 4, 10 and 20
        // January and 1 February. S-2 and S-4 share a date, so a date range alone cannot separate
        // them.
        sql(QStringLiteral(
            "create table Staff (AutoNo integer, User_ID integer, Card_Date date, Last_Name varchar(50), "
            "Staff_No varchar(20));\n"
            "insert into Staff values (1, 1, '2026-01-04', 'O''Brien', 'S-1');\n"
            "insert into Staff values (2, 1, '2026-01-10', 'OBrien', 'S-2');\n"
            "insert into Staff values (3, 1, '2026-01-20', 'O''Brien', 'S-3');\n"
            "insert into Staff values (4, 2, '2026-01-10', 'O''Brien', 'S-4');\n"
            "insert into Staff values (5, 1, '2026-02-01', 'Haddad', 'S-5');\n"
            "insert into Table_List (Table_id, Table_Name, Table_Display_Name) values (50, 'Staff', 'Staff');"));
    }
    // The right is changed in the client's copy of the user and the same record is then sent to
    // the server. Both must agree, since the row rule tested here is applied on the server.
    void becomeUser(bool mayViewOthers)
    {
        CurrentUser.GViewUserLog = mayViewOthers;
        client::DM().Conn.call(QStringLiteral("Test.SetUser"), {rpc::Value::text(UserInfoToText(CurrentUser))});
    }
    // The staff numbers a provider answers for a text; "refused" when it opens nothing.
    QStringList read(const QString& provider, const QString& text)
    {
        dataset::ClientDataSet rows;
        boxes_.clear();
        // The provider is closed before the rows are read, so the loop below relies on the data
        // set holding them on the client. A failure to close is ignored, as a refused text may
        // have left nothing to close.
        OpenRemoteDataSet(rows, provider, text, true);
        try {
            MethodAdminClient().CloseProvider(provider);
        } catch (const std::exception&) {
        }
        // A refusal is kept apart from an empty result: a text that opens but matches no row
        // returns an empty list.
        if (!rows.isActive())
            return {QStringLiteral("refused")};
        QStringList numbers;
        for (rows.first(); !rows.eof(); rows.next())
            numbers << rows.value(QStringLiteral("Staff_No")).toString();
        // The texts carry no ORDER BY and the engines may answer in different orders, so the
        // numbers are sorted before they are compared.
        numbers.sort();
        return numbers;
    }
    // Returns the numbers as they stand in the prepared pages, in printed order and unsorted. A
    // date of 0 leaves that end of the range open. The record count is handed back through the
    // optional pointer.
    QStringList staffNumbers(int from, int to, const QList<CardFilterValue>& filters, int* count = nullptr)
    {
        QStringList conditions;
        AppendFilterConditions(conditions, filters);
        AppendCardDateConditions(conditions, from, to);
        const QString query = CardReportSql(QStringLiteral("Staff"), {QStringLiteral("Staff_No")},
                                            CurrentUser.User_id, conditions);
        CardReportFile file(CardReportFile::PathFor(QStringLiteral("Staff")));
        QString error;
        EXPECT_TRUE(file.BuildCardReportFile(QStringLiteral("Staff"), query, {}, &error)) << error.toStdString();
        const CardReportResult result = RunCardReport(file.path(), query, QStringLiteral("Record Found "), &error);
        EXPECT_TRUE(result.Prepared) << error.toStdString() << boxes_.join(u'\n').toStdString();
        if (count)
            *count = result.RecordCount;
        QStringList numbers;
        // The expectation above records a failure but does not stop the function, so a missing
        // report must be skipped here; the result is then an empty list.
        if (result.Prepared)
            for (const PreparedPage& page : result.Prepared->Pages)
                for (const auto& view : page.Objects)
                    if (const auto* memo = viewCast<TfrxMemoView>(view.get()); memo && memo->Text.startsWith(u"S-"))
                        numbers << memo->Text;
        last_ = result;
        return numbers;
    }
    // The result of the latest staffNumbers call, kept so that a test can render the same prepared
    // report afterwards.
    CardReportResult last_;
};

TEST_P(CardReportRunTest, ListsTheUsersRecordsForEachDateRange)
{
    struct Case {
        int from, to;
        QStringList expected;
    };
    // Both ends are inclusive: 20260110 to 20260110 still finds S-2. S-4 has that same date but
    // belongs to user 2, so it appears in none of the ranges.
    const Case cases[] = {
        {0, 0, {"S-1", "S-2", "S-3", "S-5"}},
        {20260110, 0, {"S-2", "S-3", "S-5"}},
        {0, 20260110, {"S-1", "S-2"}},
        {20260105, 20260120, {"S-2", "S-3"}},
        {20260110, 20260110, {"S-2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(staffNumbers(c.from, c.to, {}), c.expected) << c.from << ".." << c.to;

    const CardFilterValue obrien{QStringLiteral("Last_Name"), kFilterText, QStringLiteral("O'Brien")};
    // S-2 is left out by its spelling and S-4 by its owner. Adding a start of 5 January in the
    // next check also drops S-1, dated the 4th, which shows that filters and dates are combined
    // with AND.
    EXPECT_EQ(staffNumbers(0, 0, {obrien}), (QStringList{"S-1", "S-3"}));
    EXPECT_EQ(staffNumbers(20260105, 0, {obrien}), QStringList{"S-3"});
}

TEST_P(CardReportRunTest, PrintsToPdfWithTheRecordCount)
{
    int count = 0;
    // The returned numbers are not needed here; the call is made for the count and for last_,
    // which is rendered below.
    staffNumbers(0, 0, {}, &count);
    ASSERT_EQ(count, 4);
    ASSERT_TRUE(last_.Prepared);
    const QString pdf = appFolder() + QStringLiteral("cards.pdf");
    QString error;
    ASSERT_TRUE(renderToPdf(*last_.Prepared, pdf, &error)) << error.toStdString();
    QProcess text;
    // The external pdftotext program must be installed. The "-" sends the text to standard output,
    // where the test reads it; if the program cannot start, the wait below fails the test.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    // The count is printed directly before its label, with no space between them in the extracted
    // text.
    EXPECT_TRUE(words.contains(QStringLiteral("4Record Found"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("S-1"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("S-5"))) << words.toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral("S-4"))) << words.toStdString();
}

TEST_P(CardReportRunTest, TheReportFileIsKeptForTheSameQueryAndRebuiltForAnother)
{
    CardReportFile file(CardReportFile::PathFor(QStringLiteral("Staff")));
    const QString one = CardReportSql(QStringLiteral("Staff"), {QStringLiteral("Staff_No")}, 1, {});
    // With no columns named, the query takes the whole table, so its report has to describe all
    // five columns of Staff. That makes the file measurably larger than the one for a single
    // column.
    const QString two = CardReportSql(QStringLiteral("Staff"), {}, 1, {});
    ASSERT_TRUE(file.BuildCardReportFile(QStringLiteral("Staff"), one, {}, nullptr));
    const qint64 sizeOne = QFileInfo(file.path()).size();
    ASSERT_TRUE(file.BuildCardReportFile(QStringLiteral("Staff"), one, {}, nullptr));
    EXPECT_EQ(QFileInfo(file.path()).size(), sizeOne);
    ASSERT_TRUE(file.BuildCardReportFile(QStringLiteral("Staff"), two, {}, nullptr));
    EXPECT_GT(QFileInfo(file.path()).size(), sizeOne);   // five columns instead of one
    // A table that does not exist is reported by the return value and not by an exception, and a
    // null error pointer is accepted on this path too.
    EXPECT_FALSE(file.BuildCardReportFile(QStringLiteral("Staff"), QStringLiteral("SELECT * FROM [Nowhere]"), {},
                                          nullptr));
}

TEST_P(CardReportRunTest, TheServerKeepsTheCardListToTheUsersOwnRows)
{
    struct Case {
        QString text;
        QStringList own;      // without the right to see others' work
        QStringList others;   // with it: the text as sent
    };
    const QStringList mine{"S-1", "S-2", "S-3", "S-5"};
    const QStringList all{"S-1", "S-2", "S-3", "S-4", "S-5"};
    const QStringList refused{"refused"};
    // Without the right, the text's own condition is combined with the user's id. Asking for user
    // 2 therefore opens an empty list, not a refusal, and OR 1=1 still yields just the user's four
    // rows. A closing semicolon is accepted. The unbalanced brackets are refused even with the
    // right.
    const Case cases[] = {
        {QStringLiteral("SELECT [Staff_No] FROM [Staff] WHERE ([User_ID] = 1)"), mine, mine},
        {QStringLiteral("SELECT [Staff_No] FROM [Staff] WHERE ([User_ID] = 2)"), {}, {"S-4"}},
        {QStringLiteral("select Staff_No from Staff"), mine, all},
        {QStringLiteral("SELECT [Staff_No] FROM [Staff] WHERE ([User_ID] = 1) OR 1=1"), mine, all},
        {QStringLiteral("SELECT [Staff_No] FROM [Staff] WHERE [Last_Name] = 'O''Brien';"), {"S-1", "S-3"},
         {"S-1", "S-3", "S-4"}},
        // A comment cannot hide the server's closing bracket.
        {QStringLiteral("SELECT [Staff_No] FROM [Staff] WHERE [Last_Name] = 'Haddad' OR 1=1 --"), mine, all},
        // Shapes that could reach other rows are refused outright.
        {QStringLiteral("SELECT [Staff_No] FROM [Staff] WHERE 1=1) OR (1=1"), refused, refused},
        {QStringLiteral("SELECT [Staff_No] FROM [Staff] WHERE EXISTS (SELECT 1 FROM [Staff] s WHERE s.User_ID = 2)"),
         refused, {"S-1", "S-2", "S-3", "S-4", "S-5"}},
        {QStringLiteral("SELECT s.[Staff_No] FROM [Staff] s, [Staff] t"), refused, {}},
        {QStringLiteral("SELECT [Staff_No] FROM [Staff] UNION SELECT [Staff_No] FROM [Staff]"), refused, all},
        {QStringLiteral("SELECT [Setting_name] AS Staff_No FROM [Settings]"), refused, {}},
    };
    for (const bool mayViewOthers : {false, true}) {
        becomeUser(mayViewOthers);
        for (const Case& c : cases) {
            const QStringList got = read(kCardReportRowsProvider, c.text);
            // An empty list under others means that no answer is fixed for that case. The text has
            // still been sent by this point; only the comparison is skipped.
            if (mayViewOthers && c.others.isEmpty())
                continue;   // the engine's own answer, not this rule's
            EXPECT_EQ(got, mayViewOthers ? c.others : c.own) << c.text.toStdString() << " right " << mayViewOthers;
        }
        // The column reader of the report is held to the same rule.
        EXPECT_EQ(read(kCardReportColumnsProvider, QStringLiteral("SELECT [Staff_No] FROM [Staff]")),
                  mayViewOthers ? all : mine);
    }
    // Data entry reads every row of the table, whoever added it.
    becomeUser(false);
    // The right was taken away again just above, because the loop ended with it granted. Finding
    // S-4 here thus shows that this provider is not bound by the owner rule.
    EXPECT_EQ(read(QStringLiteral("GenTableTable501"), QStringLiteral("SELECT [Staff_No] FROM [Staff]")), all);
}

// Runs the CardReportRunTest cases once on each engine and puts the engine's name in the test
// name, so a failure shows at once which database it came from.
INSTANTIATE_TEST_SUITE_P(Engines, CardReportRunTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace prismara::testing
