// The server program against one user, logged in or not, who tries to stop,
// slow or fill it, on both engines. Each row: the abuse from loopback, then
// what must still hold: a logged-in user served within a bound, the
// server's memory within a bound, nothing forged or left behind.
#include "common/wire/WireText.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/core/LetterPairs.h"
#include "framework/core/UserInfo.h"
#include "platform/dataset/Delta.h"
#include "platform/dataset/WirePacket.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/ConnectionParams.h"
#include "platform/rpc/RpcError.h"
#include "server/creation/DatabaseCreation.h"
#include "tests/server/app/ServerTestSupport.h"
#include "tests/support/pg/ConnectionFixture.h"
#include "tests/support/pg/PgTestServer.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace prismara;
using namespace prismara::testing;

namespace {

// These are the User_id values that SetUp hands to UserRow for the accounts "clerk" and "worker".
// Tests also compare them with what the server stores, so a row owned by the clerk must carry 20
// in User_ID.
constexpr int kClerk = 20;   // adds and edits records; no administration, no print right
constexpr int kWorker = 21;  // the user who must still be served

// The connection comes back open but not logged in, and the caller owns it. Tests end a session by
// dropping the pointer, without a logout call.
std::unique_ptr<rpc::Connection> Connect(int port, rpc::ConnectionParams::Protocol protocol)
{
    return OpenLoopbackConnection(port, protocol);
}

std::unique_ptr<rpc::Connection> ConnectTcp(int port)
{
    return Connect(port, rpc::ConnectionParams::Protocol::Tcp);
}

// A server program on a database of the test's engine, with a card-holder
// table "Cards" and two users besides the administrator.
class HostileUser : public ::testing::TestWithParam<TestEngine> {
protected:
    // The order matters: the home and its settings must exist before the process starts, and the
    // tables are filled only once it is ready, because setup() works on the database the server
    // uses. The worker logs in last, so his session is already open when a test starts its abuse
    // and later checks time his calls alone, not a login. A fatal failure inside setup() leaves
    // only that helper, not SetUp.
    void SetUp() override
    {
        tcp_ = FreeLoopbackPort();
        http_ = FreeLoopbackPort();
        const int http = http_;
        // iniExtra() is virtual and is called here rather than in a constructor, so the override
        // of a derived fixture is the one that takes effect.
        home_ = std::make_unique<ServerHome>(PortSection(tcp_, http) + iniExtra());
        if (GetParam() == TestEngine::Postgres) {
            TMMConnectionSettings ds = PgLogin();
            ASSERT_TRUE(PresetNewPgDatabase(*home_, ds, QStringLiteral("123")));
            pgName_ = ds.Name;
        } else {
            // The ports and the fixture's extra lines are given again, since this text has to hold
            // all the settings for the SQLite start. The administrator is Admin with password 123
            // on both engines, which the print password test relies on.
            home_->writeIni(PortSection(tcp_, http) + iniExtra()
                            + QStringLiteral("[Startup]\nCreateDefault=True\n[FirstRun]\nUserName=Admin\nPassword=123\n"));
        }
        server_ = std::make_unique<ServerProcess>(*home_);
        ASSERT_TRUE(server_->waitReady()) << server_->errors().toStdString() << home_->logText().toStdString();
        setup(QStringLiteral("CREATE TABLE Cards (AutoNo integer NOT NULL PRIMARY KEY, Name varchar(50), "
                             "User_ID integer, Print_count integer, Exp_date integer)"));
        setup(QStringLiteral("INSERT INTO Table_List (Table_id, Table_Name) VALUES (2, 'Cards')"));
        // This row is why the tests expect Get_Next_ID to give at least 2: the highest AutoNo in
        // Cards starts at 1. It is also the card whose print is asked for in the password guesses.
        setup(QStringLiteral("INSERT INTO Cards (AutoNo, Name, User_ID, Print_count, Exp_date) VALUES (1, 'Sara', 1, 0, 0)"));
        setup(QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                             "VALUES (90, 0, 'Staff', 0, 0)"));
        setup(UserRow(kClerk, QStringLiteral("clerk"), true));
        setup(UserRow(kWorker, QStringLiteral("worker"), false));
        worker_ = ConnectTcp(tcp_);
        ASSERT_TRUE(Login(*worker_, QStringLiteral("worker"), QStringLiteral("pwworker")));
    }

