/*
 * Translates between JSON and typed Values for both ends of the HTTP transport. On the server a
 * body passes through parseJsonRequest and valuesFromJson (valuesFromPath for REST segments), and
 * results leave through jsonAnswerBody; the client uses jsonRequestBody and parseJsonAnswer. JSON
 * has one number type and no binary one, so the declared kinds, or the type names in an answer,
 * decide how an element is read. A misshapen body raises ProtocolError, a parameter that does not
 * fit RpcError.
 */
#include "platform/rpc/JsonForm.h"

#include "platform/rpc/RpcError.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <cmath>
#include <limits>

namespace prismara::rpc {

namespace {

const QString kMethod = QStringLiteral("method");
const QString kParams = QStringLiteral("params");
const QString kResult = QStringLiteral("result");
const QString kTypes = QStringLiteral("types");
const QString kCallbacks = QStringLiteral("callbacks");
const QString kError = QStringLiteral("error");

QString jsonKindName(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String: return valueTypeName(ValueType::Text);
    case QJsonValue::Double: return valueTypeName(ValueType::Double);
    case QJsonValue::Bool: return valueTypeName(ValueType::Boolean);
    case QJsonValue::Array: return QStringLiteral("Array");
    case QJsonValue::Object: return QStringLiteral("Object");
    default: return valueTypeName(ValueType::Null);
    }
}

// `ordinal` is the zero-based index into method.params, so the first parameter is reported as 0.
[[noreturn]] void badParam(const MethodInfo& method, int ordinal, const QString& what)
{
    throw RpcError(QStringLiteral("%1: parameter %2 must be %3").arg(method.name).arg(ordinal).arg(what));
}

// Without the abort flag Qt skips characters outside the base64 alphabet and decodes the rest. The
// message is not empty, which lets it pass through valuesFromJson unchanged.
QByteArray decodeBase64(const QString& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw RpcError(QStringLiteral("Invalid base64 text"));
    return *decoded;
}

// Accepts a number only when nothing is lost: 3.0 gives 3, while 3.5, 1e16 and text leave *ok
// false and return 0. The limit lies just below 2^53 (about 9.007e15), up to which a double holds
// every integer exactly, and keeps the cast to qint64 in range.
qint64 integralNumber(const QJsonValue& v, bool* ok)
{
    *ok = false;
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return 0;
    *ok = true;
    return qint64(d);
}

// An RpcError with an empty message is a signal that the JSON kind or range does not suit `type`.
// This function knows neither the method nor the parameter's index, so its callers catch the
// signal and supply the text.
Value typedFromJson(ValueType type, const QJsonValue& v, const QString& tempFolder)
{
    bool ok = false;
    switch (type) {
    case ValueType::Null:
        return Value();
    case ValueType::Text:
        if (!v.isString())
            throw RpcError(QString());
        return Value::text(v.toString());
    case ValueType::Int32: {
        const qint64 n = integralNumber(v, &ok);
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw RpcError(QString());
        return Value::int32(qint32(n));
    }
    case ValueType::Int16: {
        const qint64 n = integralNumber(v, &ok);
        if (!ok || n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
            throw RpcError(QString());
        return Value::int16(qint16(n));
    }
    case ValueType::Double:
        if (!v.isDouble())
            throw RpcError(QString());
        return Value::real(v.toDouble());
    case ValueType::Boolean:
        if (!v.isBool())
            throw RpcError(QString());
        return Value::boolean(v.toBool());
    case ValueType::Bytes:
        if (!v.isString())
            throw RpcError(QString());
        return Value::bytes(decodeBase64(v.toString()));
    case ValueType::Stream:
        if (v.isNull())
            return Value();
        if (!v.isString())
            throw RpcError(QString());
        return Value::stream(streamFromBytes(decodeBase64(v.toString()), tempFolder));
    case ValueType::Callback:
        return Value();
    }
    throw RpcError(QString());
}

// Inverts valueTypeName by trying each number from 0 to ValueType::Bytes, so a kind numbered above
// Bytes would not be recognised. Names must match exactly, case included.
ValueType typeFromName(const QString& name)
{
    for (quint8 t = 0; t <= quint8(ValueType::Bytes); ++t) {
        if (valueTypeName(ValueType(t)) == name)
            return ValueType(t);
    }
    throw ProtocolError(QStringLiteral("Unknown value type %1").arg(name));
}

} // namespace

// The first failing step stops the rest. A short write counts as a failure, and seek(0) makes the
// reader start at the first byte instead of the end. QTemporaryFile deletes its file when
// destroyed, so the file lasts as long as someone holds the returned pointer.
StreamPtr streamFromBytes(const QByteArray& bytes, const QString& tempFolder)
{
    const QString folder = tempFolder.isEmpty() ? QDir::tempPath() : tempFolder;
    auto file = std::make_shared<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("rpc-XXXXXX.tmp")));
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush() || !file->seek(0))
        throw RpcError(QStringLiteral("Cannot write a temporary file in %1").arg(folder));
    return file;
}

