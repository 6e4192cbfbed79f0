// A client text's statement stopped from another thread, as the server does
// when the client goes away or the server stops: an endless query ends at
// once with the scope's text, on both engines, and the connection serves the
// next scope.
#include "platform/sql/ClientSqlScope.h"
#include "platform/sql/PgExtendedDriver.h"
#include "platform/sql/SqlError.h"
#include "tests/support/pg/PgTestServer.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

namespace prismara::testing {
namespace {

class ClientSqlScopeCancel : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override
    {
        database_ = std::make_unique<TestDatabase>(GetParam());
        if (GetParam() == TestEngine::Sqlite) {
            db_ = database_->open(QStringLiteral("scope_cancel"));
            return;
        }
        sql::RegisterPgExtendedDriver();
        db_ = QSqlDatabase::addDatabase(sql::PgExtendedDriverName(), QStringLiteral("scope_cancel"));
        db_.setDatabaseName(database_->databaseName());
        db_.setHostName(database_->host());
        db_.setPort(database_->port());
        db_.setUserName(database_->userName());
        ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    }
    void TearDown() override
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("scope_cancel"));
        database_.reset();
    }

    std::unique_ptr<TestDatabase> database_;
    QSqlDatabase db_;
};

TEST_P(ClientSqlScopeCancel, AnEndlessStatementEndsWhenCancelled)
{
    const QString endless = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
    {
        sql::ClientSqlScope scope(db_, sql::ClientSqlRules());
        std::thread canceller([stop = scope.canceller()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop();
        });
        QElapsedTimer clock;
        clock.start();
        try {
            scope.exec(endless);
            ADD_FAILURE() << "the statement ended by itself";
        } catch (const sql::SqlError& e) {
            EXPECT_EQ(e.message(), sql::ClientSqlScope::CancelledText());
        }
        canceller.join();
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(scope.cancelled());
        // The statements after it in the scope fail at once.
        EXPECT_THROW(scope.exec(QStringLiteral("SELECT 1")), sql::SqlError);
    }
    sql::ClientSqlScope next(db_, sql::ClientSqlRules());
    EXPECT_NO_THROW(next.exec(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(next.cancelled());
}

// The client went away while the call still waited to run its statement (a
// turn, the server's own checks): the statement, sent on the connection as
// the server's routed queries are, must not start at all, and nothing of the
// scope is committed.
TEST_P(ClientSqlScopeCancel, ACancelBeforeTheStatementKeepsItFromStarting)
{
    QSqlQuery(db_).exec(QStringLiteral("CREATE TABLE kept (n INTEGER)"));
    sql::ClientSqlRules writing;
    writing.readOnly = false;
    writing.mayWrite = [](sql::WriteAction, const QString&, const QString&) { return QString(); };
    {
        sql::ClientSqlScope scope(db_, writing);
        ASSERT_TRUE(QSqlQuery(db_).exec(QStringLiteral("INSERT INTO kept VALUES (1)")));
        scope.canceller()();
        QElapsedTimer clock;
        clock.start();
        QSqlQuery q(db_);
        EXPECT_FALSE(q.exec(QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c")));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_THROW(scope.commit(), sql::SqlError);
    }
    sql::ClientSqlScope next(db_, sql::ClientSqlRules());
    QSqlQuery count(db_);
    ASSERT_TRUE(count.exec(QStringLiteral("SELECT count(*) FROM kept")) && count.next());
    EXPECT_EQ(count.value(0).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ClientSqlScopeCancel, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& info) { return TestEngineName(info.param).toStdString(); });

} // namespace
} // namespace prismara::testing
