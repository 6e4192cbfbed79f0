// The server program against guessed passwords and against many sessions of
// one user writing at once, on both engines. Each row: the abuse from
// loopback (several client addresses are 127.0.0.x), then what must still
// hold: the guesses counted per address and for the whole process, the real
// user's login within the stated bound, every write kept with its own audit
// row.
#include "common/wire/WireText.h"
#include "framework/core/LetterPairs.h"
#include "platform/dataset/Delta.h"
#include "platform/dataset/WirePacket.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/ConnectionParams.h"
#include "tests/server/app/ServerTestSupport.h"
#include "tests/support/pg/ConnectionFixture.h"
#include "tests/support/pg/PgTestServer.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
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

constexpr int kClerk = 20;   // adds and edits records
constexpr int kWorker = 21;  // no right at all; must still get in

// Wrong guesses at unknown names: the throttle's audit row of each check.
const QString kFailedChecks = QStringLiteral("SELECT COUNT(*) FROM secLog WHERE OP_Remarks LIKE 'Log in Failed%'");

// A server program on a database of the test's engine with a card-holder
// table "Cards" and the clerk besides the administrator; `ini` adds its
// settings.
class HostileLogin : public ::testing::TestWithParam<TestEngine> {
protected:
    void startServer(const QString& ini, int fileHandles = 0)
    {
        tcp_ = FreeLoopbackPort();
        http_ = FreeLoopbackPort();
        home_ = std::make_unique<ServerHome>(PortSection(tcp_, http_) + ini);
        if (GetParam() == TestEngine::Postgres) {
            TMMConnectionSettings ds = PgLogin();
            ASSERT_TRUE(PresetNewPgDatabase(*home_, ds, QStringLiteral("123")));
            pgName_ = ds.Name;
        } else {
            home_->writeIni(PortSection(tcp_, http_) + ini
                            + QStringLiteral("[Startup]\nCreateDefault=True\n[FirstRun]\nUserName=Admin\nPassword=123\n"));
        }
        server_ = std::make_unique<ServerProcess>(*home_, fileHandles);
        ASSERT_TRUE(server_->waitReady()) << server_->errors().toStdString() << home_->logText().toStdString();
        setup(QStringLiteral("CREATE TABLE Cards (AutoNo integer NOT NULL PRIMARY KEY, Name varchar(50), "
                             "User_ID integer, Print_count integer)"));
        setup(QStringLiteral("INSERT INTO Table_List (Table_id, Table_Name) VALUES (2, 'Cards')"));
        setup(QStringLiteral("INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) "
                             "VALUES (90, 0, 'Staff', 0, 0)"));
        setup(UserRow(kClerk, QStringLiteral("clerk"), true));
        setup(UserRow(kWorker, QStringLiteral("worker"), false));
    }

    void TearDown() override
    {
        if (server_) {
            EXPECT_EQ(server_->terminate(), 0) << server_->errors().toStdString();
        }
        server_.reset();
        if (QSqlDatabase::contains(kConnection))
            QSqlDatabase::database(kConnection, false).close();
        QSqlDatabase::removeDatabase(kConnection);
        if (!pgName_.isEmpty())
            DropPgTestDatabase(QStringLiteral("\"%1\"").arg(pgName_));
    }

    void setup(const QString& statement)
    {
        QSqlQuery q(ServerDatabase(kConnection, *home_, pgName_));
        ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString() << " " << statement.toStdString();
    }

    int number(const QString& select)
    {
        QSqlQuery q(ServerDatabase(kConnection, *home_, pgName_));
        return q.exec(select) && q.next() ? q.value(0).toInt() : -1;
    }

    // `threads` guessers, each from the address `addressOf` gives it, trying
    // the names `nameOf` gives with a wrong password back to back for `ms`.
    void guess(int threads, int ms, const std::function<QString(int)>& addressOf,
               const std::function<QString(int, int)>& nameOf)
    {
        std::vector<std::thread> guessers;
        for (int t = 0; t < threads; ++t) {
            guessers.emplace_back([&, t] {
                QElapsedTimer clock;
                clock.start();
                for (int n = 0; clock.elapsed() < ms; ++n) {
                    if (PostFromAddress(addressOf(t), http_, LoginUserJson(nameOf(t, n), QStringLiteral("wrong"))).status != 200)
                        QThread::msleep(50);  // refused at the door: the anonymous caps, not the throttle
                }
            });
        }
        for (std::thread& g : guessers)
            g.join();
    }

