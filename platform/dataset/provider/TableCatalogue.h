#pragma once
#include <QSqlDatabase>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace prismara::dataset {

// What the resolver needs to know of a base table: its real name and column
// names as the catalogue spells them, and its key columns (the primary key, or
// else the first unique index; empty when the table has neither).
struct TableInfo {
    QString name;
    QStringList columns;
    QStringList keyColumns;
    // The declared type of each column, as an ADO type number (same order
    // as columns; empty when the source does not say).
    QList<int> adoTypes;
};

// Looks a table up by name, ignoring case; nullopt when there is no such table.
using TableInfoSource = std::function<std::optional<TableInfo>(const QSqlDatabase& db, const QString& table)>;

// The catalogue as the connection's engine dialect reads it.
std::optional<TableInfo> catalogueTableInfo(const QSqlDatabase& db, const QString& table);

// The column of `info` whose name equals `name` ignoring case; empty when none.
QString realColumnName(const TableInfo& info, const QString& name);

} // namespace prismara::dataset
