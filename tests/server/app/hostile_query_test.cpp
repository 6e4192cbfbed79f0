// The server program against client SQL meant to hold it: a query that never
// ends and whose client goes away, a stop while such a query runs, a value
// and a provider result past the bound on one result's bytes. On both
// engines, with the engine's own view (pg_stat_activity) or the kernel's
// (/proc) as the judge of what still runs or is held.
#include "framework/core/LetterPairs.h"
#include "common/wire/WireText.h"
#include "platform/dataset/WirePacket.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/ConnectionParams.h"
#include "platform/rpc/RpcError.h"
#include "platform/sql/PgExtendedDriver.h"
#include "tests/server/app/ServerTestSupport.h"
#include "tests/support/pg/ConnectionFixture.h"
#include "tests/support/pg/PgTestServer.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace prismara;
using namespace prismara::testing;

namespace {

using Protocol = rpc::ConnectionParams::Protocol;

constexpr qint64 kBoundBytes = 1024 * 1024;  // [Limits] MaxResultMB=1
// A condition that never ends on either engine: the recursion has no end.
const QString kEndless = QStringLiteral("(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                        "SELECT count(*) FROM c) > 0");

// Polls until done() holds or the time is up; whether it held.
bool Within(int ms, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done())
            return true;
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(100);
    }
}

// A server program on a database of the test's engine with a table Pad of
// 3,000 rows of about 1 KB each (about 3 MB, past the 1 MB bound).
class HostileQuery : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override
    {
        tcp_ = FreeLoopbackPort();
        http_ = FreeLoopbackPort();
        const QString ini =
            PortSection(tcp_, http_) + QStringLiteral("[Limits]\nMaxResultMB=1\nLongStatementsPerUser=1\n");
        home_ = std::make_unique<ServerHome>(ini);
        if (postgres()) {
            TMMConnectionSettings ds = PgLogin();
            ASSERT_TRUE(PresetNewPgDatabase(*home_, ds, QStringLiteral("123")));
            pgName_ = ds.Name;
        } else {
            home_->writeIni(ini + QStringLiteral("[Startup]\nCreateDefault=True\n[FirstRun]\nUserName=Admin\nPassword=123\n"));
        }
        server_ = std::make_unique<ServerProcess>(*home_);
        ASSERT_TRUE(server_->waitReady()) << server_->errors().toStdString() << home_->logText().toStdString();
        setup(QStringLiteral("CREATE TABLE Pad (n integer NOT NULL PRIMARY KEY, pad varchar(2000))"));
        setup(postgres() ? QStringLiteral("INSERT INTO Pad SELECT g, repeat('x', 1000) FROM generate_series(1, 3000) g")
                         : QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 3000) "
                                          "INSERT INTO Pad SELECT n, printf('%.1000c', 'x') FROM g"));
    }

    void TearDown() override
    {
        if (server_)
            server_->terminate();
        server_.reset();
        const QString name = QStringLiteral("hostile_query_setup");
        if (QSqlDatabase::contains(name))
            QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        if (!pgName_.isEmpty())
            DropPgTestDatabase(QStringLiteral("\"%1\"").arg(pgName_));
    }

    bool postgres() const { return GetParam() == TestEngine::Postgres; }

    // The test's own connection to the server's database.
    QSqlDatabase database() { return ServerDatabase(QStringLiteral("hostile_query_setup"), *home_, pgName_); }

    void setup(const QString& statement)
    {
        QSqlQuery q(database());
        ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString() << " " << statement.toStdString();
    }

    // PostgreSQL: statements of the client logins running on the database.
    int activeClientStatements()
    {
        QSqlQuery q(database());
        q.prepare(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = ? "
                                 "AND usename LIKE 'prismara_client_%' AND state = 'active'"));
        q.addBindValue(pgName_);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    // SQLite: the server's processor time over half a second, in seconds.
    double busySeconds()
    {
        const double before = ProcessorSeconds(server_->pid());
        QThread::msleep(500);
        return ProcessorSeconds(server_->pid()) - before;
    }

    // Waits until the endless query runs on the server.
    bool queryRunning()
    {
        if (postgres())
            return Within(5000, [&] { return activeClientStatements() >= 1; });
        return Within(5000, [&] { return busySeconds() > 0.2; });
    }
    // Waits until it no longer does.
    bool queryEnded(int ms)
    {
        if (postgres())
            return Within(ms, [&] { return activeClientStatements() == 0; });
        return Within(ms, [&] { return busySeconds() < 0.15; });
    }

    std::unique_ptr<rpc::Connection> admin(Protocol protocol, int callTimeoutMs = 30000)
    {
        auto c = OpenLoopbackConnection(protocol == Protocol::Tcp ? tcp_ : http_, protocol, callTimeoutMs);
        EXPECT_TRUE(Login(*c, QStringLiteral("Admin"), QStringLiteral("123")));
        return c;
    }

    // The rows of a provider's packet, or the failure's text.
    QString openProvider(rpc::Connection& c, const QString& sql, int* rows)
    {
        *rows = 0;
        const rpc::Values set = c.call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                                       {rpc::Value::text(EncodeLetterPairs(QStringLiteral("PadRows"))),
                                        rpc::Value::text(EncodeSqlText(sql)), rpc::Value::text({})});
        if (set.isEmpty() || !set.last().toBoolean())
            return QStringLiteral("<not set>");
        try {
            const rpc::Values answer = c.call(QStringLiteral("Provider.Open"),
                                              {rpc::Value::text(QStringLiteral("PadRows")), rpc::Value::bytes({})});
            const rpc::Value packet = answer.value(0);
            QByteArray bytes;
            if (packet.type() == rpc::ValueType::Bytes)
                bytes = packet.toBytes();
            else if (const rpc::StreamPtr stream = packet.toStream())
                bytes = stream->readAll();
            dataset::readDataSetRows(bytes, [](const auto&) {}, [&](const auto&) { ++*rows; });
            return {};
        } catch (const rpc::RpcError& e) {
            return e.message();
        }
    }

    int tcp_ = 0;
    int http_ = 0;
    QString pgName_;
    std::unique_ptr<ServerHome> home_;
    std::unique_ptr<ServerProcess> server_;
};

