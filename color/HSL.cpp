// SPDX-License-Identifier: MIT
// HSL, HSV and HWB of sRGB-encoded components. Each result is a rational
// function of the floats it is made from, rounded once: detail::nearestRatio
// gives the float nearest to it from a double estimate with a bound, or,
// where that bound does not settle it, from exact comparisons.
#include "Perceptual.h"

#include "SRGB.h"
#include "detail/Polynomial.h"
#include "detail/Precision.h"
#include "detail/Rows.h"
#include "detail/Simd.h"
#include "detail/Underflow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

using rgbcolor::detail::nearestRatio;
using rgbcolor::detail::Polynomial;
using Factor = Polynomial::Factor;

// A factor of up to three addends.
Factor of(double a, double b = 0.0, double c = 0.0) noexcept
{
    return Factor{a, b, c};
}

// The float nearest to p / q, for an exact q > 0.
float nearestOver(const Polynomial& p, double q) noexcept
{
    return nearestRatio(p, Polynomial().add(q));
}

// Three floats in, or out: the components of a colour, or of a cylinder.
struct Triple {
    float v[3];
};

const float nan = std::numeric_limits<float>::quiet_NaN();

bool finite(const Triple& t) noexcept
{
    return std::isfinite(t.v[0]) && std::isfinite(t.v[1]) && std::isfinite(t.v[2]);
}

// f(t), with gradual underflow where a component is subnormal or near it:
// every double step here stays far from double's subnormals, and small
// results are made from bit patterns.
template <class F>
Triple unflushed(const Triple& t, F f) noexcept
{
    return rgbcolor::detail::unflushedComponents(t, f);
}

// What the three models share of encoded components: the largest and the
// smallest, and the hue.
struct Extremes {
    double largest;
    double smallest;
    // The hue's sector, in units of 60 degrees, and the two components whose
    // difference over largest - smallest places it in the sector.
    int sector;
    double x;
    double y;
};

// The largest component decides the sector, red before green before blue on
// a tie: red's hue is 60 (g - b) / d, plus 360 where g < b; green's 120 +
// 60 (b - r) / d; blue's 240 + 60 (r - g) / d, for d = largest - smallest.
Extremes extremesOf(const Triple& e) noexcept
{
    const double r = e.v[0];
    const double g = e.v[1];
    const double b = e.v[2];
    const double largest = r >= g && r >= b ? r : (g >= b ? g : b);
    const double smallest = r <= g && r <= b ? r : (g <= b ? g : b);
    if (largest == r)
        return {largest, smallest, g < b ? 6 : 0, g, b};
    if (largest == g)
        return {largest, smallest, 2, b, r};
    return {largest, smallest, 4, r, g};
}

// The hue 60 (k d + x - y) / d in degrees for sector k, turned by 180
// degrees where `turned`, for d > 0. Each term of the numerator is
// non-negative, so its estimate has no cancellation: where x < y, k d + x -
// y is (k - 1) d + (largest - y) + (x - smallest). A hue at 360 exactly (five
// sectors turned and x - y = d), or rounding to it, is 0.
float hueOf(const Extremes& c, bool turned) noexcept
{
    int k = c.sector + (turned ? 3 : 0);
    // Seven or more sectors is a full turn and more: x - y >= -d.
    if (k >= 7)
        k -= 6;
    Polynomial p;
    if (c.x >= c.y) {
        if (k > 0)
            p.add(60.0 * k, of(c.largest, -c.smallest));
        p.add(60.0, of(c.x, -c.y));
    } else {
        if (k > 1)
            p.add(60.0 * (k - 1), of(c.largest, -c.smallest));
        p.add(60.0, of(c.largest, -c.y)).add(60.0, of(c.x, -c.smallest));
    }
    const float h = nearestRatio(p, Polynomial().add(1.0, of(c.largest, -c.smallest)));
    return h == 360.0f ? 0.0f : h;
}

Triple hslOf(const Triple& e) noexcept
{
    if (!finite(e))
        return {{nan, nan, nan}};
    const Extremes c = extremesOf(e);
    if (c.largest == c.smallest)
        return {{0.0f, 0.0f, static_cast<float>(c.largest)}};
    const double M = c.largest;
    const double N = c.smallest;
    // A sum exact in double is rounded once, ties and all: half of all
    // lightnesses are midpoints.
    const float l = rgbcolor::detail::exactSum(M, N) ? static_cast<float>((M + N) / 2.0)
                                                     : nearestOver(Polynomial().add(1.0, of(M, N)), 2.0);
    // s = (M - l) / min(l, 1 - l): d / (M + N) where l <= 1/2, d / (2 - M - N)
    // above; 0 where that is 0, and where it is negative the hue turns.
    const bool lower = Polynomial().add(1.0, of(M, N, -1.0)).sign() <= 0;
    const auto denominator = [&](double sign) -> Polynomial {
        Polynomial q;
        if (lower)
            q.add(sign, of(M, N));
        else
            q.add(sign, of(1.0, -M)).add(sign, of(1.0, -N));
        return q;
    };
    const int sign = denominator(1.0).sign();
    if (sign == 0)
        return {{hueOf(c, false), 0.0f, l}};
    const float s = nearestRatio(Polynomial().add(1.0, of(M, -N)), denominator(sign));
    return {{hueOf(c, sign < 0), s, l}};
}

