#pragma once
// Shape checks for SQL texts a client sends. They read a text the way the
// engine will (its literals, quoted names and comments) and answer whether it
// is one statement, or a condition that cannot close the WHERE it is put in.
// A text the check cannot read with certainty is refused.
#include "platform/sql/ClientSqlScope.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace prismara::sql {

enum class ClientEngine { Sqlite, Postgres };

ClientEngine ClientEngineForDriver(const QString& driverName);

struct ClientTextShape {
    bool readable = false;      // every literal, name and comment is closed
    int statements = 0;         // non-blank statements between top-level ';'
    int separators = 0;         // ';' outside literals and comments
    bool balanced = false;      // parentheses never close below zero and end at zero
    QStringList calledNames;    // lower-case names written before '(' outside literals
};

ClientTextShape ReadClientText(const QString& text, ClientEngine engine);

// Empty when the text is exactly one statement (a trailing ';' is allowed);
// otherwise the refusal for the client.
QString SingleStatementRefusal(const QString& text, ClientEngine engine);

// Empty when the text can stand as a condition (or an expression) inside
// parentheses: no ';', balanced parentheses, everything closed.
QString ConditionRefusal(const QString& text, ClientEngine engine);

// Functions that client texts may never call on PostgreSQL: ones that change
// the acting role or settings, run SQL texts of their own, or reach files and
// other servers.
bool IsForbiddenClientFunction(const QString& lowerName);

// What one script statement writes: INSERT INTO t, UPDATE t, DELETE FROM t,
// CREATE TABLE t (without AS), ALTER TABLE t, DROP TABLE t, CREATE [UNIQUE]
// INDEX ... ON t. Nothing for any other statement, a qualified or listed
// target, or a SELECT; callers refuse those.
struct StatementTarget {
    WriteAction action;
    QString table;
    bool isDdl() const { return action == WriteAction::CreateTable || action == WriteAction::AlterTable
                                || action == WriteAction::DropTable; }
};
std::optional<StatementTarget> ScriptStatementTarget(const QString& statement);

} // namespace prismara::sql
