#pragma once
#include <QString>

namespace prismara {

namespace report { class TfrxReport; class TfrxReportPage; }

// Loads a report file (from the Reports folder unless fullPath) without
// raising when it is missing; printerName receives the name of the printer
// at printerIndex in the system's list (-1 means the first).
bool LoadReportFile(report::TfrxReport& report, const QString& fileName, int printerIndex, bool fullPath,
                    QString* printerName = nullptr);

// Width of a page's bands in report units (paper less the side margins).
double BandWidth(const report::TfrxReportPage& page);

// Prepares a report for right-to-left printing: on every page after the
// first, each band's views are mirrored inside the band; memo views read
// right to left, swap left and right alignment and a one-sided frame.
void MirrorReportForRTL(report::TfrxReport& report);

} // namespace prismara
