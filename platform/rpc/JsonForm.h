#pragma once

#include "platform/rpc/ServerRegistry.h"
#include "platform/rpc/Value.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace prismara::rpc {

// The JSON body of POST .../datasnap/rpc.
struct JsonRequest {
    QString method;
    QJsonArray params;
};

// Raises ProtocolError for a body that is not {"method": text, "params": [...]}.
JsonRequest parseJsonRequest(const QByteArray& body);
QByteArray jsonRequestBody(const QString& method, const Values& params);

// The JSON form of one value: text, number, true/false, null; streams and
// bytes as base64 text (a stream is read whole); a callback as true.
QJsonValue valueToJson(const Value& value);

// The server side: JSON parameters, or the text segments of a REST path,
// read as the method's declared kinds. Streams are written to temporary
// files in `tempFolder`; a callback parameter that is not null gets
// `makeCallback(ordinal)`. RpcError when a parameter does not fit.
Values valuesFromJson(const MethodInfo& method, const QJsonArray& params,
                      const std::function<CallbackPtr(int)>& makeCallback, const QString& tempFolder);
Values valuesFromPath(const MethodInfo& method, const QStringList& segments);

// {"result": [...], "types": [...], "callbacks": [{"param": n, "value": v}...]}
QByteArray jsonAnswerBody(const Values& results, const QJsonArray& callbacks);
QByteArray jsonErrorBody(const QString& message);

// The client side: the answer's values with their kinds (streams into
// temporary files), and the callback calls the server made, to replay.
struct JsonAnswer {
    Values results;
    QJsonArray callbacks;
};
JsonAnswer parseJsonAnswer(const QByteArray& body, const QString& tempFolder);

// A stream from bytes, as a temporary file in the folder (system temp when empty).
StreamPtr streamFromBytes(const QByteArray& bytes, const QString& tempFolder);

} // namespace prismara::rpc
