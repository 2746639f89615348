// SPDX-License-Identifier: MIT
// The polar forms against MPFR: chroma exact at 1,200 bits and rounded once,
// hue and the cartesian components at 300 bits, with pi to as many, rounded
// once into float's precision and range. Where the library's result differs,
// it must be the other float beside a midpoint that the real value lies
// within 2^-98 of; none has come up.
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

using reference::Real;

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

using reference::Rounded;
using reference::roundedOf;

// (C, h) of (a, b): C exact then rounded; h = atan2(b, a) in degrees, in
// [0, 360), 0 for 0 and for 360.
void polarReference(float a, float b, Rounded& C, Rounded& h)
{
    Real t(1200);
    Real s(1200);
    mpfr_set_flt(t.get(), a, MPFR_RNDN);
    mpfr_sqr(t.get(), t.get(), MPFR_RNDN);
    mpfr_set_flt(s.get(), b, MPFR_RNDN);
    mpfr_sqr(s.get(), s.get(), MPFR_RNDN);
    mpfr_add(t.get(), t.get(), s.get(), MPFR_RNDN);
    C = {reference::roundedToFloat([&t](mpfr_ptr r) { return mpfr_sqrt(r, t.get(), MPFR_RNDN); }), 1.0};
    if (std::isnan(a) || std::isnan(b)) {
        h = {nan, 1.0};
        return;
    }
    if (a == 0.0f && b == 0.0f) {
        h = {0.0f, 1.0};
        return;
    }
    Real y(300);
    Real x(300);
    Real pi(300);
    mpfr_set_flt(y.get(), b, MPFR_RNDN);
    mpfr_set_flt(x.get(), a, MPFR_RNDN);
    mpfr_atan2(y.get(), y.get(), x.get(), MPFR_RNDN);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    mpfr_mul_ui(y.get(), y.get(), 180, MPFR_RNDN);
    mpfr_div(y.get(), y.get(), pi.get(), MPFR_RNDN);
    if (mpfr_sgn(y.get()) < 0)
        mpfr_add_ui(y.get(), y.get(), 360, MPFR_RNDN);
    h = roundedOf(y.get());
    // Axes and diagonals are exact angles, which 300 bits of pi blur.
    if (a == 0.0f || b == 0.0f || std::fabs(a) == std::fabs(b))
        h = {45.0f * std::nearbyint(h.value / 45.0f), 1.0};
    if (h.value == 360.0f)
        h.value = 0.0f;
}

// C cos h or C sin h, for finite h: exactly C 0 where the cosine or sine is
// 0, at whole multiples of 90 degrees.
Rounded cartesianReference(float C, float h, bool sine)
{
    const double r = std::fmod(std::fabs(static_cast<double>(h)), 90.0);
    const double turns = std::fmod(std::fabs(static_cast<double>(h)), 180.0);
    if (r == 0.0 && ((sine && turns == 0.0) || (!sine && turns != 0.0)))
        return {C * 0.0f, 1.0};
    Real v(300);
    // Halves, the other rational values: sin 30 and 150, cos 60 and 300,
    // and their negatives, settled exactly, ties included.
    const double turn = std::fmod(std::fabs(static_cast<double>(h)), 360.0);
    const double sign = sine && h < 0.0f ? -1.0 : 1.0;
    const double half =
        sine ? (turn == 30.0 || turn == 150.0 ? 0.5 : (turn == 210.0 || turn == 330.0 ? -0.5 : 0.0))
             : (turn == 60.0 || turn == 300.0 ? 0.5 : (turn == 120.0 || turn == 240.0 ? -0.5 : 0.0));
    if (half != 0.0) {
        if (std::isinf(C))
            return {(sign * half > 0.0) == (C > 0.0f) ? inf : -inf, 1.0};
        mpfr_set_flt(v.get(), C, MPFR_RNDN);
        mpfr_mul_d(v.get(), v.get(), sign * half, MPFR_RNDN); // exact
        return {roundedOf(v.get()).value, 1.0};
    }
    Real pi(300);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    mpfr_set_flt(v.get(), h, MPFR_RNDN);
    mpfr_fmod_ui(v.get(), v.get(), 360, MPFR_RNDN); // exact
    mpfr_mul(v.get(), v.get(), pi.get(), MPFR_RNDN);
    mpfr_div_ui(v.get(), v.get(), 180, MPFR_RNDN);
    if (sine)
        mpfr_sin(v.get(), v.get(), MPFR_RNDN);
    else
        mpfr_cos(v.get(), v.get(), MPFR_RNDN);
    if (std::isinf(C))
        return {(mpfr_sgn(v.get()) > 0) == (C > 0.0f) ? inf : -inf, 1.0};
    mpfr_mul_d(v.get(), v.get(), C, MPFR_RNDN);
    return roundedOf(v.get());
}

bool same(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b);
}

