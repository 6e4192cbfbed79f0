#pragma once
// A real server on loopback for one test: a fresh database of the test's
// engine made from the creation script, TMethodAdmin registered, TCP on a
// free port, and the client's proxies on a real connection. Tests log in
// through "Test.SetUser", a call only this fixture registers.
#include "client/session/proxies/MethodAdminClient.h"
#include "platform/rpc/Connection.h"
#include "platform/rpc/RpcServer.h"
#include "tests/support/pg/ConnectionFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace prismara::testing {

// Runs work on a thread of its own and waits for it.
void OnWorkerThread(const std::function<void()>& work);

// The creation script of the engine, comments removed.
QString CreationScriptForTests(TestEngine engine);

class MethodServerFixture : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs the session in as a user with every right, or with the rights of
    // the user-info text given.
    void loginAs(const QString& userInfoText);
    void loginWithAllRights(int userId = 1);
    void sql(const QString& script);
    rpc::Connection& connection() { return *connection_; }
    QString appFolder() const { return appDir_.path() + u'/'; }
    bool isPostgres() const { return GetParam() == TestEngine::Postgres; }

    QTemporaryDir appDir_;
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<rpc::RpcServer> server_;
    std::unique_ptr<rpc::Connection> connection_;
    std::unique_ptr<TMethodAdminClient> admin_;
};

} // namespace prismara::testing
