/*
 * Renders the card to PDF and to an image, then reads the result back with outside tools.
 * Poppler's pdftotext, pdfinfo and pdftoppm have to be installed, as does zbarimg, which decodes
 * the printed codes. preparedCard supplies one record, so a prepared card has two pages, front
 * then back. Text and page size are checked in the PDF itself, the codes in page pictures made
 * from it.
 */
#include "CardFixture.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRender.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara::report;

namespace {

// Gives the program's standard output, or an empty string if it cannot start or runs longer than
// 60 seconds. The exit code is not looked at, so callers judge by the text.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

PreparedReport preparedCard(const QString& qrName)
{
    static MemoryDataset table({"Emp_No", "Name", "A_Name", "Exp_date"});
    // The table is static and keeps its rows between calls. Without clearing, each further call
    // would add a record and with it two more pages.
    table.clearRows();
    table.appendRow({"10045678", qrName, QStringLiteral("سارة علي"), "2030-01-31"});
    QImage photo(60, 80, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 200));
    PrepareOptions options;
    options.bind("dbTable", &table);
    options.OnBeforePrint = [photo](TfrxView& view, const PrintContext& context) {
        if (auto* picture = viewCast<TfrxPictureView>(&view))
            picture->setPicture(photo);
        if (view.kind() == ViewKind::QRCode || view.kind() == ViewKind::Barcode) {
            // The QR code joins two fields into "10045678;" plus the name. The barcode names a
            // single field, so its separator never appears and the text is just the number.
            QStringList values;
            for (const QString& field : view.Description.split('|'))
                values << context.fieldText(field);
            const QString text = values.join(view.Hint);
            if (auto* qr = viewCast<TfrxQRcode>(&view))
                qr->Text = text;
            else
                viewCast<TfrxBarCodeView>(&view)->Text = text;
        }
    };
    return prepareReport(fixtures::makeCardReport(), options);
}

} // namespace

TEST(ReportPdf, CardPdfHoldsTextsAndDecodableCodes)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("card.pdf");
    const QString qrText = QStringLiteral("Sara Ali — سارة");
    QString error;
    ASSERT_TRUE(renderToPdf(preparedCard(qrText), pdf, &error)) << error.toStdString();

    // pdftotext gives Arabic in presentation forms inside embedding marks.
    const QString text = run("pdftotext", {pdf, "-"})
                             .normalized(QString::NormalizationForm_KC)
                             .remove(QChar(0x202B))
                             .remove(QChar(0x202C));
    // The first 8 characters are "Sara Ali". The full text with dash and Arabic is compared later,
    // through the decoded QR code.
    EXPECT_TRUE(text.contains(qrText.left(8))) << text.toStdString();
    // Looked for in two pieces, so a line break between them in the extracted text does no harm.
    EXPECT_TRUE(text.contains("Employee card &") && text.contains("<badge> \"A\"")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("سارة علي"))) << text.toStdString();
    EXPECT_TRUE(text.contains("10045678")) << "barcode's human-readable text";

    // At 72 points per inch, 92.016 mm is 260.8 points and 58.22 mm is 165.03, which round to 261
    // x 165.
    const QString info = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains("Pages:           2")) << info.toStdString();
    // 324 x 205 design pixels at 0.284 mm: 92.016 x 58.22 mm, whole points in the PDF
    EXPECT_TRUE(info.contains("261 x 165 pts")) << info.toStdString();

    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "300", "-png", pdf, dir.filePath("page")}), 0);
    const QString front = dir.filePath("page-1.png");
    const QString back = dir.filePath("page-2.png");
    ASSERT_TRUE(QFile::exists(front) && QFile::exists(back));
    // All symbologies are switched off before the wanted one is switched on, so nothing else on
    // the card can be reported. --raw drops the type prefix, while the call for the back keeps it
    // and so confirms Code 128 as well.
    const QString frontCodes = run("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", front});
    EXPECT_EQ(frontCodes.trimmed(), QStringLiteral("10045678;") + qrText);
    const QString backCodes = run("zbarimg", {"--quiet", "-Sdisable", "-Scode128.enable", back});
    EXPECT_EQ(backCodes.trimmed(), "CODE-128:10045678");
}

TEST(ReportPdf, RefusesEmptyReportsAndUnknownPrinters)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(renderToPdf(PreparedReport{}, dir.filePath("none.pdf"), &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
    // The parent folder does not exist, so the file cannot be created.
    EXPECT_FALSE(renderToPdf(preparedCard("x"), dir.filePath("no/such/folder/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    PrintOptions options;
    options.PrinterName = "No Such Printer 42";
    EXPECT_FALSE(printReport(preparedCard("x"), options, &error));
    EXPECT_EQ(error, "Printer \"No Such Printer 42\" not found");
}

TEST(ReportPdf, PageImageShowsRotatedAndRightToLeftText)
{
    const PreparedReport prepared = preparedCard("x");
    const QImage back = renderPageImage(prepared.Pages[1], 96);
    // At 96 dpi, 92.016 mm is 347.8 pixels and 58.22 mm is 220.04, rounded to whole pixels.
    EXPECT_EQ(back.size(), QSize(348, 220));
    // The rotated memo at x 300..322 draws dark text pixels within its frame.
    int dark = 0;
    // The memo covers y 20 to 200. Staying a few pixels inside on each side keeps its frame lines
    // out of the count, which would otherwise pass without any text.
    for (int y = 25; y < 195; ++y)
        for (int x = 303; x < 319; ++x)
            if (qGray(back.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 20);
}
