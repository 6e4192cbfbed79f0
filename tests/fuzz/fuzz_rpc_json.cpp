// The HTTP transport's parsers: request heads, Pragma, JSON request bodies
// and their parameters, and the client's reading of JSON answers.
#include "platform/rpc/HttpHead.h"
#include "platform/rpc/JsonForm.h"
#include "platform/rpc/RpcError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace prismara::rpc;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    static const MethodInfo method = [] {
        MethodInfo m;
        m.name = QStringLiteral("TFuzz.All");
        m.params = {ValueType::Text, ValueType::Int32, ValueType::Int16, ValueType::Double, ValueType::Boolean,
                    ValueType::Bytes, ValueType::Callback};
        return m;
    }();

    try {
        const JsonRequest request = parseJsonRequest(bytes);
        valuesFromJson(method, request.params, {}, QString());
    } catch (const RpcError&) {
    }
    try {
        if (auto head = parseHttpHead(bytes, 4096)) {
            head->head.contentLength();
            sessionIdFromPragma(head->head.header("Pragma"));
            valuesFromPath(method, QString::fromUtf8(head->head.second).split(QLatin1Char('/')));
        }
    } catch (const RpcError&) {
    }
    try {
        // Without stream types, so no temporary files are written.
        if (!bytes.contains("Stream"))
            parseJsonAnswer(bytes, QString());
    } catch (const RpcError&) {
    }
    return 0;
}
