/*
 * Checks the XML report format by saving models to bytes, loading them back and comparing both the
 * bytes and the fields. Unknown elements are tolerated and logged, while broken files and
 * impossible page sizes are refused with an error and an empty model. Most cases start from the
 * shared card, whose views are reached by their index in the band. The last test repeats the round
 * trip through a real file.
 */
#include "CardFixture.h"

#include "platform/report/ReportFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace prismara::report;

namespace {

// Starts from 0, the initial value of zlib's CRC-32, and covers the whole array in one call.
quint32 crcOf(const QByteArray& bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

QImage smallPicture()
{
    // The fill sets each of the 48 pixels, so the picture's data is the same in every run. Alpha
    // 128 makes it half transparent, which gives the saved form an alpha channel to deal with.
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30, 128));
    return image;
}

} // namespace

TEST(ReportFile, SaveLoadSaveGivesIdenticalBytes)
{
    TfrxReport report = fixtures::makeCardReport();
    // View 0 of the front band is the photo. viewCast gives null for another kind of view, so this
    // index has to follow the order in makeCardReport.
    viewCast<TfrxPictureView>(report.Pages[0].Bands[0].Views[0].get())->setPicture(smallPicture());
    const QByteArray first = saveReport(report);

    TfrxReport loaded;
    QStringList log;
    QString error;
    ASSERT_TRUE(loadReport(first, loaded, [&](const QString& line) { log << line; }, &error)) << error.toStdString();
    // An empty log shows that the loader knows each element the saver wrote for this card.
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    const QByteArray second = saveReport(loaded);
    // Comparing bytes also covers things no field check names, such as the order of attributes,
    // the format of numbers and the encoding of the picture.
    EXPECT_EQ(first, second);
    EXPECT_EQ(crcOf(first), crcOf(second));
    // An unchanged design saved again (a fresh model) gives the same bytes too.
    TfrxReport again = fixtures::makeCardReport();
    viewCast<TfrxPictureView>(again.Pages[0].Bands[0].Views[0].get())->setPicture(smallPicture());
    EXPECT_EQ(first, saveReport(again));
}

TEST(ReportFile, LoadedModelCarriesTheDesign)
{
    TfrxReport loaded;
    ASSERT_TRUE(loadReport(saveReport(fixtures::makeCardReport()), loaded));
    ASSERT_EQ(loaded.Pages.size(), 2u);
    EXPECT_EQ(loaded.DataSets, QStringList{"dbTable"});
    // The fixture stores the variable as "LogoPath", so finding it in lower case shows that the
    // lookup ignores case.
    ASSERT_NE(loaded.findVariable("logopath"), nullptr);
    const auto& front = loaded.Pages[0];
    EXPECT_EQ(front.PaperSize, kPaperCustom);
    // 324 design pixels x 0.284 mm = 92.016 mm, and 205 x 0.284 = 58.22 mm. Landscape must not
    // swap the two on loading.
    EXPECT_DOUBLE_EQ(front.PaperWidth, 92.016);
    EXPECT_DOUBLE_EQ(front.PaperHeight, 58.22);
    EXPECT_EQ(front.Orientation, PageOrientation::Landscape);
    EXPECT_EQ(front.Duplex, DuplexMode::Vertical);
    EXPECT_EQ(front.LeftMargin, 0);
    EXPECT_EQ(front.Color, QColor("#fffff0"));
    // The fixture sets no colour on the back, and loading must keep it unset instead of choosing
    // one.
    EXPECT_FALSE(loaded.Pages[1].Color.isValid());
    ASSERT_EQ(front.Bands.size(), 1u);
    EXPECT_EQ(front.Bands[0].Kind, BandKind::MasterData);
    EXPECT_EQ(front.Bands[0].DataSet, "dbTable");
    EXPECT_EQ(front.Bands[0].Top, 10);

    const auto* photo = viewCast<TfrxPictureView>(front.Bands[0].Views[0].get());
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(photo->Frame.Left && photo->Frame.Top && photo->Frame.Right && photo->Frame.Bottom);
    EXPECT_EQ(photo->Frame.Style, FrameStyle::Dash);
    EXPECT_TRUE(photo->Center);
    EXPECT_TRUE(photo->HightQuality);

    const auto* qr = viewCast<TfrxQRcode>(front.Bands[0].Views[1].get());
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->Description, "Emp_No|Name");
    EXPECT_EQ(qr->Hint, ";");
    EXPECT_EQ(qr->Text, "Text");
    // The fixture leaves CodeParams alone, so loading has to arrive at the default values.
    EXPECT_EQ(qr->CodeParams, TQRcodeParams{});
    EXPECT_EQ(qr->Restrictions, DontSize);

    const auto* arabic = viewCast<TfrxMemoView>(front.Bands[0].Views[3].get());
    ASSERT_NE(arabic, nullptr);
    EXPECT_TRUE(arabic->RTLReading);
    EXPECT_EQ(arabic->HAlign, TextHAlign::Right);
    EXPECT_EQ(arabic->Font.Name, "Tahoma");
    const auto* caption = viewCast<TfrxMemoView>(front.Bands[0].Views[4].get());
    EXPECT_EQ(caption->Text, "Employee card & <badge> \"A\"");

    const auto* barcode = viewCast<TfrxBarCodeView>(loaded.Pages[1].Bands[0].Views[0].get());
    ASSERT_NE(barcode, nullptr);
    EXPECT_EQ(barcode->BarType, "bcCode128B");
    EXPECT_EQ(barcode->Text, "12345678");
    const auto* rotated = viewCast<TfrxMemoView>(loaded.Pages[1].Bands[0].Views[1].get());
    EXPECT_EQ(rotated->Rotation, 90);
    EXPECT_FALSE(rotated->WordWrap);
}

