/*
 * Checks how a report design and its datasets become finished pages. prepareReport repeats master
 * bands per record, breaks pages, fills fields and references, runs the before-print hook and
 * reports trouble through the Log callback. The tests compute the expected positions themselves
 * from paper size, margins and band heights, then look up placed memos by their final text. Paper
 * sizes are in millimetres, while positions and heights of views are in layout units, so
 * unitsFromMm links the two.
 */
#include "CardFixture.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportUnits.h"
#include "platform/report/ViewPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace prismara::report;

namespace {

// Finds the first memo whose whole text matches, or gives null. The pointer refers to an object
// the page owns, so the PreparedReport must outlive it.
const TfrxMemoView* memoWithText(const PreparedPage& page, const QString& text)
{
    for (const auto& object : page.Objects)
        if (const auto* memo = viewCast<TfrxMemoView>(object.get()); memo && memo->Text == text)
            return memo;
    return nullptr;
}

// Keeps the order in which the page holds its objects, which the row checks rely on when they
// count upwards.
std::vector<const TfrxMemoView*> memosStartingWith(const PreparedPage& page, const QString& prefix)
{
    std::vector<const TfrxMemoView*> memos;
    for (const auto& object : page.Objects)
        if (const auto* memo = viewCast<TfrxMemoView>(object.get()); memo && memo->Text.startsWith(prefix))
            memos.push_back(memo);
    return memos;
}

// A list report: title, page header, a 20-unit master row per record, footer.
TfrxReport makeListReport()
{
    TfrxReport report;
    auto& page = report.addPage();
    page.setCustomPaper(100, 80, PageOrientation::Landscape);
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 5;
    // Each memo is as high as its band, so row positions depend on the band heights alone. The
    // returned reference lets the caller adjust the memo afterwards.
    auto addMemo = [](TfrxBand& band, const QString& text, const QString& field = {}) -> TfrxMemoView& {
        auto& memo = band.add<TfrxMemoView>();
        memo.Text = text;
        memo.DataField = field;
        memo.Width = 200;
        memo.Height = band.Height;
        return memo;
    };
    addMemo(page.addBand(BandKind::ReportTitle, 30), "Title [RecordCount]");
    addMemo(page.addBand(BandKind::PageHeader, 20), "Header");
    auto& master = page.addBand(BandKind::MasterData, 20, "rows");
    addMemo(master, {}, "Name");
    // Align takes precedence over Left here: the memo is moved until its right edge meets the
    // right margin.
    auto& right = addMemo(master, "#[No]");
    right.Align = ViewAlign::Right;
    right.Width = 50;
    // The total is known only when the last page has been laid out, so this text cannot be final
    // while pages are still being added.
    addMemo(page.addBand(BandKind::PageFooter, 20), "Page [Page#] of [TotalPages#]");
    // The reference takes this variable's text, not a count of the records, and the trailing space
    // has to survive into the title.
    report.setVariable("RecordCount", "25 Record Found ");
    return report;
}

} // namespace

TEST(ReportLayout, MasterBandOncePerRecordAcrossPages)
{
    MemoryDataset rows({"No", "Name"});
    for (int i = 1; i <= 25; ++i)
        rows.appendRow({i, QStringLiteral("Row %1").arg(i)});
    PrepareOptions options;
    // The band asks for "rows" and the dataset is bound as "ROWS", so names are matched without
    // regard to case.
    options.bind("ROWS", &rows);
    const PreparedReport prepared = prepareReport(makeListReport(), options);

    const double top = unitsFromMm(5);
    const double bottom = unitsFromMm(80) - unitsFromMm(5);
    const double footerTop = bottom - 20;
    // The first page loses 30 units to the title and 20 to the header, later pages just the 20 of
    // the header. A row that does not fit completely moves to the next page, hence floor.
    const int firstPageRows = int(std::floor((footerTop - top - 30 - 20) / 20));
    const int otherPageRows = int(std::floor((footerTop - top - 20) / 20));
    ASSERT_GT(firstPageRows, 0);
    // If 9 rows fit on the first page and 11 on the others, 16 rows remain, ceil(16 / 11) is 2,
    // and the report has 3 pages.
    const int expectedPages = 1 + int(std::ceil((25.0 - firstPageRows) / otherPageRows));
    ASSERT_EQ(int(prepared.Pages.size()), expectedPages);

    // Number of the row expected next. It runs on across pages, so a row lost or repeated at a
    // page break shows up.
    int next = 1;
    for (std::size_t p = 0; p < prepared.Pages.size(); ++p) {
        const PreparedPage& page = prepared.Pages[p];
        EXPECT_DOUBLE_EQ(page.PaperWidth, 100);
        const auto* title = memoWithText(page, "Title 25 Record Found ");
        EXPECT_EQ(title != nullptr, p == 0) << "title only on the first page";
        const auto* header = memoWithText(page, "Header");
        ASSERT_NE(header, nullptr);
        EXPECT_DOUBLE_EQ(header->Top, top + (p == 0 ? 30 : 0));
        const QString footerText = QStringLiteral("Page %1 of %2").arg(p + 1).arg(expectedPages);
        const auto* footer = memoWithText(page, footerText);
        ASSERT_NE(footer, nullptr) << footerText.toStdString();
        EXPECT_DOUBLE_EQ(footer->Top, footerTop);

        const auto names = memosStartingWith(page, "Row ");
        // 26 - next is the number of rows still to come: with next at 21 the last page holds 5.
        EXPECT_EQ(int(names.size()), p == 0 ? firstPageRows : std::min(otherPageRows, 26 - next));
        double y = header->Top + 20;
        for (const auto* memo : names) {
            EXPECT_EQ(memo->Text, QStringLiteral("Row %1").arg(next));
            EXPECT_DOUBLE_EQ(memo->Top, y);
            // The small tolerance absorbs rounding from adding up fractional positions.
            EXPECT_LE(memo->Top + memo->Height, footerTop + 1e-9);
            y += 20;
            ++next;
        }
        // The right-aligned view sits against the band's right edge.
        const auto numbers = memosStartingWith(page, "#");
        ASSERT_EQ(numbers.size(), names.size());
        for (const auto* memo : numbers)
            EXPECT_DOUBLE_EQ(memo->Left + memo->Width, unitsFromMm(100) - unitsFromMm(5));
    }
    EXPECT_EQ(next, 26);
}

