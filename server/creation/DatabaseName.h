#pragma once
// Names of new databases. A data source's name is also the PostgreSQL
// database name and the SQLite file name, so it must be safe as both:
// letters (Arabic too), digits, blanks, '_', '-', '(' and ')', at most 63
// UTF-8 bytes, not blank.
#include <QString>

namespace prismara {

bool IsValidDatabaseName(const QString& name);
QString InvalidDatabaseNameText();
// The name as a PostgreSQL identifier, letter case kept.
QString QuotedDatabaseName(const QString& name);
// Whether a typed character may go into a database-name field.
bool IsDatabaseNameChar(QChar c);

} // namespace prismara