Triple hsvOf(const Triple& e) noexcept
{
    if (!finite(e))
        return {{nan, nan, nan}};
    const Extremes c = extremesOf(e);
    const auto v = static_cast<float>(c.largest);
    if (c.largest == c.smallest || c.largest == 0.0)
        return {{c.largest == c.smallest ? 0.0f : hueOf(c, false), 0.0f, v}};
    // s = (M - N) / M, of the sign of M.
    const double sign = c.largest > 0.0 ? 1.0 : -1.0;
    const float s = nearestOver(Polynomial().add(sign, of(c.largest, -c.smallest)), std::fabs(c.largest));
    return {{hueOf(c, false), s, v}};
}

Triple hwbOf(const Triple& e) noexcept
{
    if (!finite(e))
        return {{nan, nan, nan}};
    const Extremes c = extremesOf(e);
    const float black = rgbcolor::detail::exactSum(1.0, -c.largest)
                            ? static_cast<float>(1.0 - c.largest)
                            : nearestOver(Polynomial().add(1.0, of(1.0, -c.largest)), 1.0);
    const float hue = c.largest == c.smallest ? 0.0f : hueOf(c, false);
    return {{hue, static_cast<float>(c.smallest), black}};
}

// The rows' quick way: the same functions in plain double arithmetic on the
// colours that need nothing else (finite, not grey, no turned hue), each
// result taken where its estimate and bound settle one float, and the whole
// colour left to the one-colour function where any does not.

// The float nearest to a value that y is within `bound` of, relatively,
// where the bound settles it.
bool settledFloat(double y, double bound, float& out) noexcept
{
    const auto lo = static_cast<float>(y * (1.0 - bound));
    if (lo != static_cast<float>(y * (1.0 + bound)))
        return false;
    // An estimate of exactly 0 is an exact 0, which rounds to +0.
    out = y == 0.0 ? 0.0f : lo;
    return true;
}

// hueOf(c, false) for d > 0: the numerator's terms are non-negative, so
// its four roundings at most (the differences, the product, the sums) and
// those of d and the quotient keep the estimate within 6 units of 2^-53.
bool quickHue(const Extremes& c, float& h) noexcept
{
    const int k = c.sector;
    const double d = c.largest - c.smallest;
    const double top = c.x >= c.y ? 60.0 * k * d + 60.0 * (c.x - c.y)
                                  : 60.0 * (k - 1) * d + 60.0 * (c.largest - c.y) + 60.0 * (c.x - c.smallest);
    if (!settledFloat(top / d, 0x1p-49, h))
        return false;
    if (h == 360.0f)
        h = 0.0f;
    return true;
}

// hsvOf() for M > N and M > 0: s = (M - N) / M, two roundings.
bool quickHSV(const Triple& e, Triple& out) noexcept
{
    if (!finite(e))
        return false;
    const Extremes c = extremesOf(e);
    float s = 0.0f;
    float h = 0.0f;
    if (!(c.largest > c.smallest && c.largest > 0.0) ||
        !settledFloat((c.largest - c.smallest) / c.largest, 0x1p-51, s) || !quickHue(c, h))
        return false;
    out = {{h, s, static_cast<float>(c.largest)}};
    return true;
}

// hwbOf() for M > N and M in [2^-29, 2), where 1 - M is exact in double.
bool quickHWB(const Triple& e, Triple& out) noexcept
{
    if (!finite(e))
        return false;
    const Extremes c = extremesOf(e);
    float h = 0.0f;
    if (!(c.largest > c.smallest && c.largest >= 0x1p-29 && c.largest < 2.0) || !quickHue(c, h))
        return false;
    out = {{h, static_cast<float>(c.smallest), static_cast<float>(1.0 - c.largest)}};
    return true;
}

// hslOf() for M > N where M + N is exact and s's denominator positive, so
// that the hue does not turn: s = d / (M + N), three roundings, or d / (2 -
// M - N), four.
bool quickHSL(const Triple& e, Triple& out) noexcept
{
    if (!finite(e))
        return false;
    const Extremes c = extremesOf(e);
    const double M = c.largest;
    const double N = c.smallest;
    const double sum = M + N;
    const double back = sum - M;
    if (!(M > N) || (M - (sum - back)) + (N - back) != 0.0)
        return false;
    // M + N is exact, so sum - 1 has the sign of M + N - 1.
    const double bottom = sum - 1.0 <= 0.0 ? sum : 2.0 - sum;
    float s = 0.0f;
    float h = 0.0f;
    if (!(bottom > 0.0) || !settledFloat((M - N) / bottom, 0x1p-50, s) || !quickHue(c, h))
        return false;
    out = {{h, s, static_cast<float>(sum / 2.0)}};
    return true;
}

// The three models of the rows.
enum class Model { hsl, hsv, hwb };

#if RGBCOLOR_AVX2 && !RGBCOLOR_X87

// The quick way on AVX2 and FMA, four colours at a time: the same estimates
// and bounds, the sector chosen by masks rather than branches.

using rgbcolor::detail::Doubles;
using rgbcolor::detail::pick;
using rgbcolor::detail::splat;

// The float nearest to each y >= 0, with the lanes whose bracket settles it
// in `settled`.
RGBCOLOR_INLINE_AVX2 __m128 settledFloats(Doubles y, double bound, Doubles& settled) noexcept
{
    const __m128 lo = _mm256_cvtpd_ps(_mm256_mul_pd(y, splat(1.0 - bound)));
    const __m128 hi = _mm256_cvtpd_ps(_mm256_mul_pd(y, splat(1.0 + bound)));
    settled = _mm256_and_pd(settled, _mm256_cvtps_pd(_mm_castsi128_ps(
                                         _mm_cmpeq_epi32(_mm_castps_si128(lo), _mm_castps_si128(hi)))));
    return lo;
}

