/*
 * Runs the database connection against both SQLite and PostgreSQL, so that the same calls give the
 * same answers on either engine. Each test creates its own tables through the fixture, then checks
 * single-value queries, next ids, scripts, settings rows and the catalogue. Two ways of failing
 * run through the tests: value queries and single statements throw, while scripts return false and
 * leave the reason in the last error. Connections and last errors belong to the calling thread,
 * and the threading tests share one connection object to prove it. Failed statements also end up
 * in a daily log file.
 */
#include "framework/data/SqlErrorLog.h"
#include "framework/data/Tx11AdoDataSet.h"
#include "tests/support/pg/ConnectionFixture.h"

#include <QFile>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QThread>
#include <atomic>

using namespace prismara;
using namespace prismara::testing;
using sql::SqlError;

namespace {

// It adds nothing to the fixture; a type of its own gives these tests a suite name that can be
// instantiated per engine.
class ConnectionTest : public ConnectionFixture {};

TEST_P(ConnectionTest, ValueHelpersAnswerZeroForNoRowAndNull)
{
    run(QStringLiteral("Create table [T] ([Id] Integer, [Code] varchar(10))"));
    EXPECT_EQ(conn_->GetCount(QStringLiteral("T"), QString()), 0);
    // No row and a null value both come back as 0, so a caller cannot tell them apart from the
    // result.
    EXPECT_EQ(conn_->GetValue(QStringLiteral("T"), QStringLiteral("Code"), QStringLiteral("Id = 1")), QVariant(0));
    run(QStringLiteral("Insert Into T (Id) Values (1)"));
    EXPECT_EQ(conn_->GetValue(QStringLiteral("[T]"), QStringLiteral("Code"), QStringLiteral("Id = 1")), QVariant(0));
    // A condition of blanks counts as no condition, and the "dbo." prefix is accepted on both
    // engines.
    EXPECT_EQ(conn_->GetCount(QStringLiteral("dbo.T"), QStringLiteral("  ")), 1);
}

TEST_P(ConnectionTest, NextIdStepsNumbersAndTexts)
{
    run(QStringLiteral("Create table [K] ([Num] Integer, [Txt] varchar(10), [Grp] Integer, [Day] DateTime)"));
    // An empty table starts the numbering at 1, as a number or as text according to the column.
    EXPECT_EQ(conn_->GetNextID(QStringLiteral("K"), QStringLiteral("Num"), QString()).toDouble(), 1.0);
    EXPECT_EQ(conn_->GetNextID(QStringLiteral("K"), QStringLiteral("Txt"), QString()).toString(), QStringLiteral("1"));

    // Only the last character is stepped: a digit is replaced by the digit plus one, and a letter
    // gets a 1 appended. So "19" keeps its 1 and turns 9 into 10, giving "110", not "20".
    const struct {
        const char* max;
        const char* next;
    } texts[] = {{"A9", "A10"}, {"X", "X1"}, {"B7", "B8"}, {"19", "110"}};
    for (const auto& c : texts) {
        // Deleting first leaves exactly one row, so the text under test is sure to be the maximum.
        run(QStringLiteral("Delete From K; Insert Into K (Txt) Values ('%1')").arg(QString::fromLatin1(c.max)));
        EXPECT_EQ(conn_->GetNextID(QStringLiteral("K"), QStringLiteral("Txt"), QString()).toString(),
                  QString::fromLatin1(c.next));
    }
    run(QStringLiteral("Insert Into K (Num, Grp) Values (41, 1); Insert Into K (Num, Grp) Values (7, 2)"));
    EXPECT_EQ(conn_->GetNextID(QStringLiteral("K"), QStringLiteral("NUM"), QString()).toDouble(), 42.0);
    // The condition limits the rows searched: the maximum in group 2 is 7, so the 41 in group 1
    // does not count.
    EXPECT_EQ(conn_->GetNextID(QStringLiteral("K"), QStringLiteral("Num"), QStringLiteral("Grp = 2")).toDouble(), 8.0);
    try {
        // No row has a value in this column, so the error has to come from the column's type.
        conn_->GetNextID(QStringLiteral("K"), QStringLiteral("Day"), QString());
        FAIL() << "a date column has no next value";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("GetNextID error: Unsupported field data type."));
    }
}

