// SPDX-License-Identifier: MIT
#include <rgbcolor/RGBColor.h>

#include "color_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();
const float fmax = std::numeric_limits<float>::max();

// Bit for bit, so that -0 differs from 0; any NaN matches any NaN, since the
// sign and payload of a computed NaN are the processor's choice.
bool same(float actual, float expected)
{
    return (std::isnan(actual) && std::isnan(expected)) || bits(actual) == bits(expected);
}

testing::AssertionResult sameBits(const RGBColor& actual, const RGBColor& expected)
{
    if (same(actual.r, expected.r) && same(actual.g, expected.g) && same(actual.b, expected.b))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "actual " << text(actual) << "expected " << text(expected);
}

// A colour some expression made, and the colour it should be.
struct Result {
    const char* name;
    RGBColor actual;
    RGBColor expected;
};

TEST(RGBColorConstruction, SetsComponents)
{
    const RGBColor source(1.0f, -0.0f, nan);
    const std::vector<Result> cases = {
        {"default is black", RGBColor(), RGBColor(0.0f, 0.0f, 0.0f)},
        {"one float is a grey", RGBColor(0.5f), RGBColor(0.5f, 0.5f, 0.5f)},
        {"grey keeps NaN", RGBColor(nan), RGBColor(nan, nan, nan)},
        {"grey keeps -0", RGBColor(-0.0f), RGBColor(-0.0f, -0.0f, -0.0f)},
        {"three floats in order", RGBColor(1.0f, 0.5f, near07), RGBColor(1.0f, 0.5f, near07)},
        {"nothing is clamped", RGBColor(-2.0f, 3.5f, inf), RGBColor(-2.0f, 3.5f, inf)},
        {"copy", RGBColor(source), RGBColor(1.0f, -0.0f, nan)},
    };
    for (const Result& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameBits(c.actual, c.expected));
    }
    // The three-float constructor must not be a grey of its first argument.
    const RGBColor c(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 2.0f);
    EXPECT_EQ(c.b, 3.0f);
}

TEST(RGBColorAssignment, CopiesAndReturnsTarget)
{
    RGBColor target;
    const RGBColor source(1.5f, -0.0f, inf);
    RGBColor& result = (target = source);
    EXPECT_EQ(&result, &target);
    EXPECT_TRUE(sameBits(target, RGBColor(1.5f, -0.0f, inf)));
    EXPECT_TRUE(sameBits(source, RGBColor(1.5f, -0.0f, inf)));
}

TEST(RGBColorAssignment, SelfAssignmentKeepsColour)
{
    RGBColor c(0.25f, nan, -3.0f);
    const RGBColor& alias = c;
    RGBColor& result = (c = alias);
    EXPECT_EQ(&result, &c);
    EXPECT_TRUE(sameBits(c, RGBColor(0.25f, nan, -3.0f)));
}

TEST(RGBColorAssignment, ChainsToTheRightmost)
{
    RGBColor a(1.0f);
    RGBColor b(2.0f);
    const RGBColor c(0.1f, 0.2f, 0.3f);
    RGBColor& result = (a = b = c);
    EXPECT_EQ(&result, &a);
    EXPECT_TRUE(sameBits(a, c));
    EXPECT_TRUE(sameBits(b, c));
    EXPECT_TRUE(sameBits(c, RGBColor(0.1f, 0.2f, 0.3f)));
}

struct Sum {
    const char* name;
    RGBColor a;
    RGBColor b;
    RGBColor expected;
};

TEST(RGBColorAddition, RoundsOnceToNearestEven)
{
    const std::vector<Sum> cases = {
        // 0.5 + 0.7f lies halfway between two singles; the even one is 1.2f.
        {"grey plus colour", RGBColor(0.5f), RGBColor(1.0f, 0.5f, near07), RGBColor(1.5f, 1.0f, near12)},
        {"tie to even below", RGBColor(1.0f), RGBColor(fromBits(0x33800000u)), RGBColor(1.0f)},
        {"tie to even above", RGBColor(fromBits(0x3F800001u)), RGBColor(fromBits(0x33800000u)),
         RGBColor(fromBits(0x3F800002u))},
        {"components stay apart", RGBColor(1.0f, 2.0f, 3.0f), RGBColor(10.0f, 20.0f, 30.0f),
         RGBColor(11.0f, 22.0f, 33.0f)},
        {"signed zeros", RGBColor(-0.0f, 0.0f, -0.0f), RGBColor(-0.0f, -0.0f, 0.0f),
         RGBColor(-0.0f, 0.0f, 0.0f)},
        {"overflow to infinity", RGBColor(fmax, -fmax, 1.0f), RGBColor(fmax, -fmax, -1.0f),
         RGBColor(inf, -inf, 0.0f)},
        {"special values", RGBColor(inf, inf, nan), RGBColor(1.0f, -inf, 0.0f), RGBColor(inf, nan, nan)},
    };
    for (const Sum& c : cases) {
        SCOPED_TRACE(c.name);
        const RGBColor a = c.a;
        const RGBColor b = c.b;
        EXPECT_TRUE(sameBits(a + b, c.expected));
        EXPECT_TRUE(sameBits(a, c.a)) << "left operand changed";
        EXPECT_TRUE(sameBits(b, c.b)) << "right operand changed";
    }
}

