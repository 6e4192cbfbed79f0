#pragma once
#include "platform/dataset/Delta.h"
#include "platform/dataset/provider/TableCatalogue.h"

#include <QSqlDatabase>

namespace prismara::dataset {

// Writes a delta back to the base table of the provider's SELECT, in one
// transaction: INSERT for inserted rows, UPDATE of the changed columns and
// DELETE, each found by its key columns plus the original values of the
// changed columns (NULL-aware). Every value is bound. Before anything runs,
// the query must read one table and every delta column must be a real column
// of it. A row that does not affect exactly one row, or any database error,
// rolls everything back and throws DataSetError saying which row failed.
// Returns the number of rows applied.
int applyDelta(QSqlDatabase& db, const QString& select, const Delta& delta,
               const TableInfoSource& catalogue = catalogueTableInfo);

} // namespace prismara::dataset
