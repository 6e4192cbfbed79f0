// A stored design filled for one record and rendered as the printed card:
// texts in the PDF, the QR and barcode decoded from the page image.
#include "DesignSamples.h"

#include "client/carddesign/CardPrintFill.h"
#include "client/carddesign/DesignFormat.h"
#include "client/carddesign/ElementPainter.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportRender.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prismara::testing {
namespace {

using namespace report;

// Runs a command line tool and returns what it printed, waiting at most 30 seconds. Error output
// is not included, and a program that cannot start gives an empty string.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray pngBytes(QColor color)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before the image is saved into it. It writes straight
    // into bytes, so there is nothing to copy afterwards.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class CardRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        using dataset::FieldDef;
        using dataset::FieldType;
        records_.setFields({FieldDef{QStringLiteral("AutoNo"), FieldType::Int32},
                            FieldDef{QStringLiteral("First_Name"), FieldType::WideString, 50},
                            FieldDef{QStringLiteral("Last_Name"), FieldType::WideString, 50},
                            FieldDef{QStringLiteral("Staff_No"), FieldType::WideString, 20},
                            FieldDef{QStringLiteral("Photo"), FieldType::Graphic},
                            FieldDef{QStringLiteral("Doc_Ref"), FieldType::WideString, 254}});
        // The fields must be defined before the dataset is created, and the dataset created before
        // rows are added.
        records_.createDataSet();
        addRecord(1, QStringLiteral("Omar"), QStringLiteral("Saleh"), QStringLiteral("A-77"));
        addRecord(2, QStringLiteral("Ali"), QStringLiteral("Hassan"), QStringLiteral("100234"));
    }
    void addRecord(int autoNo, const QString& first, const QString& last, const QString& staffNo)
    {
        // Values set after append belong to a pending row until post stores it. The cursor then
        // stands on the new row, so tests move it themselves before they print.
        records_.append();
        records_.setValue(QStringLiteral("AutoNo"), autoNo);
        records_.setValue(QStringLiteral("First_Name"), first);
        records_.setValue(QStringLiteral("Last_Name"), last);
        records_.setValue(QStringLiteral("Staff_No"), staffNo);
        records_.setValue(QStringLiteral("Photo"), pngBytes(Qt::darkGreen));
        records_.setValue(QStringLiteral("Doc_Ref"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        records_.post();
    }
    // The stored design's report, read back from its bytes as printing does.
    TfrxReport storedReport(const CardDesign& design)
    {
        // Going through the saved bytes means that a property lost in the stored format is also
        // missing from the rendered card. EXPECT is used because ASSERT cannot leave a function
        // that returns a value.
        TfrxReport report;
        EXPECT_TRUE(loadReport(saveReport(BuildDesignReport(design, DesignPageChoices{})), report));
        return report;
    }
    // The sources come in by value, so adding the log callback and moving them into the hook
    // leaves the caller's copy usable for another run.
    PreparedReport prepare(const TfrxReport& report, CardFillSources sources)
    {
        sources.Log = [this](const QString& line) { log_ << line; };
        PrepareOptions options;
        // Bands find their data by this name, so it must match the one the report uses.
        options.bind(QStringLiteral("dbTable"), &source_);
        // The hook fills codes and pictures while the report is being prepared, so the prepared
        // pages already hold their final content.
        options.OnBeforePrint = CardBeforePrintHook(std::move(sources));
        return prepareReport(report, options);
    }

    QTemporaryDir dir_;
    dataset::ClientDataSet records_;
    // Refers to records_ and so must be declared after it, since members are built in the order of
    // their declaration. In CurrentRecord mode the report sees a single row, which gives one card
    // for each run.
    ClientDataSetReportSource source_{records_, ClientDataSetReportSource::Rows::CurrentRecord};
    QStringList log_;
};

TEST_F(CardRender, FilledCardPrintsTextsAndScannableCodes)
{
    const CardDesign design = EightKindDesign(dir_.path());
    CardFillSources sources;
    // Only the logo is supplied, as bytes. The pictures the design wrote to its folder are not
    // listed among the sources.
    sources.Assets[DesignAsset::Logo] = pngBytes(Qt::red);
    records_.last();   // the record being printed is the dataset's current one
    const PreparedReport prepared = prepare(storedReport(design), sources);
    ASSERT_EQ(prepared.Pages.size(), 2u);   // front and back of one card

    const QString pdf = dir_.filePath(QStringLiteral("card.pdf"));
    QString error;
    ASSERT_TRUE(renderToPdf(prepared, pdf, &error)) << error.toStdString();
    // The dash makes pdftotext print to standard output, where run can collect it. One text
    // checked is a fixed caption, the other a value from the current record.
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Employee card"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ali"))) << text.toStdString();

    // At 300 dots per inch the bars and modules are several pixels wide, which the scanner needs
    // to read them.
    const QImage page = renderPageImage(prepared.Pages[0], 300);
    const QString png = dir_.filePath(QStringLiteral("front.png"));
    ASSERT_TRUE(page.save(png));
    const QStringList codes = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png}).split(u'\n', Qt::SkipEmptyParts);
    // zbarimg prints one line per code, with the type before a colon. The three columns of the QR
    // code arrive joined by semicolons in the order the element names them.
    EXPECT_TRUE(codes.contains(QStringLiteral("QR-Code:Ali;Hassan;100234"))) << codes.join(u'|').toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("CODE-128:100234"))) << codes.join(u'|').toStdString();

    // The logo asset and the record's photo are drawn where their views lie.
    const double scale = 300.0 / 96.0;
    // Design units are 1/96 inch and the image has 300 dots per inch, so positions are multiplied
    // by 3.125. The logo's middle at 32, 28 becomes pixel 100, 87.
    const auto at = [&](double x, double y) { return page.pixelColor(int(x * scale), int(y * scale)); };
    EXPECT_EQ(at(8 + 24, 8 + 20), QColor(Qt::red));
    EXPECT_EQ(at(240 + 35, 40 + 45), QColor(Qt::darkGreen));
    // The log gets a line when something cannot be filled, so a complete card must leave it empty.
    EXPECT_TRUE(log_.isEmpty()) << log_.join(u'\n').toStdString();
}

