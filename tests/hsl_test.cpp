// SPDX-License-Identifier: MIT
// HSL, HSV and HWB against MPFR. The reference follows CSS's steps on exact
// values: each rational result is exact at 2,000 bits and rounded once into
// float's precision and range, and sRGB's curve is the reference's own.
// Named cases, the seams of the hue, ties constructed where a double
// evaluation goes wrong, random colours, and round trips of 8-bit codes.
#include <rgbcolor/Perceptual.h>
#include <rgbcolor/SRGB.h>

#include "color_testing.h"
#include "srgb_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using reference::Real;
using Triple = std::array<float, 3>;

// Wide enough that every sum of products of up to three floats, of any
// exponents, is exact.
constexpr mpfr_prec_t wide = 2000;

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// sRGB's curve from the reference, odd about 0.
float encoded(float x)
{
    if (x == 0.0f || std::isnan(x))
        return x;
    return x < 0.0f ? -reference::encode(-x) : reference::encode(x);
}

float decoded(float v)
{
    if (v == 0.0f || std::isnan(v))
        return v;
    return v < 0.0f ? -reference::decode(-v) : reference::decode(v);
}

float rounded(mpfr_srcptr num, mpfr_srcptr den)
{
    return reference::roundedToFloat([num, den](mpfr_ptr q) { return mpfr_div(q, num, den, MPFR_RNDN); });
}

float rounded(mpfr_srcptr value)
{
    return reference::roundedToFloat([value](mpfr_ptr q) { return mpfr_set(q, value, MPFR_RNDN); });
}

void set(mpfr_ptr x, double v)
{
    mpfr_set_d(x, v, MPFR_RNDN);
}

// CSS's hue of encoded r, g and b in degrees, for largest M > smallest N:
// the sector's 60 (x - y) / d plus its offset, turned by 180 where `turn`,
// less 360 where that reaches 360; the float nearest, 0 for 360.
float cssHue(float r, float g, float b, bool turn)
{
    const float M = std::max(r, std::max(g, b));
    const float N = std::min(r, std::min(g, b));
    Real d(wide);
    Real num(wide);
    Real t(wide);
    set(d.get(), M);
    mpfr_sub_d(d.get(), d.get(), N, MPFR_RNDN);
    // num / d is hue / 60.
    float x = 0.0f;
    float y = 0.0f;
    double sixths = 0.0;
    if (M == r) {
        x = g;
        y = b;
        sixths = g < b ? 6.0 : 0.0;
    } else if (M == g) {
        x = b;
        y = r;
        sixths = 2.0;
    } else {
        x = r;
        y = g;
        sixths = 4.0;
    }
    set(num.get(), x);
    mpfr_sub_d(num.get(), num.get(), y, MPFR_RNDN);
    mpfr_mul_d(t.get(), d.get(), sixths, MPFR_RNDN);
    mpfr_add(num.get(), num.get(), t.get(), MPFR_RNDN);
    mpfr_mul_ui(num.get(), num.get(), 60, MPFR_RNDN); // hue = num / d
    if (turn) {
        mpfr_mul_ui(t.get(), d.get(), 180, MPFR_RNDN);
        mpfr_add(num.get(), num.get(), t.get(), MPFR_RNDN);
    }
    mpfr_mul_ui(t.get(), d.get(), 360, MPFR_RNDN);
    if (mpfr_cmp(num.get(), t.get()) >= 0)
        mpfr_sub(num.get(), num.get(), t.get(), MPFR_RNDN);
    const float h = rounded(num.get(), d.get());
    return h == 360.0f ? 0.0f : h;
}

bool finite(const Triple& t)
{
    return std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]);
}