// Whether `got` is the reference's float, or, with the real value within
// 2^-98 of a midpoint, its neighbour across it; `close` counts those.
bool agrees(float got, const Rounded& expected, std::size_t& close)
{
    if (same(got, expected.value))
        return true;
    if (expected.distance < 0x1p-98 &&
        (got == std::nextafter(expected.value, inf) || got == std::nextafter(expected.value, -inf))) {
        ++close;
        return true;
    }
    return false;
}

// Every colour to its polar form and every polar form back, one at a time
// and in rows, as Oklab and as CIELAB, against the reference: the count of
// results that disagree. `nearest` is set to the smallest distance of a
// real hue, a or b from a midpoint.
std::size_t wrongOf(const std::vector<rgbcolor::Oklab>& colours, const std::vector<rgbcolor::OkLCh>& polar,
                    double& nearest, std::size_t& close)
{
    std::vector<rgbcolor::OkLCh> row(colours.size());
    std::vector<rgbcolor::LCh> labRow(colours.size());
    std::vector<rgbcolor::Lab> labs(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i)
        labs[i] = {colours[i].L, colours[i].a, colours[i].b};
    rgbcolor::toOkLCh(colours.data(), colours.size(), row.data());
    rgbcolor::toLCh(labs.data(), labs.size(), labRow.data());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const rgbcolor::Oklab& c = colours[i];
        Rounded C{};
        Rounded h{};
        polarReference(c.a, c.b, C, h);
        nearest = std::min(nearest, h.distance);
        const rgbcolor::OkLCh one = rgbcolor::toOkLCh(c);
        const rgbcolor::LCh lab = rgbcolor::toLCh(labs[i]);
        const bool ok = same(one.L, c.L) && same(one.C, C.value) && agrees(one.h, h, close) &&
                        same(row[i].C, one.C) && same(row[i].h, one.h) && same(lab.C, one.C) &&
                        same(lab.h, one.h) && same(labRow[i].h, one.h) && same(labRow[i].C, one.C);
        if (!ok && wrong++ < 5)
            ADD_FAILURE() << "polar form of (" << c.L << ", " << c.a << ", " << c.b << "): (" << one.L << ", "
                          << one.C << ", " << one.h << "), in a row (" << row[i].C << ", " << row[i].h
                          << "), expected C " << C.value << ", h " << h.value;
    }
    std::vector<rgbcolor::Oklab> back(polar.size());
    std::vector<rgbcolor::LCh> lchs(polar.size());
    std::vector<rgbcolor::Lab> labBack(polar.size());
    for (std::size_t i = 0; i < polar.size(); ++i)
        lchs[i] = {polar[i].L, polar[i].C, polar[i].h};
    rgbcolor::toOklab(polar.data(), polar.size(), back.data());
    rgbcolor::toLab(lchs.data(), lchs.size(), labBack.data());
    for (std::size_t i = 0; i < polar.size(); ++i) {
        const rgbcolor::OkLCh& p = polar[i];
        const rgbcolor::Oklab one = rgbcolor::toOklab(p);
        const rgbcolor::Lab lab = rgbcolor::toLab(lchs[i]);
        Rounded a{nan, 1.0};
        Rounded b{nan, 1.0};
        if (!std::isnan(p.C) && std::isfinite(p.h)) {
            a = cartesianReference(p.C, p.h, false);
            b = cartesianReference(p.C, p.h, true);
        }
        nearest = std::min(nearest, std::min(a.distance, b.distance));
        const bool ok = same(one.L, p.L) && agrees(one.a, a, close) && agrees(one.b, b, close) &&
                        same(back[i].a, one.a) && same(back[i].b, one.b) && same(lab.a, one.a) &&
                        same(lab.b, one.b) && same(labBack[i].a, one.a) && same(labBack[i].b, one.b);
        if (!ok && wrong++ < 5)
            ADD_FAILURE() << "(" << p.L << ", " << p.C << ", " << p.h << ") back: (" << one.a << ", " << one.b
                          << "), in a row (" << back[i].a << ", " << back[i].b << "), expected (" << a.value
                          << ", " << b.value << ")";
    }
    return wrong;
}

