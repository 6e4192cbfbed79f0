/*
 * Opens blocking TCP sockets on the loopback address and moves whole buffers through them. Setup
 * errors become exceptions carrying errno's text, while the transfer loops answer with a bool so
 * that a peer's hang-up stays an ordinary outcome. The caller owns each returned descriptor and
 * closes it.
 */
#include "bench/support/LoopbackSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace prismara::bench {

namespace {

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

void FailWithErrno(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

int ListenOnLoopback(std::uint16_t* port, int backlog)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        FailWithErrno("socket");
    // Port 0 lets the kernel choose a free port; getsockname then writes the chosen one over
    // address.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        FailWithErrno("listen");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

int ConnectToLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        FailWithErrno("socket");
    const sockaddr_in address = Loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        FailWithErrno("connect");
    }
    NoDelay(fd);
    return fd;
}

void NoDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool ReadAll(int fd, void* data, std::size_t size)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        // A signal can interrupt the call before any byte has arrived, which is no failure, so the
        // read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed in an orderly way, and errno is not set for it.
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and by default end
        // the process.
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace prismara::bench
