#pragma once

namespace prismara {

namespace rpc {
class ServerRegistry;
struct ServerClassInfo;
}

// CheckCardPrint, RecordCardPrint and SetPrintPassword on TMethodAdmin.
void RegisterCardPrintCalls(rpc::ServerRegistry& registry, const rpc::ServerClassInfo& methodAdmin);

} // namespace prismara