struct Power {
    const char* name;
    RGBColor base;
    float p;
    RGBColor expected;
};

TEST(RGBColorPowc, RaisesEachComponent)
{
    const std::vector<Power> cases = {
        {"square of the sum", RGBColor(1.5f, 1.0f, near12), 2.0f, RGBColor(2.25f, 1.0f, near144)},
        {"zero exponent of black", RGBColor(), 0.0f, RGBColor(1.0f)},
        {"zero exponent of specials", RGBColor(nan, inf, -inf), 0.0f, RGBColor(1.0f)},
        {"negative base, fractional exponent", RGBColor(-1.0f, 0.25f, 4.0f), 0.5f, RGBColor(nan, 0.5f, 2.0f)},
        {"black to the minus one", RGBColor(), -1.0f, RGBColor(inf)},
        {"negative zero to the minus one", RGBColor(-0.0f, 0.0f, -0.0f), -1.0f, RGBColor(-inf, inf, -inf)},
        // 10^40 is finite in double but not in single precision.
        {"rounding to single overflows", RGBColor(10.0f, 2.0f, 0.5f), 40.0f,
         RGBColor(inf, 1099511627776.0f, fromBits(0x2B800000u))},
        {"double result rounded to nearest single", RGBColor(3.0f), 40.0f, RGBColor(fromBits(0x5F28B8B4u))},
        // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 is exact in double and halfway
        // between two singles: it rounds to the even one, where powf does not.
        {"exact double result tied to even", RGBColor(fromBits(0x3F800800u)), 2.0f,
         RGBColor(fromBits(0x3F801000u))},
    };
    for (const Power& c : cases) {
        SCOPED_TRACE(c.name);
        const RGBColor base = c.base;
        EXPECT_TRUE(sameBits(base.powc(c.p), c.expected));
        EXPECT_TRUE(sameBits(base, c.base)) << "powc changed its colour";
    }
}

TEST(RGBColorArithmetic, ScalesAndMultipliesComponentWise)
{
    const RGBColor c(1.0f, -2.0f, 0.5f);
    const std::vector<Result> cases = {
        {"times scalar", c * 2.0f, RGBColor(2.0f, -4.0f, 1.0f)},
        {"times colour", c * RGBColor(3.0f, 0.5f, -0.0f), RGBColor(3.0f, -1.0f, -0.0f)},
        {"divided by scalar", c / 4.0f, RGBColor(0.25f, -0.5f, 0.125f)},
        // A true division: 5 times the single nearest 1/3 would give 0x3FD55556.
        {"division rounds once", RGBColor(5.0f, 3.0f, 9.0f) / 3.0f,
         RGBColor(fromBits(0x3FD55555u), 1.0f, 3.0f)},
        {"divided by zero", RGBColor(1.0f, -1.0f, 0.0f) / 0.0f, RGBColor(inf, -inf, nan)},
    };
    for (const Result& d : cases) {
        SCOPED_TRACE(d.name);
        EXPECT_TRUE(sameBits(d.actual, d.expected));
    }
    EXPECT_TRUE(sameBits(c, RGBColor(1.0f, -2.0f, 0.5f))) << "an operator changed its operand";
}

TEST(RGBColorArithmetic, CompoundOperatorsUpdateTarget)
{
    RGBColor c(1.0f, -2.0f, 0.5f);
    EXPECT_EQ(&(c += RGBColor(0.5f, 1.0f, near07)), &c);
    EXPECT_TRUE(sameBits(c, RGBColor(1.5f, -1.0f, near12)));
    EXPECT_EQ(&(c *= 2.0f), &c);
    EXPECT_TRUE(sameBits(c, RGBColor(3.0f, -2.0f, fromBits(0x4019999Au))));
    EXPECT_EQ(&(c /= 4.0f), &c);
    EXPECT_TRUE(sameBits(c, RGBColor(0.75f, -0.5f, fromBits(0x3F19999Au))));
    // A true division: 5 times the single nearest 1/3 would give 0x3FD55556.
    RGBColor d(5.0f, 3.0f, 9.0f);
    EXPECT_EQ(&(d /= 3.0f), &d);
    EXPECT_TRUE(sameBits(d, RGBColor(fromBits(0x3FD55555u), 1.0f, 3.0f)));
}