    // This runs even when SetUp stopped early, hence the check for a null server_. Clients go
    // first, then the server, then the test's own SQL connection, and the PostgreSQL database
    // last, because PostgreSQL refuses to drop a database that still has sessions. The exit code
    // is checked here, so a test passes only if the server also survived the abuse and ended with
    // 0.
    void TearDown() override
    {
        worker_.reset();
        if (server_) {
            EXPECT_EQ(server_->terminate(), 0) << server_->errors().toStdString();
        }
        server_.reset();
        {
            const QString name = QStringLiteral("hostile_setup");
            // The false keeps Qt from reopening the connection just to close it. The handle is a
            // temporary that is gone at the end of the statement, so none refers to the connection
            // when removeDatabase runs.
            if (QSqlDatabase::contains(name))
                QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        if (!pgName_.isEmpty())
            DropPgTestDatabase(QStringLiteral("\"%1\"").arg(pgName_));
    }

    // An override replaces this text as a whole, it does not add to it. A fixture that overrides
    // it therefore loses the limit of 4 sessions unless it sets one itself.
    virtual QString iniExtra() const { return QStringLiteral("[Limits]\nMaxSessionsPerUser=4\n"); }

    // The test's own connection to the server's database.
    QSqlDatabase database() { return ServerDatabase(QStringLiteral("hostile_setup"), *home_, pgName_); }

    // The assertion ends this helper only, and the calling test goes on. The failure is still
    // recorded, with the database error and the statement that caused it.
    void setup(const QString& statement)
    {
        QSqlQuery q(database());
        ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString() << " " << statement.toStdString();
    }

    QString value(const QString& select)
    {
        QSqlQuery q(database());
        if (!q.exec(select) || !q.next())
            return QStringLiteral("<none>");
        return q.value(0).toString();
    }

    // The logged-in user's calls still answer, each within the bound.
    void expectWorkerServedWithin(int boundMs)
    {
        // Three calls run one after the other and each is timed by itself, so with a bound of 2000
        // ms the whole may take close to 6 s. An exception is turned into a test failure and ends
        // the loop, so the test goes on to its clean-up.
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer clock;
            clock.start();
            rpc::Values answer;
            try {
                answer = worker_->call(QStringLiteral("TMethodAdmin.Get_Next_ID"),
                                       {rpc::Value::text(QStringLiteral("Cards")), rpc::Value::text(QStringLiteral("AutoNo")),
                                        rpc::Value::text(QString())});
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                return;
            }
            EXPECT_LT(clock.elapsed(), boundMs);
            ASSERT_FALSE(answer.isEmpty());
            EXPECT_GE(answer.last().toInt32(), 2);
        }
    }

    // Each call opens one more session for the same user, and it counts towards the limit per user
    // for as long as the caller keeps the pointer. A refused login is recorded as a failure, but
    // the connection is returned all the same.
    std::unique_ptr<rpc::Connection> clerk()
    {
        auto c = ConnectTcp(tcp_);
        EXPECT_TRUE(Login(*c, QStringLiteral("clerk"), QStringLiteral("pwclerk")));
        return c;
    }

    int tcp_ = 0;
    int http_ = 0;
    // Empty means SQLite. database() and TearDown go by this name, not by the test parameter, so
    // it must be set as soon as a PostgreSQL database has been made.
    QString pgName_;
    // Members are destroyed in reverse order, so the connection goes before the server and the
    // server before its home. The home must also outlive the server's stop, because tests read the
    // log and the database afterwards.
    std::unique_ptr<ServerHome> home_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<rpc::Connection> worker_;
};

