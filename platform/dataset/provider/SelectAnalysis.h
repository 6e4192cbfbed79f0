#pragma once
#include <QString>
#include <optional>

namespace prismara::dataset {

// The one table a SELECT reads when its rows can be written back: a single
// table after FROM (optionally aliased), no join, no second table, no set
// operation, grouping or DISTINCT. The name comes back without quotes or
// brackets and without a "dbo." prefix. nullopt means the result is read-only.
std::optional<QString> updatableBaseTable(const QString& select);

} // namespace prismara::dataset
