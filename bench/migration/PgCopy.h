#pragma once
// PostgreSQL's own bulk load for the migration's peer: the rows of the
// SQLite source sent with COPY ... FROM STDIN (text form) through libpq.
#include <QString>

class QSqlDatabase;

namespace prismara::bench {

// Copies People(Name, City, Code, Age, Born) of the SQLite file into table
// (AutoNo, User_ID, Card_Date, Print_count, Name, City, Code, Age, Born) of
// the database `target` is connected to, numbering AutoNo from 1. Returns the
// rows copied; throws std::runtime_error.
qint64 CopySqliteRowsIntoPg(const QSqlDatabase& target, const QString& table, const QString& sqliteFile);

} // namespace prismara::bench
