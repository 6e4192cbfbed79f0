#pragma once

#include "platform/rpc/Frame.h"
#include "platform/rpc/Message.h"

#include <QString>
#include <exception>
#include <optional>

class QTcpSocket;

namespace prismara::rpc {

struct ChannelLimits {
    qint64 maxFrameBytes = kDefaultMaxFrameBytes;
    qint64 maxStreamBytes = qint64(4) * 1024 * 1024 * 1024;
    int ioTimeoutMs = 120000;       // silence of the peer inside a call
    int chunkBytes = 64 * 1024;
    QString tempFolder;             // where incoming streams are written; empty = system temp
    // All the streams of one call of a session that has not logged in, and
    // what the server reads and drops of a refused call before it gives up.
    qint64 anonymousStreamBytes = 1024 * 1024;
};

// Messages over one socket, used with blocking waits on the socket's own
// thread. Both ends use it: the server inside a call (stream chunks,
// callback replies), the client for the whole call.
class FrameChannel {
public:
    FrameChannel(QTcpSocket& socket, ChannelLimits limits);

    void send(const Message& message);
    // Waits up to the I/O timeout; TransportError when the peer goes away,
    // ProtocolError for a bad frame.
    Message receive();
    // A message from data that has already arrived, without waiting.
    std::optional<Message> tryReceive();

    // Sends the contents of every present stream among the values, in order;
    // a produced stream is sent in chunks as its producer writes it. When a
    // producer fails, a failure message takes the place of that stream's end,
    // the streams after it are not sent, and its text is returned (empty when
    // everything was sent). TransportError when the peer goes away.
    QString sendStreams(const Values& values);
    // Replaces every stream placeholder among the values by a temporary file
    // holding the contents that follow on the wire.
    // `budget` bounds the bytes of all the streams together (negative: only
    // the per-stream limit); ProtocolError when they exceed it.
    void receiveStreams(Values& values, qint64 budget = -1);
    // The client's side: the streams of an answer. A stream with a sink (by
    // its index) goes to the sink as it arrives and is left as an empty
    // stream; the others go to temporary files. A failure message in place of
    // a stream's end fails the call (RpcError with the server's text).
    void receiveAnswerStreams(Values& values, const StreamSinks& sinks);
    // Reads the contents of every stream placeholder among the values and
    // drops them unstored; ProtocolError with `refusal` as text once they
    // exceed the budget.
    void discardStreams(const Values& values, qint64 budget, const QString& refusal);

    // Without waiting: true once the contents of every stream placeholder
    // among the values have arrived, or once they pass `budget` (receiving
    // or discarding them then ends without waiting). While it is false, no
    // frame longer than what is left of the budget is taken in.
    bool streamsArrived(const Values& values, qint64 budget);
    // Back to the configured frame limit once the call is handled.
    void resetFrameLimit() { m_reader.setMaxFrameBytes(m_limits.maxFrameBytes); }

    const ChannelLimits& limits() const { return m_limits; }
    QTcpSocket& socket() { return m_socket; }

private:
    void readAvailable();
    void throttle();
    Message receiveStreamPart(int slot, bool answer);
    StreamPtr receiveStream(int slot, qint64& budget, bool answer);
    std::exception_ptr receiveIntoSink(int slot, const StreamSink& sink);
    void sendDevice(int slot, QIODevice& device);
    QString sendProduced(int slot, const StreamProducer& producer);
    void sendEnd(int slot);

    QTcpSocket& m_socket;
    ChannelLimits m_limits;
    FrameReader m_reader;
    qint64 m_streamBytes = 0;  // of the stream being received
};

} // namespace prismara::rpc
