#pragma once
// Statements of the security and schema code run with their values bound,
// never pasted into the text: a user name or remark cannot change what the
// statement does. Names in these texts are plain (unquoted) so that they fold
// the same way the creation scripts' names did.
#include "platform/sql/SqlError.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace prismara {

class Tx11AdoConnection;

// Prepares the statement on the calling thread's connection, binds the values
// in order and runs it. On failure writes the engine's message and the
// statement to the dated SQL log and throws sql::SqlError; `uniqueClash`,
// when given, tells whether the failure was a duplicate key.
QSqlQuery RunBound(Tx11AdoConnection& conn, const QString& sql, const QVariantList& values = {},
                   bool* uniqueClash = nullptr);

// The first column of the first row, or an invalid variant when no row.
QVariant BoundValue(Tx11AdoConnection& conn, const QString& sql, const QVariantList& values = {});

} // namespace prismara