Triple hslReference(const Triple& e)
{
    if (!finite(e))
        return {nan, nan, nan};
    const float M = std::max(e[0], std::max(e[1], e[2]));
    const float N = std::min(e[0], std::min(e[1], e[2]));
    if (M == N)
        return {0.0f, 0.0f, M};
    Real l(wide);
    Real m(wide);
    Real s(wide);
    set(l.get(), M);
    mpfr_add_d(l.get(), l.get(), N, MPFR_RNDN);
    mpfr_div_ui(l.get(), l.get(), 2, MPFR_RNDN); // exact
    // min(l, 1 - l)
    mpfr_ui_sub(m.get(), 1, l.get(), MPFR_RNDN);
    if (mpfr_cmp(l.get(), m.get()) < 0)
        mpfr_set(m.get(), l.get(), MPFR_RNDN);
    float sat = 0.0f;
    bool turn = false;
    if (!mpfr_zero_p(m.get())) {
        set(s.get(), M);
        mpfr_sub(s.get(), s.get(), l.get(), MPFR_RNDN);
        turn = mpfr_sgn(m.get()) < 0;
        mpfr_abs(m.get(), m.get(), MPFR_RNDN);
        sat = rounded(s.get(), m.get());
    }
    return {cssHue(e[0], e[1], e[2], turn), sat, rounded(l.get())};
}

Triple hsvReference(const Triple& e)
{
    if (!finite(e))
        return {nan, nan, nan};
    const float M = std::max(e[0], std::max(e[1], e[2]));
    const float N = std::min(e[0], std::min(e[1], e[2]));
    if (M == N)
        return {0.0f, 0.0f, M};
    float sat = 0.0f;
    if (M != 0.0f) {
        Real num(wide);
        Real den(wide);
        set(num.get(), M);
        mpfr_sub_d(num.get(), num.get(), N, MPFR_RNDN);
        set(den.get(), M);
        sat = rounded(num.get(), den.get());
    }
    return {cssHue(e[0], e[1], e[2], false), sat, M};
}

Triple hwbReference(const Triple& e)
{
    if (!finite(e))
        return {nan, nan, nan};
    const float M = std::max(e[0], std::max(e[1], e[2]));
    const float N = std::min(e[0], std::min(e[1], e[2]));
    Real black(wide);
    mpfr_set_ui(black.get(), 1, MPFR_RNDN);
    mpfr_sub_d(black.get(), black.get(), M, MPFR_RNDN);
    return {M == N ? 0.0f : cssHue(e[0], e[1], e[2], false), N, rounded(black.get())};
}

// h mod 360 in [0, 360), exactly.
void reducedHue(mpfr_ptr H, float h)
{
    set(H, h);
    mpfr_fmod_ui(H, H, 360, MPFR_RNDN);
    if (mpfr_sgn(H) < 0)
        mpfr_add_ui(H, H, 360, MPFR_RNDN);
}

// 30 k = (30 n + H) mod 360 and CSS's 30 max(-1, min(k - 3, 9 - k, 1)).
void hslSlope(mpfr_ptr t30, mpfr_srcptr H, unsigned n)
{
    Real k(wide);
    Real other(wide);
    mpfr_add_ui(k.get(), H, 30ul * n, MPFR_RNDN);
    if (mpfr_cmp_ui(k.get(), 360) >= 0)
        mpfr_sub_ui(k.get(), k.get(), 360, MPFR_RNDN);
    mpfr_sub_ui(t30, k.get(), 90, MPFR_RNDN);
    mpfr_ui_sub(other.get(), 270, k.get(), MPFR_RNDN);
    mpfr_min(t30, t30, other.get(), MPFR_RNDN);
    if (mpfr_cmp_ui(t30, 30) > 0)
        mpfr_set_ui(t30, 30, MPFR_RNDN);
    if (mpfr_cmp_si(t30, -30) < 0)
        mpfr_set_si(t30, -30, MPFR_RNDN);
}

// The decoded float nearest to (scale base - offset) / scale: an encoded
// component such as l - s m t, with `offset` 30 s m t and `scale` 30.
float componentOf(float base, mpfr_srcptr offset, unsigned long scale)
{
    Real e(wide);
    Real d(wide);
    set(e.get(), base);
    mpfr_mul_ui(e.get(), e.get(), scale, MPFR_RNDN);
    mpfr_sub(e.get(), e.get(), offset, MPFR_RNDN);
    mpfr_set_ui(d.get(), scale, MPFR_RNDN);
    return decoded(rounded(e.get(), d.get()));
}

