/*
 * Loads report files, looks up printer names, and flips a loaded report for right-to-left output.
 * Mirroring works on the report in memory, so it has to follow a successful load. BandWidth
 * supplies the width that the mirroring measures against.
 */
#include "client/session/ReportHelpers.h"

#include "framework/core/AppPaths.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportUnits.h"

#include <QFileInfo>
#include <QPrinterInfo>

namespace prismara {

bool LoadReportFile(report::TfrxReport& rep, const QString& fileName, int printerIndex, bool fullPath,
                    QString* printerName)
{
    const QString path = fullPath ? fileName : ReportsFolder() + fileName;
    // The existence test comes first, so the loader is not run for a missing file and the result
    // is simply false.
    const bool loaded = QFileInfo::exists(path) && report::loadReportFile(path, rep);
    // The printer lookup does not depend on the load. With three printers, index -1 or 0 gives the
    // first, 2 the last, and 3 leaves the name empty.
    if (printerName) {
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        printerName->clear();
        const int index = printerIndex < 0 ? 0 : printerIndex;
        if (index < printers.size())
            *printerName = printers.at(index);
    }
    return loaded;
}

double BandWidth(const report::TfrxReportPage& page)
{
    // Paper size and margins are in millimetres: 210 wide with margins of 10 and 10 leaves 190,
    // which is then converted to report units.
    return report::unitsFromMm(page.PaperWidth - page.LeftMargin - page.RightMargin);
}

void MirrorReportForRTL(report::TfrxReport& rep)
{
    using namespace report;
    // Starts at 1, so page 0 keeps its layout; a report with one page or none is left unchanged.
    for (std::size_t p = 1; p < rep.Pages.size(); ++p) {
        TfrxReportPage& page = rep.Pages[p];
        const double width = BandWidth(page);
        for (TfrxBand& band : page.Bands) {
            for (auto& view : band.Views) {
                // The gap on the left becomes the gap on the right. In a band 700 wide, a view at
                // 10 with width 100 moves to 590. A second run would move it back to 10, so mirror
                // a loaded report once. A view reaching past the right edge gets a negative Left.
                view->Left = width - view->Left - view->Width;
                // The cast below is valid only for memo views; other kinds are moved and nothing
                // more.
                if (view->kind() != ViewKind::Memo)
                    continue;
                auto& memo = static_cast<TfrxMemoView&>(*view);
                memo.RTLReading = true;
                if (memo.HAlign == TextHAlign::Left)
                    memo.HAlign = TextHAlign::Right;
                else if (memo.HAlign == TextHAlign::Right)
                    memo.HAlign = TextHAlign::Left;
                TfrxFrame& f = memo.Frame;
                if (f.Left != f.Right)
                    std::swap(f.Left, f.Right);
            }
        }
    }
}

} // namespace prismara