TEST(ReportLayout, CardBandFillsOnePagePerRecordAndDataFieldsFill)
{
    MemoryDataset table({"Emp_No", "Name", "A_Name", "Exp_date", "PImage"});
    // The rows give four values for five columns. The missing PImage value must not cause a log
    // line, as the empty log below shows.
    table.appendRow({"1001", "Sara Ali", QStringLiteral("سارة علي"), "2030-01-31"});
    table.appendRow({"1002", "Omar Said", QStringLiteral("عمر سعيد"), "2031-02-28"});
    PrepareOptions options;
    options.bind("dbTable", &table);
    QStringList log;
    options.Log = [&](const QString& line) { log << line; };
    const PreparedReport prepared = prepareReport(fixtures::makeCardReport(), options);
    // Each side's design page is laid out over the records: fronts, then backs.
    ASSERT_EQ(prepared.Pages.size(), 4u);
    EXPECT_NE(memoWithText(prepared.Pages[0], "Sara Ali"), nullptr);
    EXPECT_NE(memoWithText(prepared.Pages[1], "Omar Said"), nullptr);
    EXPECT_NE(memoWithText(prepared.Pages[1], QStringLiteral("عمر سعيد")), nullptr);
    // Index 2 is the back for the first record, because two records fill pages 0 and 1 with
    // fronts.
    EXPECT_NE(memoWithText(prepared.Pages[2], "Valid until 2030-01-31"), nullptr);
    EXPECT_EQ(prepared.Pages[0].Color, QColor("#fffff0"));
    // The QR view takes the size of its code: (modules + 2 * 4) * 3 units.
    for (const auto& object : prepared.Pages[0].Objects) {
        // A code of 21 modules would be (21 + 8) * 3 = 87 units wide, whatever width the design
        // gave the view.
        if (const auto* qr = viewCast<TfrxQRcode>(object.get())) {
            EXPECT_DOUBLE_EQ(qr->Width, qrCodeSide(*qr));
        }
    }
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();

    // With no dataset bound, each side is still laid out once, and each of its two bands logs the
    // missing dataset. The copied Log callback writes to the same list, so that list is cleared
    // first.
    PrepareOptions unbound;
    unbound.Log = options.Log;
    log.clear();
    const PreparedReport empty = prepareReport(fixtures::makeCardReport(), unbound);
    EXPECT_EQ(empty.Pages.size(), 2u);
    EXPECT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains("dbTable"));
}

