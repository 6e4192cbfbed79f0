// What the data-entry form's Print does for 1,000 selected records, from the
// click to the last page accepted: the server's verdicts for all of them,
// each two-sided card filled from its record (photo, QR code, names), one job
// to the printer (the private CUPS PDF queue when PRISMARA_CUPS_QUEUE and
// CUPS_SERVER name one, else a PDF file), and each print counted with its
// audit row by the server. Beside it, in the same run, the same 1,000 cards
// of the same design (photo, 8 texts, Code 128, QR code, two sides) filled
// and put out alone, without the server: the floor the print path is held to.
#include "bench/dataset/support/EngineRuns.h"
#include "client/carddesign/DesignFormat.h"
#include "client/carddesign/ElementKinds.h"
#include "client/records/printing/CardPrintService.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "common/wire/WireText.h"
#include "framework/core/LetterPairs.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/WirePacket.h"
#include "platform/report/ReportRender.h"
#include "server/core/DataModule.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace prismara;
using namespace prismara::bench;

namespace {

// Also the range of the keys: the records are numbered 1 to kCards without gaps, and both
// benchmarks rely on that.
constexpr int kCards = 1000;
const QString kProvider = QStringLiteral("GenTableTable9_1");

// One plain-coloured picture made in memory, shared by all records; a single colour makes a small
// PNG, so the photos add little data to transfer.
QByteArray Photo()
{
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(QColor(40, 110, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Creates and fills the card table directly in the server's database, without remote calls. Throws
// on the first statement that fails.
void FillTable()
{
    QSqlDatabase db = DM().Conn.database();
    QSqlQuery q(db);
    // User 1, who prints, is BenchServer's: stored with every right.
    for (const char* statement :
         {"Create Table Cards (AutoNo integer, Print_count integer, Exp_date integer, First_Name varchar(50), "
          "Last_Name varchar(50), Staff_No varchar(20), Photo bytea, Job varchar(40), Firm varchar(40), "
          "Nation varchar(40), Badge varchar(20), Start_Date varchar(10))",
          // As on a card-holder table the server makes: the key is indexed.
          "Create Unique Index Cards_AutoNo On Cards (AutoNo)",
          "Insert Into Table_List (Table_id, Table_Name) Values (9, 'Cards')"}) {
        QString sql = QString::fromLatin1(statement);
        // The statements are written with PostgreSQL's binary type; SQLite gets blob in its place.
        if (db.driverName() == QLatin1String("QSQLITE"))
            sql.replace(QStringLiteral("bytea"), QStringLiteral("blob"));
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    // A single transaction for all records avoids a commit for each of the 1,000 inserts.
    db.transaction();
    q.prepare(QStringLiteral("Insert Into Cards Values (?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QByteArray photo = Photo();
    for (int i = 1; i <= kCards; ++i) {
        // The values follow the column order of the Create Table above, twelve in all, with the
        // print count left null. Record 7 becomes Holder 7, S-7 and badge B00007.
        for (const QVariant& v : {QVariant(i), QVariant(), QVariant(0), QVariant(QStringLiteral("Holder %1").arg(i)),
                                  QVariant(QStringLiteral("Family")), QVariant(QStringLiteral("S-%1").arg(i)),
                                  QVariant(photo), QVariant(QStringLiteral("Accountant")),
                                  QVariant(QStringLiteral("Firm A")), QVariant(QStringLiteral("Jordan")),
                                  QVariant(QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'))),
                                  QVariant(QStringLiteral("2026-01-01"))})
            q.addBindValue(v);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    if (!db.commit())
        throw std::runtime_error(db.lastError().text().toStdString());
}

// Builds an element with its defaults, then sets its kind, name and place. An element lies on one
// side only: the back flag is the opposite of the front flag.
TObject_Data Element(CardElementKind kind, const QString& name, QRect rect, bool front)
{
    TObject_Data r;
    InitElement(r, AbilitiesOf(kind).drawsPicture || AbilitiesOf(kind).drawsCode);
    r.Kind = KindTextOf(kind);
    r.Name = name;
    r.Left = rect.left();
    r.Top = rect.top();
    r.Width = rect.width();
    r.Height = rect.height();
    r.OnFront = front;
    r.OnBack = !front;
    return r;
}

CardPrintDesign Design()
{
    CardDesign d;
    d.Front.Size = QSize(324, 205);
    d.Back.Size = QSize(324, 205);
    d.Front.Elements.push_back(Element(CardElementKind::Image, QStringLiteral("Photo"), {240, 40, 70, 90}, true));
    // The name joins three columns with bars, so one code carries three values of the record.
    d.Front.Elements.push_back(
        Element(CardElementKind::QRCode, QStringLiteral("First_Name|Last_Name|Staff_No"), {150, 60, 87, 87}, true));
    // The eight texts are 24 apart and 20 high: the first starts at 8, the last at 176 and ends at
    // 196, inside the card's height of 205.
    int top = 8;
    for (const char* field : {"First_Name", "Last_Name", "Staff_No", "Job", "Firm", "Nation", "Badge", "Start_Date"}) {
        d.Front.Elements.push_back(
            Element(CardElementKind::Field, QString::fromLatin1(field), {10, top, 130, 20}, true));
        top += 24;
    }
    // The back's text is a fixed caption without a column name, while the barcode below it takes
    // the staff number and so differs from card to card.
    TObject_Data back = Element(CardElementKind::TextOnly, QString(), {20, 20, 280, 40}, false);
    back.Caption = QStringLiteral("If found, please return this card");
    d.Back.Elements.push_back(back);
    TObject_Data barcode = Element(CardElementKind::Barcode, QStringLiteral("Staff_No"), {20, 120, 200, 50}, false);
    barcode.BarcodeType = QStringLiteral("bcCode128B");
    d.Back.Elements.push_back(barcode);
    CardPrintDesign design;
    // The design becomes a report once, outside the timed loops, and every card is filled from
    // that one report.
    design.Report = std::make_shared<report::TfrxReport>(BuildDesignReport(d, DesignPageChoices{}));
    return design;
}

// Stands where the print path hands over its finished cards. Both benchmarks deliver through it,
// so they share the same output step and differ only in what comes before.
class BenchPort : public CardPrintPort {
public:
    explicit BenchPort(QString pdf) : pdf_(std::move(pdf)) {}
    // There is nobody to ask in a bench, so no password is given.
    std::optional<QString> AskAdminPassword() override { return std::nullopt; }
    bool Deliver(std::shared_ptr<const report::PreparedReport> cards, QString* error) override
    {
        // The page count and the time are recorded whether or not the delivery succeeds; they
        // describe the latest call only.
        pages = int(cards->Pages.size());
        QElapsedTimer timer;
        timer.start();
        const bool ok = put(*cards, error);
        deliverMs = timer.elapsed();
        return ok;
    }
    int pages = 0;
    qint64 deliverMs = 0;

private:
    bool put(const report::PreparedReport& cards, QString* error)
    {
        // The variable is read on each delivery. When it is unset or empty the cards go to the PDF
        // file instead.
        const QString queue = qEnvironmentVariable("PRISMARA_CUPS_QUEUE");
        if (!queue.isEmpty()) {
            report::PrintOptions options;
            options.PrinterName = queue;
            options.DocumentName = QStringLiteral("Cards");
            return report::printReport(cards, options, error);
        }
        return report::renderToPdf(cards, pdf_, error);
    }

    QString pdf_;
};

// Times PrintCards alone: the connection, the design and the records are ready before the loop.
// Any error ends this benchmark with its message and leaves the others to run.
void PrintThousand(benchmark::State& state, BenchServer& server)
{
    auto connection = server.openClient(rpc::ConnectionParams::Protocol::Tcp);
    TMethodAdminClient admin(connection.get());
    QTemporaryDir dir;
    const CardPrintDesign design = Design();
    int pages = 0;
    int printed = 0;
    qint64 deliverMs = 0;
    try {
        // The form's records, as it holds them before the click.
        if (!admin.SetProviderSQLEncr(EncodeLetterPairs(kProvider), EncodeSqlText(QStringLiteral("Select * from Cards")),
                                      QString()))
            return state.SkipWithError(qPrintable(admin.ErrorMessage()));
        // The answer's first value is a stream holding the whole table, which is decoded into the
        // local set that PrintCards reads.
        const rpc::Values answer =
            connection->call(QStringLiteral("Provider.Open"), {rpc::Value::text(kProvider), rpc::Value::bytes({})});
        dataset::ClientDataSet records;
        dataset::decodeDataSet(records, answer.value(0).toStream().get());
        QList<double> keys;
        for (int i = 1; i <= kCards; ++i)
            keys << i;
        for (auto _ : state) {
            // A new port for each pass, so pages and job time start from zero; the counters
            // reported at the end are those of the last pass.
            BenchPort port(dir.filePath(QStringLiteral("cards.pdf")));
            const CardPrintOutcome outcome = PrintCards(admin, QStringLiteral("Cards"), design, records, keys, port);
            if (!outcome.ok())
                return state.SkipWithError(qPrintable(outcome.Error));
            pages = port.pages;
            deliverMs = port.deliverMs;
            printed = int(outcome.Printed.size());
        }
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    // A print that reports success but counted fewer cards, or made no page, would look fast; it
    // must count as an error.
    if (printed != kCards || pages == 0)
        return state.SkipWithError(qPrintable(QStringLiteral("%1 cards counted on %2 pages").arg(printed).arg(pages)));
    state.counters["pages"] = pages;
    state.counters["counted"] = printed;
    state.counters["job_ms"] = double(deliverMs);  // painting and handing the job over
}

// The same cards filled and put out without the server: the records are
// read once (untimed), as the form holds them before the click.
void RenderThousandAlone(benchmark::State& state, BenchServer& server)
{
    QTemporaryDir dir;
    const CardPrintDesign design = Design();
    int pages = 0;
    try {
        // The connection serves only to fetch the records; the timed loop makes no remote call.
        auto connection = server.openClient(rpc::ConnectionParams::Protocol::Tcp);
        TMethodAdminClient admin(connection.get());
        if (!admin.SetProviderSQLEncr(EncodeLetterPairs(kProvider), EncodeSqlText(QStringLiteral("Select * from Cards")),
                                      QString()))
            return state.SkipWithError(qPrintable(admin.ErrorMessage()));
        const rpc::Values answer =
            connection->call(QStringLiteral("Provider.Open"), {rpc::Value::text(kProvider), rpc::Value::bytes({})});
        dataset::ClientDataSet records;
        dataset::decodeDataSet(records, answer.value(0).toStream().get());
        for (auto _ : state) {
            auto cards = std::make_shared<report::PreparedReport>();
            for (int key = 1; key <= kCards; ++key) {
                // Moves the set to the record with this key, and FillCard then fills the card from
                // the set's current record. The lookup is part of the measured time.
                if (!records.locate(QStringLiteral("AutoNo"), {double(key)}))
                    return state.SkipWithError("a record is missing");
                // All cards gather in one report, so the 1,000 cards go out as a single job, as in
                // the print path.
                cards->append(FillCard(design, records));
            }
            BenchPort port(dir.filePath(QStringLiteral("alone.pdf")));
            QString error;
            // Inside the loop, so the floor includes the painting and the handing over, not only
            // the filling.
            if (!port.Deliver(cards, &error))
                return state.SkipWithError(qPrintable(error));
            pages = port.pages;
        }
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    if (pages == 0)
        return state.SkipWithError("no pages");
    state.counters["pages"] = pages;
}

// The table is filled once per engine, before either benchmark runs. The lambdas keep a reference
// to the server, which must therefore live until both have run.
void AddCardPrintBenchmarks(Engine engine, BenchServer& server)
{
    FillTable();
    const std::string name = "BM_Print1000Cards/" + EngineName(engine).toStdString();
    const std::string alone = "BM_Render1000CardsAlone/" + EngineName(engine).toStdString();
    // The floor is registered first and so runs before the print. The engine's name in both names
    // keeps the results of different engines apart.
    benchmark::RegisterBenchmark(alone.c_str(), [&server](benchmark::State& s) { RenderThousandAlone(s, server); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
    benchmark::RegisterBenchmark(name.c_str(), [&server](benchmark::State& s) { PrintThousand(s, server); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
}

} // namespace

int main(int argc, char** argv)
{
    // Painting text and images needs Qt's GUI application object, so a QCoreApplication would not
    // do here.
    QGuiApplication app(argc, argv);
    return RunOnEachEngine(argc, argv, AddCardPrintBenchmarks);
}
