#pragma once
// The floor a terminal read is held to: the same bytes moved in the same
// request and answer chunks over loopback TCP by plain C sockets, and the
// same lines written and synced, with nothing decoded. The chunks are
// recorded once from a real read through a relay.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace prismara::bench {

struct Exchange {
    QByteArray request;  // what the client sent before the answer
    QByteArray answer;   // what came back before its next request
};

// Relays loopback TCP between a client and the terminal on terminalPort,
// recording the exchanges, while run(relayPort) runs the client. Throws
// std::runtime_error.
std::vector<Exchange> RecordExchanges(std::uint16_t terminalPort, const std::function<void(std::uint16_t)>& run);

bool SaveExchanges(const std::vector<Exchange>& exchanges, const QString& file);
std::vector<Exchange> LoadExchanges(const QString& file);

// A terminal that answers each request with its recorded answer, one
// connection at a time: listens, writes "PORT\n" to stdout, serves until
// stdin closes. The main of the floor's own process.
int ServeRecordedTerminal(const QString& file);

// The client side of the floor: each request sent and its answer read in
// full, then `lines` written to `outFile` and synced. Throws
// std::runtime_error.
void ReadLikeTheFloor(std::uint16_t port, const std::vector<Exchange>& exchanges, const QByteArray& lines,
                      const QString& outFile);

} // namespace prismara::bench
