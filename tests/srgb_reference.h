// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_TESTS_SRGB_REFERENCE_H
#define RGBCOLOR_TESTS_SRGB_REFERENCE_H

// An independent reference for the sRGB functions: the transfer curves in
// real arithmetic with MPFR, and a quick double-precision evaluation that
// hands every input it cannot settle to MPFR. It shares no code and no table
// with the library.
//
// The curves, with the standard's decimal constants:
//   encode e(x) = 12.92 x for x <= 0.0031308, else 1.055 x^(1/2.4) - 0.055
//   decode d(v) = v / 12.92 for v <= 0.04045, else ((v + 0.055) / 1.055)^2.4
#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace reference {

/// MPFR's working precision, far beyond any rounding question a float asks.
constexpr mpfr_prec_t precision = 320;

/// An MPFR number that frees itself.
class Real
{
public:
    explicit Real(mpfr_prec_t bits = precision)
    {
        mpfr_init2(value, bits);
    }
    Real(const Real&) = delete;
    Real& operator=(const Real&) = delete;
    ~Real()
    {
        mpfr_clear(value);
    }
    mpfr_ptr get()
    {
        return value;
    }

private:
    mpfr_t value;
};

/// The float that `round(r)` makes of a 24-bit r, which MPFR rounds once
/// into a float's precision and exponent range, subnormals included, ties to
/// even; `round` gives MPFR's ternary value.
template <class Round>
float roundedToFloat(Round round)
{
    const mpfr_exp_t emin = mpfr_get_emin();
    const mpfr_exp_t emax = mpfr_get_emax();
    mpfr_set_emin(-148);
    mpfr_set_emax(128);
    Real r(24);
    const int inexact = round(r.get());
    mpfr_subnormalize(r.get(), inexact, MPFR_RNDN);
    const float f = mpfr_get_flt(r.get(), MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return f;
}

/// A real result and its float: the float nearest, and the real
/// value's distance, relative to itself, from the nearer midpoint.
struct Rounded {
    float value;
    double distance;
};

inline Rounded roundedOf(mpfr_srcptr y)
{
    // Outside float's exponent range, which roundedToFloat() narrows MPFR's
    // to: below 2^-149 a zero or the smallest subnormal, from 2^128 an
    // infinity.
    if (!mpfr_zero_p(y) && mpfr_get_exp(y) < -148) {
        Real magnitude(300);
        mpfr_abs(magnitude.get(), y, MPFR_RNDN);
        const float tiny = mpfr_cmp_ui_2exp(magnitude.get(), 1, -150) > 0 ? 0x1p-149f : 0.0f;
        return {mpfr_sgn(y) < 0 ? -tiny : tiny, 1.0};
    }
    if (!mpfr_zero_p(y) && mpfr_get_exp(y) > 128)
        return {mpfr_sgn(y) < 0 ? -std::numeric_limits<float>::infinity()
                                : std::numeric_limits<float>::infinity(),
                1.0};
    const float f = reference::roundedToFloat([y](mpfr_ptr r) { return mpfr_set(r, y, MPFR_RNDN); });
    if (mpfr_zero_p(y) || !std::isfinite(f) || f == 0.0f)
        return {f, 1.0};
    // The midpoints beside f and the nearer one's distance from y.
    Real m(300);
    Real d(300);
    double least = 1.0;
    for (const float side : {std::nextafter(f, std::numeric_limits<float>::infinity()),
                             std::nextafter(f, -std::numeric_limits<float>::infinity())}) {
        if (!std::isfinite(side))
            continue;
        mpfr_set_flt(m.get(), f, MPFR_RNDN);
        mpfr_add_d(m.get(), m.get(), side, MPFR_RNDN);
        mpfr_div_2ui(m.get(), m.get(), 1, MPFR_RNDN);
        mpfr_sub(d.get(), y, m.get(), MPFR_RNDN);
        mpfr_div(d.get(), d.get(), y, MPFR_RNDN);
        least = std::min(least, std::fabs(mpfr_get_d(d.get(), MPFR_RNDN)));
    }
    return {f, least};
}

/// The float nearest to the exact rational `num / den`.
inline float nearestQuotient(mpfr_srcptr num, unsigned long den)
{
    return roundedToFloat([num, den](mpfr_ptr q) { return mpfr_div_ui(q, num, den, MPFR_RNDN); });
}

/// Whether `y`, a value within a relative 2^-300 of the real result, settles
/// the float nearest to the real result, and that float.
inline bool settled(mpfr_ptr y, float& out)
{
    Real lo;
    Real hi;
    mpfr_mul_d(lo.get(), y, 1.0 - 0x1p-300, MPFR_RNDD);
    mpfr_mul_d(hi.get(), y, 1.0 + 0x1p-300, MPFR_RNDU);
    const float a = mpfr_get_flt(lo.get(), MPFR_RNDN);
    const float b = mpfr_get_flt(hi.get(), MPFR_RNDN);
    std::uint32_t ua;
    std::uint32_t ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    out = a;
    return ua == ub;
}

/// Whether x * ten <= num, exactly.
inline bool atMostExactly(float x, unsigned long num, unsigned long ten)
{
    Real scaled;
    mpfr_set_flt(scaled.get(), x, MPFR_RNDN);
    mpfr_mul_ui(scaled.get(), scaled.get(), ten, MPFR_RNDN); // exact at this precision
    return mpfr_cmp_ui(scaled.get(), num) <= 0;
}

/// The largest float at or below num / ten, found with MPFR.
inline float largestAtMost(unsigned long num, unsigned long ten)
{
    float f = static_cast<float>(static_cast<double>(num) / static_cast<double>(ten));
    while (!atMostExactly(f, num, ten))
        f = std::nextafter(f, 0.0f);
    while (atMostExactly(std::nextafter(f, 1.0f), num, ten))
        f = std::nextafter(f, 1.0f);
    return f;
}

/// Where the curves leave their linear segments: x <= 0.0031308 and v <= 0.04045.
inline const float encodeLinearEnd = largestAtMost(31308, 10000000);
inline const float decodeLinearEnd = largestAtMost(4045, 100000);

/// e(x) for a positive float x in the curve's power segment, to `precision` bits.
inline void encodedPower(mpfr_ptr y, mpfr_srcptr x)
{
    Real p;
    mpfr_set_ui(p.get(), 5, MPFR_RNDN);
    mpfr_div_ui(p.get(), p.get(), 12, MPFR_RNDN);
    mpfr_pow(y, x, p.get(), MPFR_RNDN);
    mpfr_mul_ui(y, y, 1055, MPFR_RNDN);
    mpfr_sub_ui(y, y, 55, MPFR_RNDN);
    mpfr_div_ui(y, y, 1000, MPFR_RNDN);
}

/// d(v) in the power segment, for v = num / den, to `precision` bits.
inline void decodedPower(mpfr_ptr y, mpfr_srcptr v)
{
    Real p;
    mpfr_set_ui(p.get(), 12, MPFR_RNDN);
    mpfr_div_ui(p.get(), p.get(), 5, MPFR_RNDN);
    mpfr_mul_ui(y, v, 1000, MPFR_RNDN);
    mpfr_add_ui(y, y, 55, MPFR_RNDN);
    mpfr_div_ui(y, y, 1055, MPFR_RNDN);
    mpfr_pow(y, y, p.get(), MPFR_RNDN);
}

/// The smallest relative distance, as log2, between a real result that MPFR
/// settled and the boundary it was compared with, in this thread.
inline thread_local double closest = 0.0;

/// Notes `distance`, relative to `value`, as a candidate for `closest`.
inline void noteDistance(mpfr_srcptr distance, mpfr_srcptr value)
{
    if (mpfr_zero_p(value) || mpfr_inf_p(value))
        return;
    Real q(64);
    mpfr_div(q.get(), distance, value, MPFR_RNDN);
    mpfr_abs(q.get(), q.get(), MPFR_RNDN);
    if (mpfr_zero_p(q.get())) {
        closest = -std::numeric_limits<double>::infinity();
        return;
    }
    long e = 0;
    const double m = mpfr_get_d_2exp(&e, q.get(), MPFR_RNDN);
    closest = std::min(closest, std::log2(m) + static_cast<double>(e));
}

/// The float nearest to the real `y`, which is within 2^-300 of itself,
/// and the distance from y to the nearer midpoint around that float noted.
inline float settledNoting(mpfr_ptr y, float& out)
{
    if (!settled(y, out))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::isinf(out) || out == 0.0f)
        return out;
    Real mid;
    Real gap;
    Real best;
    mpfr_set_inf(best.get(), 1);
    for (const float other :
         {std::nextafter(out, 0.0f), std::nextafter(out, std::numeric_limits<float>::infinity())}) {
        if (std::isinf(other))
            continue;
        mpfr_set_flt(mid.get(), out, MPFR_RNDN);
        Real o;
        mpfr_set_flt(o.get(), other, MPFR_RNDN);
        mpfr_add(mid.get(), mid.get(), o.get(), MPFR_RNDN);
        mpfr_div_2ui(mid.get(), mid.get(), 1, MPFR_RNDN); // exact
        mpfr_sub(gap.get(), y, mid.get(), MPFR_RNDN);
        mpfr_abs(gap.get(), gap.get(), MPFR_RNDN);
        mpfr_min(best.get(), best.get(), gap.get(), MPFR_RNDN);
    }
    noteDistance(best.get(), y);
    return out;
}

