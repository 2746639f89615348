// SPDX-License-Identifier: MIT
// The colour differences against MPFR: the sum of the squared differences,
// exact at MPFR's precision, and its square root rounded once into float's
// precision and range. Constructed cases, pairs placed beside a midpoint,
// where a double evaluation goes wrong, and random pairs.
#include <rgbcolor/Perceptual.h>

#include "color_testing.h"
#include "srgb_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <random>
#include <vector>

namespace {

using rgbcolor::Lab;
using rgbcolor::Oklab;

// The float nearest to the distance between x and y, for components that are
// not NaN: each difference of floats has at most 277 bits and its square 554,
// so both, and the sum, are exact at 1,200 bits.
float referenceDistance(const Lab& x, const Lab& y)
{
    const float a[3] = {x.L, x.a, x.b};
    const float b[3] = {y.L, y.a, y.b};
    reference::Real sum(1200);
    reference::Real d(1200);
    reference::Real t(1200);
    mpfr_set_zero(sum.get(), 1);
    for (int k = 0; k < 3; ++k) {
        mpfr_set_flt(d.get(), a[k], MPFR_RNDN);
        mpfr_set_flt(t.get(), b[k], MPFR_RNDN);
        mpfr_sub(d.get(), d.get(), t.get(), MPFR_RNDN);     // exact
        mpfr_sqr(d.get(), d.get(), MPFR_RNDN);              // exact
        mpfr_add(sum.get(), sum.get(), d.get(), MPFR_RNDN); // exact
    }
    return reference::roundedToFloat([&sum](mpfr_ptr root) { return mpfr_sqrt(root, sum.get(), MPFR_RNDN); });
}

// The distance as a plain double evaluation gives it, rounded to float.
float doubleDistance(const Lab& x, const Lab& y)
{
    const double d[3] = {static_cast<double>(x.L) - static_cast<double>(y.L),
                         static_cast<double>(x.a) - static_cast<double>(y.a),
                         static_cast<double>(x.b) - static_cast<double>(y.b)};
    return static_cast<float>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
}

Oklab asOklab(const Lab& c)
{
    return {c.L, c.a, c.b};
}

// Both differences of every pair, one pair at a time and in rows, against
// the reference; the count of those that differ.
std::size_t wrongOf(const std::vector<Lab>& a, const std::vector<Lab>& b)
{
    std::vector<Oklab> oa(a.size());
    std::vector<Oklab> ob(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        oa[i] = asOklab(a[i]);
        ob[i] = asOklab(b[i]);
    }
    std::vector<float> rows76(a.size());
    std::vector<float> rowsOK(a.size());
    rgbcolor::deltaE76(a.data(), b.data(), a.size(), rows76.data());
    rgbcolor::deltaEOK(oa.data(), ob.data(), oa.size(), rowsOK.data());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint32_t expected = bits(referenceDistance(a[i], b[i]));
        const std::uint32_t got[4] = {bits(rgbcolor::deltaE76(a[i], b[i])),
                                      bits(rgbcolor::deltaEOK(oa[i], ob[i])), bits(rows76[i]),
                                      bits(rowsOK[i])};
        for (const std::uint32_t g : got) {
            if (g != expected && wrong++ < 5) {
                ADD_FAILURE() << "(" << a[i].L << ", " << a[i].a << ", " << a[i].b << ") to (" << b[i].L
                              << ", " << b[i].a << ", " << b[i].b << "): gave " << fromBits(g)
                              << ", expected " << fromBits(expected);
            }
        }
    }
    return wrong;
}

