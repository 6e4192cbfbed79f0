#include "platform/dataset/PacketLoader.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/PacketParser.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace prismara::dataset {

// The rows are read into columns of the loader's own; the dataset is only
// touched when the load ends (or fails), so a feed on another thread never
// changes what the dataset's views see.
struct PacketLoader::State {
    ClientDataSet& target;
    PacketParser parser;
    bool failed = false;
};

namespace {

// Closes the dataset on its own thread: now when that is this one, else as
// soon as its thread runs again (it is waiting for this load).
void closeTarget(ClientDataSet& target)
{
    if (target.thread() == QThread::currentThread()) {
        target.close();
        return;
    }
    QPointer<ClientDataSet> guard(&target);
    QMetaObject::invokeMethod(&target, [guard] {
        if (guard)
            guard->close();
    }, Qt::QueuedConnection);
}

} // namespace

PacketLoader::PacketLoader(ClientDataSet& target) : state_(std::make_unique<State>(State{target, {}, false})) {}

PacketLoader::~PacketLoader() = default;

void PacketLoader::feed(const char* data, qsizetype size)
{
    if (state_->failed)
        throw DataSetError(QStringLiteral("Invalid wire packet: the load has already failed"));
    try {
        state_->parser.feed(data, size);
    } catch (...) {
        state_->failed = true;
        closeTarget(state_->target);
        throw;
    }
}

void PacketLoader::finish()
{
    ClientDataSet& ds = state_->target;
    try {
        if (state_->failed)
            throw DataSetError(QStringLiteral("Invalid wire packet: the load has already failed"));
        PacketParser& parser = state_->parser;
        parser.finish();
        ds.openWithFields(parser.fields());
        ds.params() = parser.params();
        ds.beginLoad();
        ds.adoptColumns(std::move(parser.columns()), parser.rowCount());
        ds.endLoad();
    } catch (...) {
        state_->failed = true;
        ds.close();
        throw;
    }
}

} // namespace prismara::dataset