TEST(PolarForms, GiveTheNamedAngles)
{
    const struct {
        const char* name;
        float a;
        float b;
        float C;
        float h;
    } cases[] = {
        {"the positive a axis", 2.0f, 0.0f, 2.0f, 0.0f},
        {"the positive b axis", 0.0f, 0.5f, 0.5f, 90.0f},
        {"the negative a axis", -3.0f, 0.0f, 3.0f, 180.0f},
        {"the negative b axis", -0.0f, -1.0f, 1.0f, 270.0f},
        {"a diagonal", -0.25f, 0.25f, 0.35355339f, 135.0f},
        {"3, 4 and 5", 3.0f, 4.0f, 5.0f, 53.130102f},
        {"grey", 0.0f, 0.0f, 0.0f, 0.0f},
        {"grey of negative zeros", -0.0f, -0.0f, 0.0f, 0.0f},
        // 360 - 1e-30 degrees rounds to 360, which is 0.
        {"just below the seam", 1.0f, -1e-30f, 1.0f, 0.0f},
        {"just above the seam", 1.0f, 1e-30f, 1.0f, 5.7295780e-29f},
        {"an infinite a", inf, 1.0f, inf, 0.0f},
        {"two infinities", -inf, -inf, inf, 225.0f},
        {"a NaN", nan, 1.0f, nan, nan},
    };
    for (const auto& c : cases) {
        const rgbcolor::OkLCh p = rgbcolor::toOkLCh(rgbcolor::Oklab{0.5f, c.a, c.b});
        EXPECT_EQ(bits(p.L), bits(0.5f)) << c.name;
        if (std::isnan(c.C))
            EXPECT_TRUE(std::isnan(p.C)) << c.name;
        else
            EXPECT_FLOAT_EQ(p.C, c.C) << c.name;
        if (std::isnan(c.h))
            EXPECT_TRUE(std::isnan(p.h)) << c.name;
        else
            EXPECT_FLOAT_EQ(p.h, c.h) << c.name;
    }
    // Back: exact zeros on the axes, halves at 30 degrees, NaN from an
    // infinite hue or C = inf on an axis.
    const struct {
        const char* name;
        rgbcolor::OkLCh p;
        float a;
        float b;
    } back[] = {
        {"hue 0", {0.5f, 2.0f, 0.0f}, 2.0f, 0.0f},
        {"hue 90", {0.5f, 2.0f, 90.0f}, 0.0f, 2.0f},
        {"hue 180", {0.5f, 2.0f, 180.0f}, -2.0f, 0.0f},
        {"hue -90", {0.5f, 2.0f, -90.0f}, 0.0f, -2.0f},
        {"hue 30", {0.5f, 2.0f, 30.0f}, 1.7320508f, 1.0f},
        {"hue 150", {0.5f, 2.0f, 150.0f}, -1.7320508f, 1.0f},
        {"hue 660, two turns less 60", {0.5f, 2.0f, 660.0f}, 1.0f, -1.7320508f},
        {"C = 0", {0.5f, 0.0f, 123.0f}, -0.0f, 0.0f},
        {"C = inf", {0.5f, inf, 45.0f}, inf, inf},
        {"C = inf on an axis", {0.5f, inf, 90.0f}, nan, inf},
        {"an infinite hue", {0.5f, 1.0f, inf}, nan, nan},
    };
    for (const auto& c : back) {
        const rgbcolor::Oklab o = rgbcolor::toOklab(c.p);
        for (int k = 0; k < 2; ++k) {
            const float got = k == 0 ? o.a : o.b;
            const float expected = k == 0 ? c.a : c.b;
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got)) << c.name << ": " << got;
            else
                EXPECT_FLOAT_EQ(got, expected) << c.name;
        }
    }
    EXPECT_EQ(bits(rgbcolor::toOklab(rgbcolor::OkLCh{0.5f, 2.0f, 90.0f}).a), bits(0.0f)) << "cos 90 is 0";
    EXPECT_EQ(bits(rgbcolor::toOklab(rgbcolor::OkLCh{0.5f, 2.0f, 30.0f}).b), bits(1.0f)) << "sin 30 is 1/2";
}

// Random colours of Oklab's and CIELAB's ranges and any finite bit
// pattern; random polar forms, hues of several turns either way, whole
// multiples of 30 degrees and any float among them.
TEST(PolarForms, MatchMPFR)
{
    std::mt19937 random(261226);
    std::uniform_real_distribution<float> okAxis(-0.4f, 0.4f);
    std::uniform_real_distribution<float> labAxis(-128.0f, 127.0f);
    std::uniform_real_distribution<float> chroma(0.0f, 150.0f);
    std::uniform_real_distribution<float> hue(-720.0f, 1080.0f);
    std::uniform_int_distribution<int> sixths(-24, 36);
    std::vector<rgbcolor::Oklab> colours;
    std::vector<rgbcolor::OkLCh> polar;
    for (int i = 0; i < 60000; ++i) {
        switch (i % 4) {
        case 0:
            colours.push_back({0.5f, okAxis(random), okAxis(random)});
            polar.push_back({0.5f, chroma(random) / 300.0f, hue(random)});
            break;
        case 1:
            colours.push_back({50.0f, labAxis(random), labAxis(random)});
            polar.push_back({50.0f, chroma(random), static_cast<float>(sixths(random)) * 30.0f});
            break;
        case 2:
            colours.push_back({1.0f, labAxis(random), labAxis(random) * 1e-20f});
            polar.push_back({1.0f, chroma(random), hue(random) * 1e-20f});
            break;
        default:
            colours.push_back({anyFinite(random), anyFinite(random), anyFinite(random)});
            polar.push_back({anyFinite(random), anyFinite(random), anyFinite(random)});
        }
    }
    double nearest = 1.0;
    std::size_t close = 0;
    EXPECT_EQ(wrongOf(colours, polar, nearest, close), 0u);
    std::cout << "polar forms: " << colours.size() << " colours and " << polar.size()
              << " polar forms; the nearest real value to a midpoint is 2^" << std::log2(nearest)
              << " of itself; " << close << " results beside a midpoint within 2^-98\n";
}

} // namespace
