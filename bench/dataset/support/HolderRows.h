#pragma once
// The card-holder rows the benches seed: ten columns of the shape every
// card-holder table has (AutoNo, User_ID, the print columns, then Name, Age,
// Colour and Birth), numbered 1 to `rows`, in one transaction.
#include <QSqlDatabase>
#include <QString>

namespace prismara::bench {

// `table` must have those ten columns in that order. Throws
// std::runtime_error with the engine's text when a row is refused.
void InsertHolderRows(QSqlDatabase db, const QString& table, int rows);

} // namespace prismara::bench
