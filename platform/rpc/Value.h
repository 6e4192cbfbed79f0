#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

namespace prismara::rpc {

// Parameter and result kinds; the numbers are the wire tags.
enum class ValueType : quint8 {
    Null = 0,
    Text = 1,
    Int32 = 2,
    Int16 = 3,
    Double = 4,
    Boolean = 5,
    Stream = 6,
    Callback = 7,
    Bytes = 8,
};

QString valueTypeName(ValueType type);

// A progress callback. On the client it is the object the caller passes; on
// the server it is a proxy that sends the value to the client and waits for
// its answer.
class Callback {
public:
    virtual ~Callback() = default;
    virtual QJsonValue execute(const QJsonValue& value) = 0;
};

using CallbackPtr = std::shared_ptr<Callback>;
using StreamPtr = std::shared_ptr<QIODevice>;

// Writes a returned stream's contents into `out` while the transport sends
// them, on the session's thread after the method returned. A write to `out`
// that fails (the peer went away) returns -1; the producer then stops by
// throwing. Any exception fails the call on the client.
using StreamProducer = std::function<void(QIODevice& out)>;

// Receives a returned stream's bytes on the client as they arrive, in any
// split. An exception it throws fails the call (the rest is read past).
using StreamSink = std::function<void(const char* data, qsizetype size)>;
// Sinks by the index of the returned value they take.
using StreamSinks = QHash<int, StreamSink>;

// A readable stream over bytes in memory, for uploads a caller already holds.
StreamPtr BytesStream(const QByteArray& bytes);

// One typed parameter, out value or result.
class Value {
public:
    Value() = default;

    static Value text(const QString& v);
    static Value int32(qint32 v);
    static Value int16(qint16 v);
    static Value real(double v);
    static Value boolean(bool v);
    static Value bytes(const QByteArray& v);
    // A stream (an open, readable device, read from its current position).
    // A null pointer stands for a stream whose contents are still on the wire.
    static Value stream(StreamPtr device);
    // A returned stream written while it is sent, never held whole.
    static Value producedStream(StreamProducer producer);
    static Value callback(CallbackPtr callback);

    ValueType type() const { return m_type; }
    bool isNull() const { return m_type == ValueType::Null; }

    // Strict accessors: a value of another kind raises RpcError, except that
    // the integer kinds read each other when the number fits.
    QString toText() const;
    qint32 toInt32() const;
    qint16 toInt16() const;
    double toDouble() const;
    bool toBoolean() const;
    QByteArray toBytes() const;
    StreamPtr toStream() const;      // null when absent or produced
    // The producer of a produced stream, else null.
    std::shared_ptr<const StreamProducer> toStreamProducer() const;
    CallbackPtr toCallback() const;  // null when absent

    // Reads a whole stream into memory; for small streams and tests.
    QByteArray readAllStream() const;

    bool operator==(const Value& other) const;

private:
    [[noreturn]] void wrongType(ValueType wanted) const;

    ValueType m_type = ValueType::Null;
    std::variant<std::monostate, QString, qint32, double, bool, QByteArray, StreamPtr, CallbackPtr,
                 std::shared_ptr<const StreamProducer>>
        m_data;
};

using Values = QList<Value>;

// Runs every produced stream among the values into a temporary file in
// `tempFolder` (empty: the system's), for a transport that needs a stream
// whole before it answers.
void materializeStreams(Values& values, const QString& tempFolder);

} // namespace prismara::rpc
