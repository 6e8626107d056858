// sine and cosine against their correctly rounded values (tests/support/trig_cases.h, which
// tests/trig_cases made with MPFR): edges, near multiples of pi/2, hard-to-round arguments,
// random ones and the demo's own, through every form of the fast phases and through the exact
// one alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/trig.h"
#include "tests/support/trig_cases.h"
#include "tests/support/variants.h"

namespace {

std::uint64_t bitsOf(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

double fromBits(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string hex(std::uint64_t bits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%a", fromBits(bits));
    return text;
}

constexpr std::uint64_t signBit = std::uint64_t(1) << 63;

TEST(Trig, EveryCaseIsCorrectlyRoundedByEveryFormAtBothSigns)
{
    // sin(-x) = -sin x and cos(-x) = cos x hold for the rounded values too.
    struct Check {
        std::string name;
        double (*function)(double);
        bool sine, negated;
    };
    std::vector<Check> checks = {
        {"sineExact", sineExact, true, false},
        {"cosineExact", cosineExact, false, false},
    };
    for (const TrigVariant& variant : runnableVariants(trigVariants())) {
        const std::string level = cpuLevelName(variant.level);
        checks.push_back({"sine at " + level, variant.sine, true, false});
        checks.push_back({"cosine at " + level, variant.cosine, false, false});
        checks.push_back({"sine of -x at " + level, variant.sine, true, true});
        checks.push_back({"cosine of -x at " + level, variant.cosine, false, true});
    }
    for (const Check& check : checks) {
        int failures = 0;
        for (const TrigCase& c : trigCases) {
            const std::uint64_t x = check.negated ? c.x ^ signBit : c.x;
            const std::uint64_t expected = check.sine ? (check.negated ? c.sine ^ signBit : c.sine) : c.cosine;
            const std::uint64_t actual = bitsOf(check.function(fromBits(x)));
            if (actual != expected && ++failures <= 5)
                ADD_FAILURE() << check.name << "(" << hex(x) << ") = " << hex(actual) << ", correctly rounded "
                              << hex(expected);
        }
        EXPECT_EQ(failures, 0) << check.name << " wrong in " << failures << " of " << std::size(trigCases) << " cases";
    }
}

// Every case, both signs, edges and NaN, in runs of every length up to 17 from every offset,
// so that a form taking several at a time meets every kind of argument in whole and partial
// groups.
TEST(Trig, SineAndCosineOfManyArgumentsAreThoseOfOneAtATime)
{
    std::vector<double> arguments;
    for (const TrigCase& c : trigCases) {
        arguments.push_back(fromBits(c.x));
        arguments.push_back(-fromBits(c.x));
    }
    for (std::uint64_t bits : {std::uint64_t(0), signBit, std::uint64_t(0x7FF0000000000000), std::uint64_t(0x7FF8000000000000)})
        arguments.push_back(fromBits(bits));
    for (const TrigVariant& variant : runnableVariants(trigVariants())) {
        SCOPED_TRACE(cpuLevelName(variant.level));
        int failures = 0;
        for (int length = 1; length <= 17; ++length) {
            for (std::size_t start = 0; start + length <= arguments.size(); start += length) {
                double sines[17], cosines[17];
                variant.sineAndCosine(arguments.data() + start, length, sines, cosines);
                for (int i = 0; i < length; ++i) {
                    const double x = arguments[start + i];
                    if ((bitsOf(sines[i]) != bitsOf(sine(x)) || bitsOf(cosines[i]) != bitsOf(cosine(x))) &&
                        ++failures <= 5)
                        ADD_FAILURE() << "x = " << hex(bitsOf(x)) << ": " << hex(bitsOf(sines[i])) << ", "
                                      << hex(bitsOf(cosines[i])) << " where one at a time gives "
                                      << hex(bitsOf(sine(x))) << ", " << hex(bitsOf(cosine(x)));
                }
            }
        }
        EXPECT_EQ(failures, 0);
    }
}

TEST(Trig, NaNAndInfinitiesGiveTheOneQuietNaN)
{
    const std::uint64_t arguments[] = {
        0x7FF0000000000000,  // +infinity
        0xFFF0000000000000,  // -infinity
        0x7FF8000000000000,  // the quiet NaN
        0xFFF8000000000000,  // with the sign set, as x86 makes it
        0x7FF0000000000001,  // signalling
        0x7FFDEADBEEF00000,  // with a payload
    };
    std::vector<double (*)(double)> functions = {sineExact, cosineExact};
    for (const TrigVariant& variant : runnableVariants(trigVariants())) {
        functions.push_back(variant.sine);
        functions.push_back(variant.cosine);
    }
    for (std::uint64_t x : arguments)
        for (auto function : functions)
            EXPECT_EQ(bitsOf(function(fromBits(x))), 0x7FF8000000000000u) << "argument " << std::hex << x;
}

}  // namespace
