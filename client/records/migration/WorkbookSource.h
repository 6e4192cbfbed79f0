#pragma once
// Workbook sheets read whole into memory: a sheet's first row names its
// columns, every later row is one record of cells (null, number, text,
// date, time or truth value).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace prismara {

struct Sheet {
    QString name;
    QList<QVariantList> cells;   // rows of the sheet, the first is the header
};

// Throws std::runtime_error when the file cannot be read as that format.
QList<Sheet> ReadXlsWorkbook(const QString& fileName);
QList<Sheet> ReadXlsxWorkbook(const QString& fileName);

// The zero-based column of a cell reference such as "AB12" (-1 when none).
int XlsxColumnIndex(const QString& reference);

} // namespace prismara
