/*
 * Builds the record log's list report in code, for Arabic or English. One column table drives both
 * the page header and the data band, so headings and cells share position and width. Arabic
 * mirrors the column order and reads right to left.
 */
#include "client/records/recordlog/RecordLogReport.h"

#include "platform/report/ReportUnits.h"

namespace prismara {

using namespace report;

namespace {

struct Column {
    const char* field;
    const char* arabic;
    const char* english;
    // A share of the page width, not a final size; BuildRecordLogReport scales it.
    double width;
};

const Column kColumns[] = {
    {"LogDateText", "التاريخ", "Date", 90},  {"LogTimeText", "الوقت", "Time", 90},
    {"Auto_No", "رقم السجل", "Auto_No", 70}, {"Operation", "العملية", "Operation", 130},
    {"OP_Remarks", "ملاحظة", "Remark", 200}, {"User_name", "المستخدم", "User_name", 110},
};

// The band keeps the memo; the reference lets the caller override these defaults, as the title
// does with its frame and alignment.
TfrxMemoView& Cell(TfrxBand& band, double left, double width, double height, bool rtl)
{
    auto& memo = band.add<TfrxMemoView>();
    memo.Left = left;
    memo.Width = width;
    memo.Height = height;
    memo.RTLReading = rtl;
    memo.HAlign = rtl ? TextHAlign::Right : TextHAlign::Left;
    memo.VAlign = TextVAlign::Center;
    memo.Frame.setAll(true);
    return memo;
}

} // namespace

QString RecordLogReportName(bool arabic)
{
    return arabic ? QStringLiteral("RecordLog.fr3") : QStringLiteral("eRecordLog.fr3");
}

TfrxReport BuildRecordLogReport(bool arabic)
{
    TfrxReport r;
    r.DataSets << QString::fromLatin1(kRecordLogDataSet);
    TfrxReportPage& page = r.addPage();
    page.Name = QStringLiteral("Page1");
    page.setStandardPaper(kPaperA4, PageOrientation::Portrait);
    // The width between the margins, so the paper has to be set first.
    const double pageWidth = unitsFromMm(page.PaperWidth - page.LeftMargin - page.RightMargin);
    double total = 0;
    for (const Column& c : kColumns)
        total += c.width;
    // The shares add up to 690. On a usable width of 1380 the scale would be 2 and the Date column
    // 180 wide.
    const double scale = pageWidth / total;

    TfrxBand& title = page.addBand(BandKind::ReportTitle, 40);
    title.Name = QStringLiteral("ReportTitle1");
    auto& caption = Cell(title, 0, pageWidth, 34, arabic);
    caption.Name = QStringLiteral("Title");
    caption.Frame.setAll(false);
    caption.HAlign = TextHAlign::Center;
    caption.Font.Size = 14;
    caption.Font.Style = FontBold;
    caption.Text = arabic ? QStringLiteral("سجل السجل") : QStringLiteral("Record  Log");

    TfrxBand& header = page.addBand(BandKind::PageHeader, 24);
    header.Name = QStringLiteral("PageHeader1");
    TfrxBand& data = page.addBand(BandKind::MasterData, 22, QString::fromLatin1(kRecordLogDataSet));
    data.Name = QStringLiteral("MasterData1");
    double x = 0;
    int i = 0;
    for (const Column& c : kColumns) {
        const double w = c.width * scale;
        // x counts from the right edge in Arabic. At scale 1 on a width of 690, Date starts at 600
        // and Time at 510; in English they start at 0 and 90.
        const double left = arabic ? pageWidth - x - w : x;
        auto& head = Cell(header, left, w, 24, arabic);
        // Raised only here, so a heading and its cell share a number, such as Head1 and Cell1.
        head.Name = QStringLiteral("Head%1").arg(++i);
        head.Font.Style = FontBold;
        head.Color = QColor(QStringLiteral("#dde4ee"));
        head.Text = QString::fromUtf8(arabic ? c.arabic : c.english);
        auto& cell = Cell(data, left, w, 22, arabic);
        cell.Name = QStringLiteral("Cell%1").arg(i);
        cell.DataSet = QString::fromLatin1(kRecordLogDataSet);
        cell.DataField = QString::fromLatin1(c.field);
        // The first column's text becomes [frxDBDataset1."LogDateText"], naming the same dataset
        // and field as the binding above.
        cell.Text = QStringLiteral("[%1.\"%2\"]").arg(QString::fromLatin1(kRecordLogDataSet), QString::fromLatin1(c.field));
        x += w;
    }
    return r;
}

} // namespace prismara
