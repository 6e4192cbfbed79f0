// Workbooks read for a migration: a 10,000-row .xlsx of names, numbers,
// dates, times and date-times (as an office program writes it: shared
// strings, a styles part, number formats), and the hostile shapes a few
// kilobytes can declare, each refused. Every case also runs once in a child
// process whose peak memory is reported (peak_MB), so one case's memory
// does not hide another's.
#include "bench/support/CheckedRun.h"
#include "client/records/migration/WorkbookSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace prismara;

namespace {

// The workbooks are written here once and deleted with the folder when the parent process exits.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes the smallest set of parts that makes a workbook with one sheet. The arguments are inner
// XML and get their root elements here. The sheet is found through r:id "rId1", which the
// relationships part maps to worksheets/sheet1.xml, so the two must agree.
void WriteXlsx(const QString& file, const QByteArray& sheet, const QByteArray& shared, const QByteArray& styles)
{
    const QList<QPair<const char*, QByteArray>> parts = {
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml",
         "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + shared + "</sst>"},
        {"xl/styles.xml",
         "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + styles
             + "</styleSheet>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
             + sheet + "</sheetData></worksheet>"},
    };
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        throw std::runtime_error("cannot create the workbook");
    // libzip keeps just a pointer to the bytes (the final 0 means it does not free them) and reads
    // them in zip_close, so parts must live until that call has returned.
    for (const auto& [name, bytes] : parts)
        zip_file_add(z, name, zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0), ZIP_FL_OVERWRITE);
    if (zip_close(z) != 0)
        throw std::runtime_error("cannot write the workbook");
}

// Name, Card, Born (date), Starts (time), Stamp (date-time), City, Amount.
QString TenThousandRows()
{
    // Remembered after the first call, so the workbook is built once however often the benchmark
    // function runs.
    static QString file;
    if (!file.isEmpty())
        return file;
    file = Folder().filePath(QStringLiteral("people.xlsx"));
    // Cells refer to these strings by position: the headings are 0 to 6 and the cities 7 to 103.
    // Another heading would shift the cities and the 7 + r % 97 below.
    QByteArray shared = "<si><t>Name</t></si><si><t>Card</t></si><si><t>Born</t></si><si><t>Starts</t></si>"
                        "<si><t>Stamp</t></si><si><t>City</t></si><si><t>Amount</t></si>";
    for (int c = 0; c < 97; ++c)
        shared += "<si><t>City " + QByteArray::number(c) + "</t></si>";
    QByteArray sheet = "<row r=\"1\">";
    for (int c = 0; c < 7; ++c)
        sheet += "<c r=\"" + QByteArray(1, char('A' + c)) + "1\" t=\"s\"><v>" + QByteArray::number(c) + "</v></c>";
    sheet += "</row>";
    // Rows 2 to 10001 follow the heading row, 10,000 in number. Row 2 holds card 100002, day
    // number 20002, time 0.102, stamp 40002.25 (a quarter of a day is 06:00), string 7 + 2 = 9,
    // which is "City 2", and 2.5. 100 + r % 800 stays between 100 and 899, so the time has three
    // decimals.
    for (int r = 2; r <= 10001; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Person number " + n + "</t></is></c>"
                 "<c r=\"B" + n + "\"><v>" + QByteArray::number(100000 + r) + "</v></c>"
                 "<c r=\"C" + n + "\" s=\"1\"><v>" + QByteArray::number(20000 + r) + "</v></c>"
                 "<c r=\"D" + n + "\" s=\"2\"><v>0." + QByteArray::number(100 + r % 800) + "</v></c>"
                 "<c r=\"E" + n + "\" s=\"3\"><v>" + QByteArray::number(40000 + r) + ".25</v></c>"
                 "<c r=\"F" + n + "\" t=\"s\"><v>" + QByteArray::number(7 + r % 97) + "</v></c>"
                 "<c r=\"G" + n + "\"><v>" + QByteArray::number(r % 1000) + ".5</v></c></row>";
    }
    // The s attribute of a cell is a position in cellXfs: 1 gives the date format, 2 the time
    // format and 3 the custom date-time format declared in numFmts.
    WriteXlsx(file, sheet, shared,
              "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/></numFmts>"
              "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"20\"/><xf numFmtId=\"164\"/></cellXfs>");
    return file;
}

