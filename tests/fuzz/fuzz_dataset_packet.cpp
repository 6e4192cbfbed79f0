// Packets from the other side: a dataset packet as a server sends it, read
// while it arrives, and a delta as a client sends it to the server.
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/PacketLoader.h"
#include "platform/dataset/WirePacket.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace prismara::dataset;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        ClientDataSet rows;
        PacketLoader loader(rows);
        const qsizetype half = bytes.size() / 2;
        loader.feed(bytes.constData(), half);
        loader.feed(bytes.constData() + half, bytes.size() - half);
        loader.finish();
        // What was read must write and read again.
        ClientDataSet again;
        decodeDataSet(again, encodeDataSet(rows));
    } catch (const DataSetError&) {
    }
    try {
        decodeDelta(bytes);
    } catch (const DataSetError&) {
    }
    return 0;
}
