// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_DOUBLEDOUBLE_H
#define RGBCOLOR_DETAIL_DOUBLEDOUBLE_H

// Double-double arithmetic: a number held as the unevaluated sum of two
// doubles, good to about 2^-104 of itself, with the logarithm and the
// exponential that the curves with a logarithm or a non-dyadic exponent
// settle their hard cases with. Every step is plain double arithmetic, with
// no fused multiply-add and no libm result beyond a first guess, so the
// results are the same on every processor whose double steps round to
// nearest; x87 gets that from withDoubleSteps() in Precision.h. Internal to
// the library; not installed.
#include <cmath>

namespace rgbcolor {
namespace detail {

/// hi + lo, with |lo| at most half an ulp of hi.
struct DoubleDouble {
    /// The leading double.
    double hi;
    /// The rest.
    double lo;
};

/// a + b exactly, as a sum and its rounding error.
inline DoubleDouble twoSum(double a, double b) noexcept
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

/// a + b exactly, for |a| >= |b| or a = 0.
inline DoubleDouble quickTwoSum(double a, double b) noexcept
{
    const double s = a + b;
    return {s, b - (s - a)};
}

/// a b exactly, by Dekker's split: each factor into two halves of 26 bits.
/// Needs |a|, |b| below 2^995.
inline DoubleDouble twoProduct(double a, double b) noexcept
{
    const double split = 134217729.0; // 2^27 + 1
    const double ca = split * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = split * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

/// The sum, within 2^-104 of itself or so.
inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) noexcept
{
    DoubleDouble s = twoSum(a.hi, b.hi);
    const DoubleDouble t = twoSum(a.lo, b.lo);
    s = quickTwoSum(s.hi, s.lo + t.hi);
    return quickTwoSum(s.hi, s.lo + t.lo);
}

/// The negation, exactly.
inline DoubleDouble operator-(DoubleDouble a) noexcept
{
    return {-a.hi, -a.lo};
}

/// The difference.
inline DoubleDouble operator-(DoubleDouble a, DoubleDouble b) noexcept
{
    return a + -b;
}

/// The product, within 2^-103 of itself or so.
inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) noexcept
{
    DoubleDouble p = twoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quickTwoSum(p.hi, p.lo);
}

/// The quotient, by three steps of long division.
inline DoubleDouble operator/(DoubleDouble a, DoubleDouble b) noexcept
{
    const double q1 = a.hi / b.hi;
    DoubleDouble r = a - b * DoubleDouble{q1, 0.0};
    const double q2 = r.hi / b.hi;
    r = r - b * DoubleDouble{q2, 0.0};
    const double q3 = r.hi / b.hi;
    return quickTwoSum(q1, q2) + DoubleDouble{q3, 0.0};
}

/// A double as a double-double.
inline DoubleDouble wide(double d) noexcept
{
    return {d, 0.0};
}

/// e^x for |x| <= 745, within about 2^-100 of itself: x = k ln 2 + r with
/// |r| <= ln 2 / 2, e^(r / 256) - 1 by its Taylor series to the 13th power
/// (the rest is below 2^-125), squared back with (1 + u)^2 - 1 = 2u + u^2,
/// which keeps its relative accuracy, then 1 added and 2^k applied.
inline DoubleDouble exp(DoubleDouble x) noexcept
{
    const DoubleDouble ln2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
    // 1 / n! for n from 2 to 13.
    static constexpr DoubleDouble inverseFactorial[] = {
        {0x1.0000000000000p-1, 0.0},
        {0x1.5555555555555p-3, 0x1.5555555555555p-57},
        {0x1.5555555555555p-5, 0x1.5555555555555p-59},
        {0x1.1111111111111p-7, 0x1.1111111111111p-63},
        {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
        {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
        {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
        {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
        {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
        {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
        {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
        {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    };
    const double k = std::nearbyint(x.hi / ln2.hi);
    // k ln 2: k has at most 11 bits, so k ln2.hi is split exactly.
    const DoubleDouble r = x - (twoProduct(k, ln2.hi) + wide(k * ln2.lo));
    const DoubleDouble s = {std::ldexp(r.hi, -8), std::ldexp(r.lo, -8)};
    DoubleDouble p = inverseFactorial[11];
    for (int n = 10; n >= 0; --n)
        p = inverseFactorial[n] + p * s;
    DoubleDouble u = s + p * s * s; // e^s - 1
    for (int i = 0; i < 8; ++i)
        u = DoubleDouble{2.0 * u.hi, 2.0 * u.lo} + u * u;
    const DoubleDouble e = wide(1.0) + u;
    const int twos = static_cast<int>(k);
    return {std::ldexp(e.hi, twos), std::ldexp(e.lo, twos)};
}

/// ln x for x > 0, finite, within about 2^-100 of itself or 2^-104 absolute:
/// from the double logarithm y, one step of ln x = y + ln(x e^-y), where
/// t = x e^-y - 1 is below 2^-50 and ln(1 + t) = t - t^2 / 2 to 2^-150.
inline DoubleDouble log(DoubleDouble x) noexcept
{
    const double y = std::log(x.hi);
    const DoubleDouble t = x * exp(wide(-y)) - wide(1.0);
    return wide(y) + (t - DoubleDouble{0.5 * t.hi, 0.5 * t.lo} * t);
}

/// -1, 0 or 1 as a is below, at or above the double m.
inline int compare(DoubleDouble a, double m) noexcept
{
    const DoubleDouble d = a - wide(m);
    return d.hi < 0.0 ? -1 : (d.hi > 0.0 ? 1 : 0);
}

} // namespace detail
} // namespace rgbcolor

#endif