/// How many inputs the double evaluation could not settle; MPFR settled them.
inline thread_local std::uint64_t mpfrCalls = 0;

/// The float nearest to a real result of which `y` is within a relative
/// `bound`, where both ends of that bracket round to one float; otherwise
/// `exact()`, a float that MPFR settles. Most inputs are settled by the
/// bracket, at a tenth of MPFR's cost.
template <class Exact>
float bracketedOr(double y, double bound, Exact exact)
{
    const float a = static_cast<float>(y * (1.0 - bound));
    const float b = static_cast<float>(y * (1.0 + bound));
    if (a == b)
        return a;
    ++mpfrCalls;
    return exact();
}

/// The float nearest to `y`, the double evaluation of a result whose relative
/// error is below `bound`; MPFR's `exact`, which sets the real result to
/// within 2^-300 of itself, decides when that is not enough.
template <class Exact>
float nearest(double y, double bound, Exact exact)
{
    return bracketedOr(y, bound, [&exact] {
        Real r;
        exact(r.get());
        float out = 0.0f;
        return settledNoting(r.get(), out); // NaN if unsettled, never seen: a test fails on it
    });
}

/// e(x) rounded to the nearest float, for x a positive finite float. The
/// double evaluation's error: 2^-55 in 5/12 times |ln x| <= 89, pow's last
/// bit, four more roundings, and the subtraction, which at most multiplies
/// the error by 2.4. Below 2^-46.9 in all; the bound leaves a factor 4.
inline float encode(float x)
{
    if (x <= encodeLinearEnd) {
        // 1292 x is exact in double and the quotient is rounded once.
        return bracketedOr(static_cast<double>(x) * 1292.0 / 100.0, 0x1p-50, [x] {
            Real n;
            mpfr_set_flt(n.get(), x, MPFR_RNDN);
            mpfr_mul_ui(n.get(), n.get(), 1292, MPFR_RNDN); // exact
            return nearestQuotient(n.get(), 100);
        });
    }
    const double y = (1055.0 * std::pow(static_cast<double>(x), 5.0 / 12.0) - 55.0) / 1000.0;
    return nearest(y, 0x1p-45, [x](mpfr_ptr r) {
        Real xr;
        mpfr_set_flt(xr.get(), x, MPFR_RNDN);
        encodedPower(r, xr.get());
    });
}

