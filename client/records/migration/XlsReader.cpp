// .xls workbooks through freexl, with the formula results freexl leaves out
// read by XlsFormulaResults.
#include "client/records/migration/SheetNumberFormats.h"
#include "client/records/migration/WorkbookSource.h"
#include "client/records/migration/XlsFormulaResults.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTime>
#include <freexl.h>
#include <stdexcept>

namespace prismara {

namespace {

// Turns one freexl cell into a variant. A type not listed here comes back as an invalid variant,
// and ReadXlsWorkbook takes a null as its cue to look for a cached formula result.
QVariant CellValue(const FreeXL_CellValue& cell)
{
    // Runs only when a case calls it, because value is a union whose text member may be read only
    // for the types that carry text.
    const auto text = [&] { return QString::fromUtf8(cell.value.text_value); };
    switch (cell.type) {
    case FREEXL_CELL_INT: return qlonglong(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return PlainNumber(cell.value.double_value);   // sheets keep most whole numbers as doubles
    case FREEXL_CELL_TEXT: case FREEXL_CELL_SST_TEXT: return text();
    case FREEXL_CELL_DATE: return QDate::fromString(text(), Qt::ISODate);
    case FREEXL_CELL_DATETIME: {
        const QDateTime stamp = QDateTime::fromString(text(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The clock reading is relabelled as UTC, not converted, so 14:30 in the sheet stays 14:30
        // in every time zone. A stamp that does not parse becomes an invalid variant.
        return stamp.isValid() ? QVariant(QDateTime(stamp.date(), stamp.time(), Qt::UTC)) : QVariant();
    }
    case FREEXL_CELL_TIME: return QTime::fromString(text(), QStringLiteral("HH:mm:ss"));
    default: return {};
    }
}

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("The workbook cannot be opened: %1").arg(file.errorString()).toStdString());
    // Checked before readAll so that an oversized file is never loaded. Exactly 512 MB still
    // passes.
    if (file.size() > 512LL * 1024 * 1024)
        throw std::runtime_error("The workbook is larger than 512 MB and is not read.");
    return file.readAll();
}

[[noreturn]] void RefuseUnreadableFormulas(const QString& sheet, const QList<quint64>& cells)
{
    // The set names a column once however many of its cells failed. The column is the low 16 bits
    // of the key: row 4, column 2 is key 262146, and masking gives back 2.
    QSet<int> columns;
    for (quint64 key : cells)
        columns.insert(int(key & 0xFFFF));
    QStringList names;
    // Cutting one character off the name of a cell in row 0 leaves the column letters, which
    // relies on that row being written as a single digit.
    for (int c : columns)
        names << CellName(0, c).chopped(1);
    // QSet has no fixed order, so sorting keeps the message stable. The order is that of text: AA
    // comes before B.
    names.sort();
    throw std::runtime_error(QStringLiteral("The results of formulas in column(s) %1 of the sheet \"%2\" cannot be read, "
                                            "and the column(s) would arrive empty. Open the workbook in a spreadsheet "
                                            "program and save it as .xlsx.")
                                 .arg(names.join(QStringLiteral(", ")), sheet)
                                 .toStdString());
}

} // namespace

QList<Sheet> ReadXlsWorkbook(const QString& fileName, const WorkbookProgress& progress)
{
    const WorkbookLimits limits = CurrentWorkbookLimits();
    // The bytes are read and walked before freexl opens the same file by name, so the size checks
    // below can still prevent that open.
    const XlsFormulaResults formulas = ReadXlsFormulaResults(ReadWholeFile(fileName));
    // freexl takes memory for every declared cell as it opens the file: the
    // declared sizes are judged first.
    for (auto it = formulas.declaredSize.cbegin(); it != formulas.declaredSize.cend(); ++it) {
        const auto [rows, columns] = it.value();
        // The refusal takes a zero-based row, hence the last declared row and not the count.
        if (rows > limits.rows)
            RefuseTooManyRows(it.key(), rows - 1);
        // Widened before multiplying: 65,536 rows by 65,536 columns would wrap to 0 in 32 bits.
        // Each sheet is judged alone here; cellsLeft below bounds the cells kept from all sheets
        // together.
        if (qint64(rows) * columns > limits.cells)
            RefuseTooManyCells();
    }
    const void* handle = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    struct Closer {
        // A reference, so the closer can be set up before the open and still sees the handle
        // freexl_open writes. Every later throw then closes the workbook.
        const void*& h;
        ~Closer() { if (h) freexl_close(h); }
    } closer{handle};
    if (freexl_open(path.constData(), &handle) != FREEXL_OK)
        throw std::runtime_error("The file is not an Excel 97-2003 workbook that can be read.");
    // Reported only after freexl has accepted the file, so a file that is no workbook at all gets
    // the plainer message above.
    if (!formulas.error.isEmpty())
        throw std::runtime_error(QStringLiteral("The formula results of the workbook cannot be read (%1), and its "
                                                "formula cells would arrive empty. Open it in a spreadsheet program "
                                                "and save it as .xlsx.")
                                     .arg(formulas.error)
                                     .toStdString());
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        throw std::runtime_error("The workbook's sheets cannot be read.");
    QList<Sheet> out;
    // One budget for the whole workbook, not reset between sheets.
    qint64 cellsLeft = limits.cells;
    for (unsigned short s = 0; s < sheetCount; ++s) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        // Dimensions and cell values refer to the active worksheet, so the sheet must be selected
        // before either is asked for.
        if (freexl_get_worksheet_name(handle, s, &name) != FREEXL_OK || freexl_select_active_worksheet(handle, s) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            throw std::runtime_error("A sheet of the workbook cannot be read.");
        Sheet sheet;
        sheet.name = QString::fromUtf8(name);
        // The sheet name joins freexl's view to the formula results. One unreadable result refuses
        // the whole workbook, so that no column arrives with silent gaps.
        if (formulas.unreadable.contains(sheet.name))
            RefuseUnreadableFormulas(sheet.name, formulas.unreadable.value(sheet.name));
        if (rows > limits.rows)
            RefuseTooManyRows(sheet.name, rows - 1);
        const QHash<quint64, QVariant> results = formulas.bySheet.value(sheet.name);
        for (unsigned int r = 0; r < rows; ++r) {
            QVariantList row;
            for (int c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                QVariant value = freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK ? CellValue(cell) : QVariant();
                // A value from freexl wins; the cached result only fills a null.
                if (value.isNull())
                    value = results.value(XlsFormulaResults::key(r, quint16(c)));
                // Empty cells are skipped, so those after the last value of a row take up no room
                // and no budget.
                if (value.isNull())
                    continue;
                if (c >= limits.columns)
                    RefuseTooManyColumns(sheet.name, r, c);
                // Counts the padding as well as the value: column 4 in a row of 2 cells adds 3.
                // Columns rise, so this is at least 1.
                const qint64 added = c + 1 - row.size();
                if (added > cellsLeft)
                    RefuseTooManyCells();
                cellsLeft -= added;
                while (row.size() < c)
                    row << QVariant();
                row << value;
            }
            // Every column of the sheet has a heading, if only "F" and its number.
            const qint64 headings = r == 0 ? std::min<qint64>(columns, limits.columns) - row.size() : 0;
            // With 6 declared columns and the last heading in the fourth, 2 nulls are added. The
            // count cannot be negative, as the row never grows past the declared or the permitted
            // columns.
            if (headings > cellsLeft)
                RefuseTooManyCells();
            for (qint64 i = 0; i < headings; ++i, --cellsLeft)
                row << QVariant();
            // Empty rows are kept too, so an index in cells remains the row number in the sheet.
            sheet.cells.append(row);
            // Asked at rows 0, 256, 512 and so on. A false answer leaves by exception, and the
            // closer releases the handle.
            if (progress && r % 256 == 0 && !progress(r, rows))
                throw WorkbookCancelled();
        }
        out.append(sheet);
    }
    return out;
}

} // namespace prismara