// The decoded colour of a cylinder whose hue reduces to H in [0, 360): each
// component the float of `component(H, n)` for the model's n of red, green
// and blue; NaNs where a component is not finite.
template <class Component>
Triple fromCylinder(const Triple& in, const unsigned (&n)[3], Component component)
{
    if (!finite(in))
        return {nan, nan, nan};
    Real H(wide);
    reducedHue(H.get(), in[0]);
    Triple out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = component(H.get(), n[i]);
    return out;
}

// l - s min(l, 1 - l) t, t of hslSlope.
Triple fromHslReference(const Triple& in)
{
    Real a(wide);
    // a = s min(l, 1 - l)
    set(a.get(), 1.0);
    mpfr_sub_d(a.get(), a.get(), in[2], MPFR_RNDN);
    if (mpfr_cmp_d(a.get(), in[2]) > 0)
        set(a.get(), in[2]);
    mpfr_mul_d(a.get(), a.get(), in[1], MPFR_RNDN);
    const unsigned n[3] = {0, 8, 4};
    return fromCylinder(in, n, [&](mpfr_srcptr H, unsigned k) {
        Real t30(wide);
        hslSlope(t30.get(), H, k);
        mpfr_mul(t30.get(), t30.get(), a.get(), MPFR_RNDN);
        return componentOf(in[2], t30.get(), 30);
    });
}

// v - v s max(0, min(k, 4 - k, 1)), k = (n + H / 60) mod 6.
Triple fromHsvReference(const Triple& in)
{
    const unsigned n[3] = {5, 3, 1};
    return fromCylinder(in, n, [&in](mpfr_srcptr H, unsigned m) {
        Real k(wide);
        Real other(wide);
        mpfr_add_ui(k.get(), H, 60ul * m, MPFR_RNDN);
        if (mpfr_cmp_ui(k.get(), 360) >= 0)
            mpfr_sub_ui(k.get(), k.get(), 360, MPFR_RNDN);
        mpfr_ui_sub(other.get(), 240, k.get(), MPFR_RNDN);
        mpfr_min(k.get(), k.get(), other.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(k.get(), 60) > 0)
            mpfr_set_ui(k.get(), 60, MPFR_RNDN);
        if (mpfr_sgn(k.get()) < 0)
            mpfr_set_ui(k.get(), 0, MPFR_RNDN);
        // (60 v - v s (60 t)) / 60
        mpfr_mul_d(k.get(), k.get(), in[1], MPFR_RNDN);
        mpfr_mul_d(k.get(), k.get(), in[2], MPFR_RNDN);
        return componentOf(in[2], k.get(), 60);
    });
}

// w / (w + b) where w + b >= 1, else (60 w + (30 - 30 t) (1 - w - b)) / 60,
// with 30 - 30 t = 60 c, c the component of hsl(h, 1, 1/2).
Triple fromHwbReference(const Triple& in)
{
    if (!finite(in))
        return {nan, nan, nan};
    Real sum(wide);
    Real w(wide);
    set(sum.get(), in[1]);
    mpfr_add_d(sum.get(), sum.get(), in[2], MPFR_RNDN);
    set(w.get(), in[1]);
    if (mpfr_cmp_ui(sum.get(), 1) >= 0) {
        const float grey = decoded(rounded(w.get(), sum.get()));
        return {grey, grey, grey};
    }
    Real rest(wide);
    mpfr_ui_sub(rest.get(), 1, sum.get(), MPFR_RNDN); // 1 - w - b
    const unsigned n[3] = {0, 8, 4};
    return fromCylinder(in, n, [&](mpfr_srcptr H, unsigned k) {
        Real t30(wide);
        hslSlope(t30.get(), H, k);
        mpfr_sub_ui(t30.get(), t30.get(), 30, MPFR_RNDN);
        mpfr_mul(t30.get(), t30.get(), rest.get(), MPFR_RNDN);
        return componentOf(in[1], t30.get(), 60);
    });
}

// One model's conversions both ways, as the library and the reference give
// them, on Triples.
struct Model {
    const char* name;
    std::function<Triple(const rgbcolor::RGBColor&)> to;
    std::function<rgbcolor::RGBColor(const Triple&)> from;
    std::function<void(const std::vector<rgbcolor::RGBColor>&, std::vector<Triple>&)> toRow;
    std::function<void(const std::vector<Triple>&, std::vector<rgbcolor::RGBColor>&)> fromRow;
    Triple (*toReference)(const Triple&);
    Triple (*fromReference)(const Triple&);
};