/// d(v) rounded to the nearest float, for v a positive finite float. The
/// double evaluation's error: 2^-53.3 in 2.4 times |ln base| <= 89, the
/// base's two roundings times 2.4, and pow's last bit: below 2^-46.6; the
/// bound leaves a factor 3.
inline float decode(float v)
{
    if (v <= decodeLinearEnd) {
        return bracketedOr(static_cast<double>(v) * 100.0 / 1292.0, 0x1p-50, [v] {
            Real n;
            mpfr_set_flt(n.get(), v, MPFR_RNDN);
            mpfr_mul_ui(n.get(), n.get(), 100, MPFR_RNDN); // exact
            return nearestQuotient(n.get(), 1292);
        });
    }
    const double y = std::pow((1000.0 * static_cast<double>(v) + 55.0) / 1055.0, 2.4);
    return nearest(y, 0x1p-45, [v](mpfr_ptr r) {
        Real vr;
        mpfr_set_flt(vr.get(), v, MPFR_RNDN);
        decodedPower(r, vr.get());
    });
}

/// x^(num/den) for a positive finite float x, rounded to the nearest float,
/// subnormals included: x^num is exact at MPFR's precision, and its den-th
/// root is rounded once to it. The double evaluation with pow is within
/// 2^-46 of the real power wherever the result is neither 0 nor infinite:
/// the exponent's rounding moves it by |ln x| 2^-53 times the exponent, and
/// pow adds its last bit.
inline float power(float x, unsigned long num, unsigned long den)
{
    const double y = std::pow(static_cast<double>(x), static_cast<double>(num) / static_cast<double>(den));
    return nearest(y, 0x1p-45, [x, num, den](mpfr_ptr r) {
        Real xr;
        mpfr_set_flt(xr.get(), x, MPFR_RNDN);
        mpfr_pow_ui(r, xr.get(), num, MPFR_RNDN); // exact up to 13 times 24 bits, 2^-320 beyond
        mpfr_rootn_ui(r, r, den, MPFR_RNDN);
    });
}

