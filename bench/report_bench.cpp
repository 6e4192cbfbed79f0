// Cards per second rendered to PDF: two-sided cards with a photo, eight
// texts, a barcode and a QR code, prepared one card at a time as card
// printing does, and written to one PDF.

#include "bench/support/CheckedRun.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportUnits.h"

#include <QGuiApplication>
#include <QPainter>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace prismara::report;

namespace {

// One record of a larger dataset, so each card is prepared on its own.
class RecordView : public ReportDataset {
public:
    // Keeps a reference and copies nothing, so the table must outlive the view.
    RecordView(const ReportDataset& all, int record) : m_all(all), m_record(record) {}
    int recordCount() const override { return 1; }
    QStringList fieldNames() const override { return m_all.fieldNames(); }
    // The record number asked for is ignored: a view made for record 7 answers its only row, 0,
    // with row 7 of the table.
    QVariant value(int, const QString& field) const override { return m_all.value(m_record, field); }

private:
    const ReportDataset& m_all;
    int m_record;
};

// The order matters twice: makeTable fills its rows by position, and makeCard picks the bold text
// by index.
const QStringList kFields{"Emp_No", "Name", "A_Name", "Job", "Department", "Nationality", "Card_Date", "Exp_date"};

// Both pages have a master band on "dbTable", the name that BM_CardsToPdf binds to one record, so
// each record yields a front and a back.
TfrxReport makeCard()
{
    TfrxReport report;
    report.DataSets << "dbTable";
    auto& front = report.addPage();
    front.setCustomPaper(mmFromDesignPixels(324), mmFromDesignPixels(205), PageOrientation::Landscape);
    // The band is 205 high, as high as the page, so there is no room for margins.
    front.LeftMargin = front.RightMargin = front.TopMargin = front.BottomMargin = 0;
    front.Duplex = DuplexMode::Vertical;
    auto& band = front.addBand(BandKind::MasterData, 205, "dbTable");
    auto& photo = band.add<TfrxPictureView>();
    photo.Description = "PImage";
    photo.Left = 8; photo.Top = 8; photo.Width = 80; photo.Height = 100;
    for (int i = 0; i < kFields.size(); ++i) {
        auto& memo = band.add<TfrxMemoView>();
        memo.DataField = kFields[i];
        // Eight rows at a pitch of 22: the last one starts at 8 + 7 * 22 = 162 and ends at 182,
        // inside the band's 205.
        memo.Left = 96; memo.Top = 8 + i * 22; memo.Width = 150; memo.Height = 20;
        memo.Font = {"Tahoma", 9, i == 1 ? FontBold : 0, QColor("#000080")};
        // Of the eight fields only A_Name has this prefix, so it alone is set right to left and
        // aligned right.
        memo.RTLReading = kFields[i].startsWith("A_");
        memo.HAlign = memo.RTLReading ? TextHAlign::Right : TextHAlign::Left;
    }
    auto& back = report.addPage();
    back = TfrxReportPage(front);
    // The back wants the front's paper, margins and duplex mode but not its contents, so the
    // copied bands are dropped.
    back.Bands.clear();
    auto& backBand = back.addBand(BandKind::MasterData, 205, "dbTable");
    auto& barcode = backBand.add<TfrxBarCodeView>();
    barcode.Description = "Emp_No";
    barcode.BarType = "bcCode128B";
    barcode.Left = 10; barcode.Top = 10; barcode.Width = 180; barcode.Height = 60;
    auto& qr = backBand.add<TfrxQRcode>();
    // fillCodes splits this at the bars into field names and joins their texts with Hint. Row 0
    // gives "100000;Employee 0;2029-12-31".
    qr.Description = "Emp_No|Name|Exp_date";
    qr.Hint = ";";
    qr.Left = 200; qr.Top = 10;
    return report;
}

// Values stand in the order of kFields. Numbering from 100000 keeps each employee number at six
// digits, so the barcodes of the run have texts of equal length.
MemoryDataset makeTable(int rows)
{
    MemoryDataset table(kFields);
    for (int i = 0; i < rows; ++i)
        table.appendRow({QString::number(100000 + i), QStringLiteral("Employee %1").arg(i),
                         QStringLiteral("موظف رقم %1").arg(i), "Technician", "Maintenance", "Omani", "2024-01-01",
                         "2029-12-31"});
    return table;
}

QImage makePhoto()
{
    // The same 4:5 shape as the 80 by 100 picture frame on the card.
    QImage photo(240, 300, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 240, 300);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 200, 170));
    painter.fillRect(photo.rect(), gradient);
    painter.setBrush(QColor(120, 80, 60));
    painter.drawEllipse(60, 50, 120, 150);
    return photo;
}

// Runs as the OnBeforePrint handler and fills the views that have no DataField: the picture gets
// the shared photo, the two codes get text built from the record.
void fillCodes(TfrxView& view, const PrintContext& context, const QImage& photo)
{
    if (auto* picture = viewCast<TfrxPictureView>(&view)) {
        picture->setPicture(photo);
        return;
    }
    // Memos leave here. What passes is a QR code or a barcode, which is why the last cast below is
    // used without a null test.
    if (view.kind() != ViewKind::QRCode && view.kind() != ViewKind::Barcode)
        return;
    QStringList values;
    for (const QString& field : view.Description.split('|'))
        values << context.fieldText(field);
    // The barcode names a single field, so its Hint has nothing to separate and does not matter.
    const QString text = values.join(view.Hint);
    if (auto* qr = viewCast<TfrxQRcode>(&view))
        qr->Text = text;
    else
        viewCast<TfrxBarCodeView>(&view)->Text = text;
}

void BM_CardsToPdf(benchmark::State& state)
{
    const int cards = int(state.range(0));
    // Design, table and photo are made once, outside the timed loop; only preparing and rendering
    // are measured.
    const TfrxReport design = makeCard();
    const MemoryDataset table = makeTable(cards);
    const QImage photo = makePhoto();
    QTemporaryDir dir;
    for (auto _ : state) {
        PreparedReport all;
        for (int i = 0; i < cards; ++i) {
            // The options hold a pointer to this view and the handler a reference to the photo, so
            // both must live until prepareReport returns.
            RecordView record(table, i);
            PrepareOptions options;
            options.bind("dbTable", &record);
            options.OnBeforePrint = [&photo](TfrxView& view, const PrintContext& context) {
                fillCodes(view, context, photo);
            };
            all.append(prepareReport(design, options));
        }
        QString error;
        // Each iteration writes the same file name, so the size read after the loop is that of one
        // PDF and not of all three.
        if (!renderToPdf(all, dir.filePath("cards.pdf"), &error))
            state.SkipWithError(error.toUtf8().constData());
        benchmark::DoNotOptimize(all.Pages.size());
    }
    // The library divides this total by the measured time: 1000 cards in 3 iterations make 3000
    // cards over the seconds of the run.
    state.counters["cards/s"] = benchmark::Counter(double(cards) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["pdf_kB"] = double(QFileInfo(dir.filePath("cards.pdf")).size()) / 1024.0;
}
BENCHMARK(BM_CardsToPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Has to happen before QGuiApplication is built, since that is when Qt picks its platform
    // plugin. A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int failed = prismara::bench::RunCheckedBenchmarks();
    benchmark::Shutdown();
    return failed;
}
