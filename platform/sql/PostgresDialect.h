#pragma once
#include "platform/sql/SqlDialect.h"

namespace prismara::sql {

// The multi-user engine. Every name is folded to lower case, whether it comes
// bare, in [brackets] or in "quotes", so User_id, User_ID and [User_Id] all
// reach the column user_id. T-SQL types PostgreSQL lacks (bit, tinyint,
// money) are domains that prepareDatabase creates, so the catalogue can name
// them back.
class PostgresDialect final : public SqlDialect {
public:
    Engine engine() const override { return Engine::Postgres; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    QString foldIdentifier(const QString& name) const override { return name.toLower(); }
    QString mapTypeName(const QString& typeName, const QStringList& args) const override;
    QString currentDateTimeSql() const override;
    void prepareDatabase(QSqlDatabase& db) const override;
    QStringList tableNames(QSqlDatabase& db, bool includeSystem = false) const override;
    QList<ColumnInfo> columns(QSqlDatabase& db, const QString& table) const override;
    QList<IndexInfo> indexes(QSqlDatabase& db, const QString& table) const override;

protected:
    QList<ColumnInfo> columnsNamed(QSqlDatabase& db, const QString& table, const QString& name) const override;
    bool likeIgnoresCase() const override { return false; }
    QString alterColumnTypeSql(const QString& quotedTable, const QString& quotedColumn,
                               const QString& type) const override;
};

// Leaves SQL as it is and reads the catalogue through Qt: for migration
// sources of any driver (ODBC among them).
class GenericDialect final : public SqlDialect {
public:
    explicit GenericDialect(QString driver = QStringLiteral("QODBC")) : driver_(std::move(driver)) {}
    Engine engine() const override { return Engine::Generic; }
    QString driverName() const override { return driver_; }
    QString adaptSql(const QString& tsql) const override { return tsql; }
    QString mapTypeName(const QString&, const QStringList&) const override { return {}; }
    QString currentDateTimeSql() const override { return QStringLiteral("CURRENT_TIMESTAMP"); }

protected:
    QString alterColumnTypeSql(const QString& t, const QString& c, const QString& type) const override
    {
        return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(t, c, type);
    }

private:
    QString driver_;
};

} // namespace prismara::sql
