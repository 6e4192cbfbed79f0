/*
 * Runs server calls through a TCP or HTTP transport. Command keeps a method with its parameters
 * and sinks, execute() passes them to Connection::call, and that checks thread and state, lets the
 * transport do the exchange and then feeds the sinks from streams that came back whole.
 */
#include "platform/rpc/Connection.h"

#include "platform/rpc/ClientTransport.h"
#include "platform/rpc/RpcError.h"

#include <QThread>

namespace prismara::rpc {

// Defined here because the header only declares ClientTransport, and destroying the unique_ptr
// needs the full type.
Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::open(const QStringList& paramLines)
{
    if (isOpen())
        return;
    open(ConnectionParams::fromLines(paramLines));
}

void Connection::open(const ConnectionParams& params)
{
    if (isOpen())
        return;
    m_transport = params.protocol == ConnectionParams::Protocol::Tcp ? openTcpTransport(params)
                                                                     : openHttpTransport(params);
    // Reached only when the transport opened without throwing, so a failed open leaves the earlier
    // parameters and owner in place.
    m_params = params;
    m_owner = QThread::currentThread();
}

void Connection::close()
{
    if (m_inCall)
        throw RpcError(QStringLiteral("The connection cannot close during a call"));
    if (m_transport)
        m_transport->close();
    m_transport.reset();
}

bool Connection::isOpen() const
{
    return m_transport && m_transport->isOpen();
}

QString Connection::sessionId() const
{
    return m_transport ? m_transport->sessionId() : QString();
}

namespace {

// Feeds a stream the transport held whole (HTTP) to its sink.
void FeedHeldStreams(Values& values, const StreamSinks& sinks)
{
    for (auto it = sinks.cbegin(); it != sinks.cend(); ++it) {
        // Sinks are keyed by result index: with three results a sink at 3 is ignored, as is one on
        // a value that is no stream.
        if (it.key() < 0 || it.key() >= values.size() || values[it.key()].type() != ValueType::Stream)
            continue;
        const StreamPtr device = values[it.key()].toStream();
        if (!device)
            continue;
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 n = device->read(buffer.data(), buffer.size());
            if (n < 0)
                throw RpcError(QStringLiteral("Cannot read stream: %1").arg(device->errorString()));
            if (n == 0)
                break;
            it.value()(buffer.constData(), n);
        }
        // Releases the stream just read and leaves an empty one, so the value keeps its type.
        values[it.key()] = Value::stream(BytesStream({}));
    }
}

} // namespace

Values Connection::call(const QString& method, const Values& params, const StreamSinks& sinks)
{
    if (!m_transport)
        throw RpcError(QStringLiteral("The connection to the server is not open"));
    if (QThread::currentThread() != m_owner)
        throw RpcError(QStringLiteral("The connection belongs to another thread"));
    if (m_inCall)
        throw RpcError(QStringLiteral("Another call is in progress on this connection"));
    m_inCall = true;
    // Clears the flag on exceptions too. It stays set while sinks are fed, so a sink that calls
    // back into this connection is refused.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inCall};
    Values results = m_transport->call(method, params, sinks);
    if (!sinks.isEmpty())
        FeedHeldStreams(results, sinks);
    return results;
}

void Command::prepare(const QString& methodName)
{
    m_method = methodName;
    m_params.clear();
    m_sinks.clear();
    m_results.clear();
}

void Command::setParam(int ordinal, const Value& value)
{
    if (ordinal < 0 || ordinal > 1024)
        throw RpcError(QStringLiteral("Invalid parameter ordinal %1").arg(ordinal));
    // Fills the gaps with default values: setting ordinal 3 first gives four entries, 0 to 2 of
    // them unset.
    while (m_params.size() <= ordinal)
        m_params.append(Value());
    m_params[ordinal] = value;
}

void Command::setStreamSink(int resultOrdinal, StreamSink sink)
{
    if (sink)
        m_sinks.insert(resultOrdinal, std::move(sink));
    else
        m_sinks.remove(resultOrdinal);
}

void Command::execute()
{
    if (m_method.isEmpty())
        throw RpcError(QStringLiteral("The command is not prepared"));
    // Cleared before the call so that a failed run leaves no results of the previous one behind.
    m_results.clear();
    m_results = m_connection.call(m_method, m_params, m_sinks);
}

const Value& Command::result(int ordinal) const
{
    if (ordinal < 0 || ordinal >= m_results.size())
        throw RpcError(QStringLiteral("%1 returned no value %2").arg(m_method).arg(ordinal));
    return m_results[ordinal];
}

} // namespace prismara::rpc