/// x 2^k rounded once into a float.
inline float timesPowerOfTwo(float x, long k)
{
    return roundedToFloat([x, k](mpfr_ptr r) {
        mpfr_set_flt(r, x, MPFR_RNDN);
        return mpfr_mul_2si(r, r, k, MPFR_RNDN);
    });
}

/// A curve of codes: sRGB or BT.1886.
enum class Curve { sRGB, BT1886, ProPhoto };

/// An exact integer that frees itself.
class Integer
{
public:
    explicit Integer(unsigned long v = 0)
    {
        mpz_init_set_ui(value, v);
    }
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;
    ~Integer()
    {
        mpz_clear(value);
    }
    mpz_ptr get()
    {
        return value;
    }

private:
    mpz_t value;
};

/// Whether the curve at a positive float x reaches (2m + 1) / (2S) exactly:
/// both sides of the curve's definition cleared of their fractions, with x
/// = M 2^E as integers and a power of two, in GMP's integers. sRGB's linear
/// segment is x <= 31308 / 10^7, compared exactly too.
inline bool reachesHalfCode(Curve curve, float x, unsigned long m, unsigned long s)
{
    int e = 0;
    const double fraction = std::frexp(static_cast<double>(x), &e);
    const auto mantissa = static_cast<unsigned long>(std::ldexp(fraction, 24));
    e -= 24; // x = mantissa 2^e
    Integer left(mantissa);
    Integer right(1);
    const auto shifted = [&](mpz_ptr a, mpz_ptr b, long power) {
        if (power >= 0)
            mpz_mul_2exp(a, a, static_cast<mp_bitcnt_t>(power));
        else
            mpz_mul_2exp(b, b, static_cast<mp_bitcnt_t>(-power));
    };
    Integer h(2 * m + 1);
    Integer twoS(2 * s);
    if (curve == Curve::sRGB) {
        // x <= 31308 / 10^7: mantissa 2^e 10^7 <= 31308.
        Integer a(mantissa);
        mpz_mul_ui(a.get(), a.get(), 10000000ul);
        Integer b(31308);
        shifted(a.get(), b.get(), e);
        if (mpz_cmp(a.get(), b.get()) <= 0) {
            // 1292 x 2S >= 100 h.
            mpz_mul_ui(left.get(), left.get(), 1292ul * 2 * s);
            mpz_mul_ui(right.get(), h.get(), 100);
            shifted(left.get(), right.get(), e);
            return mpz_cmp(left.get(), right.get()) >= 0;
        }
        // 1055^12 x^5 (2S)^12 >= (1000 h + 110 S)^12.
        mpz_pow_ui(left.get(), left.get(), 5);
        Integer k(1055);
        mpz_pow_ui(k.get(), k.get(), 12);
        mpz_mul(left.get(), left.get(), k.get());
        mpz_pow_ui(twoS.get(), twoS.get(), 12);
        mpz_mul(left.get(), left.get(), twoS.get());
        mpz_mul_ui(right.get(), h.get(), 1000);
        mpz_add_ui(right.get(), right.get(), 110 * s);
        mpz_pow_ui(right.get(), right.get(), 12);
        shifted(left.get(), right.get(), 5L * e);
        return mpz_cmp(left.get(), right.get()) >= 0;
    }
    // ProPhoto's foot, x < 2^-9: 16 x 2S >= h.
    if (curve == Curve::ProPhoto && x < 0x1p-9f) {
        mpz_mul_ui(left.get(), left.get(), 16ul * 2 * s);
        mpz_set(right.get(), h.get());
        shifted(left.get(), right.get(), e);
        return mpz_cmp(left.get(), right.get()) >= 0;
    }
    // x^5 (2S)^12 >= h^12, or ProPhoto's x^5 (2S)^9 >= h^9.
    const unsigned long n = curve == Curve::ProPhoto ? 9 : 12;
    mpz_pow_ui(left.get(), left.get(), 5);
    mpz_pow_ui(twoS.get(), twoS.get(), n);
    mpz_mul(left.get(), left.get(), twoS.get());
    mpz_pow_ui(right.get(), h.get(), n);
    shifted(left.get(), right.get(), 5L * e);
    return mpz_cmp(left.get(), right.get()) >= 0;
}

