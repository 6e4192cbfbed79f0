#pragma once
// Search criteria of the data-entry form, built from a field, an operator
// and a typed value. The column is quoted and the value becomes a literal of
// the field's type, so no typed text can change the statement.
#include "client/records/entry/EntryFields.h"

#include <QString>
#include <QStringList>

namespace prismara {

// "Like", "=", "<", ">", "<=", ">=", "<>".
const QStringList& CriteriaOperators();

// One clause in parentheses. Numbers go in bare (a value that is no number
// throws std::invalid_argument for a number field); texts as string literals
// with quotes doubled. "Like" matches anywhere and ignores letter case on
// both engines, "*" standing for any run of characters.
QString CriteriaClause(const EntryField& field, const QString& op, const QString& value);

// Joins a clause to criteria with " and ".
QString JoinCriteria(const QString& criteria, const QString& clause);

// A column name quoted for the statement.
QString QuotedColumn(const QString& name);

} // namespace prismara