    static inline const QString kConnection = QStringLiteral("hostile_login");
    int tcp_ = 0;
    int http_ = 0;
    QString pgName_;
    std::unique_ptr<ServerHome> home_;
    std::unique_ptr<ServerProcess> server_;
};

QString Guess(int thread, int n)
{
    return QStringLiteral("nobody%1_%2").arg(thread).arg(n);
}

// Eight sessions from one address, each guessing new names: together they
// get the one address's doubling waits, not eight of them. The first guess
// of each may run at once; after that the address's waits double from
// 0.2 s to 1.6 s between guesses (on a slow machine the first failures come
// in one by one, so the waits start short). As many checks at once as
// guessers, so the checks' own speed is not what holds them back.
TEST_P(HostileLogin, ParallelSessionsFromOneAddressCountAsOne)
{
    startServer(QStringLiteral("[Security]\nLoginDelayFirstMs=200\nLoginDelayMaxMs=1600\nLoginFailuresPerSecond=0\n"
                               "PasswordChecksAtOnce=8\n"));
    constexpr int kSessions = 8, kMs = 4000;
    guess(kSessions, kMs, [](int) { return QStringLiteral("127.0.0.7"); }, Guess);
    int waits = 0;
    for (int delay = 200, spent = delay; spent <= kMs; delay = std::min(2 * delay, 1600), spent += delay)
        ++waits;
    const int checked = number(kFailedChecks);
    EXPECT_GE(checked, 1);
    EXPECT_LE(checked, kSessions + waits + 1) << "wrong passwords checked in " << kMs << " ms";
}

// Forty addresses guessing at once: the whole process checks no more than
// its cap of wrong passwords a second (10 here), though each address on its
// own would be let through more often, from the first second on; a user
// logged in before is served meanwhile.
TEST_P(HostileLogin, TheProcessWideCapHoldsAgainstManyAddresses)
{
    startServer(QStringLiteral("[Security]\nLoginDelayFirstMs=100\nLoginDelayMaxMs=400\nLoginFailuresPerSecond=10\n"));
    constexpr int kAddresses = 40, kMs = 5000;
    auto worker = OpenLoopbackConnection(tcp_, rpc::ConnectionParams::Protocol::Tcp);
    ASSERT_TRUE(Login(*worker, QStringLiteral("worker"), QStringLiteral("pwworker")));
    // The guessers stop after their answer past kMs: the cap is per second
    // of however long that took.
    qint64 guessedMs = 0;
    std::thread guessers([&] {
        QElapsedTimer clock;
        clock.start();
        guess(kAddresses, kMs, [](int t) { return QStringLiteral("127.0.0.%1").arg(10 + t); }, Guess);
        guessedMs = clock.elapsed();
    });
    // A logged-in user is served meanwhile.
    QThread::msleep(1500);
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(worker->call(QStringLiteral("TMethodAdmin.GetVersion"), {}).value(0).toText().isEmpty());
        EXPECT_LT(clock.elapsed(), 2000);
    }
    guessers.join();
    // Every one-second window of the audit rows' times (hundredths).
    QSqlQuery q(ServerDatabase(kConnection, *home_, pgName_));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Log_time FROM secLog WHERE OP_Remarks LIKE 'Log in Failed%' ORDER BY Log_time")));
    std::vector<qint64> hundredths;
    while (q.next()) {
        const qint64 t = q.value(0).toLongLong();
        hundredths.push_back(t / 1000000 * 360000 + t / 10000 % 100 * 6000 + t / 100 % 100 * 100 + t % 100);
    }
    ASSERT_FALSE(hundredths.empty());
    size_t busiest = 0;
    for (size_t i = 0, j = 0; j < hundredths.size(); ++j) {
        while (hundredths[j] - hundredths[i] >= 100)
            ++i;
        busiest = std::max(busiest, j - i + 1);
    }
    EXPECT_LE(busiest, 10u + 2u) << hundredths.size() << " wrong passwords checked in " << kMs << " ms";
    EXPECT_LE(hundredths.size(), size_t(10 * (guessedMs / 1000 + 1))) << "guessing took " << guessedMs << " ms";
}

