#pragma once
// Table and column names that SQL is built from: a name from outside must
// be a plain identifier ([brackets] and a "dbo." prefix are accepted) and is
// quoted; anything else throws sql::SqlError and nothing runs.
#include <QString>

namespace prismara {

class Tx11AdoConnection;

// The bare name, without [brackets] or "dbo.": checked, not quoted.
QString PlainName(const QString& name);
// The checked name quoted for the connection's engine.
QString QuotedName(const Tx11AdoConnection& connection, const QString& name);

} // namespace prismara