// One user's endless queries take one turn here: of three sent at once, two
// are stopped once they grow long, and the engine runs one.
TEST_P(HostileQuery, OneUsersLongQueriesTakeOnlyHisTurns)
{
    std::atomic<int> stopped{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 3; ++i) {
        clients.emplace_back([this, &stopped] {
            // DCount answers 0 on failure, with the reason in ErrorMessage.
            try {
                auto c = admin(Protocol::Tcp, 120000);
                c->call(QStringLiteral("TMethodAdmin.DCount"),
                        {rpc::Value::text(QStringLiteral("Pad")), rpc::Value::text(kEndless)});
                const QString why = c->call(QStringLiteral("TMethodAdmin.ErrorMessage"), {}).value(0).toText();
                if (why.contains(QStringLiteral("long queries already take all the turns")))
                    ++stopped;
            } catch (const rpc::RpcError&) {
            }
        });
    }
    EXPECT_TRUE(Within(5000, [&] { return stopped.load() == 2; })) << stopped.load() << " stopped";
    if (postgres())
        EXPECT_TRUE(Within(3000, [&] { return activeClientStatements() == 1; })) << activeClientStatements();
    else
        EXPECT_LT(busySeconds(), 0.9) << "more than one query's worth of processor time";
    // The stop ends the one still running.
    EXPECT_EQ(server_->terminate(), 0) << server_->errors().toStdString();
    for (std::thread& t : clients)
        t.join();
}

