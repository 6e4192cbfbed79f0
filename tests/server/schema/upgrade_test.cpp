/*
 * Runs the schema upgrade against databases of different ages on SQLite and PostgreSQL. A test
 * prepares a database through conn_, either from the old script below or from the current one with
 * an older version number, and then calls RunUpgrade with a connection text for the same database.
 * The version stored in setting 1 decides which steps run. Results are read back through conn_, by
 * comparing table and column names, and from the log file.
 */
#include "server/schema/Upgrade.h"

#include "framework/core/AppPaths.h"
#include "server/datasource/ConnectionSettings.h"
#include "server/schema/CreationScripts.h"
#include "tests/support/pg/ConnectionFixture.h"

#include <QFile>
#include <QFileInfo>
#include <map>

using namespace prismara;
using namespace prismara::testing;

namespace {

// A database as the first released version left it: no data rights, no
// card designs or lists, no settings per user or department.
const char kVersion101[] = R"(
CREATE TABLE secUsers (User_id integer NOT NULL, Parent_id integer DEFAULT 0, User_name varchar(50) NOT NULL,
  User_pass varchar(30), Features integer DEFAULT 4095, Expires Tinyint DEFAULT 0, Expire_date integer DEFAULT 0,
  Expired Tinyint DEFAULT 0, Phone varchar(15), Email varchar(128));
CREATE UNIQUE INDEX secUsers_K0 ON secUsers (User_id);
CREATE TABLE secLog (Log_date integer NOT NULL, Log_time integer NOT NULL, User_id integer NOT NULL,
  Op_security integer DEFAULT 0, OP_Remarks varchar(100));
CREATE UNIQUE INDEX secLog_K0 ON secLog (Log_date, Log_time, User_id);
CREATE TABLE Settings (Setting_id integer NOT NULL PRIMARY KEY, Setting_name varchar(50), Setting_value varchar(128));
CREATE TABLE Table_List (Table_id smallint NOT NULL, Table_Name varchar(50), Table_Display_Name varchar(50),
  Mig_SQL_Query Text, Report_Name varchar(50));
INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES (1, 0, 'Admins', '', 4095);
INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES (2, 1, 'ali', 'ABCD', 4095);
INSERT INTO secLog (Log_date, Log_time, User_id, Op_security, OP_Remarks) VALUES (20100101, 9050725, 2, 32, 'old');
INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', '1.0.1')
)";

