#include "bench/BareTcpEcho.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace prismara::bench {

namespace {

[[noreturn]] void Fail(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

bool ReadAll(int fd, void* data, size_t size)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

void NoDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

BareTcpEchoServer::BareTcpEchoServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0)
        Fail("socket");
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener_, 16) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        Fail("listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

BareTcpEchoServer::~BareTcpEchoServer()
{
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    if (thread_.joinable())
        thread_.join();
}

void BareTcpEchoServer::serve()
{
    // One client at a time: the bench measures a single connection.
    for (;;) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0)
            return;
        NoDelay(fd);
        std::vector<char> frame;
        for (;;) {
            std::uint32_t length = 0;
            if (!ReadAll(fd, &length, sizeof length))
                break;
            // The answer leaves in one write, as a frame of ours does.
            frame.resize(sizeof length + ntohl(length));
            std::memcpy(frame.data(), &length, sizeof length);
            if (!ReadAll(fd, frame.data() + sizeof length, frame.size() - sizeof length)
                || !WriteAll(fd, frame.data(), frame.size()))
                break;
        }
        ::close(fd);
    }
}

BareTcpEchoClient::BareTcpEchoClient(std::uint16_t port)
{
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ < 0)
        Fail("socket");
    const sockaddr_in address = Loopback(port);
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket_);
        Fail("connect");
    }
    NoDelay(socket_);
}

BareTcpEchoClient::~BareTcpEchoClient()
{
    ::close(socket_);
}

std::uint32_t BareTcpEchoClient::roundTrip(std::uint32_t n, std::uint32_t size)
{
    std::vector<char> frame(sizeof(std::uint32_t) + std::max<std::uint32_t>(size, sizeof n), 0);
    const std::uint32_t length = htonl(std::uint32_t(frame.size() - sizeof length));
    std::memcpy(frame.data(), &length, sizeof length);
    std::memcpy(frame.data() + sizeof length, &n, sizeof n);
    if (!WriteAll(socket_, frame.data(), frame.size()) || !ReadAll(socket_, frame.data(), frame.size()))
        Fail("echo");
    std::uint32_t answer = 0;
    std::memcpy(&answer, frame.data() + sizeof length, sizeof answer);
    return answer;
}

} // namespace prismara::bench
