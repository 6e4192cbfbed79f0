// Creating and migrating databases on both engines.
#include "tests/client/session/DesignedFields.h"
#include "common/tableddl/TableDdl.h"
#include "common/tableop/TableOperation.h"
#include "framework/core/AppPaths.h"
#include "framework/data/Tx11AdoConnection.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Q11FormMsg.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacketXml.h"
#include "platform/sql/SqlDialect.h"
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

// The system fields as the designer stores them: a unique AutoNo, pictures
// kept as stored-file names.
QList<DesignedField> SystemFieldsAnd(const QList<DesignedField>& own)
{
    // The system fields come first and the table's own fields after them. The INSERT statements
    // further down name these columns literally, so a field renamed or removed here breaks them.
    return QList<DesignedField>{{"AutoNo", 7, 0, true, 0},      {"User_ID", 1, 0, false, 0},
                                {"Card_Date", 2, 0, false, 0},   {"Print_Card_Before_Expire", 4, 0, false, 0},
                                {"Exp_date", 2, 0, false, 0},    {"Print_count", 1, 0, false, 0},
                                {"PImage", 0, 2048, false, 0, true}, {"PImage2", 0, 2048, false, 0, true}}
        + own;
}

// Makes a card-holder table the way the server's table designer does and
// lists it in Table_List with its field list.
void DesignTable(Tx11AdoConnection& conn, int id, const QString& name, const QList<DesignedField>& fields)
{
    // One loaded field list feeds both the CREATE TABLE statements and ListFieldsText, so the
    // packet must be loaded before either is used. An ASSERT leaves only this helper, not the
    // calling test.
    TTable_Operation op;
    const QByteArray xml = FieldListXml(fields);
    op.LoadFieldListPacket(xml);
    QSqlDatabase db = conn.database();
    QString error;
    ASSERT_TRUE(RunDdlStatements(db, BuildCreateTableSQL(conn.dialect(), op, name), &error)) << error.toStdString();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Table_List (Table_id, Table_Name, Table_Display_Name, TableSchema, Lists) "
                             "VALUES (?, ?, ?, ?, ?)"));
    // Values bind by position, five for five placeholders; the name goes in twice, as Table_Name
    // and as Table_Display_Name.
    for (const QVariant& v : QVariantList{id, name, name, xml, op.ListFieldsText})
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

