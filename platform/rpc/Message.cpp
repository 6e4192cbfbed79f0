/*
 * Turns Message structs into CBOR maps and back for the TCP transport. encodeMessage writes the
 * type under "t" and then only the fields that this kind uses; decodeMessage reads the type first
 * and demands the matching fields, so the two have to change together. Both pass value lists
 * through encodeValue and decodeValue, one [tag, payload] pair per value. List order matters,
 * because later messages name a stream or callback by its index, the slot. Input that fails a
 * check ends in malformed(), which raises ProtocolError.
 */
#include "platform/rpc/Message.h"

#include "platform/rpc/RpcError.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <limits>

namespace prismara::rpc {

namespace {

// Message kinds under the key "t".
const QString kCall = QStringLiteral("call");
const QString kChunk = QStringLiteral("chunk");
const QString kEnd = QStringLiteral("end");
const QString kCallbackRequest = QStringLiteral("cb");
const QString kCallbackReply = QStringLiteral("cbr");
const QString kAnswer = QStringLiteral("ok");
const QString kFailure = QStringLiteral("err");

// Both peers must agree on these keys. In a callback reply the presence of kError, not a separate
// flag, marks the failure.
const QString kType = QStringLiteral("t");
const QString kMethod = QStringLiteral("m");
const QString kParams = QStringLiteral("p");
const QString kResults = QStringLiteral("r");
const QString kSlot = QStringLiteral("s");
const QString kData = QStringLiteral("d");
const QString kJson = QStringLiteral("v");
const QString kError = QStringLiteral("e");

// Parameters per call; far above any real method, low enough to bound work.
constexpr qsizetype kMaxValues = 1024;

// Does not return, and the decoders rely on that: code after a failed check sees only input that
// passed it.
[[noreturn]] void malformed(const QString& what)
{
    throw ProtocolError(QStringLiteral("Malformed message: %1").arg(what));
}

QCborArray encodeValues(const Values& values)
{
    QCborArray array;
    for (const Value& v : values)
        array.append(encodeValue(v));
    return array;
}

// A missing key gives an undefined value, which is not an array and is refused. The size is
// checked before reserve() and the loop: 1024 values pass, 1025 do not.
Values decodeValues(const QCborValue& wire)
{
    if (!wire.isArray())
        malformed(QStringLiteral("value list is not an array"));
    const QCborArray array = wire.toArray();
    if (array.size() > kMaxValues)
        malformed(QStringLiteral("too many values"));
    Values values;
    values.reserve(array.size());
    for (const QCborValue& item : array)
        values.append(decodeValue(item));
    return values;
}

// Accepts 0 to 1023, the indexes that a list of kMaxValues can have, so the cast to int loses
// nothing. Whether the slot names a stream or callback of the current call is not known here.
int decodeSlot(const QCborMap& map)
{
    const QCborValue slot = map.value(kSlot);
    if (!slot.isInteger() || slot.toInteger() < 0 || slot.toInteger() >= kMaxValues)
        malformed(QStringLiteral("bad slot"));
    return int(slot.toInteger());
}

// Refuses a missing key or another CBOR type, but an empty string passes.
QString decodeText(const QCborMap& map, const QString& key)
{
    const QCborValue v = map.value(key);
    if (!v.isString())
        malformed(QStringLiteral("missing text '%1'").arg(key));
    return v.toString();
}

} // namespace

// For streams and callbacks the payload stays undefined and only the tag tells the receiver what
// stands at that index. Int16 is read through toInt32, so both integer kinds share one wire form
// and differ by tag.
QCborValue encodeValue(const Value& value)
{
    QCborValue payload;
    switch (value.type()) {
    case ValueType::Null:
    case ValueType::Stream:
    case ValueType::Callback:
        break;
    case ValueType::Text: payload = value.toText(); break;
    case ValueType::Int32:
    case ValueType::Int16: payload = qint64(value.toInt32()); break;
    case ValueType::Double: payload = value.toDouble(); break;
    case ValueType::Boolean: payload = value.toBoolean(); break;
    case ValueType::Bytes: payload = value.toBytes(); break;
    }
    // An absent stream or callback travels as Null.
    ValueType tag = value.type();
    // A stream counts as present if it has either a device or a producer; only when both are
    // missing is the tag changed.
    if ((tag == ValueType::Stream && !value.toStream() && !value.toStreamProducer()) || (tag == ValueType::Callback && !value.toCallback()))
        tag = ValueType::Null;
    // The tag is the enumerator's number, so renumbering ValueType would change the meaning of
    // messages between peers built from different versions.
    return QCborArray{qint64(tag), payload};
}

Value decodeValue(const QCborValue& wire)
{
    if (!wire.isArray())
        malformed(QStringLiteral("value is not an array"));
    const QCborArray pair = wire.toArray();
    if (pair.size() != 2 || !pair.at(0).isInteger())
        malformed(QStringLiteral("value is not a [tag, payload] pair"));
    const QCborValue payload = pair.at(1);
    switch (pair.at(0).toInteger()) {
    case qint64(ValueType::Null):
        return Value();
    case qint64(ValueType::Text):
        if (!payload.isString())
            malformed(QStringLiteral("Text payload"));
        return Value::text(payload.toString());
    case qint64(ValueType::Int32): {
        if (!payload.isInteger())
            malformed(QStringLiteral("Int32 payload"));
        const qint64 n = payload.toInteger();
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            malformed(QStringLiteral("Int32 out of range"));
        return Value::int32(qint32(n));
    }
    // Checked against the narrower range before the cast: 40000 is refused here, though the Int32
    // tag would take it.
    case qint64(ValueType::Int16): {
        if (!payload.isInteger())
            malformed(QStringLiteral("Int16 payload"));
        const qint64 n = payload.toInteger();
        if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
            malformed(QStringLiteral("Int16 out of range"));
        return Value::int16(qint16(n));
    }
    case qint64(ValueType::Double):
        // An integer is taken as well, since a CBOR encoder may write 3.0 as 3. Other payloads
        // reach malformed(), which keeps control from falling into the Boolean case.
        if (payload.isDouble())
            return Value::real(payload.toDouble());
        if (payload.isInteger())
            return Value::real(double(payload.toInteger()));
        malformed(QStringLiteral("Double payload"));
    case qint64(ValueType::Boolean):
        if (!payload.isBool())
            malformed(QStringLiteral("Boolean payload"));
        return Value::boolean(payload.toBool());
    // The payload is ignored for streams and callbacks. The result is a placeholder without a
    // device, to be filled from the messages that follow.
    case qint64(ValueType::Stream):
        return Value::stream(nullptr);
    case qint64(ValueType::Callback):
        return Value::callback(nullptr);
    case qint64(ValueType::Bytes):
        if (!payload.isByteArray())
            malformed(QStringLiteral("Bytes payload"));
        return Value::bytes(payload.toByteArray());
    default:
        malformed(QStringLiteral("unknown value tag"));
    }
}

QByteArray encodeMessage(const Message& message)
{
    QCborMap map;
    switch (message.kind) {
    case Message::Kind::Call:
        map.insert(kType, kCall);
        map.insert(kMethod, message.method);
        map.insert(kParams, encodeValues(message.values));
        break;
    case Message::Kind::Chunk:
        map.insert(kType, kChunk);
        map.insert(kSlot, message.slot);
        map.insert(kData, message.data);
        break;
    case Message::Kind::End:
        map.insert(kType, kEnd);
        map.insert(kSlot, message.slot);
        break;
    case Message::Kind::CallbackRequest:
        map.insert(kType, kCallbackRequest);
        map.insert(kSlot, message.slot);
        map.insert(kJson, QCborValue::fromJsonValue(message.json));
        break;
    case Message::Kind::CallbackReply:
        map.insert(kType, kCallbackReply);
        // The test is isNull, not isEmpty: a callback that failed with an empty but non-null
        // message is still sent as a failure, and its JSON value is left out.
        if (!message.error.isNull())
            map.insert(kError, message.error);
        else
            map.insert(kJson, QCborValue::fromJsonValue(message.json));
        break;
    case Message::Kind::Answer:
        map.insert(kType, kAnswer);
        map.insert(kResults, encodeValues(message.values));
        break;
    case Message::Kind::Failure:
        map.insert(kType, kFailure);
        map.insert(kError, message.error);
        break;
    }
    return map.toCborValue().toCbor();
}

// Fields that the kind does not use keep their defaults, such as slot -1, and unknown keys are
// ignored. Nothing is returned from a partly decoded message, because each failed check throws.
Message decodeMessage(const QByteArray& payload)
{
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(payload, &error);
    if (error.error != QCborError::NoError)
        malformed(error.errorString());
    if (!root.isMap())
        malformed(QStringLiteral("not a map"));
    const QCborMap map = root.toMap();
    const QCborValue type = map.value(kType);
    if (!type.isString())
        malformed(QStringLiteral("no message type"));
    const QString t = type.toString();

    Message m;
    if (t == kCall) {
        m.kind = Message::Kind::Call;
        m.method = decodeText(map, kMethod);
        m.values = decodeValues(map.value(kParams));
    } else if (t == kChunk) {
        m.kind = Message::Kind::Chunk;
        m.slot = decodeSlot(map);
        const QCborValue data = map.value(kData);
        if (!data.isByteArray())
            malformed(QStringLiteral("chunk without bytes"));
        m.data = data.toByteArray();
    } else if (t == kEnd) {
        m.kind = Message::Kind::End;
        m.slot = decodeSlot(map);
    } else if (t == kCallbackRequest) {
        m.kind = Message::Kind::CallbackRequest;
        m.slot = decodeSlot(map);
        m.json = map.value(kJson).toJsonValue();
    } else if (t == kCallbackReply) {
        m.kind = Message::Kind::CallbackReply;
        // Mirrors encodeMessage: if the error key is there it wins, and a value sent beside it is
        // not read.
        if (map.contains(kError))
            m.error = decodeText(map, kError);
        else
            m.json = map.value(kJson).toJsonValue();
    } else if (t == kAnswer) {
        m.kind = Message::Kind::Answer;
        m.values = decodeValues(map.value(kResults));
    } else if (t == kFailure) {
        m.kind = Message::Kind::Failure;
        m.error = decodeText(map, kError);
    } else {
        malformed(QStringLiteral("unknown message type"));
    }
    return m;
}

} // namespace prismara::rpc