TEST(RGBColorArithmetic, NonMembersScaleSubtractAndNegate)
{
    const RGBColor sum(1.5f, 1.0f, near12);
    const RGBColor grey(0.5f);
    const std::vector<Result> cases = {
        {"scalar times colour", 2.0f * RGBColor(1.0f, -2.0f, 0.5f), RGBColor(2.0f, -4.0f, 1.0f)},
        {"scalar times colour rounds as colour times scalar", 3.0f * RGBColor(near07),
         RGBColor(fromBits(0x40066666u))},
        // 1.2f - 0.5 is exact and is not the nearest single to 0.7 (0x3F333333).
        {"difference", sum - grey, RGBColor(1.0f, 0.5f, fromBits(0x3F333334u))},
        {"difference keeps components apart", RGBColor(1.0f, 2.0f, 3.0f) - RGBColor(10.0f, 20.0f, 30.0f),
         RGBColor(-9.0f, -18.0f, -27.0f)},
        // 1 - 2^-25 lies halfway between 1 - 2^-24 and 1; the even one is 1.
        {"difference rounds once to even", RGBColor(1.0f) - RGBColor(fromBits(0x33000000u)), RGBColor(1.0f)},
        {"difference of signed zeros", RGBColor(-0.0f, 0.0f, -0.0f) - RGBColor(0.0f, -0.0f, -0.0f),
         RGBColor(-0.0f, 0.0f, 0.0f)},
        {"difference of infinities", RGBColor(inf, inf, -inf) - RGBColor(inf, -inf, 1.0f),
         RGBColor(nan, inf, -inf)},
        // 0.5 + 0x3F333333 is a tie that goes to even, either way round.
        {"float plus colour adds the grey", 0.5f + RGBColor(1.0f, -0.5f, near07),
         RGBColor(1.5f, 0.0f, near12)},
        {"float minus colour subtracts from the grey", 0.5f - RGBColor(1.0f, -0.5f, inf),
         RGBColor(-0.5f, 1.0f, -inf)},
        {"negation", -RGBColor(1.5f, -2.0f, inf), RGBColor(-1.5f, 2.0f, -inf)},
        {"negation flips the sign of zero", -RGBColor(0.0f, -0.0f, nan), RGBColor(-0.0f, 0.0f, nan)},
    };
    for (const Result& d : cases) {
        SCOPED_TRACE(d.name);
        EXPECT_TRUE(sameBits(d.actual, d.expected));
    }
    EXPECT_TRUE(sameBits(sum, RGBColor(1.5f, 1.0f, near12))) << "an operator changed its operand";
    EXPECT_TRUE(sameBits(grey, RGBColor(0.5f))) << "an operator changed its operand";

    RGBColor c(1.5f, -2.0f, near12);
    EXPECT_EQ(&(c -= RGBColor(0.5f, -0.0f, 0.5f)), &c);
    EXPECT_TRUE(sameBits(c, RGBColor(1.0f, -2.0f, fromBits(0x3F333334u))));
    EXPECT_EQ(&(c -= c), &c);
    EXPECT_TRUE(sameBits(c, RGBColor(0.0f, 0.0f, 0.0f))) << "a -= a must give black";
}

struct Comparison {
    const char* name;
    RGBColor a;
    RGBColor b;
    bool equal;
};

TEST(RGBColorComparison, ComparesComponentsExactly)
{
    const std::vector<Comparison> cases = {
        {"same values", RGBColor(1.0f, 2.0f, 3.0f), RGBColor(1.0f, 2.0f, 3.0f), true},
        {"red differs", RGBColor(1.0f, 2.0f, 3.0f), RGBColor(9.0f, 2.0f, 3.0f), false},
        {"green differs", RGBColor(1.0f, 2.0f, 3.0f), RGBColor(1.0f, 9.0f, 3.0f), false},
        {"blue differs", RGBColor(1.0f, 2.0f, 3.0f), RGBColor(1.0f, 2.0f, 9.0f), false},
        {"one ulp apart", RGBColor(1.0f), RGBColor(1.0f, 1.0f, fromBits(0x3F800001u)), false},
        {"zero equals negative zero", RGBColor(0.0f), RGBColor(-0.0f), true},
        {"NaN equals nothing", RGBColor(nan, 1.0f, 1.0f), RGBColor(nan, 1.0f, 1.0f), false},
    };
    for (const Comparison& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal) << text(c.a) << text(c.b);
        EXPECT_EQ(c.b == c.a, c.equal) << text(c.b) << text(c.a);
        EXPECT_EQ(c.a != c.b, !c.equal) << text(c.a) << text(c.b);
        EXPECT_EQ(c.b != c.a, !c.equal) << text(c.b) << text(c.a);
    }
    const RGBColor withNan(0.0f, nan, 0.0f);
    EXPECT_FALSE(withNan == withNan);
    EXPECT_TRUE(withNan != withNan);
}

