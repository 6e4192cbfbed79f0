// The table picker's rules: the typed filter as plain text, the server's list
// of existing tables, and that list served by the real server of each engine.
#include "client/session/pickers/TableChoice.h"
#include "tests/client/session/MethodServerFixture.h"

#include <gtest/gtest.h>

namespace prismara {
namespace {

// The filter is trimmed, so blanks alone show everything. The SQL wildcards stand for themselves:
// "%" finds "Emp%Cards" but not "Employees", and "p_C" does not find "EmpXCards". A quote is an
// ordinary character too.
TEST(TableChoice, FilterIsPlainTextInAnyLetterCase)
{
    const struct { const char *name, *filter; bool shown; } cases[] = {
        {"Employees", "", true},       {"Employees", "   ", true},   {"Employees", "PLOY", true},
        {"Employees", " emp ", true},  {"Employees", "x", false},    {"Employees", "%", false},
        {"Emp%Cards", "%", true},      {"Emp_Cards", "_", true},     {"EmpXCards", "p_C", false},
        {"O'Neil", "'", true},         {"O'Neil", "o'n", true},      {"Students", "'", false},
        {"Students", "%s%", false},    {"طلاب", "طل", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableNameMatches(QString::fromUtf8(c.name), QString::fromUtf8(c.filter)), c.shown)
            << c.name << " / " << c.filter;
}

TEST(TableChoice, ExistingTablesIgnoreLetterCase)
{
    // Both line endings are accepted and the blank line adds no name, which leaves three.
    const QSet<QString> existing = ParseExistingTables(QStringLiteral("Employees\r\nstudents\n\r\nCARDS"));
    EXPECT_EQ(existing.size(), 3);
    EXPECT_TRUE(IsExistingTable(existing, QStringLiteral("employees")));
    EXPECT_TRUE(IsExistingTable(existing, QStringLiteral("Students")));
    EXPECT_TRUE(IsExistingTable(existing, QStringLiteral("Cards")));
    EXPECT_FALSE(IsExistingTable(existing, QStringLiteral("Dropped")));
    EXPECT_TRUE(ParseExistingTables(QString()).isEmpty());
}

// Gives the suite its own name; the server and login come from the base.
class ExistingTables : public testing::MethodServerFixture {};

TEST_P(ExistingTables, OneCallListsTheListedTablesThatExist)
{
    loginWithAllRights();
    // The database may already list tables of its own, so only the difference made by the
    // statements below is compared.
    const QSet<QString> before = ParseExistingTables(admin_->ListExistingTables());
    // Visitors is created and listed, Dropped is listed without being created, and Guests is
    // listed in other letters than it was created with.
    sql(QStringLiteral("Create Table Visitors (AutoNo integer);"
                       "Create Table Guests (AutoNo integer);"
                       "Insert Into Table_List (Table_id, Table_Name) Values (101, 'Visitors');"
                       "Insert Into Table_List (Table_id, Table_Name) Values (102, 'Dropped');"
                       "Insert Into Table_List (Table_id, Table_Name) Values (103, 'GUESTS')"));
    const QSet<QString> existing = ParseExistingTables(admin_->ListExistingTables());
    // The parsed set holds lower-case names, so GUESTS and Visitors must be compared in that form.
    EXPECT_EQ(existing - before, (QSet<QString>{QStringLiteral("visitors"), QStringLiteral("guests")}));
    EXPECT_FALSE(IsExistingTable(existing, QStringLiteral("Dropped")));
    // Tables that exist but are not listed stay out of the answer.
    EXPECT_FALSE(IsExistingTable(existing, QStringLiteral("secUsers")));
}

// Both engines matter here because PostgreSQL folds unquoted table names to lower case while
// SQLite keeps them as written.
INSTANTIATE_TEST_SUITE_P(Engines, ExistingTables, ::testing::Values(testing::TestEngine::Sqlite,
                                                                    testing::TestEngine::Postgres),
                         testing::EngineParamName);

} // namespace
} // namespace prismara