// quickHSL(), quickHSV() or quickHWB() of four encoded colours, planes of
// red, green and blue, into planes `out`; the lanes that settle as bits.
template <Model model>
RGBCOLOR_INLINE_AVX2 int quickBlock(Doubles r, Doubles g, Doubles b, __m128 (&out)[3]) noexcept
{
    const Doubles isRed = _mm256_and_pd(_mm256_cmp_pd(r, g, _CMP_GE_OQ), _mm256_cmp_pd(r, b, _CMP_GE_OQ));
    const Doubles isGreen = _mm256_andnot_pd(isRed, _mm256_cmp_pd(g, b, _CMP_GE_OQ));
    // The largest and the smallest as extremesOf() picks them, so that a
    // zero keeps its sign.
    const Doubles M = pick(isRed, r, pick(_mm256_cmp_pd(g, b, _CMP_GE_OQ), g, b));
    const Doubles redSmallest =
        _mm256_and_pd(_mm256_cmp_pd(r, g, _CMP_LE_OQ), _mm256_cmp_pd(r, b, _CMP_LE_OQ));
    const Doubles N = pick(redSmallest, r, pick(_mm256_cmp_pd(g, b, _CMP_LE_OQ), g, b));
    const Doubles sixths = pick(_mm256_cmp_pd(g, b, _CMP_LT_OQ), splat(6.0), splat(0.0));
    const Doubles k = pick(isRed, sixths, pick(isGreen, splat(2.0), splat(4.0)));
    const Doubles x = pick(isRed, g, pick(isGreen, b, r));
    const Doubles y = pick(isRed, b, pick(isGreen, r, g));
    const Doubles d = _mm256_sub_pd(M, N);
    const Doubles rising = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(splat(60.0), k), d),
                                         _mm256_mul_pd(splat(60.0), _mm256_sub_pd(x, y)));
    const Doubles falling = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(splat(60.0), _mm256_sub_pd(k, splat(1.0))), d),
                      _mm256_mul_pd(splat(60.0), _mm256_sub_pd(M, y))),
        _mm256_mul_pd(splat(60.0), _mm256_sub_pd(x, N)));
    const Doubles top = pick(_mm256_cmp_pd(x, y, _CMP_GE_OQ), rising, falling);
    const Doubles finite = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(splat(-0.0), r), splat(HUGE_VAL), _CMP_LT_OQ),
                      _mm256_cmp_pd(_mm256_andnot_pd(splat(-0.0), g), splat(HUGE_VAL), _CMP_LT_OQ)),
        _mm256_cmp_pd(_mm256_andnot_pd(splat(-0.0), b), splat(HUGE_VAL), _CMP_LT_OQ));
    Doubles settled = _mm256_and_pd(finite, _mm256_cmp_pd(M, N, _CMP_GT_OQ));
    __m128 h = settledFloats(_mm256_div_pd(top, d), 0x1p-49, settled);
    h = _mm_andnot_ps(_mm_cmpeq_ps(h, _mm_set1_ps(360.0f)), h);
    out[0] = h;
    if (model == Model::hsv) {
        settled = _mm256_and_pd(settled, _mm256_cmp_pd(M, splat(0.0), _CMP_GT_OQ));
        out[1] = settledFloats(_mm256_div_pd(d, M), 0x1p-51, settled);
        out[2] = _mm256_cvtpd_ps(M);
    } else if (model == Model::hwb) {
        settled = _mm256_and_pd(settled, _mm256_and_pd(_mm256_cmp_pd(M, splat(0x1p-29), _CMP_GE_OQ),
                                                       _mm256_cmp_pd(M, splat(2.0), _CMP_LT_OQ)));
        out[1] = _mm256_cvtpd_ps(N);
        out[2] = _mm256_cvtpd_ps(_mm256_sub_pd(splat(1.0), M));
    } else {
        const Doubles sum = _mm256_add_pd(M, N);
        const Doubles back = _mm256_sub_pd(sum, M);
        const Doubles error =
            _mm256_add_pd(_mm256_sub_pd(M, _mm256_sub_pd(sum, back)), _mm256_sub_pd(N, back));
        const Doubles bottom = pick(_mm256_cmp_pd(_mm256_sub_pd(sum, splat(1.0)), splat(0.0), _CMP_LE_OQ),
                                    sum, _mm256_sub_pd(splat(2.0), sum));
        settled = _mm256_and_pd(settled, _mm256_and_pd(_mm256_cmp_pd(error, splat(0.0), _CMP_EQ_OQ),
                                                       _mm256_cmp_pd(bottom, splat(0.0), _CMP_GT_OQ)));
        out[1] = settledFloats(_mm256_div_pd(d, bottom), 0x1p-50, settled);
        out[2] = _mm256_cvtpd_ps(_mm256_mul_pd(sum, splat(0.5)));
    }
    return _mm256_movemask_pd(settled);
}

#endif

// Where a hue puts one component on the models' piecewise-linear curve: the
// hue h reduced to r = fmod(h, 360), and the component's position p = r +
// offset, taken into [0, 360) by whole turns: p = r + shift.
struct Position {
    double r;
    double shift;
};

Position positionOf(double r, double offset) noexcept
{
    double shift = offset + (r < 0.0 ? 360.0 : 0.0);
    if (r >= 360.0 - shift)
        shift -= 360.0;
    return {r, shift};
}

// The curve of HSL and HWB at position p in degrees, 30 t: -30 up to 60 and
// from 300, 30 from 120 to 240, and between them p - 90 and 270 - p. Flat
// pieces give `flat` -1 or 1 and 0 else; the sloped ones the factor
// (p - 90 or 270 - p) as addends of r.
struct Slope {
    int flat;
    Factor rise;
};