template <class T>
Triple tripleOf(const T& c);
template <>
Triple tripleOf(const rgbcolor::HSL& c)
{
    return {c.h, c.s, c.l};
}
template <>
Triple tripleOf(const rgbcolor::HSV& c)
{
    return {c.h, c.s, c.v};
}
template <>
Triple tripleOf(const rgbcolor::HWB& c)
{
    return {c.h, c.w, c.b};
}

template <class T, T (*To)(const rgbcolor::RGBColor&) noexcept, rgbcolor::RGBColor (*From)(const T&) noexcept,
          void (*ToRow)(const rgbcolor::RGBColor*, std::size_t, T*) noexcept,
          void (*FromRow)(const T*, std::size_t, rgbcolor::RGBColor*) noexcept>
Model modelOf(const char* name, Triple (*toReference)(const Triple&), Triple (*fromReference)(const Triple&))
{
    return {name,
            [](const rgbcolor::RGBColor& c) { return tripleOf(To(c)); },
            [](const Triple& t) {
                return From(T{t[0], t[1], t[2]});
            },
            [](const std::vector<rgbcolor::RGBColor>& in, std::vector<Triple>& out) {
                std::vector<T> row(in.size());
                ToRow(in.data(), in.size(), row.data());
                out.resize(row.size());
                std::transform(row.begin(), row.end(), out.begin(), [](const T& c) { return tripleOf(c); });
            },
            [](const std::vector<Triple>& in, std::vector<rgbcolor::RGBColor>& out) {
                std::vector<T> row(in.size());
                std::transform(in.begin(), in.end(), row.begin(), [](const Triple& t) {
                    return T{t[0], t[1], t[2]};
                });
                out.resize(in.size());
                FromRow(row.data(), row.size(), out.data());
            },
            toReference,
            fromReference};
}

const std::vector<Model>& models()
{
    static const std::vector<Model> all = {
        modelOf<rgbcolor::HSL, rgbcolor::toHSL, rgbcolor::fromHSL, rgbcolor::toHSL, rgbcolor::fromHSL>(
            "HSL", hslReference, fromHslReference),
        modelOf<rgbcolor::HSV, rgbcolor::toHSV, rgbcolor::fromHSV, rgbcolor::toHSV, rgbcolor::fromHSV>(
            "HSV", hsvReference, fromHsvReference),
        modelOf<rgbcolor::HWB, rgbcolor::toHWB, rgbcolor::fromHWB, rgbcolor::toHWB, rgbcolor::fromHWB>(
            "HWB", hwbReference, fromHwbReference),
    };
    return all;
}

bool same(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b);
}

bool same(const Triple& a, const Triple& b)
{
    return same(a[0], b[0]) && same(a[1], b[1]) && same(a[2], b[2]);
}

Triple tripleOf(const rgbcolor::RGBColor& c)
{
    return {c.r, c.g, c.b};
}

std::string show(const Triple& t)
{
    std::ostringstream os;
    os.precision(9);
    os << "(" << t[0] << ", " << t[1] << ", " << t[2] << ")";
    return os.str();
}

// Each model's conversion of every linear colour against the reference, one
// at a time and in rows; the count of results that differ.
std::size_t wrongTo(const Model& m, const std::vector<rgbcolor::RGBColor>& colours)
{
    std::vector<Triple> row;
    m.toRow(colours, row);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const rgbcolor::RGBColor& c = colours[i];
        const Triple expected = m.toReference({encoded(c.r), encoded(c.g), encoded(c.b)});
        const Triple one = m.to(c);
        if ((!same(one, expected) || !same(row[i], one)) && wrong++ < 5) {
            ADD_FAILURE() << m.name << " of " << show(tripleOf(c)) << ": gave " << show(one) << ", in a row "
                          << show(row[i]) << ", expected " << show(expected);
        }
    }
    return wrong;
}

