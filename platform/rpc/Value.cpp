/*
 * Implements the typed value that calls carry as parameters and results. The factories set a type
 * tag and the matching alternative of a variant, and the accessors check the tag before reading,
 * raising RpcError on a mismatch. A Stream has two forms under one tag: a device to read from, or
 * a producer that writes the content on demand. materializeStreams turns the second form into the
 * first by way of temporary files.
 */
#include "platform/rpc/Value.h"

#include "platform/rpc/RpcError.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>

#include <limits>

namespace prismara::rpc {

QString valueTypeName(ValueType type)
{
    switch (type) {
    case ValueType::Null: return QStringLiteral("Null");
    case ValueType::Text: return QStringLiteral("Text");
    case ValueType::Int32: return QStringLiteral("Int32");
    case ValueType::Int16: return QStringLiteral("Int16");
    case ValueType::Double: return QStringLiteral("Double");
    case ValueType::Boolean: return QStringLiteral("Boolean");
    case ValueType::Stream: return QStringLiteral("Stream");
    case ValueType::Callback: return QStringLiteral("Callback");
    case ValueType::Bytes: return QStringLiteral("Bytes");
    }
    // Reached only by a number outside the enum, such as one cast from raw data.
    return QStringLiteral("Unknown");
}

Value Value::text(const QString& v)
{
    Value r;
    r.m_type = ValueType::Text;
    r.m_data = v;
    return r;
}

Value Value::int32(qint32 v)
{
    Value r;
    r.m_type = ValueType::Int32;
    r.m_data = v;
    return r;
}

Value Value::int16(qint16 v)
{
    Value r;
    r.m_type = ValueType::Int16;
    r.m_data = qint32(v);
    return r;
}

Value Value::real(double v)
{
    Value r;
    r.m_type = ValueType::Double;
    r.m_data = v;
    return r;
}

Value Value::boolean(bool v)
{
    Value r;
    r.m_type = ValueType::Boolean;
    r.m_data = v;
    return r;
}

Value Value::bytes(const QByteArray& v)
{
    Value r;
    r.m_type = ValueType::Bytes;
    r.m_data = v;
    return r;
}

StreamPtr BytesStream(const QByteArray& bytes)
{
    auto buffer = std::make_shared<QBuffer>();
    // Must come before open, since QBuffer ignores setData once it is open. The buffer keeps its
    // own QByteArray, so the caller's may go away.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

Value Value::stream(StreamPtr device)
{
    Value r;
    r.m_type = ValueType::Stream;
    r.m_data = std::move(device);
    return r;
}

Value Value::callback(CallbackPtr callback)
{
    Value r;
    r.m_type = ValueType::Callback;
    r.m_data = std::move(callback);
    return r;
}

// Never returns normally; the accessors rely on the throw to keep them from the std::get that
// follows.
void Value::wrongType(ValueType wanted) const
{
    throw RpcError(QStringLiteral("Value of type %1 where %2 was expected")
                       .arg(valueTypeName(m_type), valueTypeName(wanted)));
}

QString Value::toText() const
{
    if (m_type != ValueType::Text)
        wrongType(ValueType::Text);
    return std::get<QString>(m_data);
}

qint32 Value::toInt32() const
{
    if (m_type != ValueType::Int32 && m_type != ValueType::Int16)
        wrongType(ValueType::Int32);
    return std::get<qint32>(m_data);
}

// Accepts Int32 as well when the number fits: 32767 passes, 40000 raises. The tag check is that of
// toInt32, so a Text value is reported as not being Int32.
qint16 Value::toInt16() const
{
    const qint32 v = toInt32();
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        throw RpcError(QStringLiteral("%1 does not fit in Int16").arg(v));
    return qint16(v);
}

double Value::toDouble() const
{
    // Widening is exact, as a double holds any 32-bit integer. There is no way back: toInt32
    // refuses a Double.
    if (m_type == ValueType::Int32 || m_type == ValueType::Int16)
        return std::get<qint32>(m_data);
    if (m_type != ValueType::Double)
        wrongType(ValueType::Double);
    return std::get<double>(m_data);
}

bool Value::toBoolean() const
{
    if (m_type != ValueType::Boolean)
        wrongType(ValueType::Boolean);
    return std::get<bool>(m_data);
}

QByteArray Value::toBytes() const
{
    if (m_type != ValueType::Bytes)
        wrongType(ValueType::Bytes);
    return std::get<QByteArray>(m_data);
}

Value Value::producedStream(StreamProducer producer)
{
    Value r;
    r.m_type = ValueType::Stream;
    // Shared and const, so copies of the value refer to one producer. It does not run here.
    r.m_data = std::make_shared<const StreamProducer>(std::move(producer));
    return r;
}

// Null counts as no stream and gives an empty pointer. So does a produced stream, which has no
// device yet; callers that may meet one need toStreamProducer or materializeStreams first.
StreamPtr Value::toStream() const
{
    if (m_type == ValueType::Null)
        return {};
    if (m_type != ValueType::Stream)
        wrongType(ValueType::Stream);
    const StreamPtr* device = std::get_if<StreamPtr>(&m_data);
    return device ? *device : StreamPtr();
}

// Looks at the variant instead of the tag, so it can be asked of any value and gives null for
// whatever is not a produced stream.
std::shared_ptr<const StreamProducer> Value::toStreamProducer() const
{
    const auto* producer = std::get_if<std::shared_ptr<const StreamProducer>>(&m_data);
    return producer ? *producer : nullptr;
}

CallbackPtr Value::toCallback() const
{
    if (m_type == ValueType::Null)
        return {};
    if (m_type != ValueType::Callback)
        wrongType(ValueType::Callback);
    return std::get<CallbackPtr>(m_data);
}

// Reads from the device's current position and moves it, so a second call on a buffer finds
// nothing left. An empty pointer from toStream gives an empty array.
QByteArray Value::readAllStream() const
{
    const StreamPtr device = toStream();
    return device ? device->readAll() : QByteArray();
}

bool Value::operator==(const Value& other) const
{
    // The tag has to be compared too, as Int16 5 and Int32 5 hold equal data. Streams and
    // callbacks compare by pointer: two buffers with the same bytes are not equal.
    return m_type == other.m_type && m_data == other.m_data;
}

// Works in place and in order, so if one producer fails, the values before it already hold files.
// Other values are left as they are.
void materializeStreams(Values& values, const QString& tempFolder)
{
    for (Value& value : values) {
        const auto producer = value.toStreamProducer();
        if (!producer)
            continue;
        const QString folder = tempFolder.isEmpty() ? QDir::tempPath() : tempFolder;
        auto file = std::make_shared<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("rpc-XXXXXX.tmp")));
        if (!file->open())
            throw RpcError(QStringLiteral("Cannot create a temporary file in %1").arg(folder));
        (*producer)(*file);
        // Flushing brings out write errors still hidden in the buffer, and the rewind lets the
        // reader start at the first byte rather than at the end.
        if (!file->flush() || !file->seek(0))
            throw RpcError(QStringLiteral("Cannot write temporary file: %1").arg(file->errorString()));
        // The value now owns the file, which QTemporaryFile deletes when the last pointer to it
        // goes.
        value = Value::stream(file);
    }
}

} // namespace prismara::rpc