Slope hslCurve(const Position& p) noexcept
{
    const double r = p.r;
    const double s = p.shift;
    if (r <= 60.0 - s || r >= 300.0 - s)
        return {-1, {}};
    if (r >= 120.0 - s && r <= 240.0 - s)
        return {1, {}};
    if (r < 120.0 - s)
        return {0, of(s - 90.0, r)};
    return {0, of(270.0 - s, -r)};
}

// The curve of HSV, 60 t: p up to 60, 60 from 60 to 180, 240 - p from 180
// to 240, 0 from 240; `flat` is 1 where t is 1 and -1 where it is 0.
Slope hsvCurve(const Position& p) noexcept
{
    const double r = p.r;
    const double s = p.shift;
    if (r >= 240.0 - s)
        return {-1, {}};
    if (r >= 60.0 - s && r <= 180.0 - s)
        return {1, {}};
    if (r < 60.0 - s)
        return {0, of(s, r)};
    return {0, of(240.0 - s, -r)};
}

// The decoded colour of three encoded components.
Triple decoded(const Triple& e) noexcept
{
    return {{rgbcolor::decodeSRGB(e.v[0]), rgbcolor::decodeSRGB(e.v[1]), rgbcolor::decodeSRGB(e.v[2])}};
}

// Each encoded component of HSL: l - s min(l, 1 - l) t, where t is 30 t / 30
// of hslCurve at offsets 0, 240 and 120 degrees.
Triple fromHslOf(const Triple& in) noexcept
{
    if (!finite(in))
        return {{nan, nan, nan}};
    const double h = in.v[0];
    const double s = in.v[1];
    const double l = in.v[2];
    const double r = std::fmod(h, 360.0);
    const bool lower = l <= 0.5;
    const double offsets[3] = {0.0, 240.0, 120.0};
    Triple e{};
    for (std::size_t i = 0; i < 3; ++i) {
        const Slope t = hslCurve(positionOf(r, offsets[i]));
        Polynomial p;
        double q = 1.0;
        if (t.flat != 0) {
            // l - flat s m, for m = l or 1 - l.
            if (lower)
                p.add(1.0, of(l), of(1.0, -t.flat * s));
            else
                p.add(1.0, of(l)).add(-t.flat, of(s), of(1.0, -l));
        } else {
            p.add(30.0, of(l)).add(-1.0, of(s), lower ? of(l) : of(1.0, -l), t.rise);
            q = 30.0;
        }
        e.v[i] = nearestOver(p, q);
    }
    return decoded(e);
}

// Each encoded component of HSV: v - v s t, t of hsvCurve at 300, 180 and 60.
Triple fromHsvOf(const Triple& in) noexcept
{
    if (!finite(in))
        return {{nan, nan, nan}};
    const double h = in.v[0];
    const double s = in.v[1];
    const double v = in.v[2];
    const double r = std::fmod(h, 360.0);
    const double offsets[3] = {300.0, 180.0, 60.0};
    Triple e{};
    for (std::size_t i = 0; i < 3; ++i) {
        const Slope t = hsvCurve(positionOf(r, offsets[i]));
        if (t.flat < 0) {
            e.v[i] = in.v[2];
        } else if (t.flat > 0) {
            e.v[i] = nearestOver(Polynomial().add(1.0, of(v), of(1.0, -s)), 1.0);
        } else {
            e.v[i] = nearestOver(Polynomial().add(60.0, of(v)).add(-1.0, of(v), of(s), t.rise), 60.0);
        }
    }
    return decoded(e);
}

// Each encoded component of HWB: w / (w + b) where w + b >= 1; else the
// component c of fully saturated HSL at lightness 1/2, (30 - 30 t) / 60,
// scaled: c (1 - w - b) + w.
Triple fromHwbOf(const Triple& in) noexcept
{
    if (!finite(in))
        return {{nan, nan, nan}};
    const double h = in.v[0];
    const double w = in.v[1];
    const double b = in.v[2];
    if (Polynomial().add(1.0, of(w, b, -1.0)).sign() >= 0) {
        const float grey = nearestRatio(Polynomial().add(1.0, of(w)), Polynomial().add(1.0, of(w, b)));
        return decoded({{grey, grey, grey}});
    }
    // 1 - w - b with the larger of w and b taken first, where 1 - it is
    // exact or the second step cannot cancel.
    const Factor rest = w >= b ? of(1.0, -w, -b) : of(1.0, -b, -w);
    const double r = std::fmod(h, 360.0);
    const double offsets[3] = {0.0, 240.0, 120.0};
    Triple e{};
    for (std::size_t i = 0; i < 3; ++i) {
        const Slope t = hslCurve(positionOf(r, offsets[i]));
        if (t.flat > 0) {
            e.v[i] = in.v[1];
        } else if (t.flat < 0) {
            e.v[i] = nearestOver(Polynomial().add(1.0, of(1.0, -b)), 1.0);
        } else {
            // 30 - 30 t, as addends of r.
            const Factor fall = of(30.0 - t.rise.a, -t.rise.b);
            e.v[i] = nearestOver(Polynomial().add(1.0, fall, rest).add(60.0, of(w)), 60.0);
        }
    }
    return decoded(e);
}

// The inverses' quick way: the encoded components of fromHslOf(),
// fromHsvOf() and fromHwbOf() in double, for finite inputs with a hue in [0,
// 360), where fmod() leaves it as it is; the pieces are chosen as there. A
// difference that may cancel takes a bound that grows with the
// cancellation: 2^-49 times the terms' magnitudes over the result's, which
// covers the terms' few roundings.

