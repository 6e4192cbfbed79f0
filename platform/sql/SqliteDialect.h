#pragma once
#include "platform/sql/SqlDialect.h"

namespace prismara::sql {

// The embedded engine. Names keep the case they were created with and match
// without regard to case (SQLite's own rule); declared type texts are kept,
// so the catalogue can answer with the T-SQL types a table was made with.
class SqliteDialect final : public SqlDialect {
public:
    Engine engine() const override { return Engine::Sqlite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    QString mapTypeName(const QString& typeName, const QStringList& args) const override;
    QString currentDateTimeSql() const override;
    QString equalsParameterSql(const QString& quotedColumn, const QVariant& value) const override;
    QStringList tableNames(QSqlDatabase& db, bool includeSystem = false) const override;
    QList<ColumnInfo> columns(QSqlDatabase& db, const QString& table) const override;
    QList<IndexInfo> indexes(QSqlDatabase& db, const QString& table) const override;

protected:
    QList<ColumnInfo> columnsNamed(QSqlDatabase& db, const QString& table, const QString& name) const override;
    QString alterColumnTypeSql(const QString& quotedTable, const QString& quotedColumn,
                               const QString& type) const override;
};

} // namespace prismara::sql
