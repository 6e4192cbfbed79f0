#pragma once
// The text of a QR code or barcode filled from a record: every place that
// prints a code over data columns (card designs, card printing, the employee
// card) builds it with this one function, so a code scans the same wherever
// it is printed.
#include <QString>

#include <functional>
#include <optional>

namespace prismara {

// The value of a column as the code prints it, or nothing when the record
// has no such column.
using CodeColumnValue = std::function<std::optional<QString>(const QString& column)>;

struct CodeFieldText {
    QString Text;            // the joined values; empty when a column is missing
    QString MissingColumn;   // the first column the record lacks, if any
    bool ok() const { return MissingColumn.isEmpty(); }
};

// columns: the column names joined by "|" (a view's Description);
// separator: put between two values, never before the first or after the
// last. A missing column gives an empty text, never a partial code that would
// scan as a valid but wrong value. Empty names between bars are skipped.
CodeFieldText JoinCodeFieldValues(const QString& columns, const QString& separator,
                                  const CodeColumnValue& valueOf);

} // namespace prismara
