/*
 * Follows a saved data source from the ini file to an open connection. A test either fills a
 * TMMConnectionSettings, writes it and reads it back by name, or fills the shared
 * CurrentDataSource() object, from which BuildConnectionString and OpenConnection take their
 * input. The fixture points the application folder at a temporary directory and gathers reported
 * errors in a list, so both the stored result and the messages can be checked. CurrentDataSource()
 * outlives a single test, so it is cleared before each one.
 */
#include "framework/core/AppPaths.h"
#include "framework/core/ErrorHook.h"
#include "framework/core/IniSettings.h"
#include "framework/data/ConnectionText.h"
#include "framework/data/Tx11AdoConnection.h"
#include "server/datasource/ConnectionSettings.h"
#include "tests/support/pg/PgTestServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetAppFolderForTesting(dir_.path());
        SetErrorReporter([this](const QString& t) { errors_.append(t); });
        CurrentDataSource().Clear();
    }
    // The reporter holds a pointer to this fixture, which is destroyed after each test, so it must
    // be replaced before errors_ goes away.
    void TearDown() override { SetErrorReporter({}); }
    // Gives an empty string when the file cannot be opened, so a missing file and an empty one
    // look alike to the caller.
    QString readFile(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir_;
    QStringList errors_;
};

TEST_F(DataSourceTest, DatabaseIniKeepsLoginsEncodedAndPrivate)
{
    TMMConnectionSettings ds;
    ds.Name = QStringLiteral("Main Cards");
    ds.Engine = EnginePostgres;
    ds.ConnectionType = 2;
    ds.ServerName = QStringLiteral("db1:5433");
    ds.LoginName = QStringLiteral("clerk");
    // The semicolon and the Driver= part would start a new entry in a connection text if the value
    // were not quoted.
    ds.LoginPassword = QStringLiteral("s3cret;Driver=x");
    ASSERT_TRUE(ds.Write());
    // Owner read and write, nothing for group or others (mode 0600).
    EXPECT_EQ(QFile::permissions(DatabaseIniFileName()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_FALSE(readFile(DatabaseIniFileName()).contains(QStringLiteral("s3cret")));

    // A second object is used so that the values below can only have come from the file.
    TMMConnectionSettings back;
    ASSERT_TRUE(back.Read(QStringLiteral("Main Cards")));
    EXPECT_EQ(back.Engine, EnginePostgres);
    EXPECT_EQ(back.LoginPassword, QStringLiteral("s3cret;Driver=x"));
    EXPECT_EQ(back.ServerName, QStringLiteral("db1:5433"));

    CurrentDataSource() = back;
    // Building and parsing must undo each other. The server name db1:5433 is split at the colon
    // into host db1 and port 5433, and the data source name becomes the database name.
    const ConnectionParams p = ParseConnectionText(BuildConnectionString());
    EXPECT_EQ(p.driver, QStringLiteral("QPSQL"));
    EXPECT_EQ(p.host, QStringLiteral("db1"));
    EXPECT_EQ(p.port, 5433);
    EXPECT_EQ(p.database, QStringLiteral("Main Cards"));
    EXPECT_EQ(p.password, QStringLiteral("s3cret;Driver=x"));  // braces keep it one value
    EXPECT_FALSE(RedactedConnectionText(p).contains(QStringLiteral("s3cret")));
}

TEST_F(DataSourceTest, PeerLoginHasNoUserNameOrPassword)
{
    // With the fourth argument true, the user u and password p are left out although they were
    // passed, and localhost adds no Host entry.
    const QString text = BuildSqlServerConnectionString(QStringLiteral("localhost"), QStringLiteral("u"),
                                                        QStringLiteral("p"), true, QStringLiteral("Cards"));
    EXPECT_EQ(text, QStringLiteral("Driver=QPSQL;Database=Cards;"));
    // PostgreSQL clients take a host that starts with a slash as a socket directory, so this one
    // has to stay in the text.
    EXPECT_EQ(BuildSqlServerConnectionString(QStringLiteral("/run/postgresql"), {}, {}, true, QStringLiteral("Cards")),
              QStringLiteral("Driver=QPSQL;Host=/run/postgresql;Database=Cards;"));
    const QString withLogin = BuildSqlServerConnectionString(QStringLiteral("h"), QStringLiteral("u"),
                                                             QStringLiteral("p"), false, QStringLiteral("Cards"));
    EXPECT_TRUE(withLogin.contains(QStringLiteral("User ID=u;")));
}

TEST_F(DataSourceTest, OlderHostKeysWinOverDataSourceNames)
{
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("Host"), QStringLiteral("srv"));
    WriteIniSetting(QStringLiteral("Connection"), QStringLiteral("Data source"), QStringLiteral("Old"));
    TMMConnectionSettings ds;
    // The name asked for is ignored here: with a Host key present, the settings come from the
    // Connection section and the name from its "Data source" key.
    ASSERT_TRUE(ds.Read(QStringLiteral("Anything")));
    EXPECT_EQ(ds.Name, QStringLiteral("Old"));
    EXPECT_EQ(ds.Engine, EnginePostgres);
    EXPECT_EQ(ds.ServerName, QStringLiteral("srv"));
    EXPECT_EQ(ds.LoginPassword, QStringLiteral("zq"));
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(DataSourceTest, MissingDataSourceIsReported)
{
    TMMConnectionSettings ds;
    // A failed read leaves the name empty and reports one error, whose last line is the name that
    // was not found.
    EXPECT_FALSE(ds.Read(QStringLiteral("Nope")));
    EXPECT_TRUE(ds.Name.isEmpty());
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].endsWith(QStringLiteral("\nNope")));
}