TEST(ReportLayout, BeforePrintHookFillsMemoPictureAndCodes)
{
    MemoryDataset table({"Emp_No", "Name", "A_Name"});
    table.appendRow({"1001", "Sara Ali", "x"});
    QImage photo(40, 50, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    PrepareOptions options;
    options.bind("dbTable", &table);
    QStringList log;
    options.Log = [&](const QString& line) { log << line; };
    int calls = 0;
    options.OnBeforePrint = [&](TfrxView& view, const PrintContext& context) {
        ++calls;
        // Records are counted from 0, and the table holds a single one.
        EXPECT_EQ(context.Record, 0);
        if (auto* picture = viewCast<TfrxPictureView>(&view); picture && view.Description == "PImage")
            picture->setPicture(photo);
        // The hook runs after the field has been filled in, so text set here is what gets placed.
        // The column is "Name", and fieldText finds it as "name".
        if (auto* memo = viewCast<TfrxMemoView>(&view); memo && memo->DataField == "Name")
            memo->Text = context.fieldText("name").toUpper();
        if (auto* qr = viewCast<TfrxQRcode>(&view)) {
            QStringList values;
            for (const QString& field : view.Description.split('|'))
                values << context.fieldText(field);
            qr->Text = values.join(view.Hint);
        }
        // An exception from the hook must not stop the report. It becomes one log line, and the
        // view keeps the "x" it was filled with.
        if (auto* memo = viewCast<TfrxMemoView>(&view); memo && memo->DataField == "A_Name")
            throw std::runtime_error("no such column");
        if (auto* memo = viewCast<TfrxMemoView>(&view); memo && memo->Rotation == 90)
            view.Visible = false;
    };
    const PreparedReport prepared = prepareReport(fixtures::makeCardReport(), options);
    ASSERT_EQ(prepared.Pages.size(), 2u);
    // One record, with five views on the front and two on the back, gives seven calls.
    EXPECT_EQ(calls, 7);
    const PreparedPage& front = prepared.Pages[0];
    EXPECT_NE(memoWithText(front, "SARA ALI"), nullptr);
    EXPECT_NE(memoWithText(front, "x"), nullptr) << "a failing hook leaves the filled view";
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("no such column"));
    // The flags catch a view that is missing altogether, in which case the checks inside the loop
    // would not run.
    bool sawPicture = false, sawQr = false;
    for (const auto& object : front.Objects) {
        if (const auto* picture = viewCast<TfrxPictureView>(object.get())) {
            sawPicture = true;
            EXPECT_EQ(picture->picture().size(), QSize(40, 50));
        }
        if (const auto* qr = viewCast<TfrxQRcode>(object.get())) {
            sawQr = true;
            EXPECT_EQ(qr->Text, "1001;Sara Ali");
        }
    }
    EXPECT_TRUE(sawPicture && sawQr);
    // The barcode is all that remains on the back once the rotated memo is hidden.
    EXPECT_EQ(prepared.Pages[1].Objects.size(), 1u) << "the hidden memo is not placed";
}

TEST(ReportLayout, MemoTextReferences)
{
    TfrxReport report;
    report.setVariable("Title", "Card [x] list");
    MemoryDataset table({"Name"});
    table.appendRow({"O'Neil"});
    PrepareOptions options;
    options.bind("dbTable", &table);
    PrintContext context;
    context.Report = &report;
    context.DataSet = &table;
    context.Record = 0;
    // A variable, a field in any case and a field qualified by its dataset are replaced. Unknown
    // names and [Page#] stay as written, since no page number exists at this stage. In "[[Name]]"
    // the inner pair is the reference and the outer brackets are plain text.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"[Title]", "Card [x] list"},
        {"Name: [name]", "Name: O'Neil"},
        {"[dbTable.\"Name\"]!", "O'Neil!"},
        {"[Unknown] [Page#]", "[Unknown] [Page#]"},
        {"no refs", "no refs"},
        {"[[Name]]", "[O'Neil]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandMemoText(c.text, context, options), c.expected) << c.text.toStdString();
}

TEST(ReportLayout, StretchedMemoGrowsItsBand)
{
    TfrxReport report;
    auto& page = report.addPage();
    // A master band without a dataset name is placed once.
    auto& band = page.addBand(BandKind::MasterData, 20);
    auto& memo = band.add<TfrxMemoView>();
    memo.Width = 60;
    memo.Height = 20;
    // Far too long for a width of 60, so it wraps over several lines and needs more than twice the
    // design height of 20.
    memo.Text = "one two three four five six seven eight nine ten eleven twelve";
    memo.StretchMode = MemoStretch::ActualHeight;
    auto& next = page.addBand(BandKind::MasterData, 20);
    next.add<TfrxMemoView>().Text = "after";
    const PreparedReport prepared = prepareReport(report);
    ASSERT_EQ(prepared.Pages.size(), 1u);
    const auto* stretched = viewCast<TfrxMemoView>(prepared.Pages[0].Objects[0].get());
    EXPECT_GT(stretched->Height, 40);
    const auto* after = memoWithText(prepared.Pages[0], "after");
    ASSERT_NE(after, nullptr);
    // The second band starts where the stretched memo ends. Using the design height of 20 would
    // make the two overlap.
    EXPECT_DOUBLE_EQ(after->Top, stretched->Top + stretched->Height);
}
