#pragma once
// One user's abuse of the bench's server, run on threads of its own while
// the working clients work: endless long client statements from a user with
// no right, a database repair loop, and a flood of wrong passwords from many
// client addresses.
#include "bench/rpc_flood/AbuseServer.h"

#include <QString>
#include <memory>

namespace prismara::bench {

class Abuse {
public:
    virtual ~Abuse() = default;
    virtual void start() = 0;
    // Asks the threads to end after the calls in progress.
    virtual void requestStop() = 0;
    // Ends the abuse and waits for its threads (a call in progress first
    // gets its answer).
    virtual void stop() = 0;
    // What the abuse made and what it got, for the report.
    virtual QString summary() const = 0;
};

// `sessions` sessions of "idle" each sending DCount with a criteria that
// counts forever.
std::unique_ptr<Abuse> LongQueries(const AbuseServer& server, int sessions);
// One session of `user` calling RepairDB back to back.
std::unique_ptr<Abuse> RepairLoop(const AbuseServer& server, const BenchUser& user);
// `addresses` sessions over HTTP, each from its own loopback address
// (127.0.0.10 and up), trying a new user name with a wrong password back to
// back.
std::unique_ptr<Abuse> LoginFlood(const AbuseServer& server, int addresses);

} // namespace prismara::bench
