/*
 * Checks the SQL text that table designs turn into for SQLite and PostgreSQL, without opening a
 * database. CreateColumnType maps one column to a type name through the engine's dialect, and
 * BuildCreateTableSQL turns a whole design into a list of statements. Designs that cannot be
 * expressed end in an SqlError.
 */
#include "common/tableddl/TableDdl.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"

#include <gtest/gtest.h>

namespace prismara {
namespace {

TEST(TableDdl, ColumnTypesPerEngine)
{
    const auto& lite = sql::DialectFor(sql::Engine::Sqlite);
    const auto& pg = sql::DialectFor(sql::Engine::Postgres);
    // Some rows carry a length or precision that must not show up in the result: type 3 with
    // precision 7 is plain Integer, and type 6 with length 15 is plain MONEY.
    const struct {
        const char* type;
        int length, precision;
        const char* sqlite;
        const char* postgres;
    } cases[] = {
        {"200", 50, 0, "varchar(50)", "varchar(50)"},  {"200", 0, 0, "varchar", "varchar"},
        {"11", 0, 0, "bit", "prismara_bit"},           {"131", 0, 15, "numeric(15,0)", "numeric(15,0)"},
        {"128", 0, 0, "blob", "bytea"},                {"7", 0, 0, "DateTime", "timestamp(3)"},
        {"3", 0, 7, "Integer", "Integer"},             {"6", 15, 0, "MONEY", "prismara_money"},
        {"4", 0, 7, "real", "real"},
    };
    for (const auto& c : cases) {
        const SchemaColumn column{QStringLiteral("C"), QString::fromLatin1(c.type), c.length, c.precision, false};
        EXPECT_EQ(CreateColumnType(lite, column), QString::fromLatin1(c.sqlite)) << c.type;
        EXPECT_EQ(CreateColumnType(pg, column), QString::fromLatin1(c.postgres)) << c.type;
    }
    // Designs without a known type are refused, not guessed.
    EXPECT_THROW(CreateColumnType(lite, SchemaColumn{QStringLiteral("C"), QString(), 0, 0, false}), sql::SqlError);
    EXPECT_THROW(CreateColumnType(lite, SchemaColumn{QStringLiteral("C"), QStringLiteral("1"), 0, 0, false}), sql::SqlError);
}

TEST(TableDdl, CreationWithUniqueIndexesAndQuotedNames)
{
    const auto& pg = sql::DialectFor(sql::Engine::Postgres);
    // The last field asks for a unique index. Only Name sets it, so the result is one table
    // statement and one index statement.
    const QStringList sql = BuildCreateTableSQL(
        pg, QStringLiteral("Staff"),
        {{QStringLiteral("Age"), QStringLiteral("3"), 0, 0, false}, {QStringLiteral("Name"), QStringLiteral("200"), 50, 0, true}});
    ASSERT_EQ(sql.size(), 2);
    // PostgreSQL folds unquoted names to lower case, so the quoted names are written in lower case
    // to stay reachable from unquoted queries.
    EXPECT_EQ(sql[0], QStringLiteral("CREATE TABLE \"staff\" (\r\n\"age\" Integer,\r\n\"name\" varchar(50))"));
    EXPECT_EQ(sql[1], QStringLiteral("CREATE UNIQUE INDEX \"staff_name_ko\" ON \"staff\" (\"name\")"));
    EXPECT_TRUE(BuildCreateTableSQL(pg, QStringLiteral("Staff"), {}).isEmpty());
    // The column list is empty here too, yet this throws: the table name is checked even when
    // there is nothing to create.
    EXPECT_THROW(BuildCreateTableSQL(pg, QStringLiteral("Staff\"; drop table x; --"), {}), sql::SqlError);
    EXPECT_THROW(BuildCreateTableSQL(pg, QStringLiteral("Staff"), {{QStringLiteral("a b);--"), QStringLiteral("3"), 0, 0, false}}),
                 sql::SqlError);
}

} // namespace
} // namespace prismara
