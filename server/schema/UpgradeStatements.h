#pragma once
// Statements the upgrade ladder shares with the creation scripts: the
// creation of tables that older databases lacked and their seed rows, taken
// from the engine's creation script so that both always agree.
#include <QStringList>

namespace prismara {

class Tx11AdoConnection;

// 2 for PostgreSQL, 1 for SQLite (the creation script's engine numbers).
int EngineOf(Tx11AdoConnection& conn);

// The CREATE TABLE statement of a table and its CREATE INDEX statements.
QStringList CreationStatementsOf(int engine, const QString& table);
// The INSERT statements of a table's seed rows.
QStringList SeedRowsOf(int engine, const QString& table);

// The code lists' names and items, as one script.
QString ListSeedRows(int engine);
// The register row of the built-in card-holder table, under id 1000 as the
// old databases had it.
QString EmployeesTableListRow(int engine);
// The first form of the card-design table (later steps add the rest).
QString FirstReportTableScript();
// The attendance-terminal tables and the terminal kinds, as one script.
QString ClockTablesScript(int engine);

} // namespace prismara
