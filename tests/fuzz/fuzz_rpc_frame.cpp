// The TCP transport's decoder: length-prefixed frames of CBOR messages.
#include "platform/rpc/Frame.h"
#include "platform/rpc/Message.h"
#include "platform/rpc/RpcError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace prismara::rpc;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    FrameReader reader(64 * 1024);
    try {
        // Arrives in two pieces, as it would from a socket.
        reader.append(bytes.left(bytes.size() / 2));
        while (auto frame = reader.next())
            decodeMessage(*frame);
        reader.append(bytes.mid(bytes.size() / 2));
        while (auto frame = reader.next()) {
            const Message m = decodeMessage(*frame);
            decodeMessage(encodeMessage(m));  // what we send back must decode too
        }
    } catch (const RpcError&) {
    }
    return 0;
}