// The clerk's own success clears his name's count, not his address's: the
// guesses made from there before still slow the next one from there.
TEST_P(HostileLogin, ASuccessClearsTheNameNotTheAddress)
{
    startServer(QStringLiteral("[Security]\nLoginDelayFirstMs=300\nLoginDelayMaxMs=4000\nLoginFailuresPerSecond=0\n"));
    const QString office = QStringLiteral("127.0.0.9");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PostFromAddress(office, http_, LoginUserJson(QStringLiteral("clerk"), QStringLiteral("wrong"))).status, 200);
    const HttpAnswer in = PostFromAddress(office, http_, LoginUserJson(QStringLiteral("clerk"), QStringLiteral("pwclerk")));
    EXPECT_TRUE(in.body.contains("true")) << in.body.toStdString();
    // The name starts afresh from elsewhere ...
    QElapsedTimer clock;
    clock.start();
    const HttpAnswer again = PostFromAddress(QStringLiteral("127.0.0.8"), http_,
                                             LoginUserJson(QStringLiteral("clerk"), QStringLiteral("pwclerk")));
    EXPECT_TRUE(again.body.contains("true")) << again.body.toStdString();
    EXPECT_LT(clock.elapsed(), 300 + 2000);
    // ... while the office still waits out its three failures (1.2 s).
    clock.restart();
    PostFromAddress(office, http_, LoginUserJson(QStringLiteral("someone"), QStringLiteral("wrong")));
    EXPECT_GE(clock.elapsed(), 1100);
}

// While twenty addresses guess other names and the clerk's own, the clerk's
// attempt answers within the stated bound (the longest delay, 8 s, plus 1 s
// for the process-wide cap, plus the check itself); once the guessing of
// his name stops, he logs in.
TEST_P(HostileLogin, TheRealUsersLoginKeepsTheStatedBound)
{
    startServer({});
    constexpr int kBoundMs = 8000 + 1000 + 2000;
    std::thread guessers([&] {
        guess(20, 6000, [](int t) { return QStringLiteral("127.0.0.%1").arg(50 + t); },
              [](int t, int n) { return n % 2 ? QStringLiteral("clerk") : Guess(t, n); });
    });
    QThread::msleep(1500);
    QElapsedTimer clock;
    clock.start();
    PostFromAddress(QStringLiteral("127.0.0.2"), http_, LoginUserJson(QStringLiteral("clerk"), QStringLiteral("pwclerk")));
    EXPECT_LT(clock.elapsed(), kBoundMs);
    guessers.join();
    clock.restart();
    const HttpAnswer in = PostFromAddress(QStringLiteral("127.0.0.2"), http_,
                                          LoginUserJson(QStringLiteral("clerk"), QStringLiteral("pwclerk")));
    EXPECT_LT(clock.elapsed(), kBoundMs);
    // His name's count may still hold him back once after the guessing; the
    // attempt after that passes.
    bool loggedIn = in.body.contains("true");
    for (int i = 0; !loggedIn && i < 3; ++i) {
        QThread::msleep(kBoundMs - 2000);
        loggedIn = PostFromAddress(QStringLiteral("127.0.0.2"), http_,
                                   LoginUserJson(QStringLiteral("clerk"), QStringLiteral("pwclerk")))
                       .body.contains("true");
    }
    EXPECT_TRUE(loggedIn);
}

