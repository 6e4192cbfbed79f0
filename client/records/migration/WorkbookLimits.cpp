/*
 * Settles how large a workbook may be and words the refusals for one that is larger. A limit comes
 * from SetWorkbookLimits if set there, else from the environment, else from the defaults, and rows
 * and columns are then capped at what the format can hold. Nothing is cached, so a change counts
 * from the next call of CurrentWorkbookLimits(). The overrides are separate atomics: each is read
 * whole, but the three are not exchanged as one set.
 */
#include "client/records/migration/WorkbookLimits.h"

#include <QStringList>
#include <atomic>

namespace prismara {

namespace {

// Zero means no override.
std::atomic<qint64> g_rows{0};
std::atomic<qint64> g_columns{0};
std::atomic<qint64> g_cells{0};

// An unset variable, text that is no whole number, zero and negative values all give the fallback.
qint64 FromEnvironment(const char* name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

[[noreturn]] void Refuse(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace

WorkbookLimits CurrentWorkbookLimits()
{
    const WorkbookLimits defaults;
    WorkbookLimits out;
    out.rows = g_rows.load() > 0 ? g_rows.load() : FromEnvironment("PRISMARA_WORKBOOK_MAX_ROWS", defaults.rows);
    // The cap is applied in 64 bits before narrowing: 5,000,000,000 from the environment becomes
    // 16,384 instead of overflowing the int.
    out.columns = int(std::min<qint64>(kWorkbookFormatColumns,
                                       g_columns.load() > 0 ? g_columns.load()
                                                            : FromEnvironment("PRISMARA_WORKBOOK_MAX_COLUMNS", defaults.columns)));
    out.cells = g_cells.load() > 0 ? g_cells.load() : FromEnvironment("PRISMARA_WORKBOOK_MAX_CELLS", defaults.cells);
    out.rows = std::min(out.rows, kWorkbookFormatRows);
    return out;
}

void SetWorkbookLimits(const WorkbookLimits& limits)
{
    g_rows.store(std::max<qint64>(0, limits.rows));
    g_columns.store(std::max<qint64>(0, limits.columns));
    g_cells.store(std::max<qint64>(0, limits.cells));
}

QString CellName(qint64 row, int column)
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the c - 1. Column 27 starts as c = 28, gives
    // B and leaves c = 1, which gives A: "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

void RefuseTooManyRows(const QString& sheet, qint64 row)
{
    // Rows are zero-based, so index 1,048,576 is already row 1,048,577. No setting can admit such
    // a row, so this message suggests none.
    if (row >= kWorkbookFormatRows)
        Refuse(QStringLiteral("The sheet \"%1\" is damaged: it has a row numbered %2, beyond the last row a workbook "
                              "can have (%3).")
                   .arg(sheet).arg(row + 1).arg(kWorkbookFormatRows));
    Refuse(QStringLiteral("The sheet \"%1\" has more than %2 rows (row %3 was reached); larger sheets are not read. "
                          "Split the sheet or raise PRISMARA_WORKBOOK_MAX_ROWS.")
               .arg(sheet).arg(CurrentWorkbookLimits().rows).arg(row + 1));
}

void RefuseTooManyColumns(const QString& sheet, qint64 row, int column)
{
    if (column >= kWorkbookFormatColumns || column < 0)
        Refuse(QStringLiteral("The sheet \"%1\" is damaged: row %2 has a cell beyond the last column a workbook can "
                              "have (%3).")
                   .arg(sheet).arg(row + 1).arg(kWorkbookFormatColumns));
    // The limit is shown as letters by naming a cell of row 1 and cutting off its one digit: 1,000
    // columns give "ALL1", shown as "ALL".
    Refuse(QStringLiteral("The sheet \"%1\" has a value in cell %2, beyond column %3; sheets wider than %4 columns "
                          "are not read. Remove the distant cells or raise PRISMARA_WORKBOOK_MAX_COLUMNS.")
               .arg(sheet, CellName(row, column), CellName(0, CurrentWorkbookLimits().columns - 1).chopped(1))
               .arg(CurrentWorkbookLimits().columns));
}

void RefuseTooManyCells()
{
    Refuse(QStringLiteral("The workbook has more than %1 cells; larger workbooks are not read. Split it or raise "
                          "PRISMARA_WORKBOOK_MAX_CELLS.")
               .arg(CurrentWorkbookLimits().cells));
}

} // namespace prismara
