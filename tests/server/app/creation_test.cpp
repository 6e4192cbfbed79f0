// Creating and migrating databases on both engines.
#include "framework/core/AppPaths.h"
#include "framework/data/Tx11AdoConnection.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "server/creation/DatabaseCreation.h"
#include "server/creation/ProgressBarForm.h"
#include "server/creation/SourcePassword.h"
#include "server/datasource/ConnectionSettings.h"
#include "tests/server/app/ServerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace prismara;
using namespace prismara::testing;

namespace {

class CreationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetAppFolderForTesting(dir_.path());
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            boxes_.append(box.text());
            return TQ11FormMsg::kResultOk;
        });
    }
    void TearDown() override
    {
        SetMessageBoxPresenterForTesting({});
        SetAppFolderForTesting({});
        for (const QString& name : dropLater_)
            DropSqlServerDatabase(name, PgLogin(), true);
    }
    QString log() const
    {
        QFile file(AppFolder() + ExeBaseName() + QStringLiteral(".LOG"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    TMMConnectionSettings sqliteSource(const QString& name)
    {
        TMMConnectionSettings ds;
        ds.Engine = EngineSqliteFile;
        ds.Name = name;
        ds.DataPath = dir_.path() + QStringLiteral("/Data/");
        ds.FirstGroupName = QStringLiteral("Admins");
        ds.FirstUserName = QStringLiteral("Admin");
        ds.FirstUserPassword = QStringLiteral("pass word");
        ds.CreateFirstUsers = true;
        return ds;
    }
    TMMConnectionSettings pgTarget()
    {
        TMMConnectionSettings ds = PgLogin();
        ds.Name = UniquePgName();
        dropLater_.append(ds.Name);
        return ds;
    }
    static int Count(Tx11AdoConnection& conn, const QString& table)
    {
        QSqlQuery q(conn.database());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return q.next() ? q.value(0).toInt() : -1;
    }

    QTemporaryDir dir_;
    QStringList boxes_;
    QStringList dropLater_;
};

TEST_F(CreationTest, SqliteDatabaseGetsSchemaAndFirstAdministrator)
{
    TMMConnectionSettings ds = sqliteSource(QStringLiteral("Cards"));
    ASSERT_TRUE(CreateAccessDatabase(ds)) << boxes_.join(u'\n').toStdString();
    const QString file = SqliteFileOf(ds);
    auto conn = OpenAccessFile(file);
    ASSERT_TRUE(conn);
    EXPECT_EQ(Count(*conn, QStringLiteral("secUsers")), 2);
    EXPECT_TRUE(CheckSourceAdminPassword(file, {}, QStringLiteral("pass word")));
    EXPECT_TRUE(CheckSourceAdminPassword(file, QStringLiteral("Admin"), QStringLiteral("pass word")));
    EXPECT_FALSE(CheckSourceAdminPassword(file, QStringLiteral("Admin"), QStringLiteral("wrong")));
    conn->Close();

    // A second creation never overwrites it.
    const qint64 size = QFileInfo(file).size();
    EXPECT_FALSE(CreateAccessDatabase(ds));
    EXPECT_TRUE(boxes_.last().contains(QStringLiteral("File Already Exists.")));
    EXPECT_EQ(QFileInfo(file).size(), size);
}

TEST_F(CreationTest, FailedCreationLeavesNothingBehind)
{
    // A group name too long for its column fails the first users' insert.
    TMMConnectionSettings sqlite = sqliteSource(QStringLiteral("Broken"));
    sqlite.FirstGroupName = QString(300, u'g');
    sqlite.FirstUserName = QString(300, u'u');
    TMMConnectionSettings pg = pgTarget();
    pg.FirstGroupName = sqlite.FirstGroupName;
    pg.FirstUserName = sqlite.FirstUserName;
    pg.FirstUserPassword = QStringLiteral("x");
    pg.CreateFirstUsers = true;

    EXPECT_FALSE(CreateSqlServerDatabase(pg));
    EXPECT_FALSE(PgDatabaseExists(pg.Name));
    EXPECT_TRUE(boxes_.last().startsWith(QStringLiteral("Error While Creating Database.")));

    // SQLite does not check lengths; a bad name is refused before anything is written.
    sqlite.Name = QStringLiteral("../escape");
    EXPECT_FALSE(CreateAccessDatabase(sqlite));
    EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/escape.db")));
}

TEST_F(CreationTest, PostgresDatabaseKeepsTheNamesLetterCase)
{
    TMMConnectionSettings pg = pgTarget();
    pg.Name = QStringLiteral("Mixed Case ") + pg.Name;
    dropLater_.append(pg.Name);
    pg.FirstGroupName = QStringLiteral("O'Brien's group");
    pg.FirstUserName = QStringLiteral("Admin");
    pg.FirstUserPassword = QStringLiteral("123");
    pg.CreateFirstUsers = true;
    ASSERT_TRUE(CreateSqlServerDatabase(pg)) << boxes_.join(u'\n').toStdString();
    EXPECT_TRUE(PgDatabaseExists(pg.Name));
    EXPECT_TRUE(ListServerDatabases(pg).contains(pg.Name));
    ASSERT_TRUE(DropSqlServerDatabase(pg.Name, pg));
    EXPECT_FALSE(PgDatabaseExists(pg.Name));
}

TEST_F(CreationTest, MigrationCopiesEveryRowAndRollsBackOnFailure)
{
    TMMConnectionSettings source = sqliteSource(QStringLiteral("Source"));
    ASSERT_TRUE(CreateAccessDatabase(source));
    const QString file = SqliteFileOf(source);
    {
        auto conn = OpenAccessFile(file);
        QSqlQuery q(conn->database());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (3, 1, 'clerk')")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO List_Names (List_Id, Name_a, Name_e) VALUES (99, 'قائمة', 'Mine')")));
        conn->Close();
    }

    TMMConnectionSettings good = pgTarget();
    ASSERT_TRUE(MigrateAccessToSqlServer(good, file)) << boxes_.join(u'\n').toStdString() << log().toStdString();
    {
        Tx11AdoConnection conn(BuildSqlServerConnectionString(good.ServerName, good.LoginName, {}, false, good.Name));
        conn.Open();
        EXPECT_EQ(Count(conn, QStringLiteral("secusers")), 3);
        {
            QSqlQuery q(conn.database());
            q.exec(QStringLiteral("SELECT name_e FROM list_names WHERE list_id = 99"));
            EXPECT_TRUE(q.next() && q.value(0).toString() == u"Mine");
        }
        conn.Close();
    }
    const QString okLog = log();
    for (const char* line : {"Migration process started", "Deleting Temp Access file Completed", "start Commiting",
                             "Commiting completed", "Migration process completed"})
        EXPECT_TRUE(okLog.contains(QLatin1String(line))) << line;
    EXPECT_LT(okLog.indexOf(QStringLiteral("Migration process started")), okLog.indexOf(QStringLiteral("start Commiting")));
    EXPECT_FALSE(QFile::exists(AppFolder() + QStringLiteral("$$Orvex$$Temp$$Orvex$$.db")));

    // The tables in copying order, from the log of the good run.
    QStringList order;
    for (const QString& line : okLog.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Start Filling table ")))
            order.append(line.mid(20).trimmed());
    }
    ASSERT_GE(order.size(), 2);
    // Text in an integer column: SQLite keeps it, PostgreSQL refuses it, on
    // the second table, after the first one's rows went in.
    {
        auto conn = OpenAccessFile(file);
        QSqlQuery columns(conn->database());
        columns.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(order[1]));
        QStringList names, values;
        while (columns.next()) {
            names.append(columns.value(1).toString());
            const QString type = columns.value(2).toString().toLower();
            values.append(type.contains(QStringLiteral("int")) ? QStringLiteral("'not a number'") : QStringLiteral("'1'"));
        }
        QSqlQuery bad(conn->database());
        ASSERT_TRUE(bad.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                 .arg(order[1], names.join(u','), values.join(u','))))
            << bad.lastError().text().toStdString();
        conn->Close();
    }
    QFile::remove(AppFolder() + ExeBaseName() + QStringLiteral(".LOG"));
    TMMConnectionSettings failing = pgTarget();
    EXPECT_FALSE(MigrateAccessToSqlServer(failing, file));
    EXPECT_FALSE(PgDatabaseExists(failing.Name));
    EXPECT_TRUE(boxes_.last().startsWith(QStringLiteral("Error While Converting Database, Migrated Data will be deleted.")));
    const QString failLog = log();
    const QStringList expected = {QStringLiteral("Filling table ") + order[0] + QStringLiteral(" Completed"),
                                  QStringLiteral("Filling table ") + order[1] + QStringLiteral(" Failled"),
                                  QStringLiteral("Process of migration failed"), QStringLiteral("start Rollingback"),
                                  QStringLiteral("Rollingback completed"), QStringLiteral("Deleting Temp Access file started"),
                                  QStringLiteral("Droping SQL Database started")};
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = failLog.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString() << "\n" << failLog.toStdString();
        at = std::max(at, found);
    }
    EXPECT_FALSE(QFile::exists(AppFolder() + QStringLiteral("$$Orvex$$Temp$$Orvex$$.db")));
}

TEST(ProgressBarForm, PercentRoundsHalfToEven)
{
    struct Case {
        int steps;
        QList<int> expected;
    };
    for (const Case& c : {Case{4, {25, 50, 75, 100}}, Case{3, {33, 67, 100}}, Case{6, {17, 33, 50, 67, 83, 100}},
                          Case{8, {12, 25, 38, 50, 62, 75, 88, 100}}}) {
        TProgressBarForm form(0, QStringLiteral("Please wait until creating database."), QStringLiteral("انتظر"), c.steps);
        for (int expected : c.expected) {
            form.Step();
            EXPECT_EQ(form.Percent(), expected) << c.steps;
        }
    }
    TProgressBarForm form(0, QStringLiteral("Please wait until creating database."), QStringLiteral("انتظر"), 6);
    form.Step();
    EXPECT_EQ(form.CaptionE(), QStringLiteral("Please wait until creating database.[17%]"));
    EXPECT_EQ(form.CaptionA(), QStringLiteral("انتظر[17%]"));
}

} // namespace
