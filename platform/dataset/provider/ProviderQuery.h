#pragma once
#include "platform/dataset/FieldDef.h"
#include "platform/dataset/provider/TableCatalogue.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

class QIODevice;

namespace prismara::dataset {

// Runs a SELECT on the calling thread's connection and writes its field
// definitions and every row to `out` in the wire form, row by row. Columns that
// are not columns of the query's base table (expressions, or every column of a
// read-only query) are marked not updatable. Returns the number of rows.
// Throws DataSetError with the database's message when the query fails.
// `values`, when given, are bound in order to the query's '?' markers.
// Columns named in `hiddenColumns` (letter case ignored) are left out of the
// packet. Rows go to `out` in pieces as they are read, never the whole packet
// at once; a failed write throws DataSetError.
qint64 writeQueryPacket(QSqlDatabase& db, const QString& select, QIODevice* out,
                        const TableInfoSource& catalogue = catalogueTableInfo, const QVariantList& values = {},
                        const QStringList& hiddenColumns = {});

// A date, time or date-time kept as text ("2024-01-31", "2024-01-31 08:15:00",
// "2024-01-31T08:15:00.000") as a value of that field type; text that is no
// such value reads as null.
QVariant temporalFromText(const QVariant& stored, FieldType type);

// The field definition the dataset uses for a column the driver reports.
FieldDef fieldDefForColumn(const QString& name, QMetaType type, int length);

} // namespace prismara::dataset