// Builds a change set with a single row. The values are matched to the fields by position: AutoNo,
// Name, User_ID, Print_count. An insert passes an empty original; a modification passes the row as
// it was read and the row as it should become. Exp_date is left out, so a delta says nothing about
// it.
dataset::Delta CardDelta(dataset::ChangeKind kind, const QVector<QVariant>& original, const QVector<QVariant>& current)
{
    const auto field = [](const char* name, dataset::FieldType type, int size = 0) {
        dataset::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.size = size;
        return f;
    };
    dataset::Delta delta;
    delta.fields = {field("AutoNo", dataset::FieldType::Int32), field("Name", dataset::FieldType::WideString, 50),
                    field("User_ID", dataset::FieldType::Int32), field("Print_count", dataset::FieldType::Int32)};
    delta.rows.append(dataset::DeltaRow{kind, original, current});
    return delta;
}

// Sends the delta to the provider "CardRows", whose SQL the test has to set beforehand on the same
// connection. A refusal by the server reaches the caller as an exception.
void Apply(rpc::Connection& c, const dataset::Delta& delta)
{
    c.call(QStringLiteral("Provider.Apply"), {rpc::Value::text(QStringLiteral("CardRows")),
                                              rpc::Value::stream(rpc::BytesStream(dataset::encodeDelta(delta)))});
}

TEST_P(HostileUser, AForgedPrintCountIsNotKept)
{
    auto c = clerk();
    ASSERT_TRUE(c->call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                        {rpc::Value::text(EncodeLetterPairs(QStringLiteral("CardRows"))),
                         rpc::Value::text(EncodeSqlText(QStringLiteral("Select * From Cards"))), rpc::Value::text({})})
                    .last()
                    .toBoolean());
    // The insert claims user 1 and a print count of -100. It is accepted, but the two values are
    // replaced: the stored row must show 0 prints and the clerk's own id, 20.
    Apply(*c, CardDelta(dataset::ChangeKind::Inserted, {}, {2, QStringLiteral("Omar"), 1, -100}));
    EXPECT_EQ(value(QStringLiteral("SELECT Print_count FROM Cards WHERE AutoNo = 2")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT User_ID FROM Cards WHERE AutoNo = 2")), QString::number(kClerk));
    // The original values match the stored row exactly (2, Omar, 20, 0), so a conflict with the
    // stored data cannot be the reason for the refusal. Only Print_count differs in the new
    // values, and that change has to raise an error instead of being quietly corrected as on
    // insert.
    EXPECT_THROW(Apply(*c, CardDelta(dataset::ChangeKind::Modified, {2, QStringLiteral("Omar"), kClerk, 0},
                                     {2, QStringLiteral("Omar"), kClerk, -100})),
                 rpc::RpcError);
    EXPECT_EQ(value(QStringLiteral("SELECT Print_count FROM Cards WHERE AutoNo = 2")), QStringLiteral("0"));
    expectWorkerServedWithin(2000);
}

TEST_P(HostileUser, ARepairLoopWithoutTheRightIsRefusedAtOnce)
{
    auto c = clerk();
    QElapsedTimer clock;
    clock.start();
    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        try {
            c->call(QStringLiteral("TMethodAdmin.RepairDB"),
                    {rpc::Value::int32(kClerk), rpc::Value::callback(nullptr), rpc::Value::boolean(true)});
        } catch (const rpc::RpcError& e) {
            // Only refusals that name the missing right are counted. A repair that goes through,
            // or an error for another reason, leaves the count below 20 and fails the test.
            refused += e.message().contains(QStringLiteral("Access denied")) ? 1 : 0;
        }
    }
    EXPECT_EQ(refused, 20);
    // Twenty refusals in 10 s allow half a second each on average.
    EXPECT_LT(clock.elapsed(), 10000);
    expectWorkerServedWithin(2000);
}