JsonRequest parseJsonRequest(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ProtocolError(QStringLiteral("Invalid JSON: %1").arg(error.errorString()));
    if (!doc.isObject())
        throw ProtocolError(QStringLiteral("The request must be a JSON object"));
    const QJsonObject object = doc.object();
    const QJsonValue method = object.value(kMethod);
    if (!method.isString() || method.toString().isEmpty())
        throw ProtocolError(QStringLiteral("The request names no method"));
    const QJsonValue params = object.value(kParams);
    // A missing or null "params" means a call without parameters: toArray() below turns both into
    // an empty array.
    if (!params.isUndefined() && !params.isNull() && !params.isArray())
        throw ProtocolError(QStringLiteral("\"params\" must be an array"));
    return {method.toString(), params.toArray()};
}

// The kind is lost on the way: Int16 5 and Int32 5 both become 5, and bytes look like text.
// jsonAnswerBody therefore sends type names alongside.
QJsonValue valueToJson(const Value& value)
{
    switch (value.type()) {
    case ValueType::Null: return QJsonValue::Null;
    case ValueType::Text: return value.toText();
    case ValueType::Int32:
    case ValueType::Int16: return value.toInt32();
    case ValueType::Double: return value.toDouble();
    case ValueType::Boolean: return value.toBoolean();
    case ValueType::Bytes: return QString::fromLatin1(value.toBytes().toBase64());
    case ValueType::Stream: {
        // readAll starts at the current position and leaves the stream at its end, so converting
        // the same stream twice gives empty text the second time.
        const StreamPtr s = value.toStream();
        return s ? QJsonValue(QString::fromLatin1(s->readAll().toBase64())) : QJsonValue(QJsonValue::Null);
    }
    case ValueType::Callback: return value.toCallback() ? QJsonValue(true) : QJsonValue(QJsonValue::Null);
    }
    return QJsonValue::Null;
}

QByteArray jsonRequestBody(const QString& method, const Values& params)
{
    QJsonArray array;
    for (const Value& v : params)
        array.append(valueToJson(v));
    return QJsonDocument(QJsonObject{{kMethod, method}, {kParams, array}}).toJson(QJsonDocument::Compact);
}

Values valuesFromJson(const MethodInfo& method, const QJsonArray& params,
                      const std::function<CallbackPtr(int)>& makeCallback, const QString& tempFolder)
{
    if (params.size() != method.params.size())
        throw RpcError(QStringLiteral("%1 takes %2 parameters, not %3")
                           .arg(method.name)
                           .arg(method.params.size())
                           .arg(params.size()));
    Values values;
    for (int i = 0; i < params.size(); ++i) {
        const ValueType type = method.params[i];
        if (type == ValueType::Callback) {
            // Null and false both mean that the client passes no callback; valueToJson writes true
            // for one that is present. An empty makeCallback also gives an absent value.
            const bool present = !params[i].isNull() && params[i] != QJsonValue(false);
            values.append(present && makeCallback ? Value::callback(makeCallback(i)) : Value());
            continue;
        }
        try {
            values.append(typedFromJson(type, params[i], tempFolder));
        } catch (const RpcError& e) {
            // An error with its own text, such as invalid base64 or an unwritable folder, goes on
            // unchanged. An empty one is typedFromJson's mismatch signal, which badParam words.
            if (!e.message().isEmpty())
                throw;
            badParam(method, i,
                     (type == ValueType::Stream || type == ValueType::Bytes ? QStringLiteral("base64 text")
                                                                            : valueTypeName(type))
                         + QStringLiteral(", not ") + jsonKindName(params[i]));
        }
    }
    return values;
}

