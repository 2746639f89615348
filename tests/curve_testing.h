// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_TESTS_CURVE_TESTING_H
#define RGBCOLOR_TESTS_CURVE_TESTING_H

// Helpers shared by the tests of the curves at their special values.
#include "color_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <ios>
#include <sstream>
#include <vector>

/// A float function's input and its expected result, as bit patterns.
struct Case {
    const char* name;
    std::uint32_t input;
    std::uint32_t expected;
};

/// Bit for bit, but any NaN for a NaN.
inline testing::AssertionResult sameFloat(float actual, std::uint32_t expected)
{
    const float e = fromBits(expected);
    if (bits(actual) == expected || (std::isnan(actual) && std::isnan(e)))
        return testing::AssertionSuccess();
    std::ostringstream message;
    message << std::setprecision(9) << "gave " << actual << " (0x" << std::hex << bits(actual)
            << "), expected " << e << " (0x" << expected << ")";
    return testing::AssertionFailure() << message.str();
}

/// Each case's input through `f`, its result against the expected pattern.
template <class F>
void expectCases(const std::vector<Case>& cases, F f)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameFloat(f(fromBits(c.input)), c.expected));
    }
}

#endif