TEST_P(ConnectionTest, FailedQueryIsAnErrorNotAValue)
{
    EXPECT_THROW(conn_->GetCount(QStringLiteral("Missing"), QString()), SqlError);
    EXPECT_FALSE(conn_->LastError().isEmpty());
    EXPECT_THROW(conn_->GetMax(QStringLiteral("Missing"), QStringLiteral("x"), QString()), SqlError);
    EXPECT_THROW(conn_->ExecuteSQL(QStringLiteral("Select nothing From Missing")), SqlError);
    // A name that is not a name never reaches the database.
    EXPECT_THROW(conn_->GetCount(QStringLiteral("T; drop table x"), QString()), SqlError);

    QFile log(ErrorLogFileName(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral(":Select Count(*) As The_Total_Count From"))) << text.toStdString();
    // The statement belongs in the log, but the connection's settings do not.
    EXPECT_FALSE(text.contains(QStringLiteral("Password")));

    conn_->Close();
    EXPECT_THROW(conn_->GetCount(QStringLiteral("Missing"), QString()), SqlError);
}

TEST_P(ConnectionTest, ScriptRunsUpToTheFirstFailure)
{
    // Empty statements between semicolons are skipped rather than sent to the engine, which might
    // reject them.
    run(QStringLiteral("Create table [S] ([V] varchar(40));;  ; "));
    EXPECT_TRUE(conn_->ExecuteScript(QString()));
    EXPECT_TRUE(conn_->ExecuteScript(QStringLiteral("  \r\n ")));
    // Semicolons inside quotes and comments do not end a statement, and a doubled quote does not
    // end the text. A plain split at each semicolon would break both inserts.
    run(QStringLiteral("Insert Into S (V) Values ('a;b'); -- a comment; with a semicolon\n"
                       "/* another; */ Insert Into S (V) Values ('it''s;')"));
    EXPECT_EQ(conn_->GetCount(QStringLiteral("S"), QStringLiteral("V = 'a;b' or V = 'it''s;'")), 2);

    EXPECT_FALSE(conn_->ExecuteScript(QStringLiteral("Insert Into S (V) Values ('1'); Insert Into Nowhere Values (2);"
                                                     "Insert Into S (V) Values ('3')")));
    const QString error = conn_->LastError();
    EXPECT_FALSE(error.isEmpty());
    // The script is not undone as a whole: the insert before the failure stays, and the one after
    // it never runs.
    EXPECT_EQ(conn_->GetCount(QStringLiteral("S"), QStringLiteral("V = '1'")), 1);
    EXPECT_EQ(conn_->GetCount(QStringLiteral("S"), QStringLiteral("V = '3'")), 0);

    conn_->Close();
    EXPECT_FALSE(conn_->ExecuteScript(QStringLiteral("Insert Into S (V) Values ('4')")));
    // On a closed connection the script returns false without setting a new error, so the last
    // error is still the one from the earlier script.
    EXPECT_EQ(conn_->LastError(), error);
}