TEST_P(HostileUser, PrintPasswordGuessesAreThrottledAndAudited)
{
    // The two settings are removed first, so that each id has exactly one row whatever the new
    // database was created with.
    setup(QStringLiteral("DELETE FROM Settings WHERE Setting_id IN (136, 137)"));
    setup(QStringLiteral("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (136, 'PrintNeedAdminPassword', 'True')"));
    setup(QStringLiteral("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (137, 'maxPrint_count', '0')"));
    {
        // The administrator's session lives only in this block. It sets the password that the
        // guesses have to miss and is closed before they start.
        auto admin = ConnectTcp(tcp_);
        ASSERT_TRUE(Login(*admin, QStringLiteral("Admin"), QStringLiteral("123")));
        ASSERT_TRUE(admin->call(QStringLiteral("TMethodAdmin.SetPrintPassword"),
                                {rpc::Value::text(EncodeSqlText(QStringLiteral("s3cret")))})
                        .last()
                        .toBoolean());
    }
    // Three sessions of the clerk guess at once for three seconds.
    std::atomic<int> answered{0};
    std::vector<std::thread> guessers;
    for (int s = 0; s < 3; ++s) {
        guessers.emplace_back([&] {
            auto c = clerk();
            QElapsedTimer clock;
            clock.start();
            // A guesser stops after 3 s or 200 guesses, whichever comes first. The time is looked
            // at only between calls, so a call the server holds back may end later than that.
            for (int i = 0; clock.elapsed() < 3000 && i < 200; ++i) {
                try {
                    c->call(QStringLiteral("TMethodAdmin.CheckCardPrint"),
                            {rpc::Value::text(QStringLiteral("Cards")), rpc::Value::text(QStringLiteral("1")),
                             rpc::Value::text(EncodeSqlText(QStringLiteral("guess%1").arg(i)))});
                    ++answered;
                } catch (const std::exception&) {
                }
            }
        });
    }
    for (std::thread& t : guessers)
        t.join();
    const int audited = value(QStringLiteral("SELECT COUNT(*) FROM secLog WHERE OP_Remarks LIKE 'Wrong admin print password%'"))
                            .toInt();
    // Doubling from 0.5 s: about five checks in three seconds, whatever the sessions.
    EXPECT_GE(audited, 1);
    // The three loops could send up to 600 guesses (3 times 200). A limit of 8 therefore holds
    // only if the delay is shared by the user's sessions and most guesses are turned away without
    // a password check.
    EXPECT_LE(audited, 8);
    // One distinct User_id shows that the entries from all three sessions are charged to the same
    // user.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT User_id) FROM secLog WHERE OP_Remarks LIKE 'Wrong admin print password%'")),
              QStringLiteral("1"));
    expectWorkerServedWithin(2000);
}

// With the login throttle off, every attempt of a flood reaches the password
// check: the checks that run at once are bounded, and so is the memory.
class LoginFlood : public HostileUser {
protected:
    // The same constant goes into the server's settings and into the memory budget of the test, so
    // the two cannot drift apart.
    static constexpr int kChecksAtOnce = 2;
    QString iniExtra() const override
    {
        return QStringLiteral("[Security]\nLoginDelayFirstMs=0\nPasswordChecksAtOnce=%1\n").arg(kChecksAtOnce);
    }
};

