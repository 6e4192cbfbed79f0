#pragma once
// How much of a workbook the client reads. Every sheet is held in memory
// while the operator chooses columns, and a small file can declare a huge
// sheet (a row numbered 99,999,999, a cell in the last column), so the
// readers check these bounds as they go and refuse the workbook with a
// message that names the limit.
//
// Settings: the environment variables PRISMARA_WORKBOOK_MAX_ROWS (rows of one
// sheet), PRISMARA_WORKBOOK_MAX_COLUMNS (columns of one sheet) and
// PRISMARA_WORKBOOK_MAX_CELLS (cells kept from the whole workbook), each a
// whole number; SetWorkbookLimits overrides them for the process.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <stdexcept>

namespace prismara {

struct WorkbookLimits {
    qint64 rows = 200'000;
    int columns = 1'000;
    qint64 cells = 5'000'000;
};

// The largest sheet either file format can hold.
inline constexpr qint64 kWorkbookFormatRows = 1'048'576;
inline constexpr int kWorkbookFormatColumns = 16'384;

WorkbookLimits CurrentWorkbookLimits();
// Values below 1 fall back to the environment or the defaults.
void SetWorkbookLimits(const WorkbookLimits& limits);

// Called while a workbook is read with the work done and the work in all
// (both in the reader's own unit); returns false to stop the read.
using WorkbookProgress = std::function<bool(qint64 done, qint64 total)>;

// The read was stopped by the operator.
class WorkbookCancelled : public std::runtime_error {
public:
    WorkbookCancelled() : std::runtime_error("Reading the workbook was cancelled.") {}
};

// "A1"-style name of a zero-based row and column.
QString CellName(qint64 row, int column);

// Refusals, named by sheet (and cell where there is one).
[[noreturn]] void RefuseTooManyRows(const QString& sheet, qint64 row);
[[noreturn]] void RefuseTooManyColumns(const QString& sheet, qint64 row, int column);
[[noreturn]] void RefuseTooManyCells();

} // namespace prismara
