#pragma once

#include "platform/rpc/Value.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace prismara::rpc {

// One CBOR message of the TCP transport (see docs/protocol.md). Streams and
// callbacks inside `values` are placeholders: stream contents follow as
// Chunk/End messages, callbacks are named by their parameter index.
struct Message {
    enum class Kind { Call, Chunk, End, CallbackRequest, CallbackReply, Answer, Failure };

    Kind kind = Kind::Call;
    QString method;     // Call
    Values values;      // Call: parameters; Answer: out values then result
    int slot = -1;      // Chunk, End, CallbackRequest: index into the values
    QByteArray data;    // Chunk
    QJsonValue json;    // CallbackRequest, CallbackReply
    QString error;      // Failure; CallbackReply when the callback failed
};

QByteArray encodeMessage(const Message& message);

// Raises ProtocolError for anything that is not a well-formed message.
Message decodeMessage(const QByteArray& payload);

// The wire form of one value: [tag, payload].
QCborValue encodeValue(const Value& value);
Value decodeValue(const QCborValue& wire);

} // namespace prismara::rpc