TEST_P(ConnectionTest, SettingsRowsAreMadeOnFirstRead)
{
    run(QStringLiteral("Create table [Settings] ([Setting_id] Integer not null, [Setting_name] Varchar(50), "
                       "[Setting_value] Varchar(128), [Dept_ID] Integer default 0, [User_ID] Integer default 0)"));
    // Reading a missing setting returns the default and also stores it, in a row that has no name
    // yet.
    EXPECT_EQ(conn_->ReadSetting(7, QStringLiteral("dflt")).toString(), QStringLiteral("dflt"));
    EXPECT_EQ(conn_->GetValue(QStringLiteral("Settings"), QStringLiteral("Setting_value"), QStringLiteral("Setting_id = 7")),
              QVariant(QStringLiteral("dflt")));
    EXPECT_EQ(conn_->GetCount(QStringLiteral("Settings"), QStringLiteral("Setting_id = 7 and (Setting_name is null or Setting_name = '')")), 1);

    conn_->WriteSetting(7, QStringLiteral("Path"), QStringLiteral("/srv"));
    // The first write filled the empty name; this one replaces only the value, so the name stays
    // "Path". The boolean is stored as the text "True".
    conn_->WriteSetting(7, QStringLiteral("Other"), true);
    EXPECT_EQ(conn_->ReadSetting(7, QString()).toString(), QStringLiteral("True"));
    EXPECT_EQ(conn_->GetValue(QStringLiteral("Settings"), QStringLiteral("Setting_name"), QStringLiteral("Setting_id = 7")),
              QVariant(QStringLiteral("Path")));

    conn_->WriteSetting(8, QStringLiteral("Empty"), QString());
    // A stored empty value reads as the default, here 5.
    EXPECT_EQ(conn_->ReadSetting(8, 5).toInt(), 5);
    // Two ids mean two rows: reads and writes of an existing setting add no duplicates.
    EXPECT_EQ(conn_->GetCount(QStringLiteral("Settings"), QString()), 2);
}

TEST_P(ConnectionTest, NamesReachTheSameColumnWhateverTheirCase)
{
    run(QStringLiteral("Create table [User_Table] ([User_ID] Integer, [Name] varchar(20))"));
    run(QStringLiteral("Insert Into user_table (USER_ID, name) Values (5, 'x')"));
    // Column names may come plain, bracketed or quoted, in any case, and still have to reach the
    // same column, even on an engine that treats quoted names as case-sensitive.
    for (const char* column : {"User_id", "User_ID", "[User_Id]", "\"USER_ID\""})
        EXPECT_EQ(conn_->GetValue(QStringLiteral("USER_TABLE"), QString::fromLatin1(column), QStringLiteral("[user_id] = 5")).toInt(), 5)
            << column;
    EXPECT_EQ(conn_->GetMax(QStringLiteral("User_Table"), QStringLiteral("user_id"), QString()).toInt(), 5);
    EXPECT_TRUE(FieldExists(*conn_, QStringLiteral("User_Table"), QStringLiteral("Name")));
    // Exact-case test: SQLite keeps the created spelling; PostgreSQL stores
    // every name lower-case, so any spelling of the column matches.
    EXPECT_EQ(FieldExists(*conn_, QStringLiteral("User_Table"), QStringLiteral("name")), isPostgres());
    EXPECT_FALSE(FieldExists(*conn_, QStringLiteral("User_Table"), QStringLiteral("Other")));
}

TEST_P(ConnectionTest, EachThreadHasItsOwnConnectionAndLastError)
{
    run(QStringLiteral("Create table [C] ([N] Integer)"));
    std::atomic<int> failures{0};
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        threads.append(QThread::create([this, t, &failures] {
            try {
                for (int i = 0; i < 10; ++i)
                    conn_->ExecuteSQL(QStringLiteral("Insert Into C (N) Values (%1)").arg(t * 100 + i));
                if (t == 0) {
                    // Just one thread fails on purpose; the others and the main thread must still
                    // see an empty last error.
                    EXPECT_FALSE(conn_->ExecuteScript(QStringLiteral("Select x From Nowhere")));
                    EXPECT_FALSE(conn_->LastError().isEmpty());
                } else {
                    EXPECT_TRUE(conn_->LastError().isEmpty());
                }
                conn_->GetCount(QStringLiteral("C"), QString());
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        }));
    }
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        // A QThread must have finished before it is deleted.
        t->wait();
        delete t;
    }
    EXPECT_EQ(failures.load(), 0);
    // Four threads insert ten rows each, and the main thread sees them all through its own
    // connection.
    EXPECT_EQ(conn_->GetCount(QStringLiteral("C"), QString()), 40);
    EXPECT_TRUE(conn_->LastError().isEmpty());
}

