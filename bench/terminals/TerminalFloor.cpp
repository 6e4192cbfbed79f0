/*
 * Records a conversation through a relay, stores it, and replays it from both ends.
 * RecordExchanges cuts the byte stream into request and answer pairs, which SaveExchanges and
 * LoadExchanges carry to the serving process. ServeRecordedTerminal and ReadLikeTheFloor then walk
 * the same list in step, so both need the same recording: each side knows from it how many bytes
 * to expect next.
 */
#include "bench/terminals/TerminalFloor.h"
#include "bench/support/LoopbackSockets.h"

#include <QDataStream>
#include <QFile>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace prismara::bench {

namespace {

// Copies one side's bytes to the other until either closes.
void Relay(int client, int terminal, std::vector<Exchange>* exchanges)
{
    char buffer[65536];
    pollfd fds[2] = {{client, POLLIN, 0}, {terminal, POLLIN, 0}};
    for (;;) {
        // Thirty seconds without a byte from either side, or a poll error, ends the relay.
        if (::poll(fds, 2, 30000) <= 0)
            return;
        for (int side = 0; side < 2; ++side) {
            // Hang-ups and errors are let through as well, so that recv reports the end instead of
            // poll waking again and again.
            if (!(fds[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[side].fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            if (side == 0) {
                // A request opens a new exchange only once the last one has an answer. Two client
                // chunks, one answer and another client chunk therefore give two exchanges, the
                // first holding both chunks joined.
                if (exchanges->empty() || !exchanges->back().answer.isEmpty())
                    exchanges->push_back({});
                exchanges->back().request.append(buffer, n);
            } else if (!exchanges->empty()) {
                // Terminal bytes that come before any request are forwarded but have no exchange
                // to belong to.
                exchanges->back().answer.append(buffer, n);
            }
            if (!WriteAll(fds[1 - side].fd, buffer, size_t(n)))
                return;
        }
    }
}

} // namespace

std::vector<Exchange> RecordExchanges(std::uint16_t terminalPort, const std::function<void(std::uint16_t)>& run)
{
    std::uint16_t relayPort = 0;
    const int listener = ListenOnLoopback(&relayPort);
    std::vector<Exchange> exchanges;
    // The relay has a thread of its own because run() blocks this one while its client talks. It
    // takes a single connection.
    std::thread relay([&] {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            return;
        NoDelay(client);
        try {
            const int terminal = ConnectToLoopback(terminalPort);
            Relay(client, terminal, &exchanges);
            ::close(terminal);
        } catch (const std::exception&) {
        }
        ::close(client);
    });
    try {
        run(relayPort);
    } catch (...) {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        // The thread uses this function's locals, so it is joined before the exception leaves.
        relay.join();
        throw;
    }
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    // Joining first also makes exchanges complete and free of concurrent writes when it is
    // returned.
    relay.join();
    return exchanges;
}

bool SaveExchanges(const std::vector<Exchange>& exchanges, const QString& file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QDataStream stream(&out);
    stream << quint32(exchanges.size());
    for (const Exchange& e : exchanges)
        stream << e.request << e.answer;
    return stream.status() == QDataStream::Ok;
}

std::vector<Exchange> LoadExchanges(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.toStdString());
    QDataStream stream(&in);
    quint32 count = 0;
    stream >> count;
    std::vector<Exchange> exchanges(count);
    for (Exchange& e : exchanges)
        stream >> e.request >> e.answer;
    // QDataStream keeps its first error, so one check after the loop covers the count and all the
    // pairs.
    if (stream.status() != QDataStream::Ok)
        throw std::runtime_error("damaged " + file.toStdString());
    return exchanges;
}

int ServeRecordedTerminal(const QString& file)
{
    try {
        const std::vector<Exchange> exchanges = LoadExchanges(file);
        std::uint16_t port = 0;
        const int listener = ListenOnLoopback(&port);
        std::thread server([&] {
            std::vector<char> request;
            for (;;) {
                const int fd = ::accept(listener, nullptr, nullptr);
                if (fd < 0)
                    return;
                NoDelay(fd);
                for (const Exchange& e : exchanges) {
                    request.resize(size_t(e.request.size()));
                    // The request's content is not compared, only its length is consumed. A short
                    // read or a failed write drops this connection, and the next one starts again
                    // from the first exchange.
                    if (!ReadAll(fd, request.data(), request.size())
                        || !WriteAll(fd, e.answer.constData(), size_t(e.answer.size())))
                        break;
                }
                ::close(fd);
            }
        });
        // The port is printed once the socket listens, so whoever reads it can connect at once.
        // The flush matters because stdout into a pipe is buffered.
        std::printf("%u\n", unsigned(port));
        std::fflush(stdout);
        char c;
        // Input bytes are ignored; end of file on stdin is the signal to stop.
        while (::read(0, &c, 1) > 0) {
        }
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        server.join();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

void ReadLikeTheFloor(std::uint16_t port, const std::vector<Exchange>& exchanges, const QByteArray& lines,
                      const QString& outFile)
{
    const int fd = ConnectToLoopback(port);
    std::vector<char> answer;
    for (const Exchange& e : exchanges) {
        answer.resize(size_t(e.answer.size()));
        // Reading exactly the recorded length keeps the two sides in step without parsing
        // anything.
        if (!WriteAll(fd, e.request.constData(), size_t(e.request.size()))
            || !ReadAll(fd, answer.data(), answer.size())) {
            ::close(fd);
            FailWithErrno("floor exchange");
        }
    }
    ::close(fd);
    const QByteArray name = outFile.toLocal8Bit();
    const int out = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0)
        FailWithErrno("floor file");
    // A short write counts as failure, and fsync is part of the result.
    const bool written = ::write(out, lines.constData(), size_t(lines.size())) == lines.size() && ::fsync(out) == 0;
    ::close(out);
    if (!written)
        FailWithErrno("floor file");
}

} // namespace prismara::bench
