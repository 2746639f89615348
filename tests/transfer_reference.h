// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_TESTS_TRANSFER_REFERENCE_H
#define RGBCOLOR_TESTS_TRANSFER_REFERENCE_H

// An independent reference for the PQ and HLG curves, on floats and on
// integer codes: the curves in real arithmetic with MPFR, behind a quick
// double evaluation that hands every input it cannot settle to MPFR. It
// shares no code and no table with the library.
//
//   PQ:  e(y) = ((c1 + c2 y^m1) / (1 + c3 y^m1))^m2, m1 = 2610/16384,
//        m2 = 2523/32, c1 = 3424/4096, c2 = 2413/128, c3 = 2392/128
//        d(v) = (max(v^(1/m2) - c1, 0) / (c2 - c3 v^(1/m2)))^(1/m1)
//   HLG: e(x) = sqrt(3 x) for x <= 1/12, else a ln(12 x - b) + c
//        d(v) = v^2 / 3 for v <= 1/2, else (exp((v - c) / a) + b) / 12
//        a = 0.17883277, b = 0.28466892, c = 0.55991073
//
// Every input MPFR settles also reports how near its real value lies to the
// rounding boundary it was settled against (srgb_reference.h's closest).
#include "srgb_reference.h"

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace reference {

/// q as a rational num / 2^k, exactly.
inline void dyadic(mpfr_ptr r, unsigned long num, unsigned long k)
{
    mpfr_set_ui(r, num, MPFR_RNDN);
    mpfr_div_2ui(r, r, k, MPFR_RNDN);
}

/// PQ's e(y) for y >= 0 finite, to MPFR's precision.
inline void pqEncodeReal(mpfr_ptr e, mpfr_srcptr y)
{
    Real m1;
    Real t;
    dyadic(m1.get(), 2610, 14);
    mpfr_pow(t.get(), y, m1.get(), MPFR_RNDN);
    Real num;
    Real den;
    mpfr_mul_ui(num.get(), t.get(), 2413, MPFR_RNDN);
    mpfr_div_2ui(num.get(), num.get(), 7, MPFR_RNDN);
    Real c1;
    dyadic(c1.get(), 3424, 12);
    mpfr_add(num.get(), num.get(), c1.get(), MPFR_RNDN);
    mpfr_mul_ui(den.get(), t.get(), 2392, MPFR_RNDN);
    mpfr_div_2ui(den.get(), den.get(), 7, MPFR_RNDN);
    mpfr_add_ui(den.get(), den.get(), 1, MPFR_RNDN);
    mpfr_div(e, num.get(), den.get(), MPFR_RNDN);
    Real m2;
    dyadic(m2.get(), 2523, 5);
    mpfr_pow(e, e, m2.get(), MPFR_RNDN);
}

/// PQ's d(v) for v > 0 finite, to MPFR's precision: 0 where v^(1/m2) <= c1
/// and +inf where c3 v^(1/m2) >= c2.
inline void pqDecodeReal(mpfr_ptr d, mpfr_srcptr v)
{
    Real s;
    Real inverse;
    mpfr_set_ui(inverse.get(), 32, MPFR_RNDN);
    mpfr_div_ui(inverse.get(), inverse.get(), 2523, MPFR_RNDN);
    mpfr_pow(s.get(), v, inverse.get(), MPFR_RNDN);
    Real num;
    Real c1;
    dyadic(c1.get(), 3424, 12);
    mpfr_sub(num.get(), s.get(), c1.get(), MPFR_RNDN);
    Real den;
    mpfr_mul_ui(den.get(), s.get(), 2392, MPFR_RNDN);
    mpfr_div_2ui(den.get(), den.get(), 7, MPFR_RNDN);
    Real c2;
    dyadic(c2.get(), 2413, 7);
    mpfr_sub(den.get(), c2.get(), den.get(), MPFR_RNDN);
    if (mpfr_sgn(num.get()) <= 0) {
        mpfr_set_zero(d, 1);
        return;
    }
    if (mpfr_sgn(den.get()) <= 0) {
        mpfr_set_inf(d, 1);
        return;
    }
    mpfr_div(d, num.get(), den.get(), MPFR_RNDN);
    mpfr_set_ui(inverse.get(), 8192, MPFR_RNDN);
    mpfr_div_ui(inverse.get(), inverse.get(), 1305, MPFR_RNDN);
    mpfr_pow(d, d, inverse.get(), MPFR_RNDN);
}

/// HLG's a, b and c, exactly as decimals: n / 10^8.
inline void hlgConstant(mpfr_ptr r, unsigned long n)
{
    mpfr_set_ui(r, n, MPFR_RNDN);
    mpfr_div_ui(r, r, 100000000ul, MPFR_RNDN);
}

/// HLG's logarithm segment, a ln(12 x - b) + c, for 12 x > 1.
inline void hlgLogReal(mpfr_ptr e, mpfr_srcptr x)
{
    Real b;
    hlgConstant(b.get(), 28466892);
    mpfr_mul_ui(e, x, 12, MPFR_RNDN);
    mpfr_sub(e, e, b.get(), MPFR_RNDN);
    mpfr_log(e, e, MPFR_RNDN);
    Real a;
    hlgConstant(a.get(), 17883277);
    mpfr_mul(e, e, a.get(), MPFR_RNDN);
    Real c;
    hlgConstant(c.get(), 55991073);
    mpfr_add(e, e, c.get(), MPFR_RNDN);
}

/// HLG's exponential segment, (exp((v - c) / a) + b) / 12, for v > 1/2.
inline void hlgExpReal(mpfr_ptr d, mpfr_srcptr v)
{
    Real c;
    hlgConstant(c.get(), 55991073);
    mpfr_sub(d, v, c.get(), MPFR_RNDN);
    Real a;
    hlgConstant(a.get(), 17883277);
    mpfr_div(d, d, a.get(), MPFR_RNDN);
    mpfr_exp(d, d, MPFR_RNDN);
    Real b;
    hlgConstant(b.get(), 28466892);
    mpfr_add(d, d, b.get(), MPFR_RNDN);
    mpfr_div_ui(d, d, 12, MPFR_RNDN);
}

/// A float as an MPFR number, exactly.
inline void setFloat(mpfr_ptr r, float x)
{
    mpfr_set_flt(r, x, MPFR_RNDN);
}

/// PQ's e(x) rounded to the nearest float, for x >= 0 finite. The double
/// evaluation with two pow calls is within 2^-43.5; the bound leaves a
/// factor 8.
inline float pqEncode(float x)
{
    const double t = std::pow(static_cast<double>(x), 2610.0 / 16384.0);
    const double y =
        std::pow((3424.0 / 4096.0 + 2413.0 / 128.0 * t) / (1.0 + 2392.0 / 128.0 * t), 2523.0 / 32.0);
    return nearest(y, 0x1p-40, [x](mpfr_ptr r) {
        Real xr;
        setFloat(xr.get(), x);
        pqEncodeReal(r, xr.get());
    });
}

/// PQ's e at +inf, the limit (c2 / c3)^m2, rounded to the nearest float.
inline float pqEncodeLimit()
{
    Real r;
    mpfr_set_ui(r.get(), 2413, MPFR_RNDN);
    mpfr_div_ui(r.get(), r.get(), 2392, MPFR_RNDN);
    Real m2;
    dyadic(m2.get(), 2523, 5);
    mpfr_pow(r.get(), r.get(), m2.get(), MPFR_RNDN);
    float out = 0.0f;
    return settledNoting(r.get(), out);
}

/// PQ's d(v) rounded to the nearest float, for v > 0 finite. In double, s =
/// v^(1/m2) is within 2^-51 and the subtractions are exact, so the base is
/// within (s / num + c3 s / den + 1) 2^-50 and its power 8192/1305 within
/// 6.3 times that plus 2^-46; the bound leaves a factor 8. MPFR settles the
/// rest, which includes every v within 2^-30 of c1^m2 or the pole.
inline float pqDecode(float v)
{
    const double s = std::pow(static_cast<double>(v), 32.0 / 2523.0);
    const double num = s - 3424.0 / 4096.0;
    const double den = 2413.0 / 128.0 - 2392.0 / 128.0 * s;
    if (num < -0x1p-40)
        return 0.0f;
    if (den < -0x1p-36)
        return std::numeric_limits<float>::infinity();
    const double bound = (s / num + 19.0 * s / den + 1.0) * 0x1p-44;
    const double y = num > 0.0 && den > 0.0 ? std::pow(num / den, 8192.0 / 1305.0) : 1.0;
    return nearest(y, num > 0.0 && den > 0.0 && bound < 0x1p-30 ? bound : 1.0, [v](mpfr_ptr r) {
        Real vr;
        setFloat(vr.get(), v);
        pqDecodeReal(r, vr.get());
    });
}

/// HLG's e(x) rounded to the nearest float, for x > 0 finite: the square
/// root of the exact 3 x, rounded once by MPFR, or the logarithm.
inline float hlgEncode(float x)
{
    if (12.0 * static_cast<double>(x) <= 1.0) {
        // 3 x is exact in double and its square root is rounded once.
        return bracketedOr(std::sqrt(3.0 * static_cast<double>(x)), 0x1p-50, [x] {
            Real r(24);
            setFloat(r.get(), x);
            Real three;
            mpfr_mul_ui(three.get(), r.get(), 3, MPFR_RNDN); // exact
            mpfr_sqrt(r.get(), three.get(), MPFR_RNDN);
            return mpfr_get_flt(r.get(), MPFR_RNDN);
        });
    }
    const double y = 0.17883277 * std::log(12.0 * static_cast<double>(x) - 0.28466892) + 0.55991073;
    return nearest(y, 0x1p-42, [x](mpfr_ptr r) {
        Real xr;
        setFloat(xr.get(), x);
        hlgLogReal(r, xr.get());
    });
}

/// HLG's d(v) rounded to the nearest float, for v > 0 finite.
inline float hlgDecode(float v)
{
    if (v <= 0.5f) {
        // v^2 is exact in double and the quotient is rounded once.
        return bracketedOr(static_cast<double>(v) * static_cast<double>(v) / 3.0, 0x1p-50, [v] {
            Real n;
            setFloat(n.get(), v);
            mpfr_sqr(n.get(), n.get(), MPFR_RNDN); // exact
            return nearestQuotient(n.get(), 3);
        });
    }
    const double y = (std::exp((static_cast<double>(v) - 0.55991073) / 0.17883277) + 0.28466892) / 12.0;
    return nearest(y, 0x1p-40, [v](mpfr_ptr r) {
        Real vr;
        setFloat(vr.get(), v);
        hlgExpReal(r, vr.get());
    });
}

/// A curve with a logarithm or a non-dyadic exponent: PQ, HLG, and Adobe
/// RGB (1998)'s x^(256/563).
enum class HDRCurve { PQ, HLG, A98 };

/// Adobe RGB's e(x) = x^(256/563) or d(v) = v^(563/256), for `p` / `q` the
/// exponent, to MPFR's precision.
inline void a98PowerReal(mpfr_ptr y, mpfr_srcptr x, unsigned long p, unsigned long q)
{
    Real e;
    mpfr_set_ui(e.get(), p, MPFR_RNDN);
    mpfr_div_ui(e.get(), e.get(), q, MPFR_RNDN);
    mpfr_pow(y, x, e.get(), MPFR_RNDN);
}

/// Whether e(x) >= h / 2S for a positive float x below 1 and h = 2m + 1:
/// exactly with GMP's integers on HLG's square root, as 3 x (2S)^2 >= h^2;
/// elsewhere with MPFR, the distance noted.
inline bool hdrReachesHalfCode(HDRCurve curve, float x, unsigned long m, unsigned long s)
{
    if (curve == HDRCurve::HLG && 12.0 * static_cast<double>(x) <= 1.0) {
        int e = 0;
        const double fraction = std::frexp(static_cast<double>(x), &e);
        Integer left(static_cast<unsigned long>(std::ldexp(fraction, 24)) * 3ul);
        mpz_mul_ui(left.get(), left.get(), 2 * s);
        mpz_mul_ui(left.get(), left.get(), 2 * s);
        Integer right(2 * m + 1);
        mpz_mul(right.get(), right.get(), right.get());
        e -= 24;
        if (e >= 0)
            mpz_mul_2exp(left.get(), left.get(), static_cast<mp_bitcnt_t>(e));
        else
            mpz_mul_2exp(right.get(), right.get(), static_cast<mp_bitcnt_t>(-e));
        return mpz_cmp(left.get(), right.get()) >= 0;
    }
    Real xr;
    setFloat(xr.get(), x);
    Real y;
    if (curve == HDRCurve::PQ)
        pqEncodeReal(y.get(), xr.get());
    else if (curve == HDRCurve::A98)
        a98PowerReal(y.get(), xr.get(), 256, 563);
    else
        hlgLogReal(y.get(), xr.get());
    mpfr_mul_ui(y.get(), y.get(), 2 * s, MPFR_RNDN);
    Real gap;
    mpfr_sub_ui(gap.get(), y.get(), 2 * m + 1, MPFR_RNDN);
    noteDistance(gap.get(), y.get());
    return mpfr_sgn(gap.get()) >= 0;
}

/// The smallest float x in (0, 1) where e(x) reaches (2m + 1) / (2S): from
/// the inverse in double, then float by float as the comparison says.
inline float hdrCodeStep(HDRCurve curve, unsigned long m, unsigned long s)
{
    const double c = (2.0 * static_cast<double>(m) + 1.0) / (2.0 * static_cast<double>(s));
    double x = 0.0;
    if (curve == HDRCurve::PQ) {
        const double p = std::pow(c, 32.0 / 2523.0);
        x = std::pow(std::max(p - 3424.0 / 4096.0, 0.0) / (2413.0 / 128.0 - 2392.0 / 128.0 * p),
                     8192.0 / 1305.0);
    } else if (curve == HDRCurve::A98) {
        x = std::pow(c, 563.0 / 256.0);
    } else {
        x = c <= 0.5 ? c * c / 3.0 : (std::exp((c - 0.55991073) / 0.17883277) + 0.28466892) / 12.0;
    }
    auto t = std::max(static_cast<float>(x), std::numeric_limits<float>::denorm_min());
    while (!hdrReachesHalfCode(curve, t, m, s))
        t = std::nextafter(t, 2.0f);
    while (t > std::numeric_limits<float>::denorm_min() &&
           hdrReachesHalfCode(curve, std::nextafter(t, 0.0f), m, s))
        t = std::nextafter(t, 0.0f);
    return t;
}

/// The float nearest to the curve's inverse at a / S, a > 0: the value
/// rounded once by MPFR, the square over 3 S^2 exact where it applies.
inline float hdrDecodedCode(HDRCurve curve, unsigned long a, unsigned long s)
{
    if (curve == HDRCurve::HLG && 2 * a <= s) {
        Real n;
        mpfr_set_ui(n.get(), a, MPFR_RNDN);
        mpfr_sqr(n.get(), n.get(), MPFR_RNDN); // exact
        return nearestQuotient(n.get(), 3 * s * s);
    }
    Real v;
    mpfr_set_ui(v.get(), a, MPFR_RNDN);
    mpfr_div_ui(v.get(), v.get(), s, MPFR_RNDN);
    Real y;
    if (curve == HDRCurve::PQ)
        pqDecodeReal(y.get(), v.get());
    else if (curve == HDRCurve::A98)
        a98PowerReal(y.get(), v.get(), 563, 256);
    else
        hlgExpReal(y.get(), v.get());
    float out = 0.0f;
    return settledNoting(y.get(), out);
}

} // namespace reference

#endif
