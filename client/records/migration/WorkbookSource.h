#pragma once
// Workbook sheets read whole into memory: a sheet's first row names its
// columns, every later row is one record of cells (null, number, text,
// date, time or truth value).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "client/records/migration/WorkbookLimits.h"

namespace prismara {

struct Sheet {
    QString name;
    QList<QVariantList> cells;   // rows of the sheet, the first is the header
};

// Throws std::runtime_error when the file cannot be read as that format or
// passes the limits of WorkbookLimits.h, WorkbookCancelled when progress
// returns false. Dates, times and date-times arrive as QDate, QTime and
// QDateTime (UTC) whatever the file keeps them as.
QList<Sheet> ReadXlsWorkbook(const QString& fileName, const WorkbookProgress& progress = {});
QList<Sheet> ReadXlsxWorkbook(const QString& fileName, const WorkbookProgress& progress = {});

// The zero-based column of a cell reference such as "AB12" (-1 when none).
int XlsxColumnIndex(const QString& reference);

} // namespace prismara
