#include "platform/dataset/PacketLoader.h"
#include "platform/dataset/WirePacket.h"

#include <QByteArray>

namespace prismara::dataset {

// Gathers the bytes and decodes them at the end.
struct PacketLoader::State {
    ClientDataSet& target;
    QByteArray bytes;
};

PacketLoader::PacketLoader(ClientDataSet& target) : state_(std::make_unique<State>(State{target, {}})) {}

PacketLoader::~PacketLoader() = default;

void PacketLoader::feed(const char* data, qsizetype size)
{
    state_->bytes.append(data, size);
}

void PacketLoader::finish()
{
    decodeDataSet(state_->target, state_->bytes);
    state_->bytes.clear();
}

} // namespace prismara::dataset
