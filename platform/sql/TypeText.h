#pragma once
// Type texts such as "varchar(50)" or "numeric(15,0)": parsing, and what the
// COLUMNS rowset says of a T-SQL type.
#include "platform/sql/AdoTypes.h"

namespace prismara::sql {

struct TypeText {
    QString base;      // lower case, inner blanks kept ("double precision")
    QStringList args;  // as written ("50", "max")
};

TypeText ParseTypeText(const QString& text);

// Fills adoType, maxLength, precision and scale of `column` for a T-SQL type
// (or an engine type with the same meaning).
void DescribeType(const TypeText& type, ColumnInfo& column);

} // namespace prismara::sql