// The bound of a result `value` from terms of magnitude `terms`.
double cancelling(double terms, double value) noexcept
{
    return 0x1p-49 * (1.0 + terms / std::fabs(value));
}

bool quickInputs(const Triple& in) noexcept
{
    return finite(in) && in.v[0] >= 0.0f && in.v[0] < 360.0f;
}

bool quickFromHSV(const Triple& in, Triple& e) noexcept
{
    if (!quickInputs(in))
        return false;
    const double r = in.v[0];
    const double s = in.v[1];
    const double v = in.v[2];
    const double offsets[3] = {300.0, 180.0, 60.0};
    for (std::size_t i = 0; i < 3; ++i) {
        const Slope t = hsvCurve(positionOf(r, offsets[i]));
        if (t.flat < 0) {
            e.v[i] = in.v[2];
        } else if (t.flat > 0) {
            if (!settledFloat(v * (1.0 - s), 0x1p-51, e.v[i]))
                return false;
        } else {
            const double vs = v * s;
            const double top = 60.0 * v - vs * (t.rise.a + t.rise.b);
            const double terms =
                60.0 * std::fabs(v) + std::fabs(vs) * (std::fabs(t.rise.a) + std::fabs(t.rise.b));
            if (!settledFloat(top / 60.0, cancelling(terms, top), e.v[i]))
                return false;
        }
    }
    return true;
}

bool quickFromHSL(const Triple& in, Triple& e) noexcept
{
    if (!quickInputs(in))
        return false;
    const double r = in.v[0];
    const double s = in.v[1];
    const double l = in.v[2];
    const bool lower = l <= 0.5;
    const double m = lower ? l : 1.0 - l;
    const double offsets[3] = {0.0, 240.0, 120.0};
    for (std::size_t i = 0; i < 3; ++i) {
        const Slope t = hslCurve(positionOf(r, offsets[i]));
        double value = 0.0;
        double terms = 0.0;
        if (t.flat != 0) {
            value = l - t.flat * s * m;
            terms = std::fabs(l) + std::fabs(s * m);
        } else {
            const double sm = s * m;
            const double top = 30.0 * l - sm * (t.rise.a + t.rise.b);
            value = top / 30.0;
            terms =
                (30.0 * std::fabs(l) + std::fabs(sm) * (std::fabs(t.rise.a) + std::fabs(t.rise.b))) / 30.0;
        }
        if (!settledFloat(value, cancelling(terms, value), e.v[i]))
            return false;
    }
    return true;
}

bool quickFromHWB(const Triple& in, Triple& e) noexcept
{
    if (!quickInputs(in))
        return false;
    const double r = in.v[0];
    const double w = in.v[1];
    const double b = in.v[2];
    // Greys where w + b >= 1, decided where w + b is exact.
    const double sum = w + b;
    const double back = sum - w;
    if ((w - (sum - back)) + (b - back) != 0.0 || sum - 1.0 >= 0.0)
        return false;
    const double rest = w >= b ? (1.0 - w) - b : (1.0 - b) - w;
    const double offsets[3] = {0.0, 240.0, 120.0};
    for (std::size_t i = 0; i < 3; ++i) {
        const Slope t = hslCurve(positionOf(r, offsets[i]));
        double value = 0.0;
        double terms = 0.0;
        if (t.flat > 0) {
            e.v[i] = in.v[1];
            continue;
        }
        if (t.flat < 0) {
            value = 1.0 - b;
            terms = 1.0 + std::fabs(b);
        } else {
            const double fall = (30.0 - t.rise.a) - t.rise.b;
            value = (fall * rest + 60.0 * w) / 60.0;
            terms = (std::fabs(fall * rest) + 60.0 * std::fabs(w)) / 60.0;
        }
        if (!settledFloat(value, cancelling(terms, value), e.v[i]))
            return false;
    }
    return true;
}

#if RGBCOLOR_AVX2 && !RGBCOLOR_X87

// The inverses' quick way on AVX2 and FMA, four colours at a time, with the
// bounds of the one-colour quick way as absolute errors, and the pieces
// chosen by masks.

// The float nearest to each y where [y - error, y + error] settles it, an
// exact 0 as +0; the lanes that do not settle cleared from `settled`.
RGBCOLOR_INLINE_AVX2 __m128 settledWithin(Doubles y, Doubles error, Doubles& settled) noexcept
{
    const __m128 lo = _mm256_cvtpd_ps(_mm256_sub_pd(y, error));
    const __m128 hi = _mm256_cvtpd_ps(_mm256_add_pd(y, error));
    settled = _mm256_and_pd(settled, _mm256_cvtps_pd(_mm_castsi128_ps(
                                         _mm_cmpeq_epi32(_mm_castps_si128(lo), _mm_castps_si128(hi)))));
    // +0 where y is 0: lo's bits cleared.
    return _mm_andnot_ps(_mm256_cvtpd_ps(_mm256_cmp_pd(y, splat(0.0), _CMP_EQ_OQ)), lo);
}

RGBCOLOR_INLINE_AVX2 Doubles magnitude(Doubles x) noexcept
{
    return _mm256_andnot_pd(splat(-0.0), x);
}

// A component's piece of the models' curves at hue r in [0, 360): `down`
// where it is flat at -1 (HSV's 0), `up` where flat at 1, and elsewhere the
// rise a + b, as hsvCurve() and hslCurve() choose them.
struct Pieces {
    Doubles down;
    Doubles up;
    Doubles a;
    Doubles b;
};