TEST_F(CardRender, AMissingColumnGivesAnEmptyCodeAndALogLine)
{
    CardDesign design = EightKindDesign(dir_.path());
    // The QR code keeps two valid columns beside the missing one, while the barcode loses its only
    // column.
    for (auto& e : design.Front.Elements) {
        if (SameKind(e.Kind, ElementKindText::QRBarcode))
            e.Name = QStringLiteral("First_Name|No_Such|Staff_No");
        if (SameKind(e.Kind, ElementKindText::Barcode))
            e.Name = QStringLiteral("Gone");
    }
    records_.last();
    const PreparedReport prepared = prepare(storedReport(design), {});
    const QImage page = renderPageImage(prepared.Pages[0], 300);
    const QString png = dir_.filePath(QStringLiteral("missing.png"));
    ASSERT_TRUE(page.save(png));
    // One missing column empties the whole QR code. A code with just the first name and staff
    // number would scan well but say something wrong.
    EXPECT_EQ(run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png}).trimmed(), QString());
    for (const auto& object : prepared.Pages[0].Objects) {
        // viewCast gives null for views of another type, so each check applies only to its own
        // kind of code.
        if (const auto* qr = viewCast<TfrxQRcode>(object.get()))
            EXPECT_EQ(qr->Text, QString());
        if (const auto* barcode = viewCast<TfrxBarCodeView>(object.get()))
            EXPECT_EQ(barcode->Text, QString());
    }
    // One line for each code that could not be filled: the QR code and the barcode.
    EXPECT_EQ(log_.filter(QStringLiteral("FillReportCodes:")).size(), 2) << log_.join(u'\n').toStdString();
}

TEST_F(CardRender, PicturesFromReferencesAssetsAndBlobs)
{
    // This report is built by hand rather than from a design, so that the picture rules can be
    // tested without the other elements.
    TfrxReport report;
    TfrxReportPage& page = report.addPage();
    page.setCustomPaper(50, 30, PageOrientation::Landscape);
    TfrxBand& band = page.addBand(BandKind::MasterData, 100, QStringLiteral("dbTable"));
    const auto addPicture = [&](const QString& description, double left) {
        auto& v = band.add<TfrxPictureView>();
        // The description is what tells the hook where a picture comes from: a column or an asset
        // name.
        v.Description = description;
        v.Left = left;
        v.Width = v.Height = 20;
    };
    addPicture(QStringLiteral("Doc_Ref"), 0);       // a stored-file reference column
    addPicture(QStringLiteral("Photo"), 30);        // a blob column
    addPicture(QStringLiteral("FOOTER_PAGE2"), 60); // an asset, any letter case
    addPicture(QStringLiteral("Background1"), 90);  // an asset the row lacks

    QStringList fetched;
    CardFillSources sources;
    sources.Assets[DesignAsset::BackFooter] = pngBytes(Qt::blue);
    sources.FetchStoredFile = [&](const QString& column, const QString& reference, const PrintContext& context) {
        // Each call is noted as column, reference and record number, so the list shows which
        // pictures asked for a stored file and for which row.
        fetched << column + u'=' + reference + u'@' + context.fieldText(QStringLiteral("AutoNo"));
        return pngBytes(Qt::magenta);
    };
    records_.first();
    const PreparedReport prepared = prepare(report, sources);
    ASSERT_EQ(prepared.Pages.size(), 1u);
    const auto& objects = prepared.Pages[0].Objects;
    ASSERT_EQ(objects.size(), 4u);
    // The pictures are solid colours, so one pixel is enough to tell which source was used.
    const auto pixel = [&](int i) { return viewCast<TfrxPictureView>(objects[std::size_t(i)].get())->picture().pixelColor(1, 1); };
    EXPECT_EQ(pixel(0), QColor(Qt::magenta));
    EXPECT_EQ(pixel(1), QColor(Qt::darkGreen));
    EXPECT_EQ(pixel(2), QColor(Qt::blue));
    // An asset that was not supplied leaves the view without a picture, and the report is still
    // prepared.
    EXPECT_TRUE(viewCast<TfrxPictureView>(objects[3].get())->picture().isNull());
    // Exactly one entry: the blob column and the assets must not go through the fetch. The 1 at
    // the end is the AutoNo of the first record.
    EXPECT_EQ(fetched, QStringList{QStringLiteral("Doc_Ref=0123456789ABCDEF0123456789ABCDEF@1")});

    // An empty reference prints no picture and fetches nothing.
    records_.edit();
    records_.setValue(QStringLiteral("Doc_Ref"), QString());
    records_.post();
    fetched.clear();
    // The same sources serve a second time because prepare worked on its own copy.
    const PreparedReport again = prepare(report, sources);
    EXPECT_TRUE(viewCast<TfrxPictureView>(again.Pages[0].Objects[0].get())->picture().isNull());
    EXPECT_TRUE(fetched.isEmpty());
}