TEST_P(LoginFlood, KeepsMemoryFlatAndTheWorkerServed)
{
    // The worker has logged in by now, so whatever memory his own password check left behind is
    // part of the starting value. The test looks at growth from here, not at the absolute size.
    const qint64 before = ResidentKiB(server_->pid());
    std::atomic<bool> stop{false};
    std::vector<std::thread> flood;
    for (int s = 0; s < 24; ++s) {
        // s is captured by value because the loop changes it while the threads run; the rest is
        // shared by reference and outlives them, since they are joined below. The names Admin0 to
        // Admin23 belong to no account that SetUp inserts.
        flood.emplace_back([&, s] {
            std::unique_ptr<rpc::Connection> c;
            for (int i = 0; !stop && i < 400; ++i) {
                try {
                    // A refused login keeps the connection for the next attempt. Only an exception
                    // drops it and makes the next round connect anew, so the load falls on the
                    // password check rather than on connecting.
                    if (!c)
                        c = ConnectTcp(tcp_);
                    Login(*c, QStringLiteral("Admin%1").arg(s), QStringLiteral("wrong"));
                } catch (const std::exception&) {
                    c.reset();
                }
            }
        });
    }
    // The highest resident size over three seconds of the flood.
    qint64 during = 0;
    // The clock is not started at first: the first test of the condition starts it and yields 0,
    // later ones yield the elapsed time. A sample every 50 ms gives about 60 at most, so a peak
    // shorter than that can go unseen.
    for (QElapsedTimer clock; (clock.isValid() ? clock.elapsed() : (clock.start(), 0)) < 3000; QThread::msleep(50))
        during = std::max(during, ResidentKiB(server_->pid()));
    // The worker is timed before stop is set, so that his calls compete with the flood.
    expectWorkerServedWithin(2000);
    stop = true;
    for (std::thread& t : flood)
        t.join();
    // Two Argon2id checks (32 MiB each) at once; the rest is room for the
    // sanitizer build's quarantine of freed memory. Unbounded, the flood
    // took about 230 MiB here, bounded to two about 100 MiB.
    const qint64 budgetKiB = kChecksAtOnce * 33 * 1024 + 144 * 1024;
    EXPECT_LT(during - before, budgetKiB) << before << " -> " << during << " KiB";
    // The real user still logs in, within the stated bound.
    auto fresh = ConnectTcp(tcp_);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(Login(*fresh, QStringLiteral("clerk"), QStringLiteral("pwclerk")));
    EXPECT_LT(clock.elapsed(), 9000);
}

TEST_P(HostileUser, OneUserHoldsOnlySoManySessions)
{
    std::vector<std::unique_ptr<rpc::Connection>> held;
    // Four is the value of MaxSessionsPerUser in the base fixture's iniExtra(); the two must
    // change together. The vector keeps the sessions open.
    for (int i = 0; i < 4; ++i)
        held.push_back(clerk());
    auto fifth = ConnectTcp(tcp_);
    // The refusal is a false answer, not an exception, and the connection stays usable: the same
    // one is asked for the reason and later used for the retry.
    EXPECT_FALSE(Login(*fifth, QStringLiteral("clerk"), QStringLiteral("pwclerk")));
    EXPECT_TRUE(fifth->call(QStringLiteral("TUserSecurity.ErrorMessage"), {})
                    .last()
                    .toText()
                    .contains(QStringLiteral("sessions open")));
    // Another user is not held back, and a closed session frees its place.
    expectWorkerServedWithin(2000);
    held.pop_back();
    bool again = false;
    // The server learns of the closed connection in its own time, so the login is repeated every
    // 100 ms for up to 5 s. The condition starts the clock on its first pass.
    for (QElapsedTimer clock; !again && (clock.isValid() ? clock.elapsed() : (clock.start(), 0)) < 5000;
         QThread::msleep(100))
        again = Login(*fifth, QStringLiteral("clerk"), QStringLiteral("pwclerk"));
    EXPECT_TRUE(again);
}