TEST(ReportFile, UnknownElementsAreSkippedWithALogLine)
{
    // Unknown elements stand at three depths: Script in the report, Chart in a band and Style in a
    // memo. The memo also has an unknown attribute.
    const QByteArray bytes = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report version="1">
 <Script language="PascalScript">ShowMessage('x')</Script>
 <Page paperSize="9" width="210" height="297" orientation="portrait">
  <Band kind="masterData" height="20">
   <Chart left="1"/>
   <Memo left="5" width="50" height="20" futureAttribute="1"><Text>kept</Text><Style/></Memo>
  </Band>
 </Page>
</Report>
)";
    TfrxReport report;
    QStringList log;
    ASSERT_TRUE(loadReport(bytes, report, [&](const QString& line) { log << line; }));
    // Three lines for three elements, in document order, so the unknown attribute is passed over
    // without a line of its own.
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].contains("<Script>"));
    EXPECT_TRUE(log[1].contains("<Chart>"));
    EXPECT_TRUE(log[2].contains("<Style>"));
    ASSERT_EQ(report.Pages.size(), 1u);
    ASSERT_EQ(report.Pages[0].Bands[0].Views.size(), 1u);
    // The memo follows the skipped Chart and contains the skipped Style, so its text survives only
    // if a skip ends exactly at the end of the unknown element.
    EXPECT_EQ(viewCast<TfrxMemoView>(report.Pages[0].Bands[0].Views[0].get())->Text, "kept");
}

TEST(ReportFile, BrokenFilesAreRefused)
{
    // The cases fail at different points: no data at all, well-formed XML with the wrong root, a
    // good start that ends with open elements, and bytes that are not XML. The explicit length 8
    // covers the whole binary sample.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"other xml", "<Workbook/>"},
        {"cut short", "<Report version=\"1\"><Page><Band>"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n", 8)},
    };
    for (const auto& c : cases) {
        // The model starts out filled, so the empty Pages below show that a refused load also
        // drops what the model held before.
        TfrxReport report = fixtures::makeCardReport();
        QString error;
        EXPECT_FALSE(loadReport(c.bytes, report, {}, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_TRUE(report.Pages.empty()) << c.name;
    }
}

TEST(ReportFile, PageSizesNoPaperHasAreRefused)
{
    // A NaN compares false with everything, so it needs a check of its own or one written to fail
    // for it. Messages show the value in short form, which turns 3000000 into 3e+06.
    const struct {
        const char* page;
        const char* message;
    } cases[] = {
        {R"(width="nan" height="297")", "the page's width is nan mm"},
        {R"(width="-210" height="297")", "the page's width is -210 mm"},
        {R"(width="210" height="0")", "the page's height is 0 mm"},
        {R"(width="210" height="3000000")", "the page's height is 3e+06 mm"},
        {R"(width="210" height="inf")", "the page's height is inf mm"},
        {R"(width="210" height="297" leftMargin="nan")", "the page's left margin is nan mm"},
        {R"(width="210" height="297" bottomMargin="-5")", "the page's bottom margin is -5 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // The page is named "Card" because the error has to start with the page's name, which
        // tells the user where to look in a report of many pages.
        const QByteArray bytes = QByteArray("<Report version=\"1\"><Page name=\"Card\" ") + c.page
            + "><Band kind=\"masterData\" height=\"20\"/></Page></Report>";
        TfrxReport report = fixtures::makeCardReport();
        QString error;
        EXPECT_FALSE(loadReport(bytes, report, {}, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("Page \"Card\": ") + QLatin1String(c.message))) << error.toStdString();
        EXPECT_TRUE(report.Pages.empty());
    }
    // The largest page there is still loads.
    TfrxReport report;
    // A margin of 0 is accepted, although a width or height of 0 is not.
    EXPECT_TRUE(loadReport(R"(<Report version="1"><Page width="10000" height="841" leftMargin="0"/></Report>)", report));
}

TEST(ReportFile, FileRoundTripAndMissingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("UserLog.fr3");
    QString error;
    ASSERT_TRUE(saveReportFile(fixtures::makeCardReport(), path, &error)) << error.toStdString();
    TfrxReport report;
    ASSERT_TRUE(loadReportFile(path, report, {}, &error));
    EXPECT_EQ(report.Pages.size(), 2u);
    // The error has to name the file that could not be opened. The path lies in a temporary
    // folder, so the file is certain to be missing.
    EXPECT_FALSE(loadReportFile(dir.filePath("missing.fr3"), report, {}, &error));
    EXPECT_TRUE(error.contains("missing.fr3"));
}