// A thread's connections are gone once waiting on the thread returns, so a
// program that stops its threads and leaves never races them for Qt SQL's
// list of connections. The thread_local guard below holds the thread's exit
// open (it goes before the thread's connection slots) until the check ran.
TEST_P(ConnectionTest, AThreadsConnectionsAreGoneWhenWaitingOnItReturns)
{
    struct HoldExit {
        QSemaphore* checked;
        ~HoldExit() { checked->acquire(); }
    };
    run(QStringLiteral("Create table [H] ([N] Integer)"));
    QSemaphore checked;
    const QStringList before = QSqlDatabase::connectionNames();
    QThread* thread = QThread::create([this, &checked] {
        conn_->GetCount(QStringLiteral("H"), QString());
        // Thread-locals are destroyed in reverse order of construction. Creating the guard after
        // the query, which has already set up this thread's connection, makes its destructor run
        // and block first.
        thread_local HoldExit hold{&checked};
        (void)hold;
    });
    thread->start();
    // The guard is still blocking at this point, so the connection must have been removed by an
    // earlier step of the thread's end. The time limit turns a wait that would never return into a
    // failed check.
    const bool ended = thread->wait(30000);
    const QStringList after = QSqlDatabase::connectionNames();
    // The guard has to be released before the second wait, or the thread could never finish. The
    // checks come last, so a failure cannot return early and leave the thread blocked on a
    // destroyed semaphore.
    checked.release();
    thread->wait();
    delete thread;
    ASSERT_TRUE(ended);
    EXPECT_EQ(after.size(), before.size()) << after.join(u',').toStdString();
}

TEST_P(ConnectionTest, CountsUsersAndReopensAfterClose)
{
    // The fixture's open connection is the first user. Each further open adds one even though the
    // connection is already open, giving 3.
    EXPECT_EQ(conn_->TotalUsers(), 1);
    conn_->Open();
    conn_->setConnected(true);
    EXPECT_EQ(conn_->TotalUsers(), 3);
    // Disconnecting really closes the connection although other users remain counted; only one of
    // the three is taken off.
    conn_->setConnected(false);
    EXPECT_FALSE(conn_->Connected());
    EXPECT_EQ(conn_->TotalUsers(), 2);
    conn_->Open();
    EXPECT_TRUE(conn_->Connected());
    run(QStringLiteral("Create table [R] ([N] Integer)"));
    EXPECT_EQ(conn_->GetCount(QStringLiteral("R"), QStringLiteral("1=0")), 0);
}

TEST_P(ConnectionTest, CatalogueForTheMigrationWindow)
{
    run(QStringLiteral("Create table [Src] ([A] Integer, [B] varchar(30))"));
    // PostgreSQL reports the names in lower case, SQLite as they were written in the create
    // statement.
    EXPECT_TRUE(conn_->GetTableNames().contains(isPostgres() ? QStringLiteral("src") : QStringLiteral("Src")));
    EXPECT_EQ(conn_->GetFieldNames(QStringLiteral("Src")).join(u','), isPostgres() ? QStringLiteral("a,b") : QStringLiteral("A,B"));
    const auto columns = conn_->OpenSchemaColumns(QStringLiteral("Src"));
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[1].adoType, sql::AdoType::VarChar);
    // The length comes from the declared varchar(30), not from data, since the table is empty.
    EXPECT_EQ(columns[1].maxLength, 30);
}

TEST(SqlErrorLogTest, OneFileADayNamedByTheProgram)
{
    QTemporaryDir dir;
    SetAppFolderForTesting(dir.path());
    const QString name = ErrorLogFileName(QDate(2024, 12, 31));
    EXPECT_EQ(name, AppFolder() + ExeBaseName() + QStringLiteral("20241231.log"));
    EXPECT_TRUE(ErrorLogFileName(QDate(2025, 1, 1)).endsWith(QStringLiteral("20250101.log")));
    WriteErrorLog(QStringLiteral("first"));
    WriteErrorLog(QStringLiteral("second"));
    QFile file(ErrorLogFileName(QDate::currentDate()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each call appends one line exactly as given, without a time or other prefix.
    EXPECT_EQ(file.readAll(), QByteArray("first\nsecond\n"));
}

// Each parameterised test runs once per engine; the log test above is a plain one and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, ConnectionTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
