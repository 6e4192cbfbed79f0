#pragma once
// The floor for a remote call's round trip: plain C sockets on loopback, a
// server thread that reads each length-prefixed frame and writes it back,
// TCP_NODELAY on both ends, nothing else.
#include <cstdint>
#include <thread>

namespace prismara::bench {

class BareTcpEchoServer {
public:
    // Listens on 127.0.0.1 on a free port; throws std::runtime_error.
    BareTcpEchoServer();
    ~BareTcpEchoServer();
    BareTcpEchoServer(const BareTcpEchoServer&) = delete;
    BareTcpEchoServer& operator=(const BareTcpEchoServer&) = delete;

    std::uint16_t port() const { return port_; }

private:
    void serve();

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// A client of the echo: one connection, frames of a fixed size.
class BareTcpEchoClient {
public:
    // Throws std::runtime_error when it cannot connect.
    explicit BareTcpEchoClient(std::uint16_t port);
    ~BareTcpEchoClient();
    BareTcpEchoClient(const BareTcpEchoClient&) = delete;
    BareTcpEchoClient& operator=(const BareTcpEchoClient&) = delete;

    // Sends `size` bytes (after the 4-byte length) whose first 4 carry n, and
    // returns the n the answer carries; throws std::runtime_error.
    std::uint32_t roundTrip(std::uint32_t n, std::uint32_t size);

private:
    int socket_ = -1;
};

} // namespace prismara::bench
