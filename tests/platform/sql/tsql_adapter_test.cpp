/*
 * Checks text functions that need no database: cutting a script into statements, rewriting T-SQL
 * for SQLite or PostgreSQL, judging and quoting identifiers, and naming ADO type numbers. The
 * first two are driven by tables of cases, each row becoming its own test with an exact expected
 * text. Splitting and rewriting are tested apart, and nothing passes from one to the other; the
 * last rewriting row shows that the rewriter copes with two statements in one text by itself.
 */
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlLexer.h"

#include <gtest/gtest.h>

using namespace prismara::sql;

namespace {

// The pointers refer to string literals, which live as long as the program, so copying a case into
// the test parameters is harmless.
struct SplitCase {
    const char* script;
    std::vector<const char*> statements;
};

class ScriptSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ScriptSplitTest, SplitsOnlyOutsideLiteralsAndComments)
{
    const SplitCase& c = GetParam();
    QStringList expected;
    for (const char* s : c.statements)
        expected.append(QString::fromUtf8(s));
    // Both lists are joined with a bar, which occurs in no case, so a wrong count and a wrong cut
    // both show up in one readable difference.
    EXPECT_EQ(SplitSqlScript(QString::fromUtf8(c.script)).join(u"|").toStdString(), expected.join(u"|").toStdString());
}

// Pieces are trimmed and empty ones dropped, so "stmt1;;  ; stmt2;" gives two statements. A piece
// holding only a comment is dropped too, while a comment after real code stays with its statement.
// An unterminated literal swallows the rest of the script, semicolons included.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSplitTest,
    ::testing::Values(
        SplitCase{"stmt1;;  ; stmt2;", {"stmt1", "stmt2"}},
        SplitCase{"", {}},
        SplitCase{"  \r\n ; ", {}},
        SplitCase{"insert into t values ('a;b'); select 1", {"insert into t values ('a;b')", "select 1"}},
        SplitCase{"select 'it''s; here' ; x", {"select 'it''s; here'", "x"}},
        SplitCase{"select 1 -- a; comment\n; select 2", {"select 1 -- a; comment", "select 2"}},
        SplitCase{"select /* ; */ 1; /* only a comment; */ ;select 2", {"select /* ; */ 1", "select 2"}},
        SplitCase{"select [a;b] from t; y", {"select [a;b] from t", "y"}},
        SplitCase{"select 'unterminated; x", {"select 'unterminated; x"}}));

struct AdaptCase {
    Engine engine;
    const char* tsql;
    const char* expected;
};

class AdaptSqlTest : public ::testing::TestWithParam<AdaptCase> {};

TEST_P(AdaptSqlTest, RewritesTsql)
{
    const AdaptCase& c = GetParam();
    // The comparison is exact, so spacing, line breaks and keyword case that the rewrite has no
    // reason to touch must survive.
    EXPECT_EQ(DialectFor(c.engine).adaptSql(QString::fromUtf8(c.tsql)).toStdString(), std::string(c.expected));
}

// Short names that keep the case rows below readable.
constexpr Engine Lite = Engine::Sqlite;
constexpr Engine Pg = Engine::Postgres;