TEST_P(HostileQuery, AnEndlessQueryEndsWhenItsClientGoesAway)
{
    for (const Protocol protocol : {Protocol::Tcp, Protocol::Http}) {
        SCOPED_TRACE(protocol == Protocol::Tcp ? "TCP" : "HTTP");
        // The client gives up after three seconds and closes its connection.
        std::thread client([&] {
            auto c = admin(protocol, 3000);
            try {
                c->call(QStringLiteral("TMethodAdmin.DCount"),
                        {rpc::Value::text(QStringLiteral("Pad")), rpc::Value::text(kEndless)});
                ADD_FAILURE() << "the endless query answered";
            } catch (const std::exception&) {
            }
        });
        EXPECT_TRUE(queryRunning());
        client.join();
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(queryEnded(5000)) << "still running " << clock.elapsed() << " ms after the client went";
        // Served at once after it.
        auto c = admin(protocol);
        clock.restart();
        const rpc::Values answer = c->call(QStringLiteral("TMethodAdmin.DCount"),
                                           {rpc::Value::text(QStringLiteral("Pad")), rpc::Value::text(QStringLiteral("n > 2990"))});
        EXPECT_EQ(answer.value(0).toInt32(), 10);
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST_P(HostileQuery, AStopCancelsARunningQuery)
{
    // Over HTTP the session outlives its request's connection: here the
    // client waits, and only the stop ends the query.
    std::thread client([&] {
        try {
            auto c = admin(Protocol::Http, 60000);
            c->call(QStringLiteral("TMethodAdmin.DCount"), {rpc::Value::text(QStringLiteral("Pad")), rpc::Value::text(kEndless)});
        } catch (const std::exception&) {
        }
    });
    EXPECT_TRUE(queryRunning());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(server_->terminate(), 0) << server_->errors().toStdString();
    EXPECT_LT(clock.elapsed(), 15000);
    client.join();
    EXPECT_FALSE(home_->logText().contains(QStringLiteral("still running at stop")));
    if (postgres())
        EXPECT_TRUE(queryEnded(3000));
    server_.reset();
}

TEST_P(HostileQuery, ProvidersPastTheBoundAreRefusedWhole)
{
    for (const Protocol protocol : {Protocol::Tcp, Protocol::Http}) {
        SCOPED_TRACE(protocol == Protocol::Tcp ? "TCP" : "HTTP");
        auto c = admin(protocol);
        int rows = 0;
        EXPECT_EQ(openProvider(*c, QStringLiteral("SELECT * FROM Pad WHERE n <= 300"), &rows), QString());
        EXPECT_EQ(rows, 300);
        EXPECT_EQ(openProvider(*c, QStringLiteral("SELECT * FROM Pad"), &rows), sql::ResultLimitText(kBoundBytes));
        EXPECT_EQ(rows, 0);
        // The session goes on.
        EXPECT_EQ(openProvider(*c, QStringLiteral("SELECT * FROM Pad WHERE n > 2900"), &rows), QString());
        EXPECT_EQ(rows, 100);
    }
}

TEST_P(HostileQuery, AValuePastTheBoundIsRefusedAndNotHeld)
{
    if (!postgres())
        GTEST_SKIP() << "SQLite makes no value past its own 256 MB cap, tested with the value rules";
    auto c = admin(Protocol::Tcp, 60000);
    const qint64 before = ResidentKiB(server_->pid());
    const rpc::Values answer =
        c->call(QStringLiteral("TMethodAdmin.DLookup"), {rpc::Value::text(QStringLiteral("Pad")),
                                                         rpc::Value::text(QStringLiteral("repeat('v', 300000000)")),
                                                         rpc::Value::text(QStringLiteral("n = 1"))});
    EXPECT_EQ(answer.value(0).toText(), QStringLiteral("0"));
    EXPECT_TRUE(c->call(QStringLiteral("TMethodAdmin.ErrorMessage"), {})
                    .value(0)
                    .toText()
                    .contains(sql::ResultLimitText(kBoundBytes)));
    // The 300 MB that arrived whole are given back.
    qint64 after = 0;
    Within(5000, [&] { return (after = ResidentKiB(server_->pid())) - before < 64 * 1024; });
    EXPECT_LT(after - before, 64 * 1024) << before << " -> " << after << " KiB";
    const rpc::Values small =
        c->call(QStringLiteral("TMethodAdmin.DLookup"), {rpc::Value::text(QStringLiteral("Pad")),
                                                         rpc::Value::text(QStringLiteral("length(pad)")),
                                                         rpc::Value::text(QStringLiteral("n = 1"))});
    EXPECT_EQ(small.value(0).toText(), QStringLiteral("1000"));
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileQuery, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return TestEngineName(info.param).toStdString(); });

} // namespace
