#pragma once
// Fifty users' daily work, phase after phase, on the bench's server: each
// client is one TCP session of "worker" that loops over a mix of opens (200
// records), counts and applies (one new record), with a short pause between
// calls as a person at a form makes. The clients stay logged in across
// phases, so every phase measures the same sessions.
#include "bench/rpc_flood/AbuseServer.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace prismara::bench {

struct PhaseFigures {
    std::vector<qint64> micros;  // every call's time, sorted
    long errors = 0;
    QString firstError;
    long applies = 0;  // acknowledged new records
};

class WorkingClients {
public:
    // Logs every client in (one at a time). Throws std::runtime_error when a
    // login fails.
    WorkingClients(const AbuseServer& server, int clients, int pauseMs);
    ~WorkingClients();
    WorkingClients(const WorkingClients&) = delete;
    WorkingClients& operator=(const WorkingClients&) = delete;

    // Every client works for `seconds`; returns once the last call of the
    // last client answered (a call stuck behind abuse ends the phase late).
    PhaseFigures runPhase(int seconds);

private:
    void work(int index, quint16 port, BenchUser user);

    int clients_;
    int pauseMs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int generation_ = 0;
    int seconds_ = 0;
    int finished_ = 0;
    int loggedIn_ = 0;
    bool quit_ = false;
    QString loginError_;
    PhaseFigures current_;
    std::vector<std::thread> threads_;
};

qint64 Percentile(const std::vector<qint64>& sorted, double p);

} // namespace prismara::bench