TEST(ColourDifferences, AreTheNearestFloatToTheDistance)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = 0x1p-149f;
    const struct {
        const char* name;
        Lab x;
        Lab y;
        float expected; // NaN where NaN is expected
    } cases[] = {
        {"equal colours", {50.0f, 20.0f, -30.0f}, {50.0f, 20.0f, -30.0f}, 0.0f},
        {"signed zeros", {-0.0f, 0.0f, -0.0f}, {0.0f, -0.0f, 0.0f}, 0.0f},
        {"3, 4 and 12", {3.0f, 0.0f, -12.0f}, {0.0f, 4.0f, 0.0f}, 13.0f},
        {"one axis", {0.25f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.75f},
        // 1 + 2^-24, a midpoint exactly: ties to even.
        {"a midpoint", {1.0f, 0.0f, 0.0f}, {-0x1p-24f, 0.0f, 0.0f}, 1.0f},
        // Just above that midpoint, by far less than a double's last bit.
        {"above a midpoint", {1.0f, 0x1p-40f, 0.0f}, {-0x1p-24f, 0.0f, 0.0f}, 1.0f + 0x1p-23f},
        {"the smallest subnormal", {tiny, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, tiny},
        {"subnormals", {3 * tiny, 0.0f, 0.0f}, {0.0f, -4 * tiny, 0.0f}, 5 * tiny},
        {"normals a subnormal apart", {0.0f, 0.0f, 0x1p-126f}, {0.0f, 0.0f, 0x1.000002p-126f}, tiny},
        {"beyond the largest float", {3e38f, 3e38f, 0.0f}, {-3e38f, -3e38f, 0.0f}, inf},
        {"an infinity", {inf, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, inf},
        {"infinities of both signs", {-inf, 0.0f, 0.0f}, {inf, 0.0f, 0.0f}, inf},
        {"infinities of one sign", {inf, 0.0f, 0.0f}, {inf, 0.0f, 0.0f}, nan},
        {"a NaN", {0.0f, nan, 0.0f}, {0.0f, 0.0f, 0.0f}, nan},
        {"a NaN beside an infinity", {inf, nan, 0.0f}, {0.0f, 0.0f, 0.0f}, nan},
    };
    for (const auto& c : cases) {
        const float got[4] = {rgbcolor::deltaE76(c.x, c.y), rgbcolor::deltaE76(c.y, c.x),
                              rgbcolor::deltaEOK(asOklab(c.x), asOklab(c.y)),
                              rgbcolor::deltaEOK(asOklab(c.y), asOklab(c.x))};
        for (const float g : got) {
            if (std::isnan(c.expected))
                EXPECT_TRUE(std::isnan(g)) << c.name << ": " << g;
            else
                EXPECT_EQ(bits(g), bits(c.expected)) << c.name << ": " << g << ", expected " << c.expected;
        }
        if (!std::isnan(c.expected) && !std::isinf(c.expected)) {
            EXPECT_EQ(bits(referenceDistance(c.x, c.y)), bits(c.expected)) << c.name << ": the reference";
        }
    }
    // Where a double evaluation goes wrong: it sees the midpoint's tie.
    EXPECT_EQ(doubleDistance({1.0f, 0x1p-40f, 0.0f}, {-0x1p-24f, 0.0f, 0.0f}), 1.0f);
}

// Pairs whose distance lies just above or exactly at a midpoint m between
// two floats: one difference is m itself, a float f less minus half its
// unit in the last place, and another a float t small enough that m^2 + t^2
// is m^2 in double, where the evaluation in double then sees a tie.
TEST(ColourDifferences, SettleEveryPairBesideAMidpoint)
{
    std::mt19937 random(20261226);
    std::uniform_int_distribution<std::uint32_t> mantissa(0, 0x7FFFFF);
    std::uniform_int_distribution<int> exponent(-100, 100);
    std::uniform_int_distribution<int> below(2, 40);
    std::vector<Lab> a;
    std::vector<Lab> b;
    for (int i = 0; i < 30000; ++i) {
        const float f = std::ldexp(1.0f + static_cast<float>(mantissa(random)) * 0x1p-23f, exponent(random));
        const float halfUlp = std::ldexp(1.0f, std::ilogb(f) - 24);
        // t below m 2^-27, so that t^2 falls under m^2's last bit in double; none, for the ties.
        const float t = i % 4 == 0 ? 0.0f : std::ldexp(f, -27 - below(random));
        a.push_back({f, t, 0.0f});
        b.push_back({-halfUlp, 0.0f, 0.0f});
    }
    const std::size_t wrong = wrongOf(a, b);
    std::size_t doubleWrong = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        doubleWrong += doubleDistance(a[i], b[i]) != referenceDistance(a[i], b[i]) ? 1 : 0;
    std::cout << "beside a midpoint: " << a.size() << " pairs, " << wrong
              << " wrong results; a double evaluation gets " << doubleWrong << " wrong\n";
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(doubleWrong, a.size() / 4) << "the pairs should lie where double is not enough";
}

// Random pairs: components of CIELAB's and Oklab's usual ranges, and any
// finite bit pattern, every exponent among them.
TEST(ColourDifferences, MatchMPFROnRandomPairs)
{
    std::mt19937 random(1226);
    std::uniform_real_distribution<float> lightness(0.0f, 100.0f);
    std::uniform_real_distribution<float> axis(-128.0f, 127.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> okAxis(-0.4f, 0.4f);
    std::vector<Lab> a;
    std::vector<Lab> b;
    for (int i = 0; i < 1000000; ++i) {
        switch (i % 3) {
        case 0:
            a.push_back({lightness(random), axis(random), axis(random)});
            b.push_back({lightness(random), axis(random), axis(random)});
            break;
        case 1:
            a.push_back({unit(random), okAxis(random), okAxis(random)});
            b.push_back({unit(random), okAxis(random), okAxis(random)});
            break;
        default:
            a.push_back({anyFinite(random), anyFinite(random), anyFinite(random)});
            b.push_back({anyFinite(random), anyFinite(random), anyFinite(random)});
        }
    }
    EXPECT_EQ(wrongOf(a, b), 0u);
}

} // namespace
