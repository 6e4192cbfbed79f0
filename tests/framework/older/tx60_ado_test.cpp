/*
 * Exercises the older ADO-style connection, security and data set classes against a real SQLite
 * file built afresh for each test in a temporary program folder. The base fixture creates the
 * rights tables and sample rows, then names app.db on the connection without opening it, so a test
 * can choose when to connect. The derived fixture adds a form and an open data set over Items.
 * Message boxes go to a recorder, which lets tests compare exact texts and script the answers,
 * while refusals surface as EAbortSilent. Row counts are cross-checked with raw SQL on the same
 * connection.
 */
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/ui/SilentAbort.h"
#include "framework/older/Tx60ADODataSet.h"
#include "framework/older/Tx60AdoConnection.h"
#include "framework/older/Tx60AdoSecurity.h"
#include "tests/framework/older/Q60BoxRecorder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prismara {
namespace {

// A program folder with Data/app.db holding the rights tables and two data tables.
class Tx60AdoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        SetAppFolderForTesting(home_.path());
        // SQLite creates a missing database file but not a missing folder, so Data has to exist
        // before the open below.
        QDir(home_.path()).mkpath("Data");
        {
            // The inner block ends the lives of db and q before removeDatabase(); Qt expects no
            // open handle or query to remain when a connection name is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tx60-setup");
            db.setDatabaseName(home_.path() + "/Data/app.db");
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // The SQLite driver runs one statement per exec(), hence the list. The doubled quote
            // stores O'Brien, a code that Items and Orders share and that breaks any SQL it is
            // pasted into.
            for (const char* sql : {
                     "create table sec_Functions (Func_id integer, Func_type integer, Desc_a text, Desc_e text, Form text)",
                     "create table sec_Users (User_id integer, User_name text)",
                     "insert into sec_Users values (0, 'nobody'), (1, 'admin'), (2, 'clerk')",
                     "create table sec_Perm (User_id integer, Func_id integer, P_Open boolean, P_Add boolean,"
                     " P_Edit boolean, P_Delete boolean)",
                     "create table Items (Id integer primary key, Code text, Name text, Posted boolean, Photo blob)",
                     "insert into Items (Code, Name, Posted) values ('O''Brien', 'quoted', 0), ('B', 'free', 0),"
                     " ('C', 'posted', 1)",
                     "create table Orders (Id integer primary key, Code text)",
                     "insert into Orders (Code) values ('O''Brien')",
                 })
                ASSERT_TRUE(q.exec(sql)) << sql;
        }
        QSqlDatabase::removeDatabase("tx60-setup");
        conn_.setObjectName("Conn");
        conn_._DatabaseFile = "app.db";
    }
    void TearDown() override { SetAppFolderForTesting(QString()); }

    // Reads the first column of the first row, which suits the count(*) queries used here. A
    // failing statement is reported with its SQL but does not stop the test; the value then reads
    // as 0.
    int Rows(const QString& sql)
    {
        QSqlQuery q(conn_.Database());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0).toInt();
    }

    // Declared first and so destroyed last: conn_ is gone before the folder with its database file
    // is removed.
    QTemporaryDir home_;
    test::Q60BoxRecorder boxes_;
    Tx60AdoConnection conn_;
};