struct Mean {
    const char* name;
    RGBColor c;
    float expected;
};

TEST(RGBColorAverage, IsTheMeanOfTheComponents)
{
    const float tiny = fromBits(0x33800000u); // 2^-24
    const std::vector<Mean> cases = {
        {"grey", RGBColor(0.5f), 0.5f},
        {"exact mean", RGBColor(1.0f, 2.0f, 6.0f), 3.0f},
        {"third rounded to nearest", RGBColor(0.0f, 0.0f, 1.0f), fromBits(0x3EAAAAABu)},
        // A single-precision sum would lose both small parts and give 0x3EAAAAAB.
        {"sum kept in double", RGBColor(1.0f, tiny, tiny), fromBits(0x3EAAAAACu)},
        {"no overflow in the sum", RGBColor(fmax), fmax},
        // The double sum drops the tiny red exactly, and the double mean is a
        // tie between two singles; the exact mean, just below it, would give
        // 0x49D7ACF7.
        {"each step rounded to double",
         RGBColor(fromBits(0xAF29030Du), fromBits(0x4A9FEDEDu), fromBits(0x4769E650u)),
         fromBits(0x49D7ACF8u)},
        {"opposite infinities", RGBColor(inf, -inf, 0.0f), nan},
    };
    for (const Mean& m : cases) {
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(same(m.c.average(), m.expected)) << m.c.average() << " for " << text(m.c);
    }
}

TEST(ComponentHelpers, ClampKeepsEveryComponentInRange)
{
    struct Clamping {
        const char* name;
        RGBColor c;
        float lo;
        float hi;
        RGBColor expected;
    };
    const std::vector<Clamping> cases = {
        {"inside stays", RGBColor(0.0f, 0.5f, 1.0f), 0.0f, 1.0f, RGBColor(0.0f, 0.5f, 1.0f)},
        {"outside is cut", RGBColor(-0.5f, 1.5f, 3.0f), 0.0f, 1.0f, RGBColor(0.0f, 1.0f, 1.0f)},
        {"infinities", RGBColor(-inf, inf, 0.25f), 0.0f, 1.0f, RGBColor(0.0f, 1.0f, 0.25f)},
        {"NaN gives lo", RGBColor(nan, 0.5f, nan), 0.25f, 0.75f, RGBColor(0.25f, 0.5f, 0.25f)},
        {"other bounds", RGBColor(-3.0f, 0.0f, 3.0f), -1.0f, 2.0f, RGBColor(-1.0f, 0.0f, 2.0f)},
    };
    for (const Clamping& c : cases) {
        SCOPED_TRACE(c.name);
        const RGBColor got = rgbcolor::clamp(c.c, c.lo, c.hi);
        EXPECT_EQ(got, c.expected) << text(got);
    }
    EXPECT_EQ(rgbcolor::clamp(RGBColor(2.0f, -1.0f, 0.5f)), RGBColor(1.0f, 0.0f, 0.5f))
        << "defaults to [0, 1]";
}