// Fifty sessions of one user adding records at once: every apply answers,
// and each new record has its audit row, none lost to a clash of audit keys.
TEST_P(HostileLogin, FiftySessionsOfOneUserWriteWithoutAuditClashes)
{
    startServer({});
    constexpr int kClients = 50;
    std::atomic<int> ready{0}, applied{0}, failed{0};
    std::atomic<int> nextKey{1};
    std::vector<std::thread> clients;
    QString firstError;
    std::mutex errorMutex;
    for (int n = 0; n < kClients; ++n) {
        clients.emplace_back([&] {
            // Fifty logins at once may be asked to try again (the password
            // checks run a few at a time), as a client's operator would.
            std::unique_ptr<rpc::Connection> c;
            bool in = false;
            for (int attempt = 0; attempt < 40 && !in; ++attempt) {
                try {
                    if (!c)
                        c = OpenLoopbackConnection(tcp_, rpc::ConnectionParams::Protocol::Tcp);
                    in = Login(*c, QStringLiteral("clerk"), QStringLiteral("pwclerk"));
                } catch (const std::exception&) {
                    c.reset();
                }
                if (!in)
                    QThread::msleep(300);
            }
            ++ready;
            while (in && ready < kClients)
                QThread::msleep(10);
            for (int i = 0; in && i < 6; ++i) {
                try {
                    c->call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                            {rpc::Value::text(EncodeLetterPairs(QStringLiteral("CardRows"))),
                             rpc::Value::text(EncodeSqlText(QStringLiteral("Select * From Cards"))), rpc::Value::text({})});
                    dataset::Delta delta;
                    for (const auto& [name, type] :
                         {std::pair{"AutoNo", dataset::FieldType::Int32}, std::pair{"Name", dataset::FieldType::WideString}}) {
                        dataset::FieldDef f;
                        f.name = QString::fromLatin1(name);
                        f.type = type;
                        f.size = type == dataset::FieldType::WideString ? 50 : 0;
                        delta.fields.append(f);
                    }
                    const int key = nextKey++;
                    delta.rows.append(dataset::DeltaRow{dataset::ChangeKind::Inserted, {}, {key, QStringLiteral("r%1").arg(key)}});
                    c->call(QStringLiteral("Provider.Apply"),
                            {rpc::Value::text(QStringLiteral("CardRows")),
                             rpc::Value::stream(rpc::BytesStream(dataset::encodeDelta(delta)))});
                    ++applied;
                } catch (const std::exception& e) {
                    ++failed;
                    const std::lock_guard<std::mutex> lock(errorMutex);
                    firstError = QString::fromUtf8(e.what());
                }
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    EXPECT_EQ(failed, 0) << firstError.toStdString();
    EXPECT_EQ(applied, kClients * 6);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM Cards")), applied.load());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM secLog WHERE User_id = %1 AND Op_Table = 8").arg(kClerk)),
              applied.load());
}

// With the 1024 file handles of a desktop's soft limit, the server cuts its
// session caps to fit: one user's sessions and one address's anonymous ones
// cannot take the handles, and another user still gets in.
TEST_P(HostileLogin, OneUserOrAddressCannotTakeTheFileHandles)
{
    startServer(QStringLiteral("[Limits]\nLoginWorkerThreads=16\n"), 1024);
    EXPECT_TRUE(home_->logText().contains(QStringLiteral("Sessions: 320 without a login (200 per address), 64 per user; 1024 file handles")))
        << home_->logText().toStdString();
    std::vector<std::unique_ptr<rpc::Connection>> clerk;
    for (int i = 0; i < 70; ++i) {
        auto c = OpenLoopbackConnection(tcp_, rpc::ConnectionParams::Protocol::Tcp);
        bool in = false;
        for (int attempt = 0; attempt < 3 && !in; ++attempt)
            in = Login(*c, QStringLiteral("clerk"), QStringLiteral("pwclerk"));
        if (!in)
            break;
        clerk.push_back(std::move(c));
    }
    EXPECT_EQ(clerk.size(), 64u);
    // The same address holds what anonymous sessions it may, and more.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 250; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, quint16(tcp_));
        if (s->waitForConnected(2000))
            idle.push_back(std::move(s));
    }
    QThread::msleep(500);
    QElapsedTimer clock;
    clock.start();
    const HttpAnswer in = PostFromAddress(QStringLiteral("127.0.0.3"), http_,
                                          LoginUserJson(QStringLiteral("worker"), QStringLiteral("pwworker")));
    EXPECT_TRUE(in.body.contains("true")) << in.status << " " << in.body.toStdString();
    EXPECT_LT(clock.elapsed(), 2000);
    // The sessions held go on being served.
    EXPECT_FALSE(clerk.front()->call(QStringLiteral("TMethodAdmin.GetVersion"), {}).value(0).toText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileLogin, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
