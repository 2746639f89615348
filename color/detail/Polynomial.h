// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_POLYNOMIAL_H
#define RGBCOLOR_DETAIL_POLYNOMIAL_H

// Correct rounding of rational functions of floats. A polynomial is held as
// its terms, each a small integer times up to three factors, each factor a
// sum of up to three exact doubles (floats and small integers). In double it
// gives an estimate and a bound on that estimate's error; exactly, with
// Exact, the sign of p - m q for a midpoint m. A ratio p / q is rounded from
// the estimates where their bracket settles the float, and otherwise by a
// search on exact comparisons, which needs nothing of the estimate to be
// right. Internal to the library; not installed.
#include "Exact.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rgbcolor {
namespace detail {

/// The exponents of the highest and the lowest set bit of a finite double
/// x != 0: x is an integer of high - low + 1 bits times 2^low.
struct Span {
    /// The highest bit's exponent.
    int high;
    /// The lowest bit's exponent.
    int low;
};

/// The span of a finite x != 0, from its bits: the significand with its
/// hidden bit, or a subnormal's alone, times 2 to the exponent of its lowest
/// bit, `base`.
inline Span spanOf(double x) noexcept
{
    std::uint64_t u = 0;
    std::memcpy(&u, &x, sizeof u);
    const auto biased = static_cast<int>((u >> 52) & 0x7FFu);
    std::uint64_t m = u & 0xFFFFFFFFFFFFFull;
    const int base = biased == 0 ? -1074 : biased - 1075;
    int high = base + 52;
    if (biased != 0) {
        m |= 1ull << 52;
    } else {
        while ((m >> (high - base)) == 0)
            --high;
    }
#if defined(__GNUC__)
    const int zeros = __builtin_ctzll(m);
#else
    int zeros = 0;
    for (std::uint64_t rest = m; (rest & 1u) == 0; rest >>= 1)
        ++zeros;
#endif
    return {high, base + zeros};
}

/// Whether x + y is exact in double: its bits, with a carry, fit in 53.
inline bool exactSum(double x, double y) noexcept
{
    if (x == 0.0 || y == 0.0)
        return true;
    const Span a = spanOf(x);
    const Span b = spanOf(y);
    const int high = (a.high > b.high ? a.high : b.high) + 1;
    const int low = a.low < b.low ? a.low : b.low;
    return high - low < 53;
}

/// Whether x y is exact in double: the two integers' bits fit in 53.
inline bool exactProduct(double x, double y) noexcept
{
    if (x == 0.0 || y == 0.0)
        return true;
    const Span a = spanOf(x);
    const Span b = spanOf(y);
    return (a.high - a.low + 1) + (b.high - b.low + 1) <= 53;
}

/// A sum of up to eight terms c f1 f2 f3, each factor a sum of up to three
/// doubles: so every term expands into products of doubles, exact in Exact.
/// The doubles must be finite and, with the factors in use, every product of
/// them at least 2^-900 in magnitude or zero, far from double's subnormals.
class Polynomial
{
public:
    /// One factor: a + b + c, summed in that order.
    struct Factor {
        /// The first addend.
        double a;
        /// The second addend.
        double b;
        /// The third addend.
        double c;
    };

    /// Adds the term `coefficient` times the factors given, none to three.
    Polynomial& add(double coefficient) noexcept
    {
        Term& t = terms[size++];
        t.coefficient = coefficient;
        t.count = 0;
        return *this;
    }
    /// Adds the term `coefficient` f1.
    Polynomial& add(double coefficient, const Factor& f1) noexcept
    {
        add(coefficient);
        return with(f1);
    }
    /// Adds the term `coefficient` f1 f2.
    Polynomial& add(double coefficient, const Factor& f1, const Factor& f2) noexcept
    {
        add(coefficient, f1);
        return with(f2);
    }
    /// Adds the term `coefficient` f1 f2 f3.
    Polynomial& add(double coefficient, const Factor& f1, const Factor& f2, const Factor& f3) noexcept
    {
        add(coefficient, f1, f2);
        return with(f3);
    }

    /// The sum evaluated in double, term by term in order, and a bound on
    /// its distance from the exact sum.
    struct Evaluation {
        /// The estimate.
        double value;
        /// The bound.
        double bound;
    };

