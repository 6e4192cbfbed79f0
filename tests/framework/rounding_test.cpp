/*
 * Checks that rounding to a 64-bit integer sends exact halves to the even neighbour, negatives
 * included, and other values to the nearest integer.
 */
#include "framework/core/Rounding.h"

#include <gtest/gtest.h>

using prismara::RoundHalfEven;

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour)
{
    const struct { double in; std::int64_t out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {0.0, 0}, {7.0, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << "input " << c.in;
}
