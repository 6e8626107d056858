// The one float-to-integer conversion: the same integer on every target. x86 has it from the
// instruction; the other targets (WebAssembly, aarch64) from the C library and a range check,
// which this holds to the instruction's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/rounding.h"

TEST(Rounding, NearestTiesToEvenAndWhatRoundsOutOfRangeGivesInt32Min)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double v;
        std::int32_t expected;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {-0.5, 0},
        {-2.5, -2},
        {2.4999999999999996, 2},
        {2147483647.0, INT32_MAX},
        {2147483647.4999998, INT32_MAX},
        // Below 2^31 but rounding to it, which does not fit (aarch64's conversion saturates
        // to INT32_MAX there, the x86 instruction gives INT32_MIN).
        {2147483647.5, INT32_MIN},
        {2147483647.7, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {-2147483647.5, -2147483648},  // a tie, to even
        {-2147483648.5, -2147483648},  // a tie, to even: -2^31 fits
        {-2147483648.7, INT32_MIN},    // -2^31 - 1 does not; the same integer all the same
        {1e300, INT32_MIN},
        {-1e300, INT32_MIN},
        {inf, INT32_MIN},
        {-inf, INT32_MIN},
        {std::nan(""), INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundToInt(c.v), c.expected) << "v = " << std::hexfloat << c.v;
}
