#pragma once
// An in-process server for the client's tests: the remote methods the
// start-up, login and settings use, over a SQLite file, on loopback.
#include "platform/rpc/RpcServer.h"

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

namespace prismara::testing {

struct TestServerOptions {
    QString version = QStringLiteral("1.0.63");
    QString userName = QStringLiteral("Admin");
    QString password = QStringLiteral("123");
    QString accountInfo = QStringLiteral("1|Admin|1|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE");
};

class TestServer {
public:
    explicit TestServer(TestServerOptions options = {});
    ~TestServer();

    quint16 tcpPort() const { return server_->tcpPort(); }
    QString databaseFile() const;
    int loginAttempts() const { return *attempts_; }
    // Rows of the Settings table (read on the test thread).
    int settingsRowCount() const;
    QString settingValue(int id) const;
    void execSql(const QString& sql) const;

    // Points the client INI section Connection at this server.
    void writeClientIni() const;

private:
    QTemporaryDir dir_;
    TestServerOptions options_;
    std::unique_ptr<rpc::RpcServer> server_;
    std::shared_ptr<std::atomic<int>> attempts_;
};

} // namespace prismara::testing
