/*
 * Gives each parameterized test an open connection to a new database of the engine under test.
 * TestConnectionParams translates the TestDatabase into connection settings, and the fixture owns
 * both the database and the connection built from them. The program folder is redirected before
 * the connection is created.
 */
#pragma once
// A Tx11AdoConnection on a fresh database of the test's engine, with the
// program folder (and so the dated SQL log) in a temporary folder.
#include "framework/core/AppPaths.h"
#include "framework/data/Tx11AdoConnection.h"
#include "tests/support/pg/PgTestServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace prismara::testing {

inline ConnectionParams TestConnectionParams(const TestDatabase& db)
{
    // For SQLite the database is a file path, while host and user stay empty and the port 0.
    ConnectionParams p;
    p.driver = db.driverName();
    p.database = db.databaseName();
    p.host = db.host();
    p.port = db.port();
    p.user = db.userName();
    return p;
}

class ConnectionFixture : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appDir_.isValid());
        SetAppFolderForTesting(appDir_.path());
        database_ = std::make_unique<TestDatabase>(GetParam());
        conn_ = std::make_unique<Tx11AdoConnection>(BuildConnectionText(TestConnectionParams(*database_)));
        conn_->Open();
    }
    void TearDown() override
    {
        // The connection goes first, so the database is no longer in use by it when it is removed.
        conn_.reset();
        database_.reset();
    }
    void run(const QString& script) { ASSERT_TRUE(conn_->ExecuteScript(script)) << conn_->LastError().toStdString(); }
    bool isPostgres() const { return GetParam() == TestEngine::Postgres; }

    QTemporaryDir appDir_;
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<Tx11AdoConnection> conn_;
};

inline std::string EngineParamName(const ::testing::TestParamInfo<TestEngine>& info)
{
    return TestEngineName(info.param).toStdString();
}

} // namespace prismara::testing