/// The smallest float x in (0, 1) where the curve reaches (2m + 1) / (2S),
/// so that the code S e + O steps from m + O to m + 1 + O there: from the
/// inverse in double, then float by float as the exact comparison says.
inline float codeStep(Curve curve, unsigned long m, unsigned long s)
{
    const double c = (2.0 * static_cast<double>(m) + 1.0) / (2.0 * static_cast<double>(s));
    double x = 0.0;
    if (curve == Curve::BT1886)
        x = std::pow(c, 2.4);
    else if (curve == Curve::ProPhoto)
        x = c <= 1.0 / 32.0 ? c / 16.0 : std::pow(c, 1.8);
    else
        x = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    auto t = static_cast<float>(x);
    while (!reachesHalfCode(curve, t, m, s))
        t = std::nextafter(t, 2.0f);
    while (reachesHalfCode(curve, std::nextafter(t, 0.0f), m, s))
        t = std::nextafter(t, 0.0f);
    return t;
}

/// The float nearest to the curve's inverse at a / S, a > 0: for sRGB's
/// linear segment (a / S <= 0.04045) 100 a / 1292 S rounded once; else the
/// power, from a^12 or (1000 a + 55 S)^12, exact, over S^12 or (1055 S)^12,
/// then the fifth root, settled within 2^-300.
inline float decodedCode(Curve curve, unsigned long a, unsigned long s)
{
    if (curve == Curve::sRGB && a * 100000ul <= 4045ul * s) {
        Real n;
        mpfr_set_ui(n.get(), a * 100, MPFR_RNDN);
        return nearestQuotient(n.get(), 1292ul * s);
    }
    // ProPhoto's foot, a / S <= 1/32: a / 16 S rounded once; above it,
    // (a^9 / S^9)^(1/5).
    if (curve == Curve::ProPhoto && 32 * a <= s) {
        Real n;
        mpfr_set_ui(n.get(), a, MPFR_RNDN);
        return nearestQuotient(n.get(), 16ul * s);
    }
    const unsigned long top = curve == Curve::sRGB ? 1000 * a + 55 * s : a;
    const unsigned long bottom = curve == Curve::sRGB ? 1055 * s : s;
    const unsigned long n = curve == Curve::ProPhoto ? 9 : 12;
    Real y(1000);
    Real d(1000);
    mpfr_ui_pow_ui(y.get(), top, n, MPFR_RNDN);    // exact
    mpfr_ui_pow_ui(d.get(), bottom, n, MPFR_RNDN); // exact
    Real q;
    mpfr_div(q.get(), y.get(), d.get(), MPFR_RNDN);
    mpfr_rootn_ui(q.get(), q.get(), 5, MPFR_RNDN);
    float out = 0.0f;
    if (!settled(q.get(), out))
        return std::numeric_limits<float>::quiet_NaN();
    return out;
}

