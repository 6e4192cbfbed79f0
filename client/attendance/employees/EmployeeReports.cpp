/*
 * Builds the employee list and the employee card as report layouts in code, and turns dataset rows
 * into finished list pages. The two Build functions start from an empty report, add one page and
 * fill its bands through AddMemo, which gives a cell its common look before the caller adjusts it.
 * PrepareEmployeesListReport does not call them: it loads a report file by name, mirrors it for
 * right-to-left reading, binds the rows and renders. Layout and rows meet only through the dataset
 * name, so both sides must use the same one.
 */
#include "client/attendance/employees/EmployeeReports.h"

#include "client/session/ReportHelpers.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportUnits.h"

namespace prismara {

namespace {
using namespace report;

// One list column in both languages. A column whose data has no language, such as Emp_id, names
// the same field twice.
struct ListColumn {
    const char* fieldA;
    const char* fieldE;
    const char* arabic;
    const char* english;
    double width;  // report units
};

// The order is the reading order: left to right in English, right to left in Arabic. The widths
// add up to 690 units and nothing scales them, so a wider column has to be paid for within the
// band width.
const ListColumn kListColumns[] = {
    {"Emp_id", "Emp_id", "#", "#", 50},
    {"Name_a", "Name_e", "اسم الموظف", "Emp Name", 190},
    {"Card_Date", "Card_Date", "تاريخ البطاقة", "Card date", 80},
    {"FirmsA", "FirmsE", "الشركة", "Firm", 100},
    {"NationalityA", "NationalityE", "الجنسية", "Nationality", 90},
    {"JobsA", "JobsE", "الوظيفة", "Jobs", 90},
    {"ContracttypeA", "ContracttypeE", "نوع التعاقد", "Contract type", 90},
};

// Top is not set here, so a caller that stacks memos in one band must set it. The returned
// reference is the memo inside the band, and changes made through it reach the report.
TfrxMemoView& AddMemo(TfrxBand& band, const QString& name, const QString& text, double left, double width,
                      double height, bool bold, bool arabic)
{
    auto& memo = band.add<TfrxMemoView>();
    memo.Name = name;
    memo.Text = text;
    memo.Left = left;
    memo.Width = width;
    memo.Height = height;
    memo.Font.Name = QStringLiteral("DejaVu Sans");
    memo.Font.Size = 9;
    memo.Font.Style = bold ? 1 : 0;
    memo.RTLReading = arabic;
    memo.HAlign = arabic ? TextHAlign::Right : TextHAlign::Left;
    memo.VAlign = TextVAlign::Center;
    memo.Frame.setAll(true);
    return memo;
}
} // namespace

TfrxReport BuildEmployeesListReport(bool arabic)
{
    TfrxReport report;
    report.DataSets = {QString::fromLatin1(kEmployeeReportDataSet)};
    TfrxReportPage& page = report.addPage();
    page.Name = QStringLiteral("Page1");
    page.setStandardPaper(kPaperA4, PageOrientation::Landscape);
    const double width = BandWidth(page);
    TfrxBand& title = page.addBand(BandKind::ReportTitle, 40);
    auto& caption = AddMemo(title, QStringLiteral("Title"),
                            arabic ? QStringLiteral("قائمة الموظفين") : QStringLiteral("Employee List"), 0, width, 32,
                            true, arabic);
    caption.Font.Size = 14;
    caption.HAlign = TextHAlign::Center;
    caption.Frame.setAll(false);
    TfrxBand& header = page.addBand(BandKind::PageHeader, 22);
    TfrxBand& data = page.addBand(BandKind::MasterData, 20, QString::fromLatin1(kEmployeeReportDataSet));
    double left = 0;
    int n = 0;
    for (const ListColumn& c : kListColumns) {
        // Arabic columns run from the right edge.
        const double x = arabic ? width - left - c.width : left;
        ++n;
        AddMemo(header, QStringLiteral("Head%1").arg(n), QString::fromUtf8(arabic ? c.arabic : c.english), x,
                c.width, 22, true, arabic);
        // The cell text is an expression such as [frxDBDataset1."Name_e"], filled in from the
        // bound rows when the report is prepared.
        AddMemo(data, QStringLiteral("Field%1").arg(n),
                QStringLiteral("[%1.\"%2\"]")
                    .arg(QString::fromLatin1(kEmployeeReportDataSet), QLatin1String(arabic ? c.fieldA : c.fieldE)),
                x, c.width, 20, false, arabic);
        left += c.width;
    }
    TfrxBand& footer = page.addBand(BandKind::PageFooter, 20);
    auto& pageNo = AddMemo(footer, QStringLiteral("PageNo"), QStringLiteral("[Page#] / [TotalPages#]"), 0, width, 18,
                           false, arabic);
    pageNo.HAlign = TextHAlign::Center;
    pageNo.Frame.setAll(false);
    return report;
}

TfrxReport BuildEmployeeCardReport()
{
    TfrxReport report;
    report.DataSets = {QString::fromLatin1(kEmployeeReportDataSet)};
    TfrxReportPage& page = report.addPage();
    page.Name = QStringLiteral("Page1");
    // The page is the size of the card without margins, and the data band is as tall as the page,
    // so one row fills one card.
    page.setCustomPaper(85.6, 54, PageOrientation::Landscape);
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 0;
    TfrxBand& data = page.addBand(BandKind::MasterData, unitsFromMm(54), QString::fromLatin1(kEmployeeReportDataSet));
    auto& photo = data.add<TfrxPictureView>();
    photo.Name = QStringLiteral("Photo1");
    photo.Description = QStringLiteral("EMp_Image1");
    photo.Left = unitsFromMm(4);
    photo.Top = unitsFromMm(8);
    photo.Width = unitsFromMm(25);
    photo.Height = unitsFromMm(32);
    // Tops are in millimetres. Memos 7 mm high at 8 mm steps leave 1 mm between lines, and their
    // left edge at 32 mm clears the photo, which ends at 4 + 25 = 29 mm. The dataset name is
    // written out here and must change together with kEmployeeReportDataSet.
    const struct { const char* name; const char* text; double top; } lines[] = {
        {"NameA", "[frxDBDataset1.\"Name_a\"]", 8},
        {"NameE", "[frxDBDataset1.\"Name_e\"]", 16},
        {"Job", "[frxDBDataset1.\"JobsE\"]", 24},
        {"Badge", "[frxDBDataset1.\"Badge\"]", 32},
    };
    for (const auto& l : lines) {
        auto& memo = AddMemo(data, QLatin1String(l.name), QLatin1String(l.text), unitsFromMm(32), unitsFromMm(50),
                             unitsFromMm(7), false, false);
        memo.Top = unitsFromMm(l.top);
        memo.Frame.setAll(false);
    }
    return report;
}

QString EmployeesListReportName(bool rightToLeft)
{
    return rightToLeft ? QStringLiteral("Employees_List.fr3") : QStringLiteral("EEmployees_List.fr3");
}

bool PrepareEmployeesListReport(const dataset::ClientDataSet& rows, bool rightToLeft, report::PreparedReport& pages,
                                QString* error)
{
    TfrxReport report;
    // A failed load returns before `pages` is assigned, so the caller keeps what it held. `error`
    // may be null.
    if (!LoadReportFile(report, EmployeesListReportName(rightToLeft), -1, false)) {
        if (error)
            *error = QStringLiteral("Report file not found: ") + EmployeesListReportName(rightToLeft);
        return false;
    }
    if (rightToLeft)
        MirrorReportForRTL(report);
    ClientDataSetReportSource source(rows);
    PrepareOptions options;
    // The options take the address of `source`, so it has to stay alive until prepareReport has
    // returned.
    options.bind(QString::fromLatin1(kEmployeeReportDataSet), &source);
    pages = prepareReport(report, options);
    return true;
}

} // namespace prismara
