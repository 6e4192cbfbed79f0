#pragma once
// The values an .xls workbook keeps for its formula cells (the results as
// last calculated by the program that saved it). freexl reports a formula
// cell as empty, so these are read here from the workbook stream itself:
// the compound-file container, then the BIFF8 records of each sheet.
#include <QHash>
#include <QString>
#include <QVariant>

namespace prismara {

struct XlsFormulaResults {
    // Per sheet name, per cell (row << 16 | column): the cached result, null
    // for an error or an empty text. A date-formatted number is a date.
    QHash<QString, QHash<quint64, QVariant>> bySheet;
    // Cells whose result could not be read, per sheet (e.g. a text result cut off).
    QHash<QString, QList<quint64>> unreadable;
    // Rows and columns each sheet declares (freexl sets aside a cell for
    // every one of them when it opens the workbook).
    QHash<QString, QPair<quint32, quint32>> declaredSize;
    // Set when the workbook stream could not be walked at all.
    QString error;

    static quint64 key(quint32 row, quint16 column) { return (quint64(row) << 16) | column; }
};

XlsFormulaResults ReadXlsFormulaResults(const QByteArray& file);

} // namespace prismara