TEST_P(HostileUser, UploadsNoRecordTakesGoWithTheSession)
{
    const QString folder = home_->path() + QStringLiteral("Files/");
    {
        // The session ends with this block, by closing the connection and without a logout. No
        // card is changed to refer to the uploads in between.
        auto c = clerk();
        for (int i = 0; i < 3; ++i) {
            const rpc::Values answer =
                c->call(QStringLiteral("TMethodAdmin.DocCheckIn"),
                        {rpc::Value::int32(0), rpc::Value::int32(kClerk), rpc::Value::text(QStringLiteral("Cards")),
                         rpc::Value::text(QStringLiteral("Photo")),
                         rpc::Value::stream(rpc::BytesStream(QByteArray(100 * 1024, 'x'))), rpc::Value::callback(nullptr),
                         rpc::Value::text(QString())});
            ASSERT_EQ(answer.last().toText().size(), 32);
        }
        // The files must exist while the session is open. Without this check the test would also
        // pass if the uploads had never been stored.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    }
    QElapsedTimer clock;
    clock.start();
    while (!QDir(folder).entryList(QDir::Files).isEmpty() && clock.elapsed() < 5000)
        QThread::msleep(50);
    // Comparing the lists, instead of asking whether the folder is empty, makes a failure print
    // the names of the files left over.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    expectWorkerServedWithin(2000);
}

TEST_P(HostileUser, AnAccountThatExpiresIsRefusedInItsOpenSession)
{
    auto c = clerk();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // The date is stored as one number, year * 10000 + month * 100 + day, so the seventh of March
    // adds 307 to the year part. Yesterday is used so that the account has expired whether or not
    // the last day itself still counts.
    setup(QStringLiteral("UPDATE secUsers SET Expires = 1, Expire_date = %1 WHERE User_id = %2")
              .arg(yesterday.year() * 10000 + yesterday.month() * 100 + yesterday.day())
              .arg(kClerk));
    // The session was opened while the account was still valid, so a check made only at login
    // would let this call through. It is the same call that the worker makes successfully below.
    try {
        c->call(QStringLiteral("TMethodAdmin.Get_Next_ID"),
                {rpc::Value::text(QStringLiteral("Cards")), rpc::Value::text(QStringLiteral("AutoNo")), rpc::Value::text({})});
        ADD_FAILURE() << "an expired account was served";
    } catch (const rpc::RpcError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("expired"))) << e.message().toStdString();
    }
    expectWorkerServedWithin(2000);
}

// Few threads, so that one user's long statements could fill them all: his
// sessions keep to his share of the work threads, and calls before login run
// on gate threads of their own.
class LongStatements : public HostileUser {
protected:
    // As many sessions as there are work threads: without the share of 2 per user they would
    // occupy all four. With it, two statements run and the other two wait. The limit of 8 sessions
    // keeps the logins themselves from being refused.
    static constexpr int kRogueSessions = 4;
    QString iniExtra() const override
    {
        return QStringLiteral("[Limits]\nMaxSessionsPerUser=8\nWorkerThreads=4\nWorkerThreadsPerUser=2\n"
                              "LoginWorkerThreads=2\n");
    }
};

