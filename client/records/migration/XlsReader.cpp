// .xls workbooks through freexl.
#include "client/records/migration/WorkbookSource.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <cmath>
#include <freexl.h>
#include <stdexcept>

namespace prismara {

namespace {

QVariant CellValue(const FreeXL_CellValue& cell)
{
    const auto text = [&] { return QString::fromUtf8(cell.value.text_value); };
    switch (cell.type) {
    case FREEXL_CELL_INT: return qlonglong(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: {
        // Sheets keep most whole numbers as doubles.
        const double v = cell.value.double_value;
        if (std::floor(v) == v && std::fabs(v) < 9.0e15)
            return qlonglong(v);
        return v;
    }
    case FREEXL_CELL_TEXT: case FREEXL_CELL_SST_TEXT: return text();
    case FREEXL_CELL_DATE: return QDate::fromString(text(), Qt::ISODate);
    case FREEXL_CELL_DATETIME: return QDateTime::fromString(text(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FREEXL_CELL_TIME: return QTime::fromString(text(), QStringLiteral("HH:mm:ss"));
    default: return {};
    }
}

} // namespace

QList<Sheet> ReadXlsWorkbook(const QString& fileName)
{
    const void* handle = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    struct Closer {
        const void*& h;
        ~Closer() { if (h) freexl_close(h); }
    } closer{handle};
    if (freexl_open(path.constData(), &handle) != FREEXL_OK)
        throw std::runtime_error("The file is not an Excel 97-2003 workbook that can be read.");
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        throw std::runtime_error("The workbook's sheets cannot be read.");
    QList<Sheet> out;
    for (unsigned short s = 0; s < sheetCount; ++s) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(handle, s, &name) != FREEXL_OK || freexl_select_active_worksheet(handle, s) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            throw std::runtime_error("A sheet of the workbook cannot be read.");
        Sheet sheet;
        sheet.name = QString::fromUtf8(name);
        for (unsigned int r = 0; r < rows; ++r) {
            QVariantList row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                row << (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK ? CellValue(cell) : QVariant());
            }
            sheet.cells.append(row);
        }
        out.append(sheet);
    }
    return out;
}

} // namespace prismara