TEST_F(DataSourceTest, OpensAnSqliteFileNamedWithBlanks)
{
    // This is a reference, not a copy: OpenConnection takes no settings argument, so the shared
    // object itself must be filled.
    TMMConnectionSettings& ds = CurrentDataSource();
    ds.Clear();
    ds.Name = QStringLiteral("My Cards");
    ds.Engine = EngineSqliteFile;
    // The path ends in a slash because the file name is joined to it: folder, then My Cards, then
    // .db.
    ds.DataPath = dir_.path() + u'/';
    std::unique_ptr<Tx11AdoConnection> dm;
    ASSERT_TRUE(OpenConnection(dm));
    ASSERT_TRUE(dm && dm->Connected());
    EXPECT_TRUE(QFile::exists(dir_.path() + QStringLiteral("/My Cards.db")));
    // A successful open also remembers the data source name and saves its settings, which is why
    // Read finds them below without a call to Write.
    EXPECT_EQ(ReadIniSetting(QStringLiteral("Connection"), QStringLiteral("DataSource"), QString()).toString(),
              QStringLiteral("My Cards"));
    TMMConnectionSettings back;
    ASSERT_TRUE(back.Read(QStringLiteral("My Cards")));
    EXPECT_EQ(back.DataPath, ds.DataPath);
}

TEST_F(DataSourceTest, OpensAPostgresDatabaseAndRefusesABadOne)
{
    TestDatabase db(TestEngine::Postgres);
    TMMConnectionSettings& ds = CurrentDataSource();
    ds.Clear();
    ds.Name = db.databaseName();
    ds.Engine = EnginePostgres;
    ds.ServerName = db.host() + u':' + QString::number(db.port());
    ds.LoginName = db.userName();
    // Declared after db and so destroyed before it, which ends the connection while the test
    // database object still exists.
    std::unique_ptr<Tx11AdoConnection> dm;
    ASSERT_TRUE(OpenConnection(dm)) << errors_.join(u'\n').toStdString();
    // Asks the server which database it is in, so the check does not rest on the settings just
    // passed.
    EXPECT_EQ(dm->GetValue(QStringLiteral("pg_database"), QStringLiteral("datname"),
                           QStringLiteral("datname = current_database()")).toString(),
              db.databaseName());

    ds.Name = QStringLiteral("no_such_database");
    // dm still holds the working connection; a failed open must report the error and leave that
    // pointer as it was.
    EXPECT_FALSE(OpenConnection(dm));
    EXPECT_TRUE(dm->Connected());  // the previous connection stays
    ASSERT_FALSE(errors_.isEmpty());
    // Compared letter for letter, so the reported text and this literal have to change together.
    EXPECT_EQ(errors_.last(), QStringLiteral("Error in Datbase Connecttion."));
    EXPECT_FALSE(OpenServerConnection(ds.ServerName, ds.LoginName, QString(), false, QStringLiteral("no_such_database")));
}

} // namespace