// Gives each test a program folder of its own and answers message boxes without a user. Tests read
// boxes_ and log() to learn why the server code failed, and databases named in dropLater_ are
// dropped at the end even when an ASSERT ended the test early.
class CreationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetAppFolderForTesting(dir_.path());
        // Each box is answered with OK at once, so a test cannot hang on one, and its text is kept
        // for the checks. The lambda holds this fixture, which is why TearDown must take it out
        // again.
        SetMessageBoxPresenterForTesting([this](TQ11FormMsg& box) {
            boxes_.append(box.text());
            return TQ11FormMsg::kResultOk;
        });
    }
    void TearDown() override
    {
        SetMessageBoxPresenterForTesting({});
        SetAppFolderForTesting({});
        // The list may hold names that were never created or are already dropped: the
        // failed-creation and letter-case tests both leave such names in it.
        for (const QString& name : dropLater_)
            DropSqlServerDatabase(name, PgLogin(), true);
    }
    QString log() const
    {
        // A missing log reads as an empty string, so a test may delete the file and then look at
        // the lines of its next run alone.
        QFile file(AppFolder() + ExeBaseName() + QStringLiteral(".LOG"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    TMMConnectionSettings sqliteSource(const QString& name)
    {
        // Only fills in settings and creates nothing. The data folder lies inside the temporary
        // folder, so the database file goes away with it.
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
        // Listed before anything is created, so a creation that fails halfway is cleaned up too. A
        // test that changes Name afterwards has to list the new name itself.
        dropLater_.append(ds.Name);
        return ds;
    }
    static int Count(Tx11AdoConnection& conn, const QString& table)
    {
        // The text is pasted behind FROM, so a caller may add a WHERE clause to the table name. A
        // failed query gives -1, which no expected count can equal.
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
    // The two rows are the first group and its administrator; both are kept in secUsers.
    EXPECT_EQ(Count(*conn, QStringLiteral("secUsers")), 2);
    // An empty user name is accepted with the administrator's password, just as his own name is.
    // The wrong password shows that the check can also say no.
    EXPECT_TRUE(CheckSourceAdminPassword(file, {}, QStringLiteral("pass word")));
    EXPECT_TRUE(CheckSourceAdminPassword(file, QStringLiteral("Admin"), QStringLiteral("pass word")));
    EXPECT_FALSE(CheckSourceAdminPassword(file, QStringLiteral("Admin"), QStringLiteral("wrong")));
    // Closed first, so the test's own connection does not hold the file while its size is
    // compared.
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
    // PostgreSQL enforces column lengths, so 300 letters get as far as the INSERT and fail there,
    // when the database already exists. That makes the clean-up worth checking.
    sqlite.FirstGroupName = QString(300, u'g');
    sqlite.FirstUserName = QString(300, u'u');
    TMMConnectionSettings pg = pgTarget();
    pg.FirstGroupName = sqlite.FirstGroupName;
    pg.FirstUserName = sqlite.FirstUserName;
    pg.FirstUserPassword = QStringLiteral("x");
    pg.CreateFirstUsers = true;

    EXPECT_FALSE(CreateSqlServerDatabase(pg));
    // The name was unique to this test, so a database found under it could only be a leftover of
    // this creation.
    EXPECT_FALSE(PgDatabaseExists(pg.Name));
    EXPECT_TRUE(boxes_.last().startsWith(QStringLiteral("Error While Creating Database.")));

    // SQLite does not check lengths; a bad name is refused before anything is written.
    sqlite.Name = QStringLiteral("../escape");
    // The data folder is Data/ below the temporary folder, so "../escape" would resolve to
    // escape.db in the temporary folder itself, which is where the next line looks.
    EXPECT_FALSE(CreateAccessDatabase(sqlite));
    EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/escape.db")));
}

TEST_F(CreationTest, PostgresDatabaseKeepsTheNamesLetterCase)
{
    TMMConnectionSettings pg = pgTarget();
    // PostgreSQL folds unquoted names to lower case and ends them at a space. Capitals and spaces
    // together therefore show whether every statement quotes the name.
    pg.Name = QStringLiteral("Mixed Case ") + pg.Name;
    // pgTarget listed the name without the prefix, so the changed one is added for TearDown.
    dropLater_.append(pg.Name);
    // The apostrophe would end a string literal early if the name were put into SQL without
    // escaping.
    pg.FirstGroupName = QStringLiteral("O'Brien's group");
    pg.FirstUserName = QStringLiteral("Admin");
    pg.FirstUserPassword = QStringLiteral("123");
    pg.CreateFirstUsers = true;
    ASSERT_TRUE(CreateSqlServerDatabase(pg)) << boxes_.join(u'\n').toStdString();
    EXPECT_TRUE(PgDatabaseExists(pg.Name));
    EXPECT_TRUE(ListServerDatabases(pg).contains(pg.Name));
    // Dropped here and not left to TearDown, because dropping a name that needs quoting is part of
    // the test.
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
        // Ids 1 and 2 are taken by the first group and administrator, so the clerk is number 3 and
        // belongs to group 1.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (3, 1, 'clerk')")));
        // Id 99 marks one row that can be recognised after the move; its Arabic name makes the
        // copy carry text beyond ASCII.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO List_Names (List_Id, Name_a, Name_e) VALUES (99, 'قائمة', 'Mine')")));
        conn->Close();
    }

    TMMConnectionSettings good = pgTarget();
    ASSERT_TRUE(MigrateAccessToSqlServer(good, file)) << boxes_.join(u'\n').toStdString() << log().toStdString();
    {
        Tx11AdoConnection conn(BuildSqlServerConnectionString(good.ServerName, good.LoginName, {}, false, good.Name));
        conn.Open();
        // Two first rows and the clerk make 3. Unquoted names work here because the migrated
        // tables have lower-case names.
        EXPECT_EQ(Count(conn, QStringLiteral("secusers")), 3);
        {
            // The block ends the query before its connection is closed.
            QSqlQuery q(conn.database());
            q.exec(QStringLiteral("SELECT name_e FROM list_names WHERE list_id = 99"));
            EXPECT_TRUE(q.next() && q.value(0).toString() == u"Mine");
        }
        conn.Close();
    }
    // Kept in a variable because the log file is deleted before the failing run, while the table
    // order is still read from this text.
    const QString okLog = log();
    // These are matched letter for letter against what the program writes, spelling included.
    for (const char* line : {"Migration process started", "Deleting Temp Access file Completed", "start Commiting",
                             "Commiting completed", "Migration process completed"})
        EXPECT_TRUE(okLog.contains(QLatin1String(line))) << line;
    EXPECT_LT(okLog.indexOf(QStringLiteral("Migration process started")), okLog.indexOf(QStringLiteral("start Commiting")));
    EXPECT_FALSE(QFile::exists(AppFolder() + QStringLiteral("$$Orvex$$Temp$$Orvex$$.db")));

    // The tables in copying order, from the log of the good run.
    QStringList order;
    for (const QString& line : okLog.split(u'\n')) {
        // The prefix is 20 characters long, so "Start Filling table staff" leaves "staff";
        // trimming removes a carriage return at the line's end.
        if (line.startsWith(QStringLiteral("Start Filling table ")))
            order.append(line.mid(20).trimmed());
    }
    // The failing run below needs order[0] as the table that succeeds and order[1] as the one that
    // breaks.
    ASSERT_GE(order.size(), 2);
    // Text in an integer column: SQLite keeps it, PostgreSQL refuses it, on
    // the second table, after the first one's rows went in.
    {
        auto conn = OpenAccessFile(file);
        QSqlQuery columns(conn->database());
        // In SQLite's table_info the result column 1 is the column's name and 2 its declared type.
        columns.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(order[1]));
        QStringList names, values;
        while (columns.next()) {
            names.append(columns.value(1).toString());
            const QString type = columns.value(2).toString().toLower();
            // Every column gets a value, so no NOT NULL rule can stop the row early. The test on
            // "int" also catches names such as integer and smallint.
            values.append(type.contains(QStringLiteral("int")) ? QStringLiteral("'not a number'") : QStringLiteral("'1'"));
        }
        QSqlQuery bad(conn->database());
        // SQLite has to take the bad row, otherwise the migration would have nothing to fail on.
        ASSERT_TRUE(bad.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                 .arg(order[1], names.join(u','), values.join(u','))))
            << bad.lastError().text().toStdString();
        conn->Close();
    }
    // Without this the lines of the good run would satisfy the searches below.
    QFile::remove(AppFolder() + ExeBaseName() + QStringLiteral(".LOG"));
    TMMConnectionSettings failing = pgTarget();
    EXPECT_FALSE(MigrateAccessToSqlServer(failing, file));
    EXPECT_FALSE(PgDatabaseExists(failing.Name));
    EXPECT_TRUE(boxes_.last().startsWith(QStringLiteral("Error While Converting Database, Migrated Data will be deleted.")));
    const QString failLog = log();
    // The first table completes before the second fails, so the rollback has copied rows to undo.
    // The lines stand in the order they must appear in the log.
    const QStringList expected = {QStringLiteral("Filling table ") + order[0] + QStringLiteral(" Completed"),
                                  QStringLiteral("Filling table ") + order[1] + QStringLiteral(" Failled"),
                                  QStringLiteral("Process of migration failed"), QStringLiteral("start Rollingback"),
                                  QStringLiteral("Rollingback completed"), QStringLiteral("Deleting Temp Access file started"),
                                  QStringLiteral("Droping SQL Database started")};
    qsizetype at = 0;
    for (const QString& line : expected) {
        // Each search starts where the last match was found, which checks order as well as
        // presence: after a match at 120 the next line must be at 120 or later. A missing line
        // gives -1 and fails, and max keeps the position for the remaining lines.
        const qsizetype found = failLog.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString() << "\n" << failLog.toStdString();
        at = std::max(at, found);
    }
    EXPECT_FALSE(QFile::exists(AppFolder() + QStringLiteral("$$Orvex$$Temp$$Orvex$$.db")));
}