/// d(code / 255) rounded to the nearest float.
inline float decode8(unsigned code)
{
    Real v;
    mpfr_set_ui(v.get(), code, MPFR_RNDN);
    mpfr_div_ui(v.get(), v.get(), 255, MPFR_RNDN);
    if (code * 100000ul <= 4045ul * 255ul) {
        Real n;
        mpfr_set_ui(n.get(), code * 100ul, MPFR_RNDN);
        return nearestQuotient(n.get(), 1292ul * 255ul);
    }
    Real y;
    decodedPower(y.get(), v.get());
    float out = 0.0f;
    if (!settled(y.get(), out))
        return std::numeric_limits<float>::quiet_NaN();
    return out;
}

/// The smallest float x in (0, 1) with 255 e(x) >= k - 1/2: where the 8-bit
/// code steps from k - 1 to k, for k from 1 to 255. 255 e(x) never equals
/// k - 1/2 at a float x, so the code there is never a tie.
inline float step(unsigned k)
{
    // The real x* where 255 e(x*) = k - 1/2, and the float at or above it.
    Real c;
    mpfr_set_ui(c.get(), 2 * k - 1, MPFR_RNDN);
    mpfr_div_ui(c.get(), c.get(), 510, MPFR_RNDN);
    Real x;
    if (mpfr_cmp_d(c.get(), 0.0404499) < 0) {
        mpfr_mul_ui(x.get(), c.get(), 100, MPFR_RNDN);
        mpfr_div_ui(x.get(), x.get(), 1292, MPFR_RNDN);
    } else {
        // x* = ((1000 c + 55) / 1055)^(12/5)
        mpfr_mul_ui(x.get(), c.get(), 1000, MPFR_RNDN);
        mpfr_add_ui(x.get(), x.get(), 55, MPFR_RNDN);
        mpfr_div_ui(x.get(), x.get(), 1055, MPFR_RNDN);
        Real p;
        mpfr_set_ui(p.get(), 12, MPFR_RNDN);
        mpfr_div_ui(p.get(), p.get(), 5, MPFR_RNDN);
        mpfr_pow(x.get(), x.get(), p.get(), MPFR_RNDN);
    }
    float t = mpfr_get_flt(x.get(), MPFR_RNDU);
    // Settle the float by evaluating e at it and below it, as the definition
    // reads: e(t) reaches the half-code and e of the float below does not.
    const auto reaches = [&c](float f) {
        Real y;
        Real xf;
        mpfr_set_flt(xf.get(), f, MPFR_RNDN);
        if (f <= encodeLinearEnd) {
            mpfr_mul_ui(y.get(), xf.get(), 1292, MPFR_RNDN);
            mpfr_div_ui(y.get(), y.get(), 100, MPFR_RNDN);
        } else {
            encodedPower(y.get(), xf.get());
        }
        return mpfr_cmp(y.get(), c.get()) >= 0;
    };
    while (!reaches(t))
        t = std::nextafter(t, 2.0f);
    while (reaches(std::nextafter(t, 0.0f)))
        t = std::nextafter(t, 0.0f);
    return t;
}

} // namespace reference

#endif
