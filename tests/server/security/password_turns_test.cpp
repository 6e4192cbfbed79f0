// Turns to check a password: bounded, given in the order callers came, and a
// caller whose wait ends is refused without holding up those behind him.
#include "server/security/PasswordWork.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace prismara;

namespace {

class PasswordTurns : public ::testing::Test {
protected:
    void TearDown() override { SetPasswordWorkLimits({}); }
};

TEST_F(PasswordTurns, ACrowdIsServedInTheOrderItCame)
{
    SetPasswordWorkLimits({1, 10000});
    auto held = std::make_unique<PasswordWorkSlot>();
    std::mutex mutex;
    std::vector<int> served;
    std::vector<std::thread> crowd;
    for (int n = 0; n < 5; ++n) {
        crowd.emplace_back([&, n] {
            const PasswordWorkSlot turn;
            const std::lock_guard<std::mutex> lock(mutex);
            served.push_back(n);
        });
        QThread::msleep(60);  // each one waiting before the next comes
    }
    // One who lets his turn go and asks again at once goes to the back.
    held.reset();
    {
        const PasswordWorkSlot again;
        const std::lock_guard<std::mutex> lock(mutex);
        served.push_back(99);
    }
    for (std::thread& t : crowd)
        t.join();
    EXPECT_EQ(served, (std::vector<int>{0, 1, 2, 3, 4, 99}));
}

TEST_F(PasswordTurns, AWaitThatEndsIsRefusedAndTheNextInLineStillGetsHisTurn)
{
    SetPasswordWorkLimits({1, 300});
    auto held = std::make_unique<PasswordWorkSlot>();
    std::atomic<bool> firstRefused{false};
    std::thread first([&] {
        try {
            const PasswordWorkSlot turn;
        } catch (const PasswordWorkBusy&) {
            firstRefused = true;
        }
    });
    first.join();
    EXPECT_TRUE(firstRefused);

    SetPasswordWorkLimits({1, 10000});
    std::atomic<bool> secondServed{false};
    std::thread second([&] {
        const PasswordWorkSlot turn;
        secondServed = true;
    });
    QThread::msleep(100);
    EXPECT_FALSE(secondServed);
    held.reset();
    second.join();
    EXPECT_TRUE(secondServed);
}

} // namespace
