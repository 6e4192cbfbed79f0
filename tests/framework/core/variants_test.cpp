/*
 * Checks an integer conversion that answers 0 instead of failing, and a process exit that ends at
 * once with code 0.
 */
#include "framework/core/HardExit.h"
#include "framework/core/Variants.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace prismara;

TEST(Variants, ToIntegerNeverFails)
{
    // Only values that are whole numbers within int range count: -3.0 passes, while 7.5, true and
    // 5000000000 all give 0.
    const struct { QVariant in; int out; } cases[] = {
        {QVariant("12"), 12}, {QVariant("12.5"), 0}, {QVariant(""), 0}, {QVariant(), 0},
        {QVariant::fromValue(nullptr), 0}, {QVariant(true), 0}, {QVariant(22), 22}, {QVariant(-3.0), -3},
        {QVariant(7.5), 0}, {QVariant(" 9"), 9}, {QVariant(5000000000LL), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariantToIntDef0(c.in), c.out) << c.in.toString().toStdString();
    EXPECT_EQ(VariantToIntText(22), "22");
    EXPECT_EQ(VariantToIntText("x"), "0");
}

TEST(HardExitDeathTest, EndsTheProcessWithCodeZeroAndRunsNothingAfter)
{
    // This style runs the child from a fresh start of the test program rather than a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HardExit();
            std::abort(); // would turn the exit into a signal
        },
        ::testing::ExitedWithCode(0), "");
}
