#pragma once
// The provider calls client datasets use, registered beside TMethodAdmin:
//   "Provider.Open"    (name: Text, request: Bytes) -> Stream: the dataset packet
//   "Provider.Refresh" (name: Text, request: Bytes) -> Stream: the packet again
//   "Provider.Apply"   (name: Text, delta: Stream)  -> Int32: rows applied
//   "Provider.Close"   (name: Text, request: Bytes) -> nothing
// The name is one of the session's TMethodAdmin providers (designed, or made
// by SetProviderSQLEncr); its current SQL is what runs.
#include <QByteArray>
#include <QString>

class QIODevice;

namespace prismara {

namespace rpc {
class ServerRegistry;
struct ServerClassInfo;
} // namespace rpc

void RegisterProviderCalls(rpc::ServerRegistry& registry, const rpc::ServerClassInfo& methodAdmin);

// Whether the packet read from the device's position has the named column;
// reads the packet's head only, never its rows. Letter case is ignored.
bool PacketHasColumn(QIODevice& packet, const QString& column);

// The packet without the named column (its field and its values); the packet
// unchanged when it has no such column. Letter case is ignored.
QByteArray DropPacketColumn(const QByteArray& packet, const QString& column);

} // namespace prismara
