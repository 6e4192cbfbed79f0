/*
 * Builds the two-sided employee card that the report tests save, load, lay out and render. Tests
 * reach its views by index, so the order of the add calls is part of the contract: photo, QR code,
 * name, Arabic name and caption on the front, then barcode and rotated memo on the back. Several
 * values are there to be checked after a round trip, so changing one here means changing the
 * expectations too.
 */
#pragma once

#include "platform/report/ReportModel.h"
#include "platform/report/ReportUnits.h"

#include <QImage>

namespace prismara::report::fixtures {

// A small two-sided card the way the card designer stores one: custom
// paper of 324 x 205 design pixels, one master band per side on "dbTable".
inline TfrxReport makeCardReport()
{
    TfrxReport report;
    report.DataSets << QStringLiteral("dbTable");
    report.setVariable(QStringLiteral("LogoPath"), QString());

    auto& front = report.addPage();
    // At 0.284 mm per design pixel this is 92.016 x 58.22 mm, the size the file and PDF tests
    // expect.
    front.setCustomPaper(mmFromDesignPixels(324), mmFromDesignPixels(205), PageOrientation::Landscape);
    front.LeftMargin = front.RightMargin = front.TopMargin = front.BottomMargin = 0;
    front.Duplex = DuplexMode::Vertical;
    // The front alone gets a colour. The back leaves its own unset, and a loaded back page must
    // still report an invalid colour.
    front.Color = QColor(QStringLiteral("#fffff0"));
    auto& band = front.addBand(BandKind::MasterData, 205, QStringLiteral("dbTable"));
    band.Name = QStringLiteral("MasterData1");
    band.Top = 10;

    auto& photo = band.add<TfrxPictureView>();
    photo.Description = QStringLiteral("PImage");
    photo.Left = 10; photo.Top = 10; photo.Width = 80; photo.Height = 100;
    photo.Center = true;
    photo.HightQuality = true;
    photo.Frame.setAll(true);
    photo.Frame.Style = FrameStyle::Dash;
    photo.Frame.Color = QColor(QStringLiteral("#000080"));

    auto& qr = band.add<TfrxQRcode>();
    // Test hooks split Description at "|" to get field names and join the field values with Hint,
    // giving for example "1001;Sara Ali". Text is a placeholder that those hooks replace.
    qr.Description = QStringLiteral("Emp_No|Name");
    qr.Hint = QStringLiteral(";");
    qr.Text = QStringLiteral("Text");
    qr.Restrictions = DontSize;
    qr.Left = 220; qr.Top = 90; qr.Width = 100; qr.Height = 100;

    auto& name = band.add<TfrxMemoView>();
    name.DataSet = QStringLiteral("dbTable");
    name.DataField = QStringLiteral("Name");
    name.Left = 100; name.Top = 10; name.Width = 220; name.Height = 22;
    name.Font = {QStringLiteral("Tahoma"), 11, FontBold, QColor(QStringLiteral("#000080"))};
    name.Color = Qt::white;

    auto& arabic = band.add<TfrxMemoView>();
    arabic.DataSet = QStringLiteral("dbTable");
    arabic.DataField = QStringLiteral("A_Name");
    arabic.Left = 100; arabic.Top = 40; arabic.Width = 220; arabic.Height = 22;
    arabic.Font = {QStringLiteral("Tahoma"), 11, 0, Qt::black};
    arabic.HAlign = TextHAlign::Right;
    arabic.RTLReading = true;

    auto& caption = band.add<TfrxMemoView>();
    // The ampersand, angle brackets and quotes have to be escaped in the XML file and come back
    // unchanged.
    caption.Text = QStringLiteral("Employee card & <badge> \"A\"");
    caption.Left = 100; caption.Top = 70; caption.Width = 120; caption.Height = 18;
    caption.HAlign = TextHAlign::Center;

    auto& back = report.addPage();
    back.setCustomPaper(mmFromDesignPixels(324), mmFromDesignPixels(205), PageOrientation::Landscape);
    back.LeftMargin = back.RightMargin = back.TopMargin = back.BottomMargin = 0;
    back.Duplex = front.Duplex;
    auto& backBand = back.addBand(BandKind::MasterData, 205, QStringLiteral("dbTable"));
    backBand.Name = QStringLiteral("MasterData2");

    auto& barcode = backBand.add<TfrxBarCodeView>();
    barcode.Description = QStringLiteral("Emp_No");
    barcode.Hint = QStringLiteral(";");
    barcode.BarType = QStringLiteral("bcCode128B");
    barcode.Text = QStringLiteral("12345678");
    barcode.DataSet = QStringLiteral("dbTable");
    barcode.Restrictions = DontSize;
    barcode.Left = 20; barcode.Top = 20; barcode.Width = 280; barcode.Height = 90;

    // A reference inside fixed text, filled from the record during layout. The box is narrow and
    // tall, 22 x 180, because the text is turned by 90 degrees and must not wrap.
    auto& rotated = backBand.add<TfrxMemoView>();
    rotated.Text = QStringLiteral("Valid until [Exp_date]");
    rotated.Rotation = 90;
    rotated.Left = 300; rotated.Top = 20; rotated.Width = 22; rotated.Height = 180;
    rotated.WordWrap = false;
    rotated.Frame.setAll(true);
    return report;
}

} // namespace prismara::report::fixtures
