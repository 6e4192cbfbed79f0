#pragma once
#include "platform/dataset/Delta.h"
#include "platform/dataset/provider/TableCatalogue.h"

#include <QSqlDatabase>
#include <functional>

namespace prismara::dataset {

// Writes a delta back to the base table of the provider's SELECT, in one
// transaction: INSERT for inserted rows, UPDATE of the changed columns and
// DELETE, each found by its key columns plus the original values of the
// changed columns (NULL-aware). Every value is bound. Before anything runs,
// the query must read one table and every delta column must be a real column
// of it. A row that does not affect exactly one row, or any database error,
// rolls everything back and throws DataSetError saying which row failed.
// Returns the number of rows applied.
// beforeCommit, when set, runs inside the transaction after every change and
// before the commit, with the base table's name; it throws to roll back.
using ApplyHook = std::function<void(QSqlDatabase& db, const QString& table, const Delta& delta)>;
int applyDelta(QSqlDatabase& db, const QString& select, const Delta& delta,
               const TableInfoSource& catalogue = catalogueTableInfo, const ApplyHook& beforeCommit = {});

} // namespace prismara::dataset