template <Model model>
RGBCOLOR_INLINE_AVX2 Pieces piecesOf(Doubles r, double offset) noexcept
{
    const Doubles shift = _mm256_sub_pd(
        splat(offset), _mm256_and_pd(_mm256_cmp_pd(r, splat(360.0 - offset), _CMP_GE_OQ), splat(360.0)));
    Pieces p{};
    if (model == Model::hsv) {
        const Doubles end60 = _mm256_sub_pd(splat(60.0), shift);
        p.down = _mm256_cmp_pd(r, _mm256_sub_pd(splat(240.0), shift), _CMP_GE_OQ);
        p.up = _mm256_and_pd(_mm256_cmp_pd(r, end60, _CMP_GE_OQ),
                             _mm256_cmp_pd(r, _mm256_sub_pd(splat(180.0), shift), _CMP_LE_OQ));
        const Doubles rising = _mm256_cmp_pd(r, end60, _CMP_LT_OQ);
        p.a = pick(rising, shift, _mm256_sub_pd(splat(240.0), shift));
        p.b = pick(rising, r, _mm256_sub_pd(splat(0.0), r));
    } else {
        const Doubles end120 = _mm256_sub_pd(splat(120.0), shift);
        p.down = _mm256_or_pd(_mm256_cmp_pd(r, _mm256_sub_pd(splat(60.0), shift), _CMP_LE_OQ),
                              _mm256_cmp_pd(r, _mm256_sub_pd(splat(300.0), shift), _CMP_GE_OQ));
        p.up = _mm256_and_pd(_mm256_cmp_pd(r, end120, _CMP_GE_OQ),
                             _mm256_cmp_pd(r, _mm256_sub_pd(splat(240.0), shift), _CMP_LE_OQ));
        const Doubles rising = _mm256_cmp_pd(r, end120, _CMP_LT_OQ);
        p.a = pick(rising, _mm256_sub_pd(shift, splat(90.0)), _mm256_sub_pd(splat(270.0), shift));
        p.b = pick(rising, r, _mm256_sub_pd(splat(0.0), r));
    }
    p.up = _mm256_andnot_pd(p.down, p.up);
    return p;
}

// quickFromHSL(), quickFromHSV() or quickFromHWB() of four colours, planes
// of their three coordinates, into planes of encoded components; the lanes
// that settle as bits.
template <Model model>
RGBCOLOR_INLINE_AVX2 int quickFromBlock(Doubles r, Doubles x, Doubles y, __m128 (&out)[3]) noexcept
{
    Doubles settled = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(r, splat(0.0), _CMP_GE_OQ), _mm256_cmp_pd(r, splat(360.0), _CMP_LT_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(magnitude(x), splat(HUGE_VAL), _CMP_LT_OQ),
                      _mm256_cmp_pd(magnitude(y), splat(HUGE_VAL), _CMP_LT_OQ)));
    const double offsets[3] = {model == Model::hsv ? 300.0 : 0.0, model == Model::hsv ? 180.0 : 240.0,
                               model == Model::hsv ? 60.0 : 120.0};
    const Doubles e = splat(0x1p-49);
    if (model == Model::hsv) {
        // x = s, y = v.
        const Doubles vs = _mm256_mul_pd(y, x);
        const Doubles up = _mm256_mul_pd(y, _mm256_sub_pd(splat(1.0), x));
        for (int i = 0; i < 3; ++i) {
            const Pieces p = piecesOf<model>(r, offsets[i]);
            const Doubles rise = _mm256_add_pd(p.a, p.b);
            const Doubles top = _mm256_fnmadd_pd(vs, rise, _mm256_mul_pd(splat(60.0), y));
            const Doubles terms =
                _mm256_fmadd_pd(magnitude(vs), _mm256_add_pd(magnitude(p.a), magnitude(p.b)),
                                _mm256_mul_pd(splat(60.0), magnitude(y)));
            Doubles value = _mm256_div_pd(top, splat(60.0));
            Doubles error =
                _mm256_mul_pd(_mm256_mul_pd(e, _mm256_add_pd(magnitude(top), terms)), splat(1.0 / 60.0));
            value = pick(p.up, up, pick(p.down, y, value));
            error = pick(p.up, _mm256_mul_pd(splat(0x1p-51), magnitude(up)), pick(p.down, splat(0.0), error));
            out[i] = settledWithin(value, error, settled);
        }
    } else if (model == Model::hsl) {
        // x = s, y = l.
        const Doubles lower = _mm256_cmp_pd(y, splat(0.5), _CMP_LE_OQ);
        const Doubles m = pick(lower, y, _mm256_sub_pd(splat(1.0), y));
        const Doubles sm = _mm256_mul_pd(x, m);
        for (int i = 0; i < 3; ++i) {
            const Pieces p = piecesOf<model>(r, offsets[i]);
            const Doubles flat = pick(p.up, splat(1.0), splat(-1.0));
            const Doubles flatValue = _mm256_fnmadd_pd(flat, sm, y);
            const Doubles flatTerms = _mm256_add_pd(magnitude(y), magnitude(sm));
            const Doubles rise = _mm256_add_pd(p.a, p.b);
            const Doubles top = _mm256_fnmadd_pd(sm, rise, _mm256_mul_pd(splat(30.0), y));
            const Doubles slopeValue = _mm256_div_pd(top, splat(30.0));
            const Doubles slopeTerms =
                _mm256_mul_pd(_mm256_fmadd_pd(magnitude(sm), _mm256_add_pd(magnitude(p.a), magnitude(p.b)),
                                              _mm256_mul_pd(splat(30.0), magnitude(y))),
                              splat(1.0 / 30.0));
            const Doubles flatLanes = _mm256_or_pd(p.up, p.down);
            const Doubles value = pick(flatLanes, flatValue, slopeValue);
            const Doubles terms = pick(flatLanes, flatTerms, slopeTerms);
            out[i] = settledWithin(value, _mm256_mul_pd(e, _mm256_add_pd(magnitude(value), terms)), settled);
        }
    } else {
        // x = w, y = b: greys where w + b >= 1, decided where the sum is exact.
        const Doubles sum = _mm256_add_pd(x, y);
        const Doubles back = _mm256_sub_pd(sum, x);
        const Doubles error =
            _mm256_add_pd(_mm256_sub_pd(x, _mm256_sub_pd(sum, back)), _mm256_sub_pd(y, back));
        settled = _mm256_and_pd(
            settled, _mm256_and_pd(_mm256_cmp_pd(error, splat(0.0), _CMP_EQ_OQ),
                                   _mm256_cmp_pd(_mm256_sub_pd(sum, splat(1.0)), splat(0.0), _CMP_LT_OQ)));
        const Doubles rest =
            pick(_mm256_cmp_pd(x, y, _CMP_GE_OQ), _mm256_sub_pd(_mm256_sub_pd(splat(1.0), x), y),
                 _mm256_sub_pd(_mm256_sub_pd(splat(1.0), y), x));
        const Doubles down = _mm256_sub_pd(splat(1.0), y);
        const Doubles downTerms = _mm256_add_pd(splat(1.0), magnitude(y));
        for (int i = 0; i < 3; ++i) {
            const Pieces p = piecesOf<model>(r, offsets[i]);
            const Doubles fall = _mm256_sub_pd(_mm256_sub_pd(splat(30.0), p.a), p.b);
            const Doubles product = _mm256_mul_pd(fall, rest);
            const Doubles slopeValue = _mm256_div_pd(_mm256_fmadd_pd(splat(60.0), x, product), splat(60.0));
            const Doubles slopeTerms = _mm256_mul_pd(
                _mm256_fmadd_pd(splat(60.0), magnitude(x), magnitude(product)), splat(1.0 / 60.0));
            Doubles value = pick(p.down, down, slopeValue);
            Doubles terms = pick(p.down, downTerms, slopeTerms);
            Doubles bound = _mm256_mul_pd(e, _mm256_add_pd(magnitude(value), terms));
            value = pick(p.up, x, value);
            bound = pick(p.up, splat(0.0), bound);
            out[i] = settledWithin(value, bound, settled);
        }
    }
    return _mm256_movemask_pd(settled);
}

