#pragma once
// Plain blocking sockets on 127.0.0.1 for the benches' floors (a bare echo, a
// relay that replays recorded chunks): no Qt, no event loop, so they cost
// what the kernel costs. Failures throw std::runtime_error with errno's text.
#include <cstddef>
#include <cstdint>

namespace prismara::bench {

[[noreturn]] void FailWithErrno(const char* what);

// A listening socket on a free loopback port, which *port receives.
int ListenOnLoopback(std::uint16_t* port, int backlog = 16);
// A connected socket with Nagle's delay off.
int ConnectToLoopback(std::uint16_t port);
void NoDelay(int fd);

// The whole buffer, or false when the peer closed or failed first.
bool ReadAll(int fd, void* data, std::size_t size);
bool WriteAll(int fd, const void* data, std::size_t size);

} // namespace prismara::bench
