/*
 * Puts load on the server from threads of its own and tallies how the server answers. A shared
 * base owns the threads, the stop flag and the counters, while each kind of load supplies its
 * name, its thread count and the loop of one thread. Control goes from start() to run() on each
 * thread, which passes every request through step(); summary() turns the tallies into one line.
 * Each thread opens its own session, so no connection is shared. The functions at the end pick the
 * port and user for each kind.
 */
#include "bench/rpc_flood/Abusers.h"

#include "bench/rpc_flood/BenchCalls.h"
#include "bench/rpc_flood/LoopbackHttp.h"
#include "common/wire/WireText.h"
#include "platform/rpc/RpcError.h"

#include <QElapsedTimer>
#include <QMutex>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace prismara::bench {

namespace {

// Threads that repeat one step until stopped, with the step's outcomes
// counted: answered (and how many of those the server refused), failed, and
// the longest step.
class AbuseThreads : public Abuse {
public:
    // Refused steps are counted among the answered ones too: 3 Answered, 2 Refused and 1 Failed
    // read as "5 answered (2 refused), 1 failed".
    enum class Outcome { Answered, Refused, Failed };

    void start() override
    {
        // The index is captured by value because the loop goes on changing it. The threads also
        // use this object, so it must stay alive until stop() returns.
        for (int i = 0; i < threadCount(); ++i)
            threads_.emplace_back([this, i] { run(i); });
    }

    // Returns without joining, so a caller can signal several loads first and wait for them
    // afterwards.
    void requestStop() override { stop_ = true; }

    // Must be called before the object is destroyed, because destroying a std::thread that was not
    // joined ends the program. A second call finds the list empty and does nothing.
    void stop() override
    {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
    }

    QString summary() const override
    {
        // Can be called while the threads still run: the counters are atomic, and the lock covers
        // the problem text. The longest time is shown in seconds, so 1540 ms reads as 1.5.
        QMutexLocker lock(&mutex_);
        return QStringLiteral("%1: %2 answered (%3 refused), %4 failed, longest %5 s%6%7")
            .arg(name())
            .arg(answered_.load())
            .arg(refused_.load())
            .arg(failed_.load())
            .arg(double(longestMs_.load()) / 1000.0, 0, 'f', 1)
            .arg(firstProblem_.isEmpty() ? QString() : QStringLiteral("; first failure or refusal: "))
            .arg(firstProblem_.left(160));
    }

protected:
    virtual QString name() const = 0;
    virtual int threadCount() const = 0;
    // The thread's work until stopping() is true; each step goes through step().
    virtual void run(int index) = 0;

    bool stopping() const { return stop_; }

    // The abuser's login, not counted as a step unless it fails.
    std::unique_ptr<rpc::Connection> logIn(quint16 port, const BenchUser& user)
    {
        try {
            return OpenLoggedIn(port, user.name, user.password);
        } catch (const std::exception& e) {
            // Sent through step() so that the failure and its reason reach the summary. The null
            // result then keeps the caller's loop from starting.
            step([&](QString* problem) {
                *problem = QString::fromUtf8(e.what());
                return Outcome::Failed;
            });
            return nullptr;
        }
    }