    /// The sum in double and its bound. A factor's first sum, where it has a
    /// second addend, is within 2^-53 of itself, and so is its second, where
    /// it has a third: within e of the factor in all, its value v. A term c
    /// v1 v2 v3 is then within |c| (|v1| + e1) (|v2| + e2) (|v3| + e3) - |c
    /// v1 v2 v3| of the exact one, and its products and the terms' sum add a
    /// rounding of 2^-53 each; the bound allows for every rounding of its
    /// own steps too.
    Evaluation evaluate() const noexcept
    {
        const double u = 0x1p-53;
        double sum = 0.0;
        double total = 0.0;
        double magnitudes = 0.0;
        for (std::size_t i = 0; i < size; ++i) {
            const Term& t = terms[i];
            double value = t.coefficient;
            double largest = std::fabs(t.coefficient);
            for (std::size_t k = 0; k < t.count; ++k) {
                const Factor& f = t.factors[k];
                const double first = f.a + f.b;
                const double v = first + f.c;
                const double error =
                    (f.b != 0.0 ? u * std::fabs(first) : 0.0) + (f.c != 0.0 ? u * std::fabs(v) : 0.0);
                value *= v;
                largest *= std::fabs(v) + error;
            }
            const double magnitude = std::fabs(value);
            sum += value;
            magnitudes += magnitude;
            total += (largest - magnitude) + static_cast<double>(3 * t.count + 5) * u * largest;
        }
        return {sum, (total + 0x1p-52 * static_cast<double>(size) * magnitudes) * (1.0 + 0x1p-40)};
    }

    /// Whether every step of evaluate()'s estimate is exact in double, by the
    /// bits its operands span, and then that value. An exact step is exact
    /// at any precision, so this holds on x87 as well.
    bool exactValue(double& out) const noexcept
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < size; ++i) {
            const Term& t = terms[i];
            double value = t.coefficient;
            for (std::size_t k = 0; k < t.count; ++k) {
                const Factor& f = t.factors[k];
                if (!exactSum(f.a, f.b))
                    return false;
                const double first = f.a + f.b;
                if (!exactSum(first, f.c))
                    return false;
                const double v = first + f.c;
                if (!exactProduct(value, v))
                    return false;
                value *= v;
            }
            if (!exactSum(sum, value))
                return false;
            sum += value;
        }
        out = sum;
        return true;
    }

    /// The exact sum as two non-negative parts, positive and negative terms:
    /// the sum is `above` - `below`.
    void split(Exact& above, Exact& below) const noexcept
    {
        above = Exact(0.0);
        below = Exact(0.0);
        gather(above, below);
    }

    /// -1, 0 or 1 as the exact sum is below, at or above 0: from the estimate
    /// where it stands clear of its bound, otherwise exactly.
    int sign() const noexcept
    {
        const Evaluation e = evaluate();
        if (std::fabs(e.value) > e.bound)
            return e.value > 0.0 ? 1 : -1;
        Exact above(0.0);
        Exact below(0.0);
        split(above, below);
        return compare(above, below);
    }

private:
    struct Term {
        double coefficient;
        std::size_t count;
        Factor factors[3];
    };

    Polynomial& with(const Factor& f) noexcept
    {
        Term& t = terms[size - 1];
        t.factors[t.count++] = f;
        return *this;
    }

    // Adds every product of the expanded terms to `above` where it is
    // positive, and its magnitude to `below` where it is negative.
    void gather(Exact& above, Exact& below) const noexcept
    {
        for (std::size_t i = 0; i < size; ++i) {
            const Term& t = terms[i];
            unsigned picks = 1;
            for (std::size_t k = 0; k < t.count; ++k)
                picks *= 3;
            for (unsigned pick = 0; pick < picks; ++pick) {
                double x[4] = {t.coefficient, 1.0, 1.0, 1.0};
                unsigned rest = pick;
                bool zero = false;
                for (std::size_t k = 0; k < t.count; ++k) {
                    const Factor& f = t.factors[k];
                    const unsigned which = rest % 3;
                    rest /= 3;
                    x[k + 1] = which == 0 ? f.a : (which == 1 ? f.b : f.c);
                    zero = zero || x[k + 1] == 0.0;
                }
                if (zero || x[0] == 0.0)
                    continue;
                bool negative = false;
                Exact product(1.0);
                for (const double v : x) {
                    negative = negative != (v < 0.0);
                    if (v != 1.0 && v != -1.0)
                        product = product * Exact(std::fabs(v));
                }
                if (!negative)
                    above = above + product;
                else
                    below = below + product;
            }
        }
    }

    // Only the first `size` terms, and each term's first `count` factors,
    // are ever read: left as they are, so that a polynomial costs no stores
    // beyond its terms.
    // cppcheck-suppress uninitMemberVarPrivate
    Term terms[8];
    std::size_t size = 0;
};

