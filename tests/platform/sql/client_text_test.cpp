// Shape checks of client SQL texts: one statement, or a condition that stays
// inside its parentheses, read the way each engine reads literals and comments.
#include "platform/sql/ClientText.h"

#include <gtest/gtest.h>

using namespace prismara::sql;

namespace {

// Expected verdicts for one client text. A statement flag alone does not decide the outcome: the
// loop also requires ReadClientText to report the text balanced, so a row may be flagged true and
// still be expected to be refused.
struct ShapeCase {
    const char* text;
    bool sqliteOneStatement;
    bool postgresOneStatement;
    bool condition;  // on both engines
};

// Covers the places where the two engines end a literal differently. In the row E'\'; delete from
// t; --' PostgreSQL reads the backslash as escaping the quote, so the literal runs to the last
// quote and one statement remains. SQLite closes the literal right after the backslash, and the
// delete becomes a second statement.
TEST(ClientText, StatementsAndConditions)
{
    const ShapeCase cases[] = {
        {"select 1", true, true, true},
        {"select 1;", true, true, false},
        {"select 1; ", true, true, false},
        {"select 1; delete from secLog", false, false, false},
        {"select ';' as x", true, true, true},
        {"select \"a;b\" from t", true, true, true},
        {"select 1 -- ; drop table t", true, true, true},
        {"select 1 /* ; */", true, true, true},
        {"select 'unclosed", false, false, false},
        {"select 1 /* unclosed", false, false, false},
        // SQLite has [names]; PostgreSQL reads the ';' as a separator.
        {"select [a;b] from t", true, false, false},
        // PostgreSQL's E'' strings escape quotes with backslashes; SQLite's do not.
        {"select E'\\'; delete from t; --'", false, true, false},
        {"select 'a\\'; delete from t; --'", false, false, false},
        // PostgreSQL nests comments and has $$ quotes.
        {"select 1 /* /* */ ; delete from t */", false, true, false},
        {"select $$;$$", false, true, false},
        // A name may hold any character past ASCII and '$': no dollar quote starts inside it.
        {"select 1 as x\u20ac$a$; delete from t; select 2 as y\u20ac$a$", false, false, false},
        {"select $\u00e9$;$\u00e9$", false, true, false},
        {"1=0) union select User_pass from secUsers --", true, true, false},
        {"(a = 1) or (b = 2)", true, true, true},
        {"x in (select 1", false, false, false},
    };
    for (const ShapeCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        // An empty refusal means the text was accepted. The row "1=0) union select ..." has both
        // statement flags true, so its expected verdict rests entirely on what balanced reports.
        EXPECT_EQ(SingleStatementRefusal(text, ClientEngine::Sqlite).isEmpty(),
                  c.sqliteOneStatement && ReadClientText(text, ClientEngine::Sqlite).balanced);
        EXPECT_EQ(SingleStatementRefusal(text, ClientEngine::Postgres).isEmpty(),
                  c.postgresOneStatement && ReadClientText(text, ClientEngine::Postgres).balanced);
        // A condition counts as accepted only if both engines accept it. "select [a;b] from t" is
        // one statement on SQLite but is split at the semicolon on PostgreSQL, so its flag is
        // false; "select 1;" is a fine statement but no condition, because of the closing
        // semicolon.
        EXPECT_EQ(ConditionRefusal(text, ClientEngine::Sqlite).isEmpty() && ConditionRefusal(text, ClientEngine::Postgres).isEmpty(),
                  c.condition);
    }
}

TEST(ClientText, ForbiddenFunctionsOnPostgres)
{
    // Each text is a single statement, so a refusal has to come from the function it calls. The
    // spellings vary on purpose: bare, quoted, schema-qualified, and inside a WHERE clause instead
    // of the select list.
    for (const char* text : {"select set_config('role', 'none', true)", "select \"set_config\"('role','x',true)",
                             "select pg_catalog.query_to_xml('select 1', true, false, '')",
                             "select * from t where lo_import('/etc/passwd') > 0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SingleStatementRefusal(QString::fromUtf8(text), ClientEngine::Postgres).isEmpty());
    }
    // The counterpart of the loop above: ordinary calls such as upper and count must still pass,
    // or a check that refused every function would go unnoticed.
    EXPECT_TRUE(SingleStatementRefusal(QStringLiteral("select upper(Name), count(*) from t group by 1"),
                                       ClientEngine::Postgres)
                    .isEmpty());
}

TEST(ClientText, ScriptTargets)
{
    // When known is false, the action and table of the row are never compared, because the loop
    // reads them only if a target came back.
    struct TargetCase {
        const char* text;
        bool known;
        WriteAction action;
        const char* table;
    };
    // Names come back without their quoting, so [Cards] gives Cards. Creating an index counts as
    // altering its table. Statements that read other data, name two tables, qualify the name with
    // a schema or change the owner must give no target at all.
    const TargetCase cases[] = {
        {"INSERT INTO Cards (a) VALUES (1)", true, WriteAction::Insert, "Cards"},
        {"update [Cards] set a = 1", true, WriteAction::Update, "Cards"},
        {"DELETE FROM \"secLog\"", true, WriteAction::Delete, "secLog"},
        {"CREATE TABLE Extra (x integer)", true, WriteAction::CreateTable, "Extra"},
        {"CREATE TABLE Leak AS SELECT * FROM secUsers", false, WriteAction::CreateTable, ""},
        {"ALTER TABLE Cards ADD y integer", true, WriteAction::AlterTable, "Cards"},
        {"ALTER TABLE Cards OWNER TO prismara_client", false, WriteAction::AlterTable, ""},
        {"DROP TABLE IF EXISTS Extra", true, WriteAction::DropTable, "Extra"},
        {"DROP TABLE a, b", false, WriteAction::DropTable, ""},
        {"CREATE UNIQUE INDEX k ON Cards (a)", true, WriteAction::AlterTable, "Cards"},
        {"UPDATE public.secusers SET features = 1", false, WriteAction::Update, ""},
        {"CREATE VIEW v AS SELECT 1", false, WriteAction::CreateTable, ""},
        {"WITH d AS (DELETE FROM secLog) SELECT 1", false, WriteAction::Delete, ""},
        {"SELECT 1", false, WriteAction::Insert, ""},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto target = ScriptStatementTarget(QString::fromUtf8(c.text));
        // A fatal check: the first row that disagrees ends the test and the later rows do not run.
        ASSERT_EQ(target.has_value(), c.known);
        if (target) {
            EXPECT_EQ(target->action, c.action);
            EXPECT_EQ(target->table, QString::fromUtf8(c.table));
        }
    }
}

} // namespace