TEST_P(LongStatements, OneUserFillingTheWorkThreadsHoldsUpNobodyElse)
{
    constexpr int kRogue = 22;  // no rights at all
    // Confirms that the server took over the thread settings; with other numbers the timings below
    // would prove nothing.
    EXPECT_TRUE(home_->logText().contains(QStringLiteral("threads: 2 for logins, 4 for work (2 per user)")))
        << home_->logText().toStdString();
    setup(UserRow(kRogue, QStringLiteral("rogue"), false));
    // A statement of a few seconds; each rogue session sends one after the
    // other until told to stop.
    const QString longCount = QStringLiteral(
        "(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < %1) SELECT count(*) FROM c) > 0")
                                  .arg(GetParam() == TestEngine::Postgres ? 6000000 : 1500000);
    std::atomic<bool> stop{false};
    std::atomic<int> inCall{0}, answered{0};
    std::vector<std::thread> rogue;
    // However the test ends, the rogue stops and his last statements end by
    // themselves before the server is stopped.
    struct JoinAll {
        // This object is declared after the flag and the vector it refers to, so it is destroyed
        // first. It is needed because a failed ASSERT returns from the test at once, and
        // destroying a std::thread that was not joined ends the whole program.
        std::atomic<bool>& stop;
        std::vector<std::thread>& threads;
        ~JoinAll()
        {
            stop = true;
            for (std::thread& t : threads)
                t.join();
        }
    } joinAll{stop, rogue};
    for (int s = 0; s < kRogueSessions; ++s) {
        rogue.emplace_back([&] {
            auto c = OpenLoopbackConnection(tcp_, rpc::ConnectionParams::Protocol::Tcp, 120000);
            if (!Login(*c, QStringLiteral("rogue"), QStringLiteral("pwrogue")))
                return;
            while (!stop) {
                // Counts calls sent and not yet answered, including those that wait in the server
                // for a thread. A session whose login failed never gets here, so the wait below
                // then runs out and the assertion stops the test.
                ++inCall;
                try {
                    c->call(QStringLiteral("TMethodAdmin.DCount"),
                            {rpc::Value::text(QStringLiteral("Cards")), rpc::Value::text(longCount)});
                    ++answered;
                } catch (const std::exception&) {
                }
                --inCall;
            }
        });
    }
    QElapsedTimer clock;
    clock.start();
    while (inCall < kRogueSessions && clock.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_EQ(inCall, kRogueSessions);
    // inCall is raised just before a call is sent, so a full count does not yet mean that the
    // statements have reached the server. The pause gives them time to.
    QThread::msleep(300);

    const auto within = [](const char* what, qint64 ms) { EXPECT_LT(ms, 3000) << what; };
    clock.restart();
    auto anonymous = ConnectTcp(tcp_);
    EXPECT_FALSE(anonymous->call(QStringLiteral("TMethodAdmin.GetVersion"), {}).last().toText().isEmpty());
    within("an anonymous call", clock.elapsed());
    clock.restart();
    auto other = clerk();
    within("another user's login", clock.elapsed());
    clock.restart();
    EXPECT_GE(other->call(QStringLiteral("TMethodAdmin.Get_Next_ID"),
                          {rpc::Value::text(QStringLiteral("Cards")), rpc::Value::text(QStringLiteral("AutoNo")),
                           rpc::Value::text(QString())})
                  .last()
                  .toInt32(),
              2);
    within("that user's call", clock.elapsed());
    expectWorkerServedWithin(3000);
    // The rogue's statements were still running meanwhile.
    EXPECT_GT(inCall, 0);

    // They end by themselves; then the stop is clean (TearDown).
    stop = true;
    for (std::thread& t : rogue)
        t.join();
    // The threads are joined already. Joining them again in the destructor of joinAll would throw,
    // so the vector is emptied first.
    rogue.clear();
    // Shows that the long statements really ran and were answered; had they failed at once, the
    // timings above would have been taken on an idle server.
    EXPECT_GE(answered, kRogueSessions);
}

// A stop while 50 clients of one user write: every call that ran answers,
// the others are refused unrun, so the rows written are exactly the ones
// acknowledged; and the program ends cleanly within the bound.
class StopUnderLoad : public HostileUser {
protected:
    // No limit on sessions is set here: fifty clients log in as the same user, and the base
    // fixture's limit of 4 would turn most of them away.
    QString iniExtra() const override { return {}; }

    void writeUntilStopped(rpc::ConnectionParams::Protocol protocol)
    {
        constexpr int kClients = 50;
        std::atomic<int> acknowledged{0}, ready{0}, gaveUp{0};
        std::atomic<bool> stopping{false}, writing{false};
        std::mutex whyMutex;
        QStringList loginFailures, failedBeforeStop;
        std::vector<std::thread> clients;
        for (int n = 0; n < kClients; ++n) {
            clients.emplace_back([&, n] {
                // Fifty logins at once may be asked to try again (the password
                // checks run a few at a time), as a client's operator would.
                std::unique_ptr<rpc::Connection> c;
                bool in = false;
                QString why;
                // There are up to 30 attempts with 300 ms after each failed one, so a client gives
                // up after 9 s of waiting at the earliest. A refusal keeps the connection, an
                // exception replaces it.
                for (int attempt = 0; attempt < 30 && !in; ++attempt) {
                    try {
                        if (!c)
                            c = Connect(protocol == rpc::ConnectionParams::Protocol::Tcp ? tcp_ : http_, protocol);
                        in = Login(*c, QStringLiteral("worker"), QStringLiteral("pwworker"));
                        if (!in)
                            why = QStringLiteral("login refused");
                    } catch (const std::exception& e) {
                        why = QString::fromUtf8(e.what());
                        c.reset();
                    }
                    if (!in)
                        QThread::msleep(300);
                }
                if (!in) {
                    const std::lock_guard<std::mutex> lock(whyMutex);
                    loginFailures << why;
                    // Raised under the lock and after the reason is stored, so once the main
                    // thread sees all clients accounted for, the reasons are there to be printed.
                    ++gaveUp;
                    return;
                }
                ++ready;
                // All write together once all are in: writers already at
                // work would hold up the others' logins on a small machine.
                while (!writing)
                    QThread::msleep(5);
                for (int i = 0; i < 5000; ++i) {
                    try {
                        c->call(QStringLiteral("TMethodAdmin.UpdateLogUser"),
                                {rpc::Value::int32(kWorker), rpc::Value::int32(0), rpc::Value::int32(0),
                                 rpc::Value::text(QStringLiteral("load %1 %2").arg(n).arg(i)), rpc::Value::int16(0),
                                 rpc::Value::real(0)});
                        // Counted only when the call has returned. The text "load n i" marks the
                        // row, and the prefix is what the final count looks for.
                        ++acknowledged;
                    } catch (const std::exception& e) {
                        if (stopping)
                            return;
                        // A call that fails before the stop may still have
                        // written its row: that would spoil the count below.
                        const std::lock_guard<std::mutex> lock(whyMutex);
                        failedBeforeStop << QStringLiteral("call %1: ").arg(i) + QString::fromUtf8(e.what());
                    }
                }
            });
        }
        QElapsedTimer clock;
        clock.start();
        while (ready + gaveUp < kClients && clock.elapsed() < 120000)
            QThread::msleep(50);
        {
            const std::lock_guard<std::mutex> lock(whyMutex);
            // Not an ASSERT: returning here would destroy threads that are still running. The
            // clients that did log in also wait for writing to be set and would never end
            // otherwise.
            EXPECT_EQ(ready, kClients) << loginFailures.join(QStringLiteral("; ")).toStdString();
        }
        writing = true;
        QThread::msleep(1500);
        // Set before the server is told to stop, so a client whose call fails because of the stop
        // always finds the flag set and does not report the failure as an early one.
        stopping = true;
        QElapsedTimer stop;
        stop.start();
        // The clients are still writing at this moment; they are joined only afterwards, as they
        // end on their first failed call. TearDown calls terminate() once more on the ended server
        // and expects 0 again.
        const int exitCode = server_->terminate();
        const qint64 stopMs = stop.elapsed();
        for (std::thread& t : clients)
            t.join();
        EXPECT_EQ(exitCode, 0) << server_->errors().toStdString();
        EXPECT_LT(stopMs, 10000);
        // More than one write per client on average, which shows that the stop really met a server
        // under load.
        EXPECT_GT(acknowledged, kClients);
        EXPECT_TRUE(failedBeforeStop.isEmpty()) << failedBeforeStop.mid(0, 5).join(QStringLiteral("; ")).toStdString();
        // Read straight from the database after the program has ended. A higher count would mean a
        // row was written without an answer, a lower one that an acknowledged row was lost.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM secLog WHERE OP_Remarks LIKE 'load %'")).toInt(), acknowledged.load());
        EXPECT_FALSE(home_->logText().contains(QStringLiteral("left behind"))) << home_->logText().toStdString();
    }
};

TEST_P(StopUnderLoad, EveryWrittenRowWasAnsweredAndTheStopIsClean)
{
    writeUntilStopped(rpc::ConnectionParams::Protocol::Tcp);
}

TEST_P(StopUnderLoad, OverHttpToo)
{
    writeUntilStopped(rpc::ConnectionParams::Protocol::Http);
}


// Each fixture class is a suite of its own and needs its own instantiation. The derived fixtures
// inherit the helpers of HostileUser but do not run its tests again.
INSTANTIATE_TEST_SUITE_P(Engines, LongStatements, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);
INSTANTIATE_TEST_SUITE_P(Engines, StopUnderLoad, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);
INSTANTIATE_TEST_SUITE_P(Engines, LoginFlood, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);
INSTANTIATE_TEST_SUITE_P(Engines, HostileUser, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
