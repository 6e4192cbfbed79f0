#pragma once
// What both method proxies share: the connection they were made on and one
// prepared command per server method, made on its first call and reused.
#include "platform/rpc/Connection.h"
#include "platform/rpc/Value.h"

#include <QString>
#include <map>
#include <memory>

namespace prismara {

class TDSAdminClient {
public:
    // Raises rpc::RpcError when connection is null.
    TDSAdminClient(rpc::Connection* connection, QString className);
    virtual ~TDSAdminClient();
    TDSAdminClient(const TDSAdminClient&) = delete;
    TDSAdminClient& operator=(const TDSAdminClient&) = delete;

    rpc::Connection* connection() const { return connection_; }
    bool instanceOwner() const { return true; }
    // How many methods have a prepared command.
    int preparedCommandCount() const { return static_cast<int>(commands_.size()); }

protected:
    // Runs "<Class>.<method>" with the inputs by position and answers the
    // out values, then the result. Errors reach the caller as rpc::RpcError.
    const rpc::Values& run(const char* method, const rpc::Values& inputs);

    static rpc::Value In(const QString& v) { return rpc::Value::text(v); }
    static rpc::Value In(qint32 v) { return rpc::Value::int32(v); }
    static rpc::Value In(qint16 v) { return rpc::Value::int16(v); }
    static rpc::Value In(double v) { return rpc::Value::real(v); }
    static rpc::Value In(bool v) { return rpc::Value::boolean(v); }
    static rpc::Value In(const rpc::StreamPtr& v) { return v ? rpc::Value::stream(v) : rpc::Value(); }
    static rpc::Value In(const rpc::CallbackPtr& v) { return v ? rpc::Value::callback(v) : rpc::Value(); }

private:
    rpc::Connection* connection_;
    QString className_;
    std::map<QString, std::unique_ptr<rpc::Command>> commands_;
};

} // namespace prismara
