#pragma once

// Output of prepared reports: PDF files, printers (CUPS through QPrinter,
// chosen by name), and page images for previews and tests.

#include "platform/report/ReportLayout.h"

#include <QImage>
#include <QString>

class QPagedPaintDevice;
class QPrinter;

namespace prismara::report {

struct PdfOptions {
    int Resolution = 600;        // dots per inch of the PDF's drawing space
    QString Title;
    QString Creator = QStringLiteral("PrismaraPrinter");
};

// Writes the pages to a PDF through a temporary file (an old file survives a
// failure). False with a reason in *error.
bool renderToPdf(const PreparedReport& report, const QString& path, QString* error = nullptr,
                 const PdfOptions& options = {});

struct PrintOptions {
    QString PrinterName;         // empty: the system's default printer
    int Copies = 1;
    QString DocumentName = QStringLiteral("Report");
};

// Sends the pages to the named printer with each page's paper size and the
// first page's duplex choice. Fails with "Printer \"name\" not found" for an
// unknown name and when no printer exists.
bool printReport(const PreparedReport& report, const PrintOptions& options, QString* error = nullptr);
// Draws into an already set-up printer (from a print dialog, or a PDF printer).
bool renderToPrinter(const PreparedReport& report, QPrinter& printer, QString* error = nullptr);

QStringList availablePrinterNames();

// One page as an image at the given resolution, on a white background.
QImage renderPageImage(const PreparedPage& page, double dpi = 96);

} // namespace prismara::report
