/*
 * Sends prepared pages to three kinds of target: a PDF file, a printer and an in-memory image. PDF
 * and printer output share one page loop, which scales report units to the device's dots and
 * leaves the drawing to paintPage. Both set the first page's layout before the painter begins, and
 * the loop sets each later layout just before starting that page. Printing by name resolves and
 * checks the printer, then goes through the same routine as an already configured one. Failures
 * come back as false with a text in the optional error string.
 */
#include "platform/report/ReportRender.h"

#include "platform/report/ReportUnits.h"
#include "platform/report/ViewPainter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <cmath>

namespace prismara::report {

namespace {

// Page sizes are given portrait with the orientation saying how the page
// lies, which is how printers and PDF viewers expect them.
QPageLayout pageLayoutOf(const PreparedPage& page)
{
    // A missing or negative dimension falls back to A4's. Paper of 297 x 210 becomes the size 210
    // x 297 with Landscape; a square page counts as Portrait.
    const double width = page.PaperWidth > 0 ? page.PaperWidth : 210;
    const double height = page.PaperHeight > 0 ? page.PaperHeight : 297;
    const QSizeF portrait(std::min(width, height), std::max(width, height));
    const auto orientation = width > height ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), orientation, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Paints every page on a paged device; the first page's layout must be set
// before the painter begins.
bool paintPages(const PreparedReport& report, QPagedPaintDevice& device, QPainter& painter, QString* error)
{
    // At 600 dpi one report unit is 600 / 96 = 6.25 dots.
    const double scale = deviceScale(device.logicalDpiY());
    bool first = true;
    for (const auto& page : report.Pages) {
        if (!first) {
            // The layout applies from the next page on, so it has to precede newPage().
            device.setPageLayout(pageLayoutOf(page));
            if (!device.newPage()) {
                setError(error, QStringLiteral("Cannot start a new page"));
                return false;
            }
        }
        first = false;
        // The transform carries over from page to page; without the reset, the second page would
        // be scaled by 6.25 twice.
        painter.resetTransform();
        painter.scale(scale, scale);
        paintPage(painter, page);
    }
    return true;
}

} // namespace

bool renderToPdf(const PreparedReport& report, const QString& path, QString* error, const PdfOptions& options)
{
    if (report.Pages.empty()) {
        setError(error, QStringLiteral("The report has no pages"));
        return false;
    }
    // Writes go to a temporary file that replaces the target on commit(), so each early return
    // below leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    {
        // The inner block ends the writer's life before the commit, since it writes into the file
        // for as long as it exists.
        QPdfWriter writer(&file);
        // Must come before painting: paintPages derives its scale from the writer's resolution.
        writer.setResolution(options.Resolution);
        writer.setTitle(options.Title);
        writer.setCreator(options.Creator);
        writer.setPageLayout(pageLayoutOf(report.Pages.front()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            setError(error, QStringLiteral("Cannot draw into %1").arg(path));
            file.cancelWriting();
            return false;
        }
        const bool painted = paintPages(report, writer, painter, error);
        // Ending the painter completes the PDF, so this must happen before the commit.
        painter.end();
        if (!painted) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

QStringList availablePrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

bool renderToPrinter(const PreparedReport& report, QPrinter& printer, QString* error)
{
    if (report.Pages.empty()) {
        setError(error, QStringLiteral("The report has no pages"));
        return false;
    }
    // Puts the origin at the corner of the paper instead of the printable area, matching the zero
    // margins of the layout and the page coordinates.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report.Pages.front()));
    // Duplex holds for the whole job and so comes from the first page. None keeps whatever the
    // printer is set to, while Simplex turns duplex off.
    switch (report.Pages.front().Duplex) {
    case DuplexMode::Vertical: printer.setDuplex(QPrinter::DuplexLongSide); break;
    case DuplexMode::Horizontal: printer.setDuplex(QPrinter::DuplexShortSide); break;
    case DuplexMode::Simplex: printer.setDuplex(QPrinter::DuplexNone); break;
    case DuplexMode::None: break;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        setError(error, QStringLiteral("Cannot print to \"%1\"").arg(printer.printerName()));
        return false;
    }
    const bool painted = paintPages(report, printer, painter, error);
    painter.end();
    return painted;
}

bool printReport(const PreparedReport& report, const PrintOptions& options, QString* error)
{
    QString name = options.PrinterName;
    if (name.isEmpty())
        name = QPrinterInfo::defaultPrinterName();
    // The name is still empty here if the system has no default printer; that case gets the same
    // message, with empty quotes.
    if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name)) {
        setError(error, QStringLiteral("Printer \"%1\" not found").arg(name));
        return false;
    }
    QPrinter printer(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    printer.setDocName(options.DocumentName);
    // Zero or negative copy counts print one copy.
    printer.setCopyCount(std::max(1, options.Copies));
    return renderToPrinter(report, printer, error);
}

QImage renderPageImage(const PreparedPage& page, double dpi)
{
    const double scale = deviceScale(dpi);
    const QSizeF units = unitsFromMm(QSizeF(page.PaperWidth, page.PaperHeight));
    // At least one pixel each way, because a painter can't begin on an empty image. A4 at 96 dpi
    // gives 794 x 1123.
    QImage image(std::max(1, int(std::lround(units.width() * scale))),
                 std::max(1, int(std::lround(units.height() * scale))), QImage::Format_RGB32);
    // The image must carry its resolution before painting, as the text code picks font sizes by
    // the device's dpi. 96 dpi is 3780 dots per metre.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(scale, scale);
    paintPage(painter, page);
    painter.end();
    return image;
}

} // namespace prismara::report
