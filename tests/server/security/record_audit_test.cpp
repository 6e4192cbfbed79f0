// Audit rows of one user written by two sessions at once: each change is
// logged with a time of its own and neither session's changes fail.
#include "framework/core/IntDates.h"
#include "server/security/BoundSql.h"
#include "server/security/RecordAudit.h"
#include "tests/server/security/SecurityFixture.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTime>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>
#include <set>
#include <thread>

namespace prismara::testing {
namespace {

class RecordAuditTest : public SecurityFixture {
protected:
    // On its own thread (so its own connection): the record change and its
    // audit row in one transaction, committed when `commit` is set.
    void changeAndAudit(int autoNo, std::atomic<bool>& written, const std::atomic<bool>& commit, QString& error)
    {
        try {
            QSqlDatabase db = conn_->database();
            if (!db.transaction())
                throw std::runtime_error("no transaction");
            RunBound(*conn_, QStringLiteral("INSERT INTO Changes (Id) VALUES (?)"), {autoNo});
            RecordChangeRow row;
            row.opTable = 1;
            row.tableId = 5;
            row.autoNo = autoNo;
            row.remark = QStringLiteral("Data Added");
            WriteRecordAudit(*conn_, 7, {row});
            written = true;
            while (!commit)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!db.commit())
                throw std::runtime_error("commit failed");
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            try {
                conn_->database().rollback();
            } catch (...) {
            }
            written = true;
        }
    }

    // PostgreSQL: until the second session has written its rows too (its
    // audit key differs from the first's, so it need not wait) or waits on a
    // lock. SQLite: the second writer waits for the write lock, a short pause
    // lets it get there.
    void untilSecondWroteOrWaits(const std::atomic<bool>& secondWritten)
    {
        if (!isPostgres()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return;
        }
        for (int i = 0; i < 2000 && !secondWritten; ++i) {
            if (BoundValue(*conn_, QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted")).toInt() > 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_P(RecordAuditTest, TwoSessionsOfOneUserBothKeepTheirChangesAndRows)
{
    run(QStringLiteral("CREATE TABLE Changes (Id integer primary key)"));
    // The sessions key their rows by today's date: a run that would cross
    // midnight waits for the new day first.
    const QDate today = QDate::currentDate();
    if (QTime::currentTime() > QTime(23, 59, 50)) {
        while (QDate::currentDate() == today)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A row of the user at the last time of the day: both sessions then
    // choose the time just after it, the same one, whatever the clock says.
    RunBound(*conn_,
             QStringLiteral("INSERT INTO secLog (Log_date, Log_time, User_id, Op_security, Op_Table, OP_Remarks, "
                            "Table_ID, Auto_No) VALUES (?, 23595999, 7, 0, 1, 'Data Added', 5, 0)"),
             {DateToYMD(QDate::currentDate())});
    std::atomic<bool> firstWritten{false}, secondWritten{false}, commitFirst{false}, commitSecond{true};
    QString firstError, secondError;
    std::thread first([&] { changeAndAudit(1, firstWritten, commitFirst, firstError); });
    while (!firstWritten)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The second session starts while the first still holds its audit row
    // uncommitted, so it cannot see that row's time.
    std::thread second([&] { changeAndAudit(2, secondWritten, commitSecond, secondError); });
    untilSecondWroteOrWaits(secondWritten);
    commitFirst = true;
    first.join();
    second.join();
    EXPECT_EQ(firstError.toStdString(), "");
    EXPECT_EQ(secondError.toStdString(), "");

    EXPECT_EQ(count(QStringLiteral("Changes")), 2);
    QSqlQuery q = RunBound(*conn_, QStringLiteral("SELECT Log_time, Auto_No FROM secLog WHERE User_id = 7"));
    std::set<int> times;
    std::set<int> records;
    while (q.next()) {
        times.insert(q.value(0).toInt());
        records.insert(q.value(1).toInt());
    }
    EXPECT_EQ(times.size(), 3u);
    EXPECT_EQ(records, (std::set<int>{0, 1, 2}));
}

// Many sessions of one user applying at once: every change is kept with an
// audit row of its own key, none fails with a duplicate key.
TEST_P(RecordAuditTest, ManySessionsOfOneUserNeverCollide)
{
    run(QStringLiteral("CREATE TABLE Changes (Id integer primary key)"));
    // SQLite writes one transaction at a time: fewer writers say as much there.
    const int kWriters = isPostgres() ? 40 : 10, kChangesEach = isPostgres() ? 10 : 5;
    std::atomic<int> failures{0};
    QString firstError;
    std::mutex errorMutex;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w, kChangesEach] {
            for (int n = 0; n < kChangesEach; ++n) {
                std::atomic<bool> written{false};
                std::atomic<bool> commit{false};
                QString error;
                // Each transaction stays open a moment after its audit row,
                // as an apply's does while it finishes.
                std::thread committer([&] {
                    while (!written)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    commit = true;
                });
                changeAndAudit(w * 1000 + n + 1, written, commit, error);
                committer.join();
                if (!error.isEmpty()) {
                    ++failures;
                    const std::lock_guard<std::mutex> lock(errorMutex);
                    firstError = error;
                }
            }
        });
    }
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(failures, 0) << firstError.toStdString();
    EXPECT_EQ(count(QStringLiteral("Changes")), kWriters * kChangesEach);
    EXPECT_EQ(count(QStringLiteral("secLog"), QStringLiteral("User_id = 7")), kWriters * kChangesEach);
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordAuditTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
} // namespace prismara::testing