TEST_F(CardRender, OneElementDrawsAsPrintedWithOrWithoutARecord)
{
    const CardDesign design = EightKindDesign(dir_.path());
    // Returns a copy of the first front element of that kind, or an empty record if there is none.
    const auto elementOf = [&](const QString& kind) {
        for (const auto& e : design.Front.Elements)
            if (SameKind(e.Kind, kind))
                return e;
        return TObject_Data{};
    };
    const auto draw = [&](const TObject_Data& e, const PrintContext* record) {
        // The card is drawn at three times its size, 972 by 615 pixels, so that the QR code is
        // large enough to scan. Positions in the image are therefore design units times 3.
        QImage image(324 * 3, 205 * 3, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(3, 3);
        PaintCardElement(painter, e, {}, record);
        return image;
    };
    records_.last();
    // The context is filled in by hand, as no report is running. Row 0 of source_ is the dataset's
    // current record, here the last one, Ali.
    PrintContext record;
    record.DataSet = &source_;
    record.Record = 0;

    const QString png = dir_.filePath(QStringLiteral("element.png"));
    ASSERT_TRUE(draw(elementOf(ElementKindText::QRBarcode), &record).save(png));
    // With --raw the scanner leaves out the type before the text, so the result can be compared
    // directly.
    EXPECT_EQ(run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png}).trimmed(),
              QStringLiteral("Ali;Hassan;100234"));
    // In the designer (no record) a code element draws no code at all.
    ASSERT_TRUE(draw(elementOf(ElementKindText::QRBarcode), nullptr).save(png));
    EXPECT_EQ(run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png}).trimmed(), QString());

    // A data picture draws the record's picture, or its placeholder without one.
    const TObject_Data photo = elementOf(ElementKindText::Image);
    EXPECT_EQ(draw(photo, &record).pixelColor((240 + 35) * 3, (40 + 45) * 3), QColor(Qt::darkGreen));
    // Sampled 10 units in from the left edge. A colour that is neither the photo's nor the white
    // ground shows that something else was drawn there.
    const QColor placeholder = draw(photo, nullptr).pixelColor((240 + 10) * 3, (40 + 45) * 3);
    EXPECT_NE(placeholder, QColor(Qt::darkGreen));
    EXPECT_NE(placeholder, QColor(Qt::white));
}

TEST_F(CardRender, AdapterReadsAllRowsOrTheCurrentOne)
{
    // Without a mode argument the adapter gives access to all rows by index, wherever the cursor
    // stands.
    ClientDataSetReportSource all(records_);
    EXPECT_EQ(all.recordCount(), 2);
    // The column is found although its name is written in lower case here.
    EXPECT_EQ(all.value(1, QStringLiteral("first_name")).toString(), QStringLiteral("Ali"));
    // An unknown column gives an invalid value, which callers can tell from a column that is
    // merely empty.
    EXPECT_FALSE(all.value(0, QStringLiteral("No_Such")).isValid());
    EXPECT_EQ(all.fieldSize(QStringLiteral("Doc_Ref")), 254);
    EXPECT_TRUE(all.isBlobField(QStringLiteral("Photo")));
    EXPECT_FALSE(all.isBlobField(QStringLiteral("Staff_No")));
    records_.first();
    // In CurrentRecord mode there is one row, and row 0 follows the cursor: after next() the same
    // call returns the second record's staff number.
    EXPECT_EQ(source_.recordCount(), 1);
    EXPECT_EQ(source_.value(0, QStringLiteral("Staff_No")).toString(), QStringLiteral("A-77"));
    records_.next();
    EXPECT_EQ(source_.value(0, QStringLiteral("Staff_No")).toString(), QStringLiteral("100234"));
    // Row 1 is out of range in this mode, although the dataset itself holds two records.
    EXPECT_FALSE(source_.value(1, QStringLiteral("Staff_No")).isValid());
}

} // namespace
} // namespace prismara::testing