Values valuesFromPath(const MethodInfo& method, const QStringList& segments)
{
    if (segments.size() != method.params.size())
        throw RpcError(QStringLiteral("%1 takes %2 parameters, not %3")
                           .arg(method.name)
                           .arg(method.params.size())
                           .arg(segments.size()));
    Values values;
    for (int i = 0; i < segments.size(); ++i) {
        const QString& s = segments[i];
        // Stays true for kinds that cannot fail, such as Text. A failed conversion still appends a
        // value, but badParam then throws and discards the list. "40000" fails as Int16 because
        // toShort checks the range.
        bool ok = true;
        switch (method.params[i]) {
        case ValueType::Text: values.append(Value::text(s)); break;
        case ValueType::Int32: values.append(Value::int32(s.toInt(&ok))); break;
        case ValueType::Int16: values.append(Value::int16(s.toShort(&ok))); break;
        case ValueType::Double: values.append(Value::real(s.toDouble(&ok))); break;
        case ValueType::Boolean:
            ok = s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                 || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
            values.append(Value::boolean(s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0));
            break;
        case ValueType::Callback:
        case ValueType::Stream: values.append(Value()); break;
        // Null and Bytes parameters end here, so a method that declares one cannot be called by
        // path.
        default: ok = false;
        }
        if (!ok)
            badParam(method, i, valueTypeName(method.params[i]));
    }
    return values;
}

// "result" and "types" run in parallel, one name per value, because the client needs the name at
// the same index to restore each kind.
QByteArray jsonAnswerBody(const Values& results, const QJsonArray& callbacks)
{
    QJsonArray values;
    QJsonArray types;
    for (const Value& v : results) {
        values.append(valueToJson(v));
        types.append(valueTypeName(v.type()));
    }
    QJsonObject answer{{kResult, values}, {kTypes, types}};
    if (!callbacks.isEmpty())
        answer.insert(kCallbacks, callbacks);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QByteArray jsonErrorBody(const QString& message)
{
    return QJsonDocument(QJsonObject{{kError, message}}).toJson(QJsonDocument::Compact);
}

JsonAnswer parseJsonAnswer(const QByteArray& body, const QString& tempFolder)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ProtocolError(QStringLiteral("The server's answer is not JSON"));
    const QJsonObject object = doc.object();
    if (object.contains(kError))
        throw RpcError(object.value(kError).toString());
    const QJsonArray values = object.value(kResult).toArray();
    const QJsonArray types = object.value(kTypes).toArray();
    // Absent members read as empty arrays, so an answer with neither passes as one without
    // results, while values without types are refused.
    if (types.size() != values.size())
        throw ProtocolError(QStringLiteral("The server's answer has no value types"));
    JsonAnswer answer;
    for (int i = 0; i < values.size(); ++i) {
        const ValueType type = typeFromName(types[i].toString());
        try {
            // A callback becomes an empty placeholder that keeps the later results at their index;
            // the calls made to it are in `callbacks`.
            answer.results.append(type == ValueType::Callback ? Value() : typedFromJson(type, values[i], tempFolder));
        } catch (const RpcError&) {
            throw ProtocolError(QStringLiteral("The server's answer has a malformed value"));
        }
    }
    answer.callbacks = object.value(kCallbacks).toArray();
    return answer;
}

} // namespace prismara::rpc