TEST_F(CreationTest, MigrationCarriesCardHolderTablesWithTheirRecordsPicturesAndAudit)
{
    TMMConnectionSettings source = sqliteSource(QStringLiteral("Cards"));
    ASSERT_TRUE(CreateAccessDatabase(source));
    const QString file = SqliteFileOf(source);
    // 10000 divides evenly by 4, 100 and 500, the steps used to fill the rows, so the expected
    // totals below are exact.
    constexpr int kStaff = 10000, kVisitors = 40;
    // 3012 bytes that text handling would damage: the zeros would cut a C string short, 0xFF is
    // not valid UTF-8, and the quotes would break an unescaped literal. The lengths are given so
    // that the arrays do not depend on a terminator.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, '\0') + QByteArray("\xff\x01'\"", 4);
    {
        auto conn = OpenAccessFile(file);
        ASSERT_TRUE(conn);
        // Staff_No is marked unique like AutoNo; the last check of this test relies on it.
        DesignTable(*conn, 40, QStringLiteral("Staff"),
                    SystemFieldsAnd({{"Name_Ar", 0, 60, false, 0}, {"Staff_No", 0, 20, true, 0},
                                     {"Birth", 2, 0, false, 0}, {"Job", 8, 0, false, 5}, {"Photo", 6, 0, false, 0}}));
        DesignTable(*conn, 41, QStringLiteral("Visitors"), SystemFieldsAnd({{"Full_Name", 0, 80, false, 0}}));
        // A column added after the field list was stored still moves.
        QSqlQuery alter(conn->database());
        // Host is in the table but not in the stored field list, so a copy made from that list
        // alone would lose it.
        ASSERT_TRUE(alter.exec(QStringLiteral("ALTER TABLE Visitors ADD COLUMN Host varchar(40)")));

        QSqlDatabase db = conn->database();
        // One transaction for all the rows; otherwise SQLite would commit each of the 10000
        // inserts by itself, which is very slow.
        ASSERT_TRUE(db.transaction());
        QSqlQuery staff(db);
        staff.prepare(QStringLiteral("INSERT INTO Staff (AutoNo, User_ID, Card_Date, Print_Card_Before_Expire, Exp_date, "
                                     "Print_count, PImage, Name_Ar, Staff_No, Birth, Job, Photo) "
                                     "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kStaff; ++i) {
            // Row 500 gets both a PImage name and a Photo, with Job 1 + 500 % 3 = 3 and day 1 +
            // 500 % 28 = 25. The day stays within 1 to 28, so it is valid in any month, and is
            // padded to two digits.
            for (const QVariant& v : QVariantList{i, QStringLiteral("2026-01-15 00:00:00"), i % 2,
                                                  QStringLiteral("2027-01-14 00:00:00"), i % 4,
                                                  i % 100 == 0 ? QVariant(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"))
                                                               : QVariant(),
                                                  QStringLiteral("موظف رقم %1").arg(i), QStringLiteral("S%1").arg(i),
                                                  QStringLiteral("1990-03-%1 00:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                                  QString::number(1 + i % 3), i % 500 == 0 ? QVariant(picture) : QVariant()})
                staff.addBindValue(v);
            ASSERT_TRUE(staff.exec()) << staff.lastError().text().toStdString();
        }
        QSqlQuery visitors(db);
        visitors.prepare(QStringLiteral("INSERT INTO Visitors (AutoNo, Print_count, Full_Name, Host) VALUES (?, ?, ?, ?)"));
        for (int i = 1; i <= kVisitors; ++i) {
            // Only even numbers are given, up to 80 for 40 visitors. A next number taken from the
            // row count would be 41 and not 81.
            for (const QVariant& v : QVariantList{i * 2, 1, QStringLiteral("زائر %1").arg(i), QStringLiteral("مضيف")})
                visitors.addBindValue(v);
            ASSERT_TRUE(visitors.exec()) << visitors.lastError().text().toStdString();
        }
        QSqlQuery audit(db);
        // Both rows carry Table_ID 40, the id Staff was designed with, and are counted by it after
        // the move.
        ASSERT_TRUE(audit.exec(QStringLiteral("INSERT INTO secLog (Log_date, Log_time, User_id, Op_Table, OP_Remarks, "
                                              "Table_ID, Auto_No) VALUES (20260115, 1000, 1, 16, 'Data Deleted', 40, 77), "
                                              "(20260115, 1001, 1, 64, 'طباعة', 40, 5)")));
        ASSERT_TRUE(db.commit());
        conn->Close();
    }

    TMMConnectionSettings target = pgTarget();
    ASSERT_TRUE(MigrateAccessToSqlServer(target, file)) << boxes_.join(u'\n').toStdString() << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Start Filling table staff")));
    Tx11AdoConnection conn(BuildSqlServerConnectionString(target.ServerName, target.LoginName, {}, false, target.Name));
    conn.Open();
    EXPECT_EQ(Count(conn, QStringLiteral("staff")), kStaff);
    EXPECT_EQ(Count(conn, QStringLiteral("visitors")), kVisitors);
    // The WHERE clause travels inside the table argument of Count.
    EXPECT_EQ(Count(conn, QStringLiteral("seclog WHERE table_id = 40")), 2);
    EXPECT_EQ(Count(conn, QStringLiteral("table_list WHERE table_id IN (40, 41)")), 2);
    QSqlQuery q(conn.database());
    // COUNT of a column skips nulls, so it tells whether empty pictures stayed null: 10000 / 500 =
    // 20 photos and 10000 / 100 = 100 names.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SUM(print_count), COUNT(photo), COUNT(pimage) FROM staff")));
    ASSERT_TRUE(q.next());
    // Each four rows in turn add 0 + 1 + 2 + 3 = 6, so 2500 such groups give 15000.
    EXPECT_EQ(q.value(0).toLongLong(), qint64(kStaff / 4) * (0 + 1 + 2 + 3));
    EXPECT_EQ(q.value(1).toInt(), kStaff / 500);
    EXPECT_EQ(q.value(2).toInt(), kStaff / 100);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT name_ar, birth, job, photo, card_date, pimage FROM staff WHERE autono = 500")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("موظف رقم 500"));
    // 500 % 28 is 24, so the date is 25 March 1990.
    EXPECT_EQ(q.value(1).toDate(), QDate(1990, 3, 1 + 500 % 28));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("3"));
    EXPECT_EQ(q.value(3).toByteArray(), picture);
    EXPECT_EQ(q.value(4).toDate(), QDate(2026, 1, 15));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // Number 80 is the last of the 40 visitors.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT host FROM visitors WHERE autono = 80")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("مضيف"));
    // The next record numbers follow on from the moved ones.
    EXPECT_EQ(conn.GetNextID(QStringLiteral("Staff"), QStringLiteral("AutoNo"), QString()).toLongLong(), kStaff + 1);
    EXPECT_EQ(conn.GetNextID(QStringLiteral("Visitors"), QStringLiteral("AutoNo"), QString()).toLongLong(), 2 * kVisitors + 1);
    // The designer's unique index came along.
    QSqlQuery duplicate(conn.database());
    // Row 1 already has S1, while 99999 is a free number, so the record number cannot be what is
    // refused.
    EXPECT_FALSE(duplicate.exec(QStringLiteral("INSERT INTO staff (autono, staff_no) VALUES (99999, 'S1')")));
    conn.Close();
}

TEST(ProgressBarForm, PercentRoundsHalfToEven)
{
    struct Case {
        int steps;
        QList<int> expected;
    };
    // Eight steps show the halves: 12.5 goes down to 12 and 37.5 up to 38, then 62.5 to 62 and
    // 87.5 to 88. Each list has as many entries as steps and so ends at 100.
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
    // One step of six is 16.67, shown as 17 behind both captions.
    EXPECT_EQ(form.CaptionE(), QStringLiteral("Please wait until creating database.[17%]"));
    EXPECT_EQ(form.CaptionA(), QStringLiteral("انتظر[17%]"));
}

} // namespace
