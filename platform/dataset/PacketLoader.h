#pragma once
#include <QtGlobal>
#include <memory>
namespace prismara::dataset {
class ClientDataSet;
// Loads a dataset packet (the binary CBOR packet of WirePacket.h) into a
// ClientDataSet from pieces of bytes as they arrive.
class PacketLoader {
public:
    explicit PacketLoader(ClientDataSet& target);
    ~PacketLoader();
    // Any split of the bytes is allowed. May run on another thread than the
    // dataset's while its owner thread waits: it emits no signals. Throws
    // DataSetError on malformed bytes (the dataset is then left closed).
    void feed(const char* data, qsizetype size);
    // Ends the load on the dataset's own thread (the dataset's signals go
    // out here). Throws DataSetError when the packet is incomplete, and the
    // dataset is then left closed.
    void finish();
private:
    struct State;
    std::unique_ptr<State> state_;
};
}
