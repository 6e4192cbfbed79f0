// The HTTP transport's request head reader, fed as a socket would feed it:
// a growing buffer, parsed again after each piece.
#include "platform/rpc/HttpHead.h"
#include "platform/rpc/RpcError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace prismara::rpc;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr qsizetype kLimit = 4096;
    QByteArray buffer;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype piece = 1 + (bytes.at(at) & 0x3f);
        buffer += bytes.mid(at, piece);
        at += piece;
        try {
            const std::optional<ParsedHead> parsed = parseHttpHead(buffer, kLimit);
            if (!parsed)
                continue;
            // The head ends inside what arrived and within the limit, and
            // reading just its bytes gives the same head.
            if (parsed->size > buffer.size() || parsed->size > kLimit)
                std::abort();
            const std::optional<ParsedHead> again = parseHttpHead(buffer.left(parsed->size), kLimit);
            if (!again || again->size != parsed->size || again->head.headers != parsed->head.headers)
                std::abort();
            sessionIdFromPragma(parsed->head.header("Pragma"));
            if (parsed->head.contentLength() < 0)
                std::abort();
            return 0;
        } catch (const RpcError&) {
            return 0;  // a refused head ends the connection
        }
    }
    return 0;
}
