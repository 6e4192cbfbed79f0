#pragma once

#include "platform/rpc/ConnectionParams.h"
#include "platform/rpc/Value.h"

#include <QStringList>
#include <memory>

class QThread;

namespace prismara::rpc {

class ClientTransport;

// The client's connection to the server, over TCP or HTTP. Calls block the
// calling thread; a connection belongs to the thread that opened it and runs
// one call at a time (a second call while one is in flight, for example from
// a callback, raises RpcError).
class Connection {
public:
    Connection();
    ~Connection();

    // Opens with parameter lines from BuildConnectionParams. Opening an open
    // connection changes nothing. Raises RpcError.
    void open(const QStringList& paramLines);
    void open(const ConnectionParams& params);
    void close();
    bool isOpen() const;
    const ConnectionParams& params() const { return m_params; }
    QString sessionId() const;  // HTTP session id once the server named one

    // "Class.Method" with positional parameters; the out values then the
    // result. Raises RpcError with the server's error text.
    // A returned stream whose index has a sink is handed to it: over TCP as
    // its chunks arrive, over HTTP once the answer is in. It is then left in
    // the results as an empty stream. A stream that fails part way (the
    // server's failure, or the sink's exception) fails the call.
    Values call(const QString& method, const Values& params, const StreamSinks& sinks = {});

private:
    ConnectionParams m_params;
    std::unique_ptr<ClientTransport> m_transport;
    QThread* m_owner = nullptr;
    bool m_inCall = false;
};

// A prepared server-method command, reused for each call of its method.
class Command {
public:
    explicit Command(Connection& connection) : m_connection(connection) {}

    void prepare(const QString& methodName);  // e.g. "TMethodAdmin.Get_Next_ID"
    const QString& text() const { return m_method; }

    void setParam(int ordinal, const Value& value);
    void setText(int ordinal, const QString& v) { setParam(ordinal, Value::text(v)); }
    void setInt32(int ordinal, qint32 v) { setParam(ordinal, Value::int32(v)); }
    void setInt16(int ordinal, qint16 v) { setParam(ordinal, Value::int16(v)); }
    void setDouble(int ordinal, double v) { setParam(ordinal, Value::real(v)); }
    void setBoolean(int ordinal, bool v) { setParam(ordinal, Value::boolean(v)); }
    void setBytes(int ordinal, const QByteArray& v) { setParam(ordinal, Value::bytes(v)); }
    void setStream(int ordinal, StreamPtr v) { setParam(ordinal, Value::stream(std::move(v))); }
    void setCallback(int ordinal, CallbackPtr v) { setParam(ordinal, Value::callback(std::move(v))); }
    // The returned stream at `resultOrdinal` goes to `sink` as it arrives
    // (see Connection::call) on every run; a null sink undoes it.
    void setStreamSink(int resultOrdinal, StreamSink sink);

    // Runs the call; the parameters stay set for the next run. Results of
    // the previous run (streams included) are released first.
    void execute();

    const Values& results() const { return m_results; }
    // The result at an ordinal after the inputs; raises RpcError when absent.
    const Value& result(int ordinal) const;

private:
    Connection& m_connection;
    QString m_method;
    Values m_params;
    Values m_results;
    StreamSinks m_sinks;
};

} // namespace prismara::rpc