std::size_t wrongFrom(const Model& m, const std::vector<Triple>& cylinders)
{
    std::vector<rgbcolor::RGBColor> row;
    m.fromRow(cylinders, row);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < cylinders.size(); ++i) {
        const Triple expected = m.fromReference(cylinders[i]);
        const Triple one = tripleOf(m.from(cylinders[i]));
        if ((!same(one, expected) || !same(tripleOf(row[i]), one)) && wrong++ < 5) {
            ADD_FAILURE() << "from " << m.name << " " << show(cylinders[i]) << ": gave " << show(one)
                          << ", in a row " << show(tripleOf(row[i])) << ", expected " << show(expected);
        }
    }
    return wrong;
}

rgbcolor::RGBColor linearOf(float r, float g, float b)
{
    return {rgbcolor::decodeSRGB(r), rgbcolor::decodeSRGB(g), rgbcolor::decodeSRGB(b)};
}

TEST(HueModels, GiveTheNamedColours)
{
    const struct {
        const char* name;
        rgbcolor::RGBColor linear;
        Triple hsl;
        Triple hsv;
        Triple hwb;
    } cases[] = {
        {"red", {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        {"yellow", {1.0f, 1.0f, 0.0f}, {60.0f, 1.0f, 0.5f}, {60.0f, 1.0f, 1.0f}, {60.0f, 0.0f, 0.0f}},
        {"cyan", {0.0f, 1.0f, 1.0f}, {180.0f, 1.0f, 0.5f}, {180.0f, 1.0f, 1.0f}, {180.0f, 0.0f, 0.0f}},
        {"magenta", {1.0f, 0.0f, 1.0f}, {300.0f, 1.0f, 0.5f}, {300.0f, 1.0f, 1.0f}, {300.0f, 0.0f, 0.0f}},
        {"white", {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
        {"black", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {"encoded grey 1/2",
         linearOf(0.5f, 0.5f, 0.5f),
         {0.0f, 0.0f, 0.5f},
         {0.0f, 0.0f, 0.5f},
         {0.0f, 0.5f, 0.5f}},
        {"encoded (1/2, 1/4, 0)",
         linearOf(0.5f, 0.25f, 0.0f),
         {30.0f, 1.0f, 0.25f},
         {30.0f, 1.0f, 0.5f},
         {30.0f, 0.0f, 0.5f}},
        // l = 1.35 > 1: CSS turns the hue by 180 degrees, to 360, which is 0.
        {"green and blue at 1.5, red at 1.2",
         linearOf(1.2f, 1.5f, 1.5f),
         {0.0f, 0.15f / 0.35f, 1.35f},
         {180.0f, 0.2f, 1.5f},
         {180.0f, 1.2f, -0.5f}},
        {"a NaN", {nan, 0.0f, 0.0f}, {nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}},
        {"an infinity", {inf, 0.0f, 0.0f}, {nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}},
    };
    for (const auto& c : cases) {
        const Triple e = {encoded(c.linear.r), encoded(c.linear.g), encoded(c.linear.b)};
        const Triple expected[3] = {c.hsl, c.hsv, c.hwb};
        for (std::size_t i = 0; i < 3; ++i) {
            const Model& m = models()[i];
            const Triple got = m.to(c.linear);
            // The table's figures are decimal; the reference's are exact.
            EXPECT_TRUE(same(got, m.toReference(e))) << m.name << " of " << c.name << ": " << show(got);
            for (std::size_t k = 0; k < 3; ++k) {
                if (std::isnan(expected[i][k]))
                    EXPECT_TRUE(std::isnan(got[k])) << m.name << " of " << c.name << ": " << show(got);
                else
                    EXPECT_NEAR(got[k], expected[i][k], 1e-6)
                        << m.name << " of " << c.name << ": " << show(got);
            }
        }
    }
}

// Hues at the seam, whose exact value lies within half a unit of 360 below
// it, are 0; hues beyond any turn come back to [0, 360).
TEST(HueModels, KeepHuesInOneTurn)
{
    // Red largest and blue a unit above green: 360 - 60 u / d rounds to 360.
    const float g = 0.25f;
    const float b = std::nextafter(g, 1.0f);
    const Triple e = {0.75f, g, b};
    for (const Model& m : models()) {
        const Triple got = m.toReference(e);
        EXPECT_EQ(bits(got[0]), bits(0.0f)) << m.name << " reference";
        const rgbcolor::RGBColor linear = linearOf(e[0], e[1], e[2]);
        if (encoded(linear.g) == g && encoded(linear.b) == b)
            EXPECT_EQ(bits(m.to(linear)[0]), bits(0.0f)) << m.name;
        else
            ADD_FAILURE() << "the encoded components do not come back";
    }
    // Any hue a whole number of turns away gives the same colour.
    const float hues[] = {0.0f, 59.5f, 123.25f, 300.0f, 359.75f};
    const float turns[] = {-720.0f, -360.0f, 360.0f, 3600.0f};
    for (const Model& m : models()) {
        for (const float h : hues) {
            for (const float turn : turns) {
                const Triple base = tripleOf(m.from({h, 0.75f, 0.375f}));
                const Triple turned = tripleOf(m.from({h + turn, 0.75f, 0.375f}));
                EXPECT_TRUE(same(base, turned)) << m.name << " at " << h << " and " << h + turn;
            }
        }
    }
}

// Ties, where a double evaluation sees the midpoint and the exact value lies
// beyond it, or lands off an exact midpoint. toHSL: encoded green 15/16 the
// largest, red -rho the smallest and blue (2i + 1) 2^-24, so that the hue is
// 120 + (2i + 1) 2^-18 and a midpoint for rho = 0, a little above it for a
// tiny rho. fromHSL: hue 210 - j 2^-16, s = 15/128 and l = 1/2 make green
// 1/2 + j 2^-25, a midpoint, for odd j.
TEST(HueModels, SettleTiesThatDoubleMisses)
{
    std::mt19937 random(20261226);
    std::uniform_int_distribution<std::uint32_t> odd(0, (1u << 20) - 1);
    std::uniform_int_distribution<int> tiny(56, 100);
    std::vector<rgbcolor::RGBColor> colours;
    std::size_t doubleWrong = 0;
    std::size_t hard = 0;
    for (int i = 0; i < 3000; ++i) {
        const float blue = std::ldexp(static_cast<float>(2 * (odd(random) % 4096) + 1), -24);
        const float red = i % 4 == 0 ? 0.0f : -std::ldexp(1.0f, -tiny(random));
        const rgbcolor::RGBColor linear = linearOf(red, 0.9375f, blue);
        const Triple e = {encoded(linear.r), encoded(linear.g), encoded(linear.b)};
        // What a plain double evaluation of 120 + 60 (b - r) / (g - r) gives.
        const auto plain = static_cast<float>(120.0 + 60.0 * (static_cast<double>(e[2]) - e[0]) /
                                                          (static_cast<double>(e[1]) - e[0]));
        const float expected = hslReference(e)[0];
        hard += e[1] == 0.9375f && e[2] == blue ? 1 : 0;
        doubleWrong += plain != expected ? 1 : 0;
        colours.push_back(linear);
    }
    for (const Model& m : models())
        EXPECT_EQ(wrongTo(m, colours), 0u) << m.name;
    std::vector<Triple> cylinders;
    std::size_t doubleWrongFrom = 0;
    for (int i = 0; i < 3000; ++i) {
        const float h = 210.0f - std::ldexp(static_cast<float>(2 * odd(random) + 1), -16);
        cylinders.push_back({h, 0.1171875f, 0.5f});
        // CSS's steps in double, for green.
        const double k = std::fmod(8.0 + static_cast<double>(h) / 30.0, 12.0);
        const double a = 0.1171875 * 0.5;
        const auto plain =
            static_cast<float>(0.5 - a * std::max(-1.0, std::min(std::min(k - 3.0, 9.0 - k), 1.0)));
        Real H(wide);
        Real t30(wide);
        Real e30(wide);
        Real thirty(wide);
        reducedHue(H.get(), h);
        hslSlope(t30.get(), H.get(), 8);
        mpfr_mul_d(t30.get(), t30.get(), a, MPFR_RNDN);
        set(e30.get(), 15.0);
        mpfr_sub(e30.get(), e30.get(), t30.get(), MPFR_RNDN);
        set(thirty.get(), 30.0);
        doubleWrongFrom += plain != rounded(e30.get(), thirty.get()) ? 1 : 0;
    }
    EXPECT_EQ(wrongFrom(models()[0], cylinders), 0u);
    std::cout << "ties: toHSL " << colours.size() << " colours (" << hard
              << " with green and blue as made), a double evaluation of the hue gets " << doubleWrong
              << " wrong; fromHSL " << cylinders.size() << " colours, a double evaluation of green gets "
              << doubleWrongFrom << " wrong\n";
    EXPECT_GT(doubleWrong, colours.size() / 10) << "the colours should lie where double is not enough";
    EXPECT_GT(doubleWrongFrom, cylinders.size() / 20) << "the colours should lie where double is not enough";
}

// Random colours: in gamut, beyond it, and any finite bit pattern; and
// random cylinders, hues of several turns either way among them.
TEST(HueModels, MatchMPFROnRandomColours)
{
    std::mt19937 random(1226);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> extended(-0.5f, 2.0f);
    std::uniform_real_distribution<float> hue(-720.0f, 1080.0f);
    std::uniform_int_distribution<int> code(0, 255);
    std::vector<rgbcolor::RGBColor> colours;
    std::vector<Triple> cylinders;
    for (int i = 0; i < 120000; ++i) {
        switch (i % 4) {
        case 0:
            colours.push_back({unit(random), unit(random), unit(random)});
            cylinders.push_back({hue(random), unit(random), unit(random)});
            break;
        case 1:
            colours.push_back({extended(random), extended(random), extended(random)});
            cylinders.push_back({hue(random), extended(random), extended(random)});
            break;
        case 2:
            colours.push_back({rgbcolor::fromSRGB8(static_cast<std::uint8_t>(code(random))),
                               rgbcolor::fromSRGB8(static_cast<std::uint8_t>(code(random))),
                               rgbcolor::fromSRGB8(static_cast<std::uint8_t>(code(random)))});
            cylinders.push_back({static_cast<float>(code(random)) * 1.5f,
                                 static_cast<float>(code(random)) / 255.0f,
                                 static_cast<float>(code(random)) / 255.0f});
            break;
        default:
            colours.push_back({anyFinite(random), anyFinite(random), anyFinite(random)});
            cylinders.push_back({anyFinite(random), anyFinite(random), anyFinite(random)});
        }
    }
    for (const Model& m : models()) {
        EXPECT_EQ(wrongTo(m, colours), 0u) << m.name;
        EXPECT_EQ(wrongFrom(m, cylinders), 0u) << m.name;
    }
}

// 8-bit codes come back through each model: a stride through all 2^24
// colours that meets every code of each channel.
TEST(HueModels, BringEightBitColoursBack)
{
    std::vector<rgbcolor::RGBColor> colours;
    for (std::uint32_t i = 0; i < (1u << 24); i += 251) {
        colours.push_back({rgbcolor::fromSRGB8(static_cast<std::uint8_t>(i >> 16)),
                           rgbcolor::fromSRGB8(static_cast<std::uint8_t>(i >> 8)),
                           rgbcolor::fromSRGB8(static_cast<std::uint8_t>(i))});
    }
    for (const Model& m : models()) {
        std::vector<Triple> row;
        m.toRow(colours, row);
        std::vector<rgbcolor::RGBColor> back;
        m.fromRow(row, back);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const rgbcolor::RGBColor& c = colours[i];
            const rgbcolor::RGBColor& d = back[i];
            if ((rgbcolor::toSRGB8(c.r) != rgbcolor::toSRGB8(d.r) ||
                 rgbcolor::toSRGB8(c.g) != rgbcolor::toSRGB8(d.g) ||
                 rgbcolor::toSRGB8(c.b) != rgbcolor::toSRGB8(d.b)) &&
                wrong++ < 5)
                ADD_FAILURE() << m.name << ": " << show(tripleOf(c)) << " came back as " << show(tripleOf(d));
        }
        EXPECT_EQ(wrong, 0u) << m.name << " of " << colours.size() << " colours";
    }
}

} // namespace
