#pragma once
// A Qt SQL driver for PostgreSQL that sends every statement through libpq's
// extended query protocol (PQexecParams). The server parses such a text as
// exactly one statement whatever its spelling, so stacked statements cannot
// ride along with a client's text. Qt's own QPSQL driver sends plain and even
// prepared texts as simple queries, which run every statement they hold.
//
// Values come back as QPSQL gives them (same types and conversions), so code
// written against QPSQL reads either driver alike.
#include <QSqlDatabase>
#include <QString>
#include <atomic>

namespace prismara::sql {

// The driver's name for QSqlDatabase::addDatabase; registered on first use.
QString PgExtendedDriverName();
void RegisterPgExtendedDriver();

// Bounds the bytes of each result read on db's connection (0: no bound),
// counted as the rows arrive: a bounded whole result is read a row at a
// time too.
// Past the bound the statement is cancelled and fails with
// ResultLimitText. A single value still arrives whole before it can be
// counted. Returns the bound before; does nothing on other drivers.
qint64 SetResultLimit(const QSqlDatabase& db, qint64 bytes);
// The failure of a result past the bound.
QString ResultLimitText(qint64 bytes);

// While *flag is true no statement starts on db's connection (null: none is
// kept from starting). Returns the flag before; does nothing on other drivers.
const std::atomic<bool>* SetStopFlag(const QSqlDatabase& db, const std::atomic<bool>* flag);

// Turns '?' placeholders outside literals, quoted names and comments into
// $1, $2, ... Exposed for tests.
QString NumberPlaceholders(const QString& statement, int* count = nullptr);

} // namespace prismara::sql
