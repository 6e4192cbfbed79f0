/*
 * Checks what a new database contains on both engines, from the creation script to the rows added
 * at first run. StripSqlComments and GetCreationScript are tested on their own text; the
 * NewDatabase tests then run the script on a real database and read the rows back.
 * InitialUsersAndSettings needs the script to have run first, because it fills tables that the
 * script creates and leaves empty.
 */
#include "server/schema/CreationScripts.h"
#include "server/schema/FirstAdministrator.h"
#include "server/security/PasswordHash.h"

#include "framework/data/Tx11AdoDataSet.h"
#include "server/datasource/ConnectionSettings.h"
#include "tests/support/pg/ConnectionFixture.h"

#include <QSqlQuery>

using namespace prismara;
using namespace prismara::testing;

TEST(StripSqlComments, RemovesBothCommentForms)
{
    // A line comment ends before its line break, which stays, also as \r\n. A block comment takes
    // the breaks inside it along, and one that is never closed removes everything to the end of
    // the text.
    struct Case {
        const char* text;
        const char* stripped;
    } cases[] = {
        {"a int, // remark\nb int", "a int, \nb int"},
        {"x /* one\ntwo */y", "x y"},
        {"last // no line end", "last "},
        {"a // r1\r\nb // r2", "a \r\nb "},
        {"/* open to the end", ""},
        {"keep 'text'", "keep 'text'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripSqlComments(QString::fromUtf8(c.text)), QString::fromUtf8(c.stripped)) << c.text;
}

TEST(CreationScript, ComesFromTheResourcesWithoutComments)
{
    // 1 and 2 are the engine numbers; the checks after the loop show that 1 gets the BLOB script
    // and 2 the bytea one.
    for (int engine : {1, 2}) {
        const QString script = GetCreationScript(engine);
        EXPECT_TRUE(script.contains(u"CREATE TABLE secUsers")) << engine;
        // This also means that no text value in the script may contain two slashes in a row.
        EXPECT_FALSE(script.contains(u"//")) << engine;
        EXPECT_FALSE(script.contains(u"/*")) << engine;
    }
    EXPECT_TRUE(GetCreationScript(2).contains(u"bytea"));
    EXPECT_TRUE(GetCreationScript(1).contains(u"BLOB"));
}

TEST(FirstAdministrator, DefaultsWhenTheIniFileSaysNothing)
{
    QTemporaryDir dir;
    SetAppFolderForTesting(dir.path());
    const FirstAdministrator admin = ReadFirstAdministrator();
    EXPECT_EQ(admin.userName, u"Admin");
    EXPECT_EQ(admin.groupName, QStringLiteral("Administrators المديرين"));
    EXPECT_EQ(admin.password, u"123");
    // The temporary folder is deleted when the test ends, so the application folder is set back
    // first.
    SetAppFolderForTesting({});
}

class NewDatabase : public ConnectionFixture {
protected:
    void create()
    {
        run(GetCreationScript(isPostgres() ? EnginePostgres : EngineSqliteFile));
    }
    // The default condition 1=1 is true for each row, so leaving it out counts the whole table.
    int count(const QString& table, const QString& where = QStringLiteral("1=1"))
    {
        return conn_->GetCount(table, where);
    }
};

TEST_P(NewDatabase, HoldsExactlyTheSeedRows)
{
    create();
    EXPECT_EQ(count("List_Names"), 7);
    // One term for each list that has rows, 31 in total. There are seven list names but six terms,
    // because list 6 starts empty.
    EXPECT_EQ(count("Lists"), 12 + 4 + 6 + 2 + 2 + 5);
    EXPECT_EQ(count("Lists", "List_Id = 6"), 0);
    EXPECT_EQ(count("Lists", "List_Id = 1 AND Can_Edit = 0 AND Can_Del = 1"), 12);
    EXPECT_EQ(count("Clock_Types"), 9);
    EXPECT_EQ(count("Table_List"), 1);
    EXPECT_EQ(conn_->GetValue("Table_List", "Table_Name", "Table_id = 1").toString(), u"Employees");
    for (const char* empty : {"secUsers", "secLog", "Settings", "Table_Reports", "ValueLists", "ValueListsD",
                              "Clock_Config", "Clocks", "Employees"})
        EXPECT_EQ(count(QString::fromLatin1(empty)), 0) << empty;
    EXPECT_EQ(conn_->GetValue("Clock_Types", "Type_Name", "Type_ID = 8").toString(), u"Suprema(VIGILANCE)");
    EXPECT_EQ(conn_->GetValue("List_Names", "Name_a", "List_Id = 3").toString(), QStringLiteral("الجنسبة"));

    // The built-in table's query runs and sees the list names.
    run("INSERT INTO Employees (Emp_id, Name_e, Religion, Job_id) VALUES (5, 'Sara', 1, 2)");
    // The query is read from the database and run as stored, so a mistake in the seeded text shows
    // up here. The ids 1 and 2 inserted above must come back as names.
    const QString customSql = conn_->GetValue("Table_List", "CustomSQL", "Table_id = 1").toString();
    auto ds = conn_->OpenDataSet(customSql, true);
    ASSERT_TRUE(ds) << conn_->LastError().toStdString();
    EXPECT_EQ(ds->value(QStringLiteral("ReligionE")).toString(), u"Moslem");
    EXPECT_EQ(ds->value(QStringLiteral("JobsE")).toString(), u"Manager");
}

TEST_P(NewDatabase, NewUserRowsStartWithoutRights)
{
    create();
    // Features and Op_Table are left out on purpose, so the values read below come from the column
    // defaults.
    run("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (9, 1, 'plain')");
    EXPECT_EQ(conn_->GetValue("secUsers", "Features", "User_id = 9").toInt(), 0);
    EXPECT_EQ(conn_->GetValue("secUsers", "Op_Table", "User_id = 9").toInt(), 0);
}

TEST_P(NewDatabase, FirstRunAddsGroupAdministratorAndSettings)
{
    create();
    // The apostrophes would end an SQL text value early if the names were pasted into the
    // statement as they are.
    InitialUsersAndSettings(*conn_, QStringLiteral("O'Brien's group"), QStringLiteral("D'Arcy"), QStringLiteral("s3cret"));
    EXPECT_EQ(count("secUsers"), 2);
    EXPECT_EQ(conn_->GetValue("secUsers", "User_name", "User_id = 1").toString(), u"O'Brien's group");
    // Groups and users share one table: the group is row 1, and the administrator, row 2, points
    // to it through Parent_id.
    EXPECT_EQ(conn_->GetValue("secUsers", "Parent_id", "User_id = 2").toInt(), 1);
    for (int id : {1, 2}) {
        const QString where = QStringLiteral("User_id = %1").arg(id);
        // 4095 is 2^12 - 1, twelve bits all set. Both rows need it, since the column default is 0.
        EXPECT_EQ(conn_->GetValue("secUsers", "Features", where).toInt(), 4095);
        EXPECT_EQ(conn_->GetValue("secUsers", "Op_Table", where).toInt(), 4095);
    }
    const QString stored = conn_->GetValue("secUsers", "User_pass", "User_id = 2").toString();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_EQ(VerifyPassword("s3cret", stored), PasswordCheck::Right);

    // The second argument is the value returned when the setting is missing. Each one differs from
    // the expected result, for example 10 against 1, so a missing row cannot pass.
    EXPECT_EQ(conn_->ReadSetting(1, "").toString(), u"1.0.63");
    EXPECT_EQ(conn_->ReadSetting(5, 10).toInt(), 1);
    EXPECT_EQ(conn_->ReadSetting(6, "x").toString(), u"0");
    EXPECT_EQ(conn_->ReadSetting(3, true).toString(), u"False");
    EXPECT_TRUE(conn_->ReadSetting(4, "").toString().endsWith(u"BackUp/"));
    EXPECT_EQ(count("Settings"), 5);

    // A second run clashes on the keys and keeps nothing new.
    EXPECT_THROW(InitialUsersAndSettings(*conn_, "g", "u", "p"), sql::SqlError);
    // Still two rows: the failed run left no part of its group or user behind.
    EXPECT_EQ(count("secUsers"), 2);
}

// TEST_P bodies run only through this line, once for each engine listed.
INSTANTIATE_TEST_SUITE_P(Engines, NewDatabase, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);