/// The value of the non-negative float whose pattern is `u`, built from the
/// integer where it is subnormal, so that no flush-to-zero mode reads it as 0.
inline double valueOfPattern(std::uint32_t u) noexcept
{
    return u < 0x00800000u ? static_cast<double>(u) * 0x1p-149 : static_cast<double>(floatOf(u));
}

/// The pattern of the float nearest to |x|, for a finite x, in any
/// flush-to-zero mode: below float's normal range it is rounded as an
/// integer count of the smallest subnormal, ties to even, by nearbyint().
inline std::uint32_t patternNear(double x) noexcept
{
    const double a = std::fabs(x);
    if (a >= 0x1p-126)
        return bitsOf(static_cast<float>(a));
    return static_cast<std::uint32_t>(std::nearbyint(a * 0x1p149));
}

/// p / q held exactly, for q > 0: each as its positive and negative parts,
/// gathered once, so that each comparison with a midpoint costs two
/// products.
class ExactRatio
{
public:
    /// p / q, for q exactly positive.
    ExactRatio(const Polynomial& p, const Polynomial& q) noexcept
        : pAbove(0.0), pBelow(0.0), qAbove(0.0), qBelow(0.0)
    {
        p.split(pAbove, pBelow);
        q.split(qAbove, qBelow);
        sign = compare(pAbove, pBelow);
    }

    /// -1, 0 or 1: the sign of p / q.
    int signOf() const noexcept
    {
        return sign;
    }

    /// |p / q| within 2^-50 of itself, or so: from each part's top bits.
    double approximate() const noexcept
    {
        const Exact& high = sign > 0 ? pAbove : pBelow;
        const Exact& low = sign > 0 ? pBelow : pAbove;
        return (high - low).approximate() / (qAbove - qBelow).approximate();
    }

    /// -1, 0 or 1 as |p / q| is below, at or above m >= 0.
    int compareWith(double m) const noexcept
    {
        const Exact& high = sign > 0 ? pAbove : pBelow;
        const Exact& low = sign > 0 ? pBelow : pAbove;
        const Exact scale(m);
        // |p| - m q = high - low - m qAbove + m qBelow.
        return compare(high + scale * qBelow, low + scale * qAbove);
    }

private:
    Exact pAbove;
    Exact pBelow;
    Exact qAbove;
    Exact qBelow;
    int sign = 0;
};

/// The float nearest to p / q, as nearestRatio() gives it, by exact
/// comparisons alone: from an approximation of the exact ratio, a bracket
/// checked at both ends, then bisection on bit patterns within it.
inline float nearestRatioExactly(const Polynomial& p, const Polynomial& q) noexcept
{
    const ExactRatio ratio(p, q);
    const int sign = ratio.signOf();
    if (sign == 0)
        return 0.0f;
    // The smallest u whose upper midpoint lies above |p / q|, or at it with u
    // even; infinity's pattern ends the search.
    const std::uint32_t infinity = 0x7F800000u;
    const auto above = [&ratio](std::uint32_t u) -> bool {
        if (u >= infinity)
            return true;
        const double f = valueOfPattern(u);
        const double half = (u + 1 < infinity ? valueOfPattern(u + 1) - f : f - valueOfPattern(u - 1)) / 2.0;
        const int c = ratio.compareWith(f + half);
        return c < 0 || (c == 0 && (u & 1u) == 0);
    };
    std::uint32_t lo = 0;
    std::uint32_t hi = infinity;
    const double y = ratio.approximate();
    if (y > 0.0 && y < 0x1p128) {
        const std::uint32_t a = patternNear(y * (1.0 - 0x1p-48));
        const std::uint32_t b = patternNear(y * (1.0 + 0x1p-48));
        if (a > 0 && !above(a - 1))
            lo = a;
        if (above(b))
            hi = b;
    }
    return bisectPatterns(sign, lo, hi, above);
}

