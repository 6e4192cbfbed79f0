/*
 * Keeps a set of client threads logged in and has them run timed phases of mixed database calls.
 * The constructor starts the threads and waits until each has tried to log in; runPhase then
 * raises generation_, which wakes them for one phase, and waits until finished_ reaches the client
 * count. Threads gather figures of their own and merge them into current_ when the phase ends.
 * mutex_ guards the shared counters and figures, and changed_ signals in both directions, so
 * phases must be run one at a time.
 */
#include "bench/rpc_flood/WorkingClients.h"

#include "bench/rpc_flood/BenchCalls.h"
#include "common/wire/WireText.h"
#include "framework/core/LetterPairs.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Delta.h"
#include "platform/dataset/WirePacket.h"

#include <QElapsedTimer>
#include <algorithm>
#include <random>
#include <stdexcept>

namespace prismara::bench {

namespace {

// New records take the numbers after the seed rows in turn; a failed apply
// leaves a gap, which the server allows.
std::atomic<qint64> gNextKey{AbuseServer::kSeedRecords + 1};

// Sets the provider's SQL first and then opens it, as Provider.Open is passed the provider's name
// and no statement. An empty answer, a false last value or a missing packet throws, which the
// caller's loop counts as one error.
void OpenProvider(rpc::Connection& c, const QString& provider, const QString& sql, dataset::ClientDataSet& set)
{
    const rpc::Values set_ = c.call(QStringLiteral("TMethodAdmin.SetProviderSQLEncr"),
                                    {rpc::Value::text(EncodeLetterPairs(provider)), rpc::Value::text(EncodeSqlText(sql)),
                                     rpc::Value::text(QString())});
    if (set_.isEmpty() || !set_.last().toBoolean())
        throw std::runtime_error("SetProviderSQLEncr refused " + sql.toStdString());
    const rpc::Values answer =
        c.call(QStringLiteral("Provider.Open"), {rpc::Value::text(provider), rpc::Value::bytes({})});
    const rpc::StreamPtr packet = answer.value(0).toStream();
    if (!packet)
        throw std::runtime_error("no packet");
    dataset::decodeDataSet(set, packet.get());
}

} // namespace

qint64 Percentile(const std::vector<qint64>& sorted, double p)
{
    // With 200 times and p 0.99 the index is 198; p 1.0 would give 200 and is held at 199. No
    // times give -1.
    return sorted.empty() ? -1 : sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * p))];
}

WorkingClients::WorkingClients(const AbuseServer& server, int clients, int pauseMs)
    : clients_(clients), pauseMs_(pauseMs)
{
    gNextKey = AbuseServer::kSeedRecords + 1;
    for (int i = 0; i < clients; ++i)
        threads_.emplace_back(&WorkingClients::work, this, i, server.tcpPort(), server.worker());
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return loggedIn_ == clients_; });
    if (!loginError_.isEmpty()) {
        // A destructor doesn't run for an object whose constructor throws, so the threads are
        // ended and joined here; destroying a joinable std::thread would end the program. The lock
        // goes first, as the threads need it to see quit_.
        quit_ = true;
        changed_.notify_all();
        lock.unlock();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        throw std::runtime_error(loginError_.toStdString());
    }
}

WorkingClients::~WorkingClients()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

PhaseFigures WorkingClients::runPhase(int seconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Set up under the lock before generation_ rises, so a woken thread finds the new seconds_ and
    // empty figures.
    current_ = PhaseFigures{};
    finished_ = 0;
    seconds_ = seconds;
    ++generation_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return finished_ == clients_; });
    std::sort(current_.micros.begin(), current_.micros.end());
    return current_;
}

void WorkingClients::work(int index, quint16 port, BenchUser user)
{
    std::unique_ptr<rpc::Connection> c;
    {
        // One login at a time: each is a password check, and fifty at once
        // would be told to come back later.
        static std::mutex loginTurn;
        const std::lock_guard<std::mutex> turn(loginTurn);
        try {
            c = OpenLoggedIn(port, user.name, user.password);
        } catch (const std::exception& e) {
            const std::lock_guard<std::mutex> lock(mutex_);
            loginError_ = QString::fromUtf8(e.what());
        }
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Counted after a failed login too, or the constructor would wait forever.
        ++loggedIn_;
    }
    changed_.notify_all();
    const QString provider = QStringLiteral("WorkRows");
    std::mt19937 random(unsigned(index) * 7919u + 1u);
    int seen = 0;
    for (;;) {
        int seconds = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return quit_ || generation_ > seen; });
            if (quit_ || !c)
                return;
            seen = generation_;
            seconds = seconds_;
        }
        std::vector<qint64> mine;
        long errors = 0, applies = 0;
        QString firstError;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < qint64(seconds) * 1000) {
            // Rolls 0 and 1 count (20%), 2 to 6 open (50%) and 7 to 9 apply (30%).
            const int roll = int(random() % 10);
            QElapsedTimer call;
            call.start();
            try {
                if (roll < 2) {
                    c->call(QStringLiteral("TMethodAdmin.DCount"),
                            {rpc::Value::text(QStringLiteral("Cards")),
                             rpc::Value::text(QStringLiteral("Age > %1").arg(18 + int(random() % 60)))});
                } else if (roll < 7) {
                    // The last start is kSeedRecords - 200, so the 200 numbers asked for stay
                    // within the seed rows: with 1000 seed rows, from is 1 to 800 and the range
                    // ends at 999 at most.
                    const int from = 1 + int(random() % (AbuseServer::kSeedRecords - 200));
                    dataset::ClientDataSet set;
                    OpenProvider(*c, provider,
                                 QStringLiteral("Select * from Cards where AutoNo between %1 and %2").arg(from).arg(from + 199),
                                 set);
                } else {
                    dataset::ClientDataSet set;
                    // No row is meant to match -1: the open brings the fields without records, and
                    // the delta then holds just the appended one.
                    OpenProvider(*c, provider, QStringLiteral("Select * from Cards where AutoNo = -1"), set);
                    const qint64 key = gNextKey++;
                    set.append();
                    set.setValue(QStringLiteral("AutoNo"), key);
                    set.setValue(QStringLiteral("Name"), QStringLiteral("Client %1 record %2").arg(index).arg(key));
                    set.setValue(QStringLiteral("Age"), 30);
                    set.post();
                    c->call(QStringLiteral("Provider.Apply"),
                            {rpc::Value::text(provider),
                             rpc::Value::stream(rpc::BytesStream(dataset::encodeDelta(set.delta())))});
                    ++applies;
                }
                // The time covers the whole step, two server calls for an open and three for an
                // apply; a step that throws leaves no time.
                mine.push_back(call.nsecsElapsed() / 1000);
            } catch (const std::exception& e) {
                if (errors++ == 0)
                    firstError = QString::fromUtf8(e.what());
            }
            if (pauseMs_ > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            current_.micros.insert(current_.micros.end(), mine.begin(), mine.end());
            current_.errors += errors;
            current_.applies += applies;
            if (current_.firstError.isEmpty())
                current_.firstError = firstError;
            ++finished_;
        }
        changed_.notify_all();
    }
}

} // namespace prismara::bench