// The colours of three floats at `from` in blocks of eight, four at a time
// through quickBlock() (`inverse` false: encoded linear colours to the
// model) or quickFromBlock() (true: the model's to encoded components),
// into `to`, three floats a colour; the colours that do not settle as bits
// of `left`, eight a block.
template <Model model, bool inverse>
RGBCOLOR_TARGET_AVX2 void quickBlocks(const float* from, std::size_t blocks, float* to,
                                      unsigned char* left) noexcept
{
    for (std::size_t i = 0; i < blocks; ++i) {
        __m256 v[3];
        __m256 p[3];
        rgbcolor::detail::loadEight(from + 24 * i, v);
        rgbcolor::detail::toPlanes(v, p);
        __m128 halves[2][3];
        int settled[2] = {0, 0};
        for (int h = 0; h < 2; ++h) {
            Doubles planes[3];
            for (int c = 0; c < 3; ++c)
                planes[c] =
                    _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(p[c]) : _mm256_extractf128_ps(p[c], 1));
            if (inverse)
                settled[h] = quickFromBlock<model>(planes[0], planes[1], planes[2], halves[h]);
            else
                settled[h] = quickBlock<model>(planes[0], planes[1], planes[2], halves[h]);
        }
        __m256 q[3];
        for (int c = 0; c < 3; ++c)
            q[c] = _mm256_insertf128_ps(_mm256_castps128_ps256(halves[0][c]), halves[1][c], 1);
        rgbcolor::detail::storeEight(q, to + 24 * i);
        left[i] = static_cast<unsigned char>(~(settled[0] | settled[1] << 4));
    }
}

#endif

// The row of a model from linear colours: the components encoded in rows,
// then the quick way on each colour, or `one` where it does not settle. The
// chunk's colours are copied first, so that `out` may be `in`.
template <Model model, class Out>
void modelRow(const rgbcolor::RGBColor* in, std::size_t count, Out* out,
              bool (*quick)(const Triple&, Triple&), Out (*one)(const rgbcolor::RGBColor&) noexcept) noexcept
{
#if RGBCOLOR_X87
    static_cast<void>(quick);
    rgbcolor::detail::eachOf(in, count, out, one);
#else
    const rgbcolor::detail::GradualUnderflow mode;
    constexpr std::size_t chunk = 256;
    rgbcolor::RGBColor linear[chunk];
    float encoded[3 * chunk];
    for (std::size_t i = 0; i < count; i += chunk) {
        const std::size_t n = std::min(chunk, count - i);
        std::copy(in + i, in + i + n, linear);
        rgbcolor::encodeSRGB(rgbcolor::detail::componentsOf(linear), 3 * n, encoded);
        std::size_t first = 0;
#if RGBCOLOR_AVX2
        if (rgbcolor::detail::hasAVX2()) {
            unsigned char left[chunk / 8];
            quickBlocks<model, false>(encoded, n / 8, rgbcolor::detail::componentsOf(out + i), left);
            for (std::size_t j = 0; j < n / 8 * 8; ++j)
                if ((left[j / 8] >> (j % 8) & 1) != 0)
                    out[i + j] = one(linear[j]);
            first = n / 8 * 8;
        }
#endif
        for (std::size_t j = first; j < n; ++j) {
            const Triple e{{encoded[3 * j], encoded[3 * j + 1], encoded[3 * j + 2]}};
            Triple t{};
            out[i + j] = quick(e, t) ? Out{t.v[0], t.v[1], t.v[2]} : one(linear[j]);
        }
    }
#endif
}