/// Of the neighbouring floats with patterns `below` and below + 1, the one
/// nearest to `sign` p / q, for q > 0 and both finite: decided at their
/// midpoint m, in double where p and q are exact doubles and m q is exact
/// too, otherwise exactly.
inline float nearerOf(const Polynomial& p, const Polynomial& q, std::uint32_t below, int sign,
                      const double* exact) noexcept
{
    const double m = (valueOfPattern(below) + valueOfPattern(below + 1)) / 2.0;
    int c = 0;
    if (exact != nullptr && exactProduct(m, exact[1])) {
        const double P = sign > 0 ? exact[0] : -exact[0];
        const double mq = m * exact[1];
        c = P > mq ? 1 : (P < mq ? -1 : 0);
    } else {
        c = ExactRatio(p, q).compareWith(m);
    }
    const std::uint32_t u = c > 0 || (c == 0 && (below & 1u) != 0) ? below + 1 : below;
    return sign > 0 ? floatOf(u) : -floatOf(u);
}

/// The float nearest to y = p / q from a double estimate of y within a
/// relative `r` of it, where that settles it or leaves two neighbours;
/// `settled` tells which. y must be finite and not 0.
inline float nearestFrom(const Polynomial& p, const Polynomial& q, double y, double r, const double* exact,
                         bool& settled) noexcept
{
    settled = true;
    const int sign = y > 0.0 ? 1 : -1;
    const std::uint32_t a = patternNear(y * (1.0 - r));
    const std::uint32_t b = patternNear(y * (1.0 + r));
    if (a == b)
        return sign > 0 ? floatOf(a) : -floatOf(a);
    const std::uint32_t below = a < b ? a : b;
    if ((a > b ? a - b : b - a) == 1 && below + 1 < 0x7F800000u)
        return nearerOf(p, q, below, sign, exact);
    settled = false;
    return 0.0f;
}

/// The float nearest to p / q, ties to even, for q exactly positive. An
/// exact zero gives +0; beyond the largest float, an infinity. A result
/// below float's normal range comes from its bit pattern, so that it is the
/// same in any flush-to-zero mode. The double estimates settle almost every
/// ratio, or leave two neighbours that one comparison decides; where every
/// step of them was exact, that comparison is in double too.
inline float nearestRatio(const Polynomial& p, const Polynomial& q) noexcept
{
    const Polynomial::Evaluation pv = p.evaluate();
    const Polynomial::Evaluation qv = q.evaluate();
    const double pe = pv.value;
    const double qe = qv.value;
    const bool bounded = pv.bound <= 0x1p-40 * std::fabs(pe) && qv.bound <= 0x1p-40 * qe && pe != 0.0;
    const double r = bounded ? 1.01 * (pv.bound / std::fabs(pe) + qv.bound / qe) + 0x1p-50 : 0.0;
    if (bounded) {
        const std::uint32_t a = patternNear(pe / qe * (1.0 - r));
        if (a == patternNear(pe / qe * (1.0 + r)))
            return pe > 0.0 ? floatOf(a) : -floatOf(a);
    }
    double exact[2] = {0.0, 0.0};
    bool settled = false;
    if (p.exactValue(exact[0]) && q.exactValue(exact[1])) {
        if (exact[0] == 0.0)
            return 0.0f;
        const float f = nearestFrom(p, q, exact[0] / exact[1], 0x1p-51, exact, settled);
        if (settled)
            return f;
    } else if (bounded) {
        const float f = nearestFrom(p, q, pe / qe, r, nullptr, settled);
        if (settled)
            return f;
    }
    return nearestRatioExactly(p, q);
}

} // namespace detail
} // namespace rgbcolor

#endif
