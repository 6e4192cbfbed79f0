/*
 * Builds the layout of the audit log report in code, on one A4 portrait page. BuildUserLogReport
 * adds the title, page header, data and footer bands and fills them through AddMemo. Captions and
 * data cells come from the same column table in one loop, so each caption stands exactly above its
 * cells in both directions.
 */
#include "client/session/reports/UserLogReportDesign.h"

#include "client/session/ReportHelpers.h"
#include "platform/report/ReportModel.h"

namespace prismara {

namespace {

// The Arabic captions are read as UTF-8, the field names and English captions as Latin-1, so the
// latter two must stay plain ASCII.
struct Column {
    const char* field;
    const char* arabic;
    const char* english;
    double width;   // report units
};

// The viewer's columns with the display texts of date, time and operation.
const Column kColumns[] = {
    {"LogDateText", "التاريخ", "Date", 68},
    {"LogTimeText", "الوقت", "Time", 72},
    {"Operation", "العملية", "Operation", 92},
    {"OP_Remarks", "ملاحظات", "Remark", 240},
    {"Table_Name", "الجدول", "Table_Name", 80},
    {"Auto_No", "الرقم", "Auto_No", 60},
    {"User_name", "المستخدم", "User_name", 100},
};

// Adds a text box as high as its band, so the band's height must be set beforehand. The returned
// reference lets the caller override the defaults, as the title does with its font and alignment.
report::TfrxMemoView& AddMemo(report::TfrxBand& band, const QString& name, const QString& text, double left,
                              double width, bool arabic)
{
    auto& memo = band.add<report::TfrxMemoView>();
    memo.Name = name;
    memo.Text = text;
    memo.Left = left;
    memo.Top = 0;
    memo.Width = width;
    memo.Height = band.Height;
    memo.Font.Name = QStringLiteral("DejaVu Sans");
    memo.Font.Size = 8;
    memo.WordWrap = false;
    memo.VAlign = report::TextVAlign::Center;
    memo.RTLReading = arabic;
    memo.HAlign = arabic ? report::TextHAlign::Right : report::TextHAlign::Left;
    return memo;
}

} // namespace

void BuildUserLogReport(report::TfrxReport& rep, bool arabic)
{
    using namespace report;
    // Whatever the report held before is dropped, so the same object can be built again in the
    // other language.
    rep.clear();
    rep.DataSets = {QString::fromLatin1(kUserLogDataSet)};
    TfrxReportPage& page = rep.addPage();
    page.Name = QStringLiteral("Page1");
    page.setStandardPaper(kPaperA4, PageOrientation::Portrait);
    const double width = BandWidth(page);

    TfrxBand& title = page.addBand(BandKind::ReportTitle, 34);
    title.Name = QStringLiteral("ReportTitle1");
    auto& caption = AddMemo(title, QStringLiteral("Title"),
                            arabic ? QStringLiteral("سجل المستخدمين") : QStringLiteral("User Log"), 0, width, arabic);
    caption.Font.Size = 14;
    caption.Font.Style = FontBold;
    caption.HAlign = TextHAlign::Center;

    TfrxBand& header = page.addBand(BandKind::PageHeader, 22);
    header.Name = QStringLiteral("PageHeader1");
    TfrxBand& data = page.addBand(BandKind::MasterData, 18, QString::fromLatin1(kUserLogDataSet));
    data.Name = QStringLiteral("MasterData1");
    double used = 0;
    for (const Column& c : kColumns)
        used += c.width;
    // The table widths are proportions. They add up to 712, so a band 1424 units wide gives a
    // scale of 2 and the Date column 136 units.
    const double scale = width / used;
    double left = 0;
    int n = 1;
    for (const Column& c : kColumns) {
        const double w = c.width * scale;
        // Right to left the first column sits at the right edge.
        const double x = arabic ? width - left - w : left;
        auto& head = AddMemo(header, QStringLiteral("Head%1").arg(n),
                             arabic ? QString::fromUtf8(c.arabic) : QString::fromLatin1(c.english), x, w, arabic);
        head.Font.Style = FontBold;
        head.Frame.Bottom = true;
        head.Color = QColor(0xE8, 0xE8, 0xE8);
        // The cell text is an expression filled in for each row, for example
        // [frxDBDataset1."LogDateText"]; the name before the dot must match the entry in DataSets.
        AddMemo(data, QStringLiteral("Cell%1").arg(n),
                QStringLiteral("[%1.\"%2\"]").arg(QString::fromLatin1(kUserLogDataSet), QString::fromLatin1(c.field)),
                x, w, arabic);
        // left counts from the reading start in both directions. With a width of 712 the first two
        // Arabic columns land at 644 and 572, the left to right ones at 0 and 68.
        left += w;
        ++n;
    }

    TfrxBand& footer = page.addBand(BandKind::PageFooter, 20);
    footer.Name = QStringLiteral("PageFooter1");
    // Passed as not Arabic in both designs, so that page and total keep their order around the
    // slash.
    auto& number = AddMemo(footer, QStringLiteral("PageNo"), QStringLiteral("[Page#] / [TotalPages#]"), 0, width, false);
    number.HAlign = TextHAlign::Center;
}

} // namespace prismara
