/*
 * Times a bare TCP round trip by echoing length-prefixed frames over one loopback connection. The
 * server's constructor opens the listener before it starts the thread running serve(), so port()
 * is usable as soon as construction ends. The client sends a frame and blocks until as many bytes
 * have come back, so one frame is in flight at a time. The client must be destroyed before the
 * server, whose destructor joins a thread that may still be reading from that connection.
 */
#include "bench/BareTcpEcho.h"
#include "bench/support/LoopbackSockets.h"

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


BareTcpEchoServer::BareTcpEchoServer()
{
    listener_ = ListenOnLoopback(&port_);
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
            // The length goes back exactly as it came, in network byte order; only the resize
            // above needs it in host order.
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
    socket_ = ConnectToLoopback(port);
}

BareTcpEchoClient::~BareTcpEchoClient()
{
    ::close(socket_);
}

std::uint32_t BareTcpEchoClient::roundTrip(std::uint32_t n, std::uint32_t size)
{
    // A size below 4 is raised to 4 so that n fits: size 48 makes a 52-byte frame, size 0 an
    // 8-byte one.
    std::vector<char> frame(sizeof(std::uint32_t) + std::max<std::uint32_t>(size, sizeof n), 0);
    const std::uint32_t length = htonl(std::uint32_t(frame.size() - sizeof length));
    std::memcpy(frame.data(), &length, sizeof length);
    std::memcpy(frame.data() + sizeof length, &n, sizeof n);
    if (!WriteAll(socket_, frame.data(), frame.size()) || !ReadAll(socket_, frame.data(), frame.size()))
        FailWithErrno("echo");
    std::uint32_t answer = 0;
    std::memcpy(&answer, frame.data() + sizeof length, sizeof answer);
    return answer;
}

} // namespace prismara::bench