// PostgreSQL folds unquoted names to lower case, so quoted ones are lowered to match: [A] becomes
// "a" there and "A" on SQLite. TOP moves to the end of its own SELECT as LIMIT, before a trailing
// comment or the closing parenthesis of a subquery. Type words change only where a type stands, so
// a dropped column called Money keeps its name. On SQLite a column type change becomes a SELECT
// with LIMIT 0, which returns no rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdaptSqlTest,
    ::testing::Values(
        AdaptCase{Lite, "Select [A] From dbo.T", "Select \"A\" From T"},
        AdaptCase{Pg, "Select [A] From dbo.T", "Select \"a\" From T"},
        AdaptCase{Pg, "select [My Name] from [dbo].[Some]", "select \"my name\" from \"some\""},
        AdaptCase{Pg, "select \"User_ID\" from x", "select \"user_id\" from x"},
        AdaptCase{Lite, "select top 1 * From T", "select * From T LIMIT 1"},
        AdaptCase{Pg, "select top (5) a from t where x = 1 -- c", "select a from t where x = 1 LIMIT 5 -- c"},
        AdaptCase{Pg, "select * from t where id in (select top 1 id from u order by id)",
                  "select * from t where id in (select id from u order by id LIMIT 1)"},
        AdaptCase{Lite, "Select getdate()", "Select strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')"},
        AdaptCase{Pg, "Select getdate()", "Select LOCALTIMESTAMP(3)"},
        AdaptCase{Pg, "select IsNull(a, 0), Len(b) from t", "select coalesce(a, 0), length(b) from t"},
        AdaptCase{Pg, "select N'x' + name + 'y' from t", "select 'x' || name || 'y' from t"},
        AdaptCase{Lite, "select a + b from t", "select a + b from t"},
        AdaptCase{Pg, "select * from t where n like '%a%'", "select * from t where n ILIKE '%a%'"},
        AdaptCase{Lite, "select * from t where n like '%a%'", "select * from t where n like '%a%'"},
        AdaptCase{Pg, "select 'a [b] dbo.c getdate()' from t", "select 'a [b] dbo.c getdate()' from t"},
        AdaptCase{Pg, "Update [secLog] Set [secLog].[Table_ID]= 00 , [secLog].[Auto_No]= 0",
                  "Update \"seclog\" Set \"table_id\"= 00 , \"auto_no\"= 0"},
        AdaptCase{Lite, "Update [Settings] set User_ID =0,Dept_ID=0 where a.b = 1",
                  "Update \"Settings\" set User_ID =0,Dept_ID=0 where a.b = 1"},
        AdaptCase{Pg, "sp_RENAME 'T.Nm' ,'Name','COLUMN'", "ALTER TABLE \"t\" RENAME COLUMN \"nm\" TO \"name\""},
        AdaptCase{Lite, "sp_RENAME 'T.Nm' ,'Name','COLUMN'", "ALTER TABLE \"T\" RENAME COLUMN \"Nm\" TO \"Name\""},
        AdaptCase{Pg, "Alter Table [T] alter COLUMN [Card_Date]  Date\r\n",
                  "ALTER TABLE \"t\" ALTER COLUMN \"card_date\" TYPE Date USING \"card_date\"::Date"},
        AdaptCase{Pg, "Alter Table [T] alter COLUMN [Nm] varchar  (50)",
                  "ALTER TABLE \"t\" ALTER COLUMN \"nm\" TYPE varchar  (50) USING \"nm\"::varchar  (50)"},
        AdaptCase{Lite, "Alter Table [T] alter COLUMN [Flag] Bit ",
                  "SELECT \"Flag\" FROM \"T\" LIMIT 0"},
        AdaptCase{Pg, "Create table  [Staff](\r\n[Age] Integer \r\n,[Photo] varbinary(max) \r\n,[Ok] Bit \r\n,[Pay] MONEY \r\n,[When] DateTime \r\n)",
                  "Create table  \"staff\"(\r\n\"age\" Integer \r\n,\"photo\" bytea \r\n,\"ok\" prismara_bit \r\n,\"pay\" prismara_money \r\n,\"when\" timestamp(3) \r\n)"},
        AdaptCase{Pg, "create table t (a double precision, b float)", "create table t (a double precision, b double precision)"},
        AdaptCase{Lite, "Alter table [Table_List] add TableSchema varBinary(max) ",
                  "Alter table \"Table_List\" add TableSchema blob "},
        AdaptCase{Pg, "alter Table Table_List add CustomSQL Text ", "alter Table Table_List add CustomSQL Text "},
        AdaptCase{Pg, "ALTER TABLE T DROP COLUMN  Money", "ALTER TABLE T DROP COLUMN  Money"},
        AdaptCase{Pg, "Create Unique Index T_c_Ko\tOn T(c)", "Create Unique Index T_c_Ko\tOn T(c)"},
        AdaptCase{Pg, "select 1; select top 2 a from b", "select 1; select a from b LIMIT 2"}));

TEST(IdentifierTest, ValidatesNamesFromOutside)
{
    for (const char* good : {"User_ID", "_x", "My Table", "\u0627\u0644\u0627\u0633\u0645", "a1"})
        EXPECT_TRUE(SqlDialect::IsValidIdentifier(QString::fromUtf8(good))) << good;
    // An inner space is allowed, as in "My Table" above, but a trailing one is not. A dot is
    // refused as well, so a qualified name cannot pass as a single identifier.
    for (const char* bad : {"", "1a", "a;drop", "a\"b", "a]", "x ", "a--b", "a.b"})
        EXPECT_FALSE(SqlDialect::IsValidIdentifier(QString::fromUtf8(bad))) << bad;
    // Quoting accepts names the check above refuses and doubles the inner quote: a"B becomes
    // "a""b" on PostgreSQL, lowered as well, and "a""B" on SQLite. checkedIdentifier throws
    // instead of quoting.
    EXPECT_EQ(DialectFor(Engine::Postgres).quoteIdentifier(QStringLiteral("a\"B")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(DialectFor(Engine::Sqlite).quoteIdentifier(QStringLiteral("a\"B")), QStringLiteral("\"a\"\"B\""));
    EXPECT_THROW(DialectFor(Engine::Sqlite).checkedIdentifier(QStringLiteral("x; drop table y")), SqlError);
}

TEST(AdoTypeNameTest, NamesTypeNumbers)
{
    // Letter case matters: 5 gives "numeric" and 131 gives "Numeric", and the comparison tells
    // them apart. A number without a name gives a fixed text, not an empty string or an exception.
    EXPECT_EQ(AdoTypeName(135), QStringLiteral("Time"));
    EXPECT_EQ(AdoTypeName(1), QStringLiteral("<Unknown>"));
    EXPECT_EQ(AdoTypeName(5), QStringLiteral("numeric"));
    EXPECT_EQ(AdoTypeName(131), QStringLiteral("Numeric"));
    EXPECT_EQ(AdoTypeName(205), QStringLiteral("varbinary(max)"));
}

} // namespace
