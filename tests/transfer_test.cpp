// SPDX-License-Identifier: MIT
// The transfer curves at the values a reader would check by hand: zeros,
// subnormals, 1, the largest float, infinities and NaN. The proofs over
// every float are in srgb_exhaustive_test.cpp.
#include <rgbcolor/Transfer.h>

#include "color_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <vector>

namespace {

// A float function's input and its expected result, as bit patterns.
struct Case {
    const char* name;
    std::uint32_t input;
    std::uint32_t expected;
};

// Bit for bit, but any NaN for a NaN.
testing::AssertionResult sameFloat(float actual, std::uint32_t expected)
{
    const float e = fromBits(expected);
    if (bits(actual) == expected || (std::isnan(actual) && std::isnan(e)))
        return testing::AssertionSuccess();
    std::ostringstream message;
    message << std::setprecision(9) << "gave " << actual << " (0x" << std::hex << bits(actual)
            << "), expected " << e << " (0x" << expected << ")";
    return testing::AssertionFailure() << message.str();
}

// The values every odd curve shares: signed zeros and infinities are their
// own images, NaN gives NaN.
const std::vector<Case> fixedPoints = {
    {"+0", 0x00000000u, 0x00000000u},   {"-0", 0x80000000u, 0x80000000u},  {"+inf", 0x7F800000u, 0x7F800000u},
    {"-inf", 0xFF800000u, 0xFF800000u}, {"NaN", 0x7FC00000u, 0x7FC00000u}, {"1", 0x3F800000u, 0x3F800000u},
};

// Expected results worked out with 80-digit decimal powers, each rounded to
// the nearest float.
TEST(BT1886, EncodeAtSpecialValues)
{
    std::vector<Case> cases = {
        {"smallest subnormal", 0x00000001u, 0x2071A1BFu},
        {"largest subnormal", 0x007FFFFFu, 0x253504F3u},
        {"smallest normal", 0x00800000u, 0x253504F3u},
        {"0.01", 0x3C23D70Au, 0x3E164D7Au},
        {"0.18", 0x3E3851ECu, 0x3EFA9780u},
        {"0.5", 0x3F000000u, 0x3F3FC887u},
        // Found by the exhaustive proof: pow's double result rounds to the
        // float below, where the real value lies just above the midpoint.
        {"a near-midpoint input", 0x01A5F988u, 0x25B3B52Bu},
        {"2: the curve goes on above 1", 0x40000000u, 0x3FAADC08u},
        {"-2: the negated result", 0xC0000000u, 0xBFAADC08u},
        {"largest float", 0x7F7FFFFFu, 0x5A214518u},
    };
    cases.insert(cases.end(), fixedPoints.begin(), fixedPoints.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameFloat(rgbcolor::encodeBT1886(fromBits(c.input)), c.expected));
    }
}

TEST(BT1886, DecodeAtSpecialValues)
{
    std::vector<Case> cases = {
        {"smallest subnormal rounds to 0", 0x00000001u, 0x00000000u},
        {"largest subnormal rounds to 0", 0x007FFFFFu, 0x00000000u},
        {"1e-16: a subnormal", 0x24E69595u, 0x002B599Cu},
        {"0.5", 0x3F000000u, 0x3E420300u},
        {"2", 0x40000000u, 0x40A8E5A3u},
        {"-2: the negated result", 0xC0000000u, 0xC0A8E5A3u},
        {"1e15", 0x58635FA9u, 0x7B4097CEu},
        {"1e16: still a float", 0x5A0E1BCAu, 0x7F3CF92Du},
        {"largest float: beyond the float range", 0x7F7FFFFFu, 0x7F800000u},
    };
    cases.insert(cases.end(), fixedPoints.begin(), fixedPoints.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameFloat(rgbcolor::decodeBT1886(fromBits(c.input)), c.expected));
    }
}

TEST(BT1886, ColoursGoComponentByComponent)
{
    const RGBColor c(0.5f, -2.0f, 1.0f);
    const RGBColor e = rgbcolor::encodeBT1886(c);
    EXPECT_TRUE(sameFloat(e.r, 0x3F3FC887u));
    EXPECT_TRUE(sameFloat(e.g, 0xBFAADC08u));
    EXPECT_TRUE(sameFloat(e.b, 0x3F800000u));
    const RGBColor d = rgbcolor::decodeBT1886(c);
    EXPECT_TRUE(sameFloat(d.r, 0x3E420300u));
    EXPECT_TRUE(sameFloat(d.g, 0xC0A8E5A3u));
    EXPECT_TRUE(sameFloat(d.b, 0x3F800000u));
}

} // namespace
