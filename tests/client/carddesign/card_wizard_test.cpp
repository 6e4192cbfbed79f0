// The card wizard: its layout arithmetic, and its designs stored, previewed
// and copied through the real provider calls on both engines.
#include "tests/client/session/ClientOfMethodServer.h"

#include "client/carddesign/CardPrintFill.h"
#include "client/carddesign/wizard/CardWizardLayout.h"
#include "client/carddesign/wizard/CardWizardStore.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "framework/core/UserInfo.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportLayout.h"
#include "platform/rpc/Value.h"

#include <QFile>

namespace prismara::testing {
namespace {

using namespace report;

// Checks the card wizard in two groups. The layout tests run wholly in memory: a column list and a
// set of options go into GenerateCardReport, and the views on the resulting pages are compared
// with fixed boxes. The store tests sign a user in, open the wizard rows, change them through the
// wizard's store calls, and then open a second data set to see what was really saved rather than
// what the first one still holds. These three columns feed the layout tests and also serve as a
// ready report where a store test only needs some valid design.
const QList<WizardColumn> kThreeColumns = {{QStringLiteral("First_Name"), 50},
                                           {QStringLiteral("Last_Name"), 50},
                                           {QStringLiteral("Staff_No"), 20}};

// Ticks each of the three columns on the front and adds the front footer unticked, so the view
// counts in the callers include no footer view. The QR and back side options keep their defaults.
CardWizardOptions FrontOnly(bool logo)
{
    CardWizardOptions options;
    options.PrintLogo = logo;
    for (const WizardColumn& column : kThreeColumns)
        options.Front << WizardEntry{column.Name, true};
    options.Front << WizardEntry{kFrontFooterEntry, false};
    return options;
}

struct Box {
    double left, top, width, height;
};

Box BoxOf(const TfrxView& view) { return {view.Left, view.Top, view.Width, view.Height}; }

// Compares doubles exactly, so expected boxes must be values the layout reaches without rounding
// error. Failures don't stop the test, and the label in the message tells which view was off.
void ExpectBox(const TfrxView& view, Box box, const QString& what)
{
    EXPECT_EQ(view.Left, box.left) << what.toStdString();
    EXPECT_EQ(view.Top, box.top) << what.toStdString();
    EXPECT_EQ(view.Width, box.width) << what.toStdString();
    EXPECT_EQ(view.Height, box.height) << what.toStdString();
}

// Each column gives a caption and a value view, so three columns make 6 views, and the header and
// logo raise that to 8. Rows are 38 apart: the tops are 38, 76 and 114 without a logo, and 64, 102
// and 140 with one.
TEST(CardWizardLayout, LabelOfThreeColumnsPlacesRowsByTheLayoutArithmetic)
{
    struct Case {
        bool logo;
        double firstRowTop;
    };
    for (const Case c : {Case{false, 38}, Case{true, 64}}) {
        const TfrxReport report = GenerateCardReport(kThreeColumns, FrontOnly(c.logo));
        ASSERT_EQ(report.Pages.size(), 1u);
        const TfrxReportPage& page = report.Pages[0];
        EXPECT_DOUBLE_EQ(page.PaperWidth, 100);
        EXPECT_DOUBLE_EQ(page.PaperHeight, 50);
        EXPECT_DOUBLE_EQ(page.LeftMargin, 2);
        // The views lie directly on the page, so the checks below go through Views and not through
        // a band.
        EXPECT_TRUE(page.Bands.empty());
        std::size_t i = 0;
        if (c.logo) {
            ASSERT_EQ(page.Views.size(), 8u);
            ExpectBox(*page.Views[0], {5, 1, 185, 36}, QStringLiteral("header"));
            ExpectBox(*page.Views[1], {186, 1, 185, 36}, QStringLiteral("logo"));
            EXPECT_EQ(page.Views[1]->Description, QStringLiteral("Logo"));
            // Skips the header and logo, so that the row loop starts at the first caption in both
            // cases.
            i = 2;
        } else {
            ASSERT_EQ(page.Views.size(), 6u);
        }
        for (int row = 0; row < 3; ++row, i += 2) {
            const double top = c.firstRowTop + row * 38;
            const auto* caption = viewCast<TfrxMemoView>(page.Views[i].get());
            const auto* value = viewCast<TfrxMemoView>(page.Views[i + 1].get());
            ASSERT_TRUE(caption && value);
            // The caption ends at 5 + 180 = 185, exactly where the value view begins, so changing
            // one width means moving the other view.
            ExpectBox(*caption, {5, top, 180, 33}, caption->Text);
            ExpectBox(*value, {185, top, 172, 33}, value->DataField);
            EXPECT_EQ(caption->Text, kThreeColumns[row].Name);
            EXPECT_EQ(value->DataField, kThreeColumns[row].Name);
            // The value is bound by data set name as well as by field; a preview has to bind its
            // source under this same name.
            EXPECT_EQ(value->DataSet, kWizardDataSet);
        }
    }
}

// Covers a front with nothing ticked but a QR code, then a back side whose value views depend on
// the column's size and flags.
TEST(CardWizardLayout, EmptySideQrAndPictureColumns)
{
    CardWizardOptions options = FrontOnly(false);
    for (WizardEntry& entry : options.Front)
        entry.Checked = false;
    options.QrFields = QStringList{QStringLiteral("Staff_No"), QStringLiteral("Last_Name")};
    options.QrSeparator = QStringLiteral("|");
    TfrxReport report = GenerateCardReport(kThreeColumns, options);
    ASSERT_EQ(report.Pages[0].Views.size(), 1u);   // the QR view only: no rows
    const auto* qr = viewCast<TfrxQRcode>(report.Pages[0].Views[0].get());
    ASSERT_TRUE(qr);
    // hH = round(48 * 3.7794 / 2) = round(90.7056) = 91
    ExpectBox(*qr, {186, 1, 91, 91}, QStringLiteral("qr"));
    // The description joins the fields in the order of QrFields, not in column order, and puts a
    // backslash before the separator. The hint keeps the plain separator.
    EXPECT_EQ(qr->Description, QStringLiteral("Staff_No\\|Last_Name"));
    EXPECT_EQ(qr->Hint, QStringLiteral("|"));
    EXPECT_TRUE(qr->Restrictions & DontSize);

    // A stored-file reference (size 2048 or 254) and a blob print as pictures;
    // the back side's footer is a wide picture.
    const QList<WizardColumn> columns = {{QStringLiteral("Photo_Ref"), 254}, {QStringLiteral("PImage"), 0, true},
                                         {QStringLiteral("Notes"), 2048, false, true}};
    CardWizardOptions back;
    back.BackSide = true;
    back.QrInFront = true;
    for (const WizardColumn& column : columns)
        back.Back << WizardEntry{column.Name, true};
    back.Back << WizardEntry{kBackFooterEntry, true};
    report = GenerateCardReport(columns, back);
    ASSERT_EQ(report.Pages.size(), 2u);
    const ViewList& views = report.Pages[1].Views;
    // Three caption and value pairs plus the footer make 7, so the values sit at the odd indexes
    // 1, 3 and 5 and the footer comes last.
    ASSERT_EQ(views.size(), 7u);
    EXPECT_TRUE(viewCast<TfrxPictureView>(views[1].get()));
    EXPECT_TRUE(viewCast<TfrxPictureView>(views[3].get()));
    EXPECT_TRUE(viewCast<TfrxMemoView>(views[5].get()));   // a memo column stays text
    const auto* footer = viewCast<TfrxPictureView>(views[6].get());
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->Description, kBackFooterEntry);
    // The footer spans a whole row: with the 180 wide captions of the label test this gives 2 *
    // 180 - 8 = 352, which equals caption plus value, 180 + 172.
    EXPECT_EQ(footer->Width, 2 * (BoxOf(*views[0]).width) - 8);
}

// SetSideItem takes the side to change first and the opposite side second. It returns false and
// leaves the tick off when the opposite side already has that column: A is refused on the back, B
// is accepted there, and B is then refused on the front, whose count stays at 1.
TEST(CardWizardLayout, AColumnIsTickedOnOneSideOnly)
{
    SideList front{{QStringLiteral("A"), true}, {QStringLiteral("B"), false}};
    SideList back{{QStringLiteral("A"), false}, {QStringLiteral("B"), false}};
    EXPECT_FALSE(SetSideItem(back, front, QStringLiteral("A"), true));
    EXPECT_FALSE(IsItemChecked(back, QStringLiteral("A")));
    EXPECT_TRUE(SetSideItem(back, front, QStringLiteral("B"), true));
    EXPECT_EQ(CheckedCount(back), 1);
    EXPECT_FALSE(SetSideItem(front, back, QStringLiteral("B"), true));
    EXPECT_EQ(CheckedCount(front), 1);
}

// Gives each store test a Staff table and a user who holds the design right. Omar is inserted last
// but has the lower AutoNo and the earlier date, so a "first record" taken in insertion order
// would be Sara and fail the preview test. The doubled quote in his last name is SQL escaping for
// O'Brien.
class CardWizardStore : public ClientOfMethodServer {
protected:
    void SetUp() override
    {
        ClientOfMethodServer::SetUp();
        setRights(true);
        sql(QStringLiteral("create table Staff (AutoNo integer, User_ID integer, Card_Date date, "
                           "First_Name varchar(50), Last_Name varchar(50), Staff_No varchar(20));\n"
                           "insert into Staff values (2, 1, '2026-01-05', 'Sara', 'Haddad', 'S-2');\n"
                           "insert into Staff values (1, 1, '2026-01-04', 'Omar', 'O''Brien', 'S-1');"));
    }
    // Signs in the same user each time with only the design right varying, so a test can call it
    // again midway to take the right away or give it back.
    void setRights(bool designs)
    {
        TzSecUserInfo user;
        user.User_id = 1;
        user.User_name = QStringLiteral("admin");
        user.Parent_id = 1;
        user.GEditPerm = true;
        user.Create_Edit_Report = designs;
        actAs(user);
    }
};

TEST_P(CardWizardStore, GeneratedLabelIsStoredPreviewedWithTheFirstRecordAndAppendedOnceItHasAReport)
{
    const QList<WizardColumn> columns = ReadWizardColumns(QStringLiteral("Staff"));
    ASSERT_EQ(columns.size(), 6);
    CardWizardOptions options;
    // The names as the engine reports them (PostgreSQL: lower case).
    for (const WizardColumn& column : columns.mid(3))
        options.Front << WizardEntry{column.Name, true};

    dataset::ClientDataSet rows;
    OpenWizardRows(rows, 7);
    ASSERT_TRUE(rows.isActive()) << boxes_.join(u'\n').toStdString();
    AppendWizardRow(rows, 7);
    rows.post();   // an empty row stays pending until it has a report
    const TfrxReport generated = GenerateCardReport(columns, options);
    // One appended row and two stores end as two records, not three, as the reread below confirms.
    // The number in the returned name goes up, so storing the same report twice doesn't reuse a
    // name.
    EXPECT_EQ(StoreGeneratedReport(rows, 7, QStringLiteral("Staff"), generated), QStringLiteral("Staff_1.fr3"));
    EXPECT_EQ(StoreGeneratedReport(rows, 7, QStringLiteral("Staff"), generated), QStringLiteral("Staff_2.fr3"));

    dataset::ClientDataSet reread;
    OpenWizardRows(reread, 7);
    ASSERT_EQ(reread.recordCount(), 2);
    TfrxReport stored;
    ASSERT_TRUE(LoadRowReport(reread, stored));
    // Both stored rows hold the same report, so this comparison doesn't depend on which row is
    // current.
    EXPECT_EQ(saveReport(stored), saveReport(generated));

    dataset::ClientDataSet record;
    OpenFirstRecord(record, QStringLiteral("Staff"));
    ASSERT_EQ(record.recordCount(), 1);
    ClientDataSetReportSource source(record, ClientDataSetReportSource::Rows::CurrentRecord);
    PrepareOptions prepare;
    // The source is passed by address and must stay alive until prepareReport has returned.
    prepare.bind(kWizardDataSet, &source);
    prepare.OnBeforePrint = CardBeforePrintHook({});
    const PreparedReport preview = prepareReport(stored, prepare);
    ASSERT_EQ(preview.Pages.size(), 1u);
    QStringList texts;
    for (const auto& view : preview.Pages[0].Objects)
        if (const auto* memo = viewCast<TfrxMemoView>(view.get()))
            texts << memo->Text;
    // Captions are taken from the columns as read, because their letter case differs between
    // engines, while the values must match the inserted text exactly.
    EXPECT_EQ(texts, (QStringList{columns[3].Name, QStringLiteral("Omar"), columns[4].Name, QStringLiteral("O'Brien"),
                                  columns[5].Name, QStringLiteral("S-1")}));
}

TEST_P(CardWizardStore, CopyFromFileTakesOnlyReportFilesAndNamesFitTheColumn)
{
    dataset::ClientDataSet rows;
    OpenWizardRows(rows, 7);
    const QString text = appFolder() + QStringLiteral("notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some words\n");
    file.close();
    QString error;
    // A refused file must leave an error text and add no row.
    EXPECT_FALSE(CopyReportFromFile(rows, 7, text, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rows.recordCount(), 0);

    // With its extension this name has 64 characters, over the 50 that a report name may have.
    const QString longName = appFolder() + QString(60, u'x') + QStringLiteral(".fr3");
    ASSERT_TRUE(saveReportFile(GenerateCardReport(kThreeColumns, FrontOnly(false)), longName));
    ASSERT_TRUE(CopyReportFromFile(rows, 7, longName, &error)) << error.toStdString();
    // The copy's prefix lengthens a name that already had to be shortened, so the limit is tested
    // a second time.
    CopyCurrentDesign(rows, 7);
    dataset::ClientDataSet reread;
    OpenWizardRows(reread, 7);
    ASSERT_EQ(reread.recordCount(), 2);
    for (reread.first(); !reread.eof(); reread.next()) {
        EXPECT_LE(reread.value(QStringLiteral("Report_Name")).toString().size(), 50);
        TfrxReport stored;
        EXPECT_TRUE(LoadRowReport(reread, stored));
    }
    reread.last();
    EXPECT_TRUE(reread.value(QStringLiteral("Report_Name")).toString().startsWith(QStringLiteral("CopyOf xxx")));
    // Deletes the last row, the copy. The count comes from a newly opened data set, which shows
    // that the deletion was saved without a further call here.
    DeleteCurrentDesign(reread);
    dataset::ClientDataSet after;
    OpenWizardRows(after, 7);
    EXPECT_EQ(after.recordCount(), 1);
}

// Opening the rows works without the right; it is the store call that throws.
TEST_P(CardWizardStore, WithoutTheDesignRightTheServerRefusesTheSave)
{
    setRights(false);
    dataset::ClientDataSet rows;
    OpenWizardRows(rows, 7);
    ASSERT_TRUE(rows.isActive());
    EXPECT_ANY_THROW(StoreGeneratedReport(rows, 7, QStringLiteral("Staff"),
                                          GenerateCardReport(kThreeColumns, FrontOnly(false))));
    // The right is restored before rereading, so an empty result means nothing was saved and not
    // that the rows were withheld.
    setRights(true);
    dataset::ClientDataSet reread;
    OpenWizardRows(reread, 7);
    EXPECT_EQ(reread.recordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, CardWizardStore, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace prismara::testing