TEST(ComponentHelpers, MaxAndMinPassOverNaN)
{
    struct Extremes {
        const char* name;
        RGBColor c;
        float max;
        float min;
    };
    const std::vector<Extremes> cases = {
        {"plain", RGBColor(0.25f, 1.0f, -2.0f), 1.0f, -2.0f},
        {"largest last", RGBColor(0.25f, 0.5f, 3.0f), 3.0f, 0.25f},
        {"NaN first", RGBColor(nan, 0.5f, 0.25f), 0.5f, 0.25f},
        {"NaN in the middle", RGBColor(0.75f, nan, 0.25f), 0.75f, 0.25f},
        {"NaN last", RGBColor(0.75f, 0.5f, nan), 0.75f, 0.5f},
        {"two NaNs", RGBColor(nan, nan, -1.0f), -1.0f, -1.0f},
        {"infinities", RGBColor(-inf, 0.0f, inf), inf, -inf},
    };
    for (const Extremes& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rgbcolor::maxComponent(c.c), c.max);
        EXPECT_EQ(rgbcolor::minComponent(c.c), c.min);
    }
    EXPECT_TRUE(std::isnan(rgbcolor::maxComponent(RGBColor(nan))));
    EXPECT_TRUE(std::isnan(rgbcolor::minComponent(RGBColor(nan))));
    // Of equal zeros the first is kept.
    EXPECT_EQ(bits(rgbcolor::maxComponent(RGBColor(-0.0f, 0.0f, 0.0f))), 0x80000000u);
    EXPECT_EQ(bits(rgbcolor::minComponent(RGBColor(0.0f, -0.0f, -0.0f))), 0x00000000u);
}

TEST(ComponentHelpers, LerpIsExactAtTheEndsAndMonotone)
{
    const std::vector<std::pair<RGBColor, RGBColor>> pairs = {
        {RGBColor(0.0f, 0.5f, 1.0f), RGBColor(1.0f, 0.25f, 1.0f)},
        {RGBColor(0.1f, 0.7f, -0.3f), RGBColor(0.3f, 0.2f, 0.9f)},
        {RGBColor(1e-30f, 3e30f, -5.0f), RGBColor(7.0f, 1e-3f, -1e-7f)},
        {RGBColor(0.2f, -0.2f, 1.0f), RGBColor(-0.6f, 0.6f, 1.0f)},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(text(p.first) + " to " + text(p.second));
        EXPECT_EQ(rgbcolor::lerp(p.first, p.second, 0.0f), p.first);
        EXPECT_EQ(rgbcolor::lerp(p.first, p.second, 1.0f), p.second);
        // Through and past both ends in small steps, and across 1 float by
        // float: no component ever goes back.
        std::vector<float> ts;
        for (int i = -40; i <= 140; ++i)
            ts.push_back(static_cast<float>(i) / 100.0f);
        float step = 1.0f - 64 * std::numeric_limits<float>::epsilon();
        for (int i = 0; i < 2000; ++i, step = std::nextafter(step, 2.0f))
            ts.push_back(step);
        std::sort(ts.begin(), ts.end());
        RGBColor previous = rgbcolor::lerp(p.first, p.second, ts.front());
        for (const float t : ts) {
            const RGBColor c = rgbcolor::lerp(p.first, p.second, t);
            const RGBColor& a = p.first;
            const RGBColor& b = p.second;
            EXPECT_TRUE((b.r >= a.r ? c.r >= previous.r : c.r <= previous.r) &&
                        (b.g >= a.g ? c.g >= previous.g : c.g <= previous.g) &&
                        (b.b >= a.b ? c.b >= previous.b : c.b <= previous.b))
                << "at t = " << t << ": " << text(previous) << "then " << text(c);
            previous = c;
        }
    }
    EXPECT_EQ(rgbcolor::lerp(RGBColor(0.0f), RGBColor(1.0f, 2.0f, -4.0f), 0.5f), RGBColor(0.5f, 1.0f, -2.0f));
    EXPECT_TRUE(std::isnan(rgbcolor::lerp(RGBColor(0.0f), RGBColor(1.0f), nan).r));
    EXPECT_TRUE(std::isnan(rgbcolor::lerp(RGBColor(0.5f), RGBColor(1.0f), nan).g));
}

// Where std::lerp's own results differ between standard libraries.
TEST(ComponentHelpers, LerpOfNaNAndInfinities)
{
    struct Case {
        float a, b, t, expected;
    };
    const std::vector<Case> cases = {
        {2.0f, 1.0f, nan, nan}, {nan, -7.0f, 0.5f, nan}, {nan, -7.0f, 0.0f, nan}, {nan, -7.0f, 1.0f, -7.0f},
        {1.0f, nan, 1.0f, nan}, {inf, 1.0f, 0.5f, nan},  {inf, 1.0f, 0.0f, nan},  {inf, 1.0f, 1.0f, 1.0f},
        {1.0f, inf, 0.0f, nan}, {1.0f, inf, 0.5f, inf},  {-inf, inf, 0.5f, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lerp(" << c.a << ", " << c.b << ", " << c.t << ")");
        const float got = rgbcolor::lerp(RGBColor(c.a), RGBColor(c.b), c.t).g;
        EXPECT_TRUE(std::isnan(c.expected) ? std::isnan(got) : got == c.expected) << got;
    }
}

} // namespace