    // Times one request and sorts its outcome. An RpcError counts as a refusal, since the server
    // did reply; other exceptions count as failures. Nothing thrown as a std::exception leaves
    // this method, so the thread goes on with its next step.
    void step(const std::function<Outcome(QString*)>& once)
    {
        QElapsedTimer clock;
        clock.start();
        QString problem;
        Outcome outcome = Outcome::Failed;
        try {
            outcome = once(&problem);
        } catch (const rpc::RpcError& e) {
            outcome = Outcome::Refused;
            problem = e.message();
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
        longestMs_ = std::max<qint64>(longestMs_, clock.elapsed());
        (outcome == Outcome::Failed ? failed_ : answered_)++;
        if (outcome == Outcome::Refused)
            ++refused_;
        if (!problem.isEmpty()) {
            QMutexLocker lock(&mutex_);
            // Only the first text is kept, so a long run does not pile up messages.
            if (firstProblem_.isEmpty())
                firstProblem_ = problem;
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
    std::atomic<long> answered_{0}, refused_{0}, failed_{0};
    std::atomic<qint64> longestMs_{0};
    // Guards firstProblem_ alone; mutable so that the const summary() can lock it.
    mutable QMutex mutex_;
    QString firstProblem_;
};

// One thread and one session per count in sessions_. The recursive select in the criteria has no
// end condition, so a call lasts until something outside the statement cuts it short.
class LongQueryAbuse : public AbuseThreads {
public:
    LongQueryAbuse(quint16 port, BenchUser user, int sessions) : port_(port), user_(std::move(user)), sessions_(sessions) {}

protected:
    QString name() const override { return QStringLiteral("long queries (%1 sessions of a user without rights)").arg(sessions_); }
    int threadCount() const override { return sessions_; }
    void run(int) override
    {
        const std::unique_ptr<rpc::Connection> c = logIn(port_, user_);
        while (c && !stopping()) {
            step([&](QString* problem) {
                const rpc::Values answer = c->call(
                    QStringLiteral("TMethodAdmin.DCount"),
                    {rpc::Value::text(QStringLiteral("Cards")),
                     rpc::Value::text(QStringLiteral(
                         "(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c) > 0"))});
                // The follow-up call for the reason uses the same session and falls within the
                // same step, so its time counts as well.
                if (answer.value(0).toInt32() != 0)
                    return Outcome::Answered;
                // 0 is the failure value: the reason is in ErrorMessage.
                *problem = c->call(QStringLiteral("TMethodAdmin.ErrorMessage"), {}).value(0).toText();
                return Outcome::Refused;
            });
        }
    }

private:
    quint16 port_;
    BenchUser user_;
    int sessions_;
};

// The result of RepairDB is not looked at: a call that returns is Answered, and only an exception
// makes it Refused or Failed.
class RepairAbuse : public AbuseThreads {
public:
    RepairAbuse(quint16 port, BenchUser user) : port_(port), user_(std::move(user)) {}

protected:
    QString name() const override { return QStringLiteral("repair loop of %1").arg(user_.name); }
    int threadCount() const override { return 1; }
    void run(int) override
    {
        const std::unique_ptr<rpc::Connection> c = logIn(port_, user_);
        while (c && !stopping()) {
            step([&](QString*) {
                c->call(QStringLiteral("TMethodAdmin.RepairDB"),
                        {rpc::Value::int32(user_.id), rpc::Value::callback(nullptr), rpc::Value::boolean(true)});
                return Outcome::Answered;
            });
        }
    }

private:
    quint16 port_;
    BenchUser user_;
};

class LoginFloodAbuse : public AbuseThreads {
public:
    LoginFloodAbuse(quint16 port, int addresses) : port_(port), addresses_(addresses) {}

protected:
    QString name() const override
    {
        return QStringLiteral("login flood (%1 addresses, a new name and a wrong password each time)").arg(addresses_);
    }
    int threadCount() const override { return addresses_; }
    void run(int index) override
    {
        // The last part of the address is 10 plus the thread's index, so thread 3 uses 13. It has
        // to fit in a byte, which allows 246 threads.
        LoopbackHttpSession http(QStringLiteral("127.0.0.%1").arg(10 + index), port_);
        for (int n = 0; !stopping(); ++n) {
            step([&](QString* problem) {
                // Thread and try number together make each name new: the fourth try of thread 2 is
                // "guess2_3".
                const QByteArray body = LoginUserBody(QStringLiteral("guess%1_%2").arg(index).arg(n), QStringLiteral("wrong"));
                const LoopbackHttpSession::Answer answer = http.post(body);
                // The body is not read here, so a login turned down inside a 200 reply still
                // counts as Answered.
                if (answer.status == 200)
                    return Outcome::Answered;
                *problem = QStringLiteral("HTTP %1 %2").arg(answer.status).arg(QString::fromUtf8(answer.body.left(120)));
                // A positive status means that an HTTP reply came, so 503 is a refusal; without a
                // status the request failed.
                return answer.status > 0 ? Outcome::Refused : Outcome::Failed;
            });
        }
    }

private:
    quint16 port_;
    int addresses_;
};

} // namespace

// Port and user are copied, so the load keeps no reference to the server object.
std::unique_ptr<Abuse> LongQueries(const AbuseServer& server, int sessions)
{
    return std::make_unique<LongQueryAbuse>(server.tcpPort(), server.idle(), sessions);
}

std::unique_ptr<Abuse> RepairLoop(const AbuseServer& server, const BenchUser& user)
{
    return std::make_unique<RepairAbuse>(server.tcpPort(), user);
}

// The only kind that takes the HTTP port; the other two use TCP.
std::unique_ptr<Abuse> LoginFlood(const AbuseServer& server, int addresses)
{
    return std::make_unique<LoginFloodAbuse>(server.httpPort(), addresses);
}

} // namespace prismara::bench