class Upgrade : public ConnectionFixture {
protected:
    // Leads to the same database that conn_ has open, so what RunUpgrade does there can be seen
    // through conn_.
    QString connectionText() const { return BuildConnectionText(TestConnectionParams(*database_)); }
    int engine() const { return isPostgres() ? EnginePostgres : EngineSqliteFile; }
    void createCurrent() { run(GetCreationScript(engine())); }
    // Changes only the stored number and leaves the tables alone, which lets a current database
    // pass for an older one.
    void setVersion(const QString& v) { conn_->WriteSetting(1, "Version", v); }
    // The text none tells a missing version row from any real version.
    QString version() { return conn_->ReadSetting(1, "none").toString(); }
    // Returns an empty string while there is no log file, so a test can ask for the log before
    // anything was written.
    QString logText()
    {
        QFile log(LogFileName());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // Table name -> its column names, all lower case and sorted.
    static std::map<QString, QStringList> Schema(Tx11AdoConnection& conn)
    {
        // Sorting matters because a column added by an upgrade comes last in its table, while the
        // creation script may have it in the middle. Lower case evens out the engines' spelling of
        // names.
        std::map<QString, QStringList> schema;
        for (const QString& table : conn.GetTableNames()) {
            QStringList columns;
            for (const QString& c : conn.GetFieldNames(table))
                columns << c.toLower();
            columns.sort();
            // Only names are kept, so a difference in column type, default or index does not show
            // in the comparison.
            schema[table.toLower()] = columns;
        }
        return schema;
    }
    // Builds the reference in a second database from the creation script, so an upgraded database
    // is measured against what a new installation gets.
    std::map<QString, QStringList> currentSchema()
    {
        TestDatabase fresh(GetParam());
        Tx11AdoConnection conn(BuildConnectionText(TestConnectionParams(fresh)));
        conn.Open();
        // An expectation does not end the function: if the script fails, the test is marked as
        // failed and the schema is still returned.
        EXPECT_TRUE(conn.ExecuteScript(GetCreationScript(engine())));
        auto schema = Schema(conn);
        conn.Close();
        return schema;
    }
};

TEST_P(Upgrade, FromTheFirstVersionToTheCurrentSchema)
{
    run(QString::fromLatin1(kVersion101));
    RunUpgrade(connectionText());

    EXPECT_EQ(version(), u"1.0.63");
    // A column added to the creation script without a matching upgrade step makes this comparison
    // fail.
    EXPECT_EQ(Schema(*conn_), currentSchema());
    EXPECT_TRUE(logText().contains(u"ShowMsg: Program upgrade completed to Version:1.0.63"));

    // Users from before keep every data right; new rows start with none.
    EXPECT_EQ(conn_->GetValue("secUsers", "Op_Table", "User_id = 2").toInt(), 4095);
    run("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (3, 1, 'new')");
    EXPECT_EQ(conn_->GetValue("secUsers", "Op_Table", "User_id = 3").toInt(), 0);
    // The log row from the old script had no Table_ID; it must read as 0 after the upgrade.
    EXPECT_EQ(conn_->GetValue("secLog", "Table_ID", "User_id = 2").toInt(), 0);

    // The tables that came later, with their rows.
    EXPECT_EQ(conn_->GetValue("Table_List", "Table_Name", "Table_id = 1000").toString(), u"Employees");
    EXPECT_TRUE(conn_->GetValue("Table_List", "CustomSQL", "Table_id = 1000").toString().contains(u"ContracttypeE"));
    EXPECT_EQ(conn_->GetCount("List_Names", "1=1"), 7);
    // The same 31 rows that the creation script seeds, so both ways lead to equally filled lists.
    EXPECT_EQ(conn_->GetCount("Lists", "1=1"), 31);
    EXPECT_EQ(conn_->GetCount("Clock_Types", "1=1"), 9);
    EXPECT_EQ(conn_->GetValue("Settings", "Dept_ID", "Setting_id = 1").toInt(), 0);

    // A second run finds the database current and does nothing.
    const QString before = logText();
    // Comparing the whole log shows that not even a completion message is added for a database
    // that is already current.
    RunUpgrade(connectionText());
    EXPECT_EQ(logText(), before);
}

TEST_P(Upgrade, RepeatingStepsChangesNothing)
{
    createCurrent();
    const auto schema = Schema(*conn_);
    // The tables are already current while the version claims otherwise, so the steps from these
    // versions on meet columns and tables that exist and must pass over them.
    for (const char* from : {"1.0.6", "1.0.20", "1.0.24", "1.0.29", "1.0.31"}) {
        setVersion(QString::fromLatin1(from));
        RunUpgrade(connectionText());
        EXPECT_EQ(version(), u"1.0.63") << from;
        EXPECT_EQ(Schema(*conn_), schema) << from;
    }
    // Nine as in a new database: repeating the steps has not added the rows again.
    EXPECT_EQ(conn_->GetCount("Clock_Types", "1=1"), 9);
}

TEST_P(Upgrade, AddsTheSecondBackgroundOnce)
{
    createCurrent();
    // Dropping the column and setting 1.0.44 recreates the state before that step, so the column
    // can only be back if the step added it.
    run("ALTER TABLE Table_Reports DROP COLUMN Background2");
    setVersion("1.0.44");
    RunUpgrade(connectionText());
    EXPECT_TRUE(FieldExists(*conn_, "Table_Reports", "Background2"));
    EXPECT_EQ(version(), u"1.0.63");
}

TEST_P(Upgrade, RecentVersionsOnlyGetTheVersion)
{
    createCurrent();
    // Unlike a run on a current database, this one still stores the new version and logs that it
    // completed.
    setVersion("1.0.59");
    RunUpgrade(connectionText());
    EXPECT_EQ(version(), u"1.0.63");
    EXPECT_TRUE(logText().contains(u"Program upgrade completed to Version:1.0.63"));
}

TEST_P(Upgrade, NoVersionRowCountsAsCurrent)
{
    createCurrent();
    // The creation script leaves Settings empty, so there is no version to start from. The current
    // number is stored without running or logging an upgrade.
    RunUpgrade(connectionText());
    EXPECT_EQ(conn_->GetValue("Settings", "Setting_value", "Setting_id = 1").toString(), u"1.0.63");
    EXPECT_FALSE(logText().contains(u"Program upgrade"));
}

TEST_P(Upgrade, AFailingStepStopsWithTheVersionReached)
{
    createCurrent();
    setVersion("1.0.4");  // CustomSQL is there already: the step must fail
    // A try block is used instead of EXPECT_THROW because the message and the version inside the
    // error are checked too. FAIL ends the test if nothing is thrown.
    try {
        RunUpgrade(connectionText());
        FAIL() << "no error";
    } catch (const UpgradeError& e) {
        EXPECT_TRUE(e.message().startsWith(u"1.0.4:")) << e.message().toStdString();
        EXPECT_EQ(e.versionReached(), u"1.0.4");
    }
    // The stored number stays at the step that failed, so a later run starts there again instead
    // of skipping it.
    EXPECT_EQ(version(), u"1.0.4");
    EXPECT_FALSE(logText().contains(u"completed"));
}

TEST_P(Upgrade, ADatabaseThatDoesNotOpenIsLeftAlone)
{
    // Only this copy of the parameters is changed; conn_ stays on the real database for the
    // comparison at the end.
    ConnectionParams p = TestConnectionParams(*database_);
    if (isPostgres())
        p.database = QStringLiteral("no_such_database_here");
    else
        p.database = appDir_.filePath("missing/folder/x.db");
    const auto before = Schema(*conn_);
    // A database that cannot be opened is passed over quietly, whereas a step that fails throws
    // UpgradeError.
    EXPECT_NO_THROW(RunUpgrade(BuildConnectionText(p)));
    // Nothing made, nothing run, nothing said.
    if (!isPostgres())
        EXPECT_FALSE(QFileInfo::exists(appDir_.filePath("missing")));
    EXPECT_FALSE(logText().contains(u"Program upgrade"));
    EXPECT_EQ(Schema(*conn_), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, Upgrade, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineParamName);

} // namespace