// The row of linear colours from a model's: `quick` of each colour, the
// encoded components decoded in a row, and `one` for the colours that do
// not settle. The chunk's inputs are copied first, so that `out` may be
// `in`.
template <Model model, class In>
void fromModelRow(const In* in, std::size_t count, rgbcolor::RGBColor* out,
                  bool (*quick)(const Triple&, Triple&),
                  rgbcolor::RGBColor (*one)(const In&) noexcept) noexcept
{
#if RGBCOLOR_X87
    static_cast<void>(quick);
    rgbcolor::detail::eachOf(in, count, out, one);
#else
    const rgbcolor::detail::GradualUnderflow mode;
    constexpr std::size_t chunk = 256;
    In held[chunk];
    float encoded[3 * chunk];
    bool settled[chunk];
    for (std::size_t i = 0; i < count; i += chunk) {
        const std::size_t n = std::min(chunk, count - i);
        std::copy(in + i, in + i + n, held);
        std::size_t first = 0;
#if RGBCOLOR_AVX2
        if (rgbcolor::detail::hasAVX2()) {
            unsigned char left[chunk / 8];
            quickBlocks<model, true>(rgbcolor::detail::componentsOf(held), n / 8, encoded, left);
            for (std::size_t j = 0; j < n / 8 * 8; ++j)
                settled[j] = (left[j / 8] >> (j % 8) & 1) == 0;
            first = n / 8 * 8;
        }
#endif
        for (std::size_t j = first; j < n; ++j) {
            const float* c = rgbcolor::detail::componentsOf(held + j);
            Triple e{{0.0f, 0.0f, 0.0f}};
            settled[j] = quick(Triple{{c[0], c[1], c[2]}}, e);
            std::copy(e.v, e.v + 3, encoded + 3 * j);
        }
        rgbcolor::decodeSRGB(encoded, 3 * n, rgbcolor::detail::componentsOf(out + i));
        for (std::size_t j = 0; j < n; ++j)
            if (!settled[j])
                out[i + j] = one(held[j]);
    }
#endif
}

Triple encodedOf(const rgbcolor::RGBColor& linear) noexcept
{
    return {{rgbcolor::encodeSRGB(linear.r), rgbcolor::encodeSRGB(linear.g), rgbcolor::encodeSRGB(linear.b)}};
}

template <class F>
Triple fromLinear(const rgbcolor::RGBColor& linear, F f) noexcept
{
    return unflushed(encodedOf(linear), f);
}

rgbcolor::RGBColor asColor(const Triple& t) noexcept
{
    return {t.v[0], t.v[1], t.v[2]};
}

} // namespace

rgbcolor::HSL rgbcolor::toHSL(const RGBColor& linear) noexcept
{
    const Triple t = fromLinear(linear, hslOf);
    return {t.v[0], t.v[1], t.v[2]};
}

rgbcolor::RGBColor rgbcolor::fromHSL(const HSL& hsl) noexcept
{
    return asColor(unflushed(Triple{{hsl.h, hsl.s, hsl.l}}, fromHslOf));
}

rgbcolor::HSV rgbcolor::toHSV(const RGBColor& linear) noexcept
{
    const Triple t = fromLinear(linear, hsvOf);
    return {t.v[0], t.v[1], t.v[2]};
}

rgbcolor::RGBColor rgbcolor::fromHSV(const HSV& hsv) noexcept
{
    return asColor(unflushed(Triple{{hsv.h, hsv.s, hsv.v}}, fromHsvOf));
}

rgbcolor::HWB rgbcolor::toHWB(const RGBColor& linear) noexcept
{
    const Triple t = fromLinear(linear, hwbOf);
    return {t.v[0], t.v[1], t.v[2]};
}

rgbcolor::RGBColor rgbcolor::fromHWB(const HWB& hwb) noexcept
{
    return asColor(unflushed(Triple{{hwb.h, hwb.w, hwb.b}}, fromHwbOf));
}

void rgbcolor::toHSL(const RGBColor* in, std::size_t count, HSL* out) noexcept
{
    modelRow<Model::hsl>(in, count, out, quickHSL, toHSL);
}

void rgbcolor::fromHSL(const HSL* in, std::size_t count, RGBColor* out) noexcept
{
    fromModelRow<Model::hsl>(in, count, out, quickFromHSL, fromHSL);
}

void rgbcolor::toHSV(const RGBColor* in, std::size_t count, HSV* out) noexcept
{
    modelRow<Model::hsv>(in, count, out, quickHSV, toHSV);
}

void rgbcolor::fromHSV(const HSV* in, std::size_t count, RGBColor* out) noexcept
{
    fromModelRow<Model::hsv>(in, count, out, quickFromHSV, fromHSV);
}

void rgbcolor::toHWB(const RGBColor* in, std::size_t count, HWB* out) noexcept
{
    modelRow<Model::hwb>(in, count, out, quickHWB, toHWB);
}

void rgbcolor::fromHWB(const HWB* in, std::size_t count, RGBColor* out) noexcept
{
    fromModelRow<Model::hwb>(in, count, out, quickFromHWB, fromHWB);
}