// CountSql() quotes table and column names and gives an empty string for names it does not accept.
// The where text goes in as written, so values belong in the bound list: Code=? with O'Brien
// counts 1 of the 3 rows.
TEST_F(Tx60AdoTest, CountStatementKeepsItsShapeWithQuotedNames)
{
    const struct { const char* table; const char* counted; const char* where; const char* sql; } cases[] = {
        {"Items", "*", "A=1", "Select Count (*) As The_Total_Count From \"Items\" Where (A=1);"},
        {"Items", "Code", "", "Select Count (\"Code\") As The_Total_Count From \"Items\";"},
        {"Items; drop table Items", "*", "", ""},
        {"Items", "Code) From Items; --", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(conn_.CountSql(c.table, c.counted, c.where), c.sql) << c.table;

    ASSERT_TRUE(conn_.Connect());
    EXPECT_EQ(conn_.CountRecords("Items", "*", "Code=?", {"O'Brien"}), 1);
    EXPECT_EQ(conn_.CountRecords("Items", "*"), 3);
    EXPECT_EQ(conn_.CountRecords("Items; drop table Items", "*"), 0);
    // A count of 0 could also mean an empty table; LastQueryOk() tells the refusal apart.
    EXPECT_FALSE(conn_.LastQueryOk());
    EXPECT_EQ(Rows("select count(*) from Items"), 3);
}

TEST_F(Tx60AdoTest, LocatesTheDatabaseFileAndRemembersItsFolder)
{
    int asked = 0;
    // The chooser is static, shared by all connections, and these lambdas capture locals by
    // reference, so the previous one is put back when the test is done. An empty answer stands for
    // a cancelled choice.
    auto previous = Tx60AdoConnection::SetFileChooser([&](const QString&, const QString&) {
        ++asked;
        return QString();
    });
    EXPECT_TRUE(conn_.LocateDatabaseFile());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(conn_.DataFolder(), AppFolder() + "Data/");
    EXPECT_EQ(ReadIniSetting("App", "Data path", {}).toString(), AppFolder() + "Data/");

    // The remembered folder has no moved.db, so this is the first time the chooser is needed.
    conn_._DatabaseFile = "moved.db";
    EXPECT_FALSE(conn_.Connect()); // the chooser was cancelled
    EXPECT_EQ(asked, 1);

    const QString elsewhere = home_.path() + "/Elsewhere/";
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::copy(home_.path() + "/Data/app.db", elsewhere + "moved.db"));
    // The second argument is the wanted file name and the answer is a full path. The connection
    // then stores the folder part, trailing slash included, in place of the old setting.
    Tx60AdoConnection::SetFileChooser([&](const QString&, const QString& name) { return elsewhere + name; });
    EXPECT_TRUE(conn_.Connect());
    EXPECT_EQ(ReadIniSetting("App", "Data path", {}).toString(), elsewhere);
    Tx60AdoConnection::SetFileChooser(previous);
}

// Connecting registers the security object: its form's name goes into sec_Functions, and each user
// but number 0 gets a sec_Perm row. Those rows start out granted, which is why user 2 can still
// add and edit after losing only P_Delete. Until LoadRights() succeeds, nothing is allowed.
TEST_F(Tx60AdoTest, RightsAreDeniedUntilAPermissionRowGrantsThem)
{
    QObject form;
    form.setObjectName("FormItems");
    Tx60AdoSecurity sec(&form);
    sec.Func_id = 7;
    sec.setDesc_e("Items");
    EXPECT_FALSE(sec.CanAdd() || sec.CanEdit() || sec.CanDelete());
    EXPECT_FALSE(sec.LoadRights(1)); // no connection yet

    sec.setConnection(&conn_);
    ASSERT_TRUE(conn_.Connect()); // registers function 7 for users 1 and 2
    EXPECT_EQ(Rows("select count(*) from sec_Functions where Func_id=7 and Form='FormItems'"), 1);
    EXPECT_EQ(Rows("select count(*) from sec_Perm where Func_id=7"), 2);

    EXPECT_FALSE(sec.LoadRights(99)); // an unknown user gets nothing
    EXPECT_FALSE(sec.CanAdd() || sec.CanEdit() || sec.CanDelete());

    QSqlQuery(conn_.Database()).exec("update sec_Perm set P_Delete=0 where User_id=2");
    EXPECT_TRUE(sec.LoadRights(2));
    EXPECT_TRUE(sec.CanAdd() && sec.CanEdit());
    EXPECT_FALSE(sec.CanDelete());

    conn_.Close();
    ASSERT_TRUE(conn_.Connect()); // already registered: nothing added twice
    EXPECT_EQ(Rows("select count(*) from sec_Perm where Func_id=7"), 2);
}

class Tx60DataSetTest : public Tx60AdoTest {
protected:
    // The base SetUp() has to run first, since it creates the file and names it on conn_.
    // Connect() is not called here: the connection comes up by way of the data set.
    void SetUp() override
    {
        Tx60AdoTest::SetUp();
        form_.setObjectName("FormItems");
        ds_ = new Tx60ADODataSet(&form_);
        ds_->setObjectName("DsItems");
        ds_->setConnection(&conn_);
        ds_->setTableName("Items");
        ASSERT_TRUE(ds_->Open());
    }
    // Leaves the data set on the first record with this code. FAIL() returns from this helper
    // only, so after a miss the test carries on past the last record.
    void GoTo(const QString& code)
    {
        for (ds_->First(); !ds_->Eof(); ds_->Next())
            if (ds_->FieldValue("Code").toString() == code) return;
        FAIL() << code.toStdString();
    }

    QObject form_;
    Tx60ADODataSet* ds_ = nullptr;
};

TEST_F(Tx60DataSetTest, SwitchesAndRightsRefuseSilently)
{
    ds_->_AllowDel = false;
    EXPECT_THROW(ds_->Delete(), EAbortSilent);
    Tx60AdoSecurity sec;
    // A fresh security object denies everything, so turning _AllowDel back on is not enough: the
    // switch and the right must both allow the delete.
    ds_->_Security = &sec;
    ds_->_AllowDel = true;
    EXPECT_THROW(ds_->Delete(), EAbortSilent); // rights never loaded
    EXPECT_THROW(ds_->Insert(), EAbortSilent);
    EXPECT_EQ(ds_->RecordCount(), 3);
    EXPECT_TRUE(boxes_.boxes.isEmpty());
}

TEST_F(Tx60DataSetTest, PostedRecordRefusesEditWithTheBuiltInText)
{
    // The flag is read from the current record: C holds 1 and is refused, B holds 0 and can be
    // edited and posted.
    ds_->_PostedField = "Posted";
    GoTo("C");
    EXPECT_THROW(ds_->Edit(), EAbortSilent);
    EXPECT_EQ(boxes_.texts(), QStringList({"Can't edit or delete record because it is posted."}));
    GoTo("B");
    ds_->Edit();
    ds_->SetFieldValue("Name", "renamed");
    EXPECT_TRUE(ds_->Post());
    EXPECT_EQ(Rows("select count(*) from Items where Name='renamed'"), 1);
}

TEST_F(Tx60DataSetTest, ReferringDataBlocksDeleteAndQuotesAreBound)
{
    ds_->_CheckMode = Tx60ADODataSet::cm_Delete;
    // The record's Code is looked up in Orders.Code. Orders holds only O'Brien, so that item is
    // blocked, while B has no match and goes without a question.
    ds_->_CheckTable = "Orders.Code";
    ds_->_CheckFields = "Code";
    ds_->_CheckSQL = "Select 1";
    GoTo("O'Brien");
    EXPECT_THROW(ds_->Delete(), EAbortSilent);
    EXPECT_EQ(boxes_.texts(), QStringList({"Can't edit or delete current record because there is related data exists."}));
    GoTo("B");
    ds_->Delete(); // nothing refers to it, no question asked
    // Still the one box from the refused delete above.
    EXPECT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(Rows("select count(*) from Items"), 2);
}

// Each case makes the referring check impossible in a different way. The data set then falls back
// on asking the user; the answer is no, so Delete() aborts and all 3 rows stay. _ConfirmFieldE
// picks the field shown in the question: Name of record B is "free".
TEST_F(Tx60DataSetTest, DeleteAsksWhenTheReferringCheckCannotBeMade)
{
    ds_->_CheckMode = Tx60ADODataSet::cm_All;
    ds_->_CheckTable = "Orders";
    ds_->_ConfirmFieldE = "Name";
    const struct { const char* fields; const char* sql; QString complaint; } cases[] = {
        {"Code", "", "FormItems.DsItems.CheckSQL : not specified !."},
        {"", "Select 1", "FormItems.DsItems.CheckFields : not specified !."},
        {";;", "Select 1", "FormItems.DsItems.CheckFields : incorrect fields."},
        {"Photo", "Select 1", "Orders.Photo : unhandled field data type."},
        {"Code", "Select * From NoSuchTable", {}}, // the count itself fails
    };
    for (const auto& c : cases) {
        ds_->_CheckFields = c.fields;
        ds_->_CheckSQL = c.sql;
        GoTo("B");
        // Cleared for each case so that front() is its complaint and back() its question.
        boxes_.boxes.clear();
        boxes_.answer(false);
        EXPECT_THROW(ds_->Delete(), EAbortSilent) << c.fields;
        // A failed count also shows a box before the question, but its text is not compared.
        ASSERT_GE(boxes_.boxes.size(), 2) << c.fields;
        if (!c.complaint.isEmpty()) {
            EXPECT_EQ(boxes_.boxes.front().text, c.complaint);
        }
        EXPECT_EQ(boxes_.boxes.back().text, "Current record will be deleted: free\nAre you sure ?");
        EXPECT_EQ(Rows("select count(*) from Items"), 3);
    }
    // The settings of the last case still apply, so the check fails again and the delete hangs on
    // the yes alone.
    boxes_.answer(true);
    GoTo("B");
    ds_->Delete();
    EXPECT_EQ(Rows("select count(*) from Items"), 2);
}

} // namespace
} // namespace prismara