// Writes the workbook unless a file of that name is there already, in which case sheet is ignored;
// each shape therefore needs its own name. The shared strings hold one entry, so a cell with t="s"
// can refer to 0 and nothing else.
QString Hostile(const char* name, const QByteArray& sheet)
{
    const QString file = Folder().filePath(QLatin1String(name));
    if (!QFile::exists(file))
        WriteXlsx(file, sheet, "<si><t>Name</t></si>", "");
    return file;
}

// A row numbered 99,999,999 (1.4 KB once zipped).
QString FarRow()
{
    // Two stored cells in total: the size lies in the row number, so a reader that made room for
    // each row up to it would need almost 100 million.
    return Hostile("far-row.xlsx", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                    "<row r=\"99999999\"><c r=\"A99999999\"><v>1</v></c></row>");
}

// Every row reaching column XFD.
QString FarColumn()
{
    // XFD is column 16,384, the last one a sheet can have. With 4,999 rows, filling the gaps would
    // mean about 82 million cells, though the file stores 5,000.
    QByteArray sheet = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"XFD1\"><v>1</v></c></row>";
    for (int r = 2; r < 5000; ++r)
        sheet += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    return Hostile("far-column.xlsx", sheet);
}

// A thousand headings and rows of a thousand values: past the cell bound.
QString ManyCells()
{
    // 6,000 rows of 1,000 cells make six million, and here they are really present: about 90 MB of
    // XML before zipping. The cells carry no reference, so their place follows from their order.
    QByteArray row;
    for (int c = 0; c < 1000; ++c)
        row += "<c><v>1</v></c>";
    QByteArray sheet;
    for (int r = 0; r < 6000; ++r)
        sheet += "<row>" + row + "</row>";
    return Hostile("many-cells.xlsx", sheet);
}

// Runs read in a child process: its peak resident memory in MB.
double PeakMegabytes(const QString& file)
{
    const pid_t child = fork();
    if (child == 0) {
        // A refused workbook throws here as well. The exception must end in the child, or it would
        // carry on through the copied benchmark code as a second process.
        try {
            ReadXlsxWorkbook(file);
        } catch (...) {
        }
        // _exit skips the static destructors; with exit the child would delete the temporary
        // folder that the parent still uses.
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, so an earlier case's peak does not show. Linux
    // counts ru_maxrss in kilobytes: 51,200 becomes 50 MB.
    wait4(child, &status, 0, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Reads the file repeatedly and checks the outcome against refused. A std::runtime_error counts as
// a refusal; other exceptions are not caught here.
void Read(benchmark::State& state, const QString& file, bool refused)
{
    for (auto _ : state) {
        bool threw = false;
        try {
            benchmark::DoNotOptimize(ReadXlsxWorkbook(file));
        } catch (const std::runtime_error&) {
            threw = true;
        }
        // Either mismatch is an error: a hostile file that was read, or a good one that was turned
        // down.
        if (threw != refused)
            state.SkipWithError(refused ? "the workbook was read" : "the workbook was refused");
    }
    // Both counters are taken after the loop, so the additional read in the child process is not
    // timed.
    state.counters["file_KB"] = double(QFile(file).size()) / 1024.0;
    state.counters["peak_MB"] = PeakMegabytes(file);
}

// The file is made while the argument is evaluated, before Read starts its loop, so writing it
// does not count in the time.
void BM_Xlsx10000Rows(benchmark::State& state) { Read(state, TenThousandRows(), false); }
void BM_RefusedRow99999999(benchmark::State& state) { Read(state, FarRow(), true); }
void BM_RefusedColumnXfd(benchmark::State& state) { Read(state, FarColumn(), true); }
void BM_RefusedSixMillionCells(benchmark::State& state) { Read(state, ManyCells(), true); }

BENCHMARK(BM_Xlsx10000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedRow99999999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedColumnXfd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedSixMillionCells)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the run, as it takes the library's own options out of argv.
    benchmark::Initialize(&argc, argv);
    // The result becomes the exit status of the process.
    const int failed = prismara::bench::RunCheckedBenchmarks();
    benchmark::Shutdown();
    return failed;
}
