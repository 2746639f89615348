// SPDX-License-Identifier: MIT
// Oklab and CIELAB of linear colours, and back. Both spaces take a linear
// map of the colour, a function of each of its three values (a cube root,
// or CIELAB's f) and a linear map of those; each result is the float nearest
// to its exact value. A double estimate with an error bound worked out as it
// goes settles nearly every result; the rest are decided exactly, by
// bracketing the cube roots ever more closely and, where a result could be
// rational, finding out whether it is.
#include "Perceptual.h"

#include "Primaries.h"
#include "detail/CubeRoot.h"
#include "detail/DoubleDouble.h"
#include "detail/Exact.h"
#include "detail/Gamut.h"
#include "detail/LabBlocks.h"
#include "detail/PerceptualTable.h"
#include "detail/Polynomial.h"
#include "detail/Precision.h"
#include "detail/Rows.h"
#include "detail/Simd.h"
#include "detail/Spaces.h"
#include "detail/Underflow.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using rgbcolor::detail::bitsOf;
using rgbcolor::detail::componentsOf;
using rgbcolor::detail::Exact;
using rgbcolor::detail::floatOf;
using rgbcolor::detail::isNamed;
using rgbcolor::detail::isXYZ;
using rgbcolor::detail::valueOfPattern;
using rgbcolor::detail::perceptual::Inputs;
using rgbcolor::detail::perceptual::Integer;
using rgbcolor::detail::perceptual::Map;

#if defined(__GNUC__)
#define RGBCOLOR_COLD __attribute__((noinline, cold))
#else
#define RGBCOLOR_COLD
#endif

using rgbcolor::detail::lab::blockSize;
using rgbcolor::detail::lab::epsilon;
using rgbcolor::detail::lab::fourOver29;
using rgbcolor::detail::lab::infinity;
using rgbcolor::detail::lab::kappa;
using rgbcolor::detail::lab::kappaOver116;
using rgbcolor::detail::lab::notANumber;

// Three floats in or out: a colour's components, or a space's coordinates.
struct Triple {
    float v[3];
};

// ---------------------------------------------------------------------------
// Double estimates.

using rgbcolor::detail::cubeRoot;

/// A real value as a double and a bound on their difference; an infinite
/// bound where the double steps cannot tell.
struct Estimate {
    double value;
    double bound;
};

/// The three values a space takes its function of, each the combination
/// of a colour by a row of the map: within 2^-50 of the sum of the terms'
/// magnitudes (the coefficients' roundings and five more, 6 units of
/// 2^-53), and the two differences, first less second and second less
/// third, likewise from their own rows.
struct Values {
    Estimate value[3];
    Estimate difference[2];
};

Estimate combination(const double (&w)[3], const double c[3]) noexcept
{
    const double x = w[0] * c[0];
    const double y = w[1] * c[1];
    const double z = w[2] * c[2];
    return {x + y + z, (std::fabs(x) + std::fabs(y) + std::fabs(z)) * 0x1p-50};
}

/// The difference of two values by its row w. Where `white`, the exact row
/// sums to 0, so the difference is w1 (c1 - c0) + w2 (c2 - c0): within 2^-50
/// of those terms' magnitudes (the components' difference, the coefficient,
/// the product and the sum, a rounding each), a bound that shrinks with the
/// difference near a grey, where one from the components' own magnitudes
/// would never settle a or b.
Estimate differenceOf(const double (&w)[3], const double c[3], bool white) noexcept
{
    if (!white)
        return combination(w, c);
    const double y = w[1] * (c[1] - c[0]);
    const double z = w[2] * (c[2] - c[0]);
    return {y + z, (std::fabs(y) + std::fabs(z)) * 0x1p-50};
}

/// The values of colour c. Where `white`, every row of the space sums to 1
/// exactly ((1, 1, 1) is white: all but the XYZ spaces), so a grey's three
/// values are its component, and their differences 0.
Values valuesOf(const Inputs& in, const double c[3], bool white) noexcept
{
    Values v{};
    if (white && c[0] == c[1] && c[1] == c[2]) {
        for (int j = 0; j < 3; ++j)
            v.value[j] = {c[0], 0.0};
        v.difference[0] = {0.0, 0.0};
        v.difference[1] = {0.0, 0.0};
        return v;
    }
    for (int j = 0; j < 3; ++j)
        v.value[j] = combination(in.map.weight[j], c);
    v.difference[0] = differenceOf(in.difference[0], c, white);
    v.difference[1] = differenceOf(in.difference[1], c, white);
    return v;
}

/// A cube root of a value within its bound: 2^-50 of the root from
/// cubeRoot(), and the bound's effect, at most 4/3 of it over the root
/// squared, since |cbrt x - cbrt y| (x'^2 + x'y' + y'^2) = |x - y| for
/// their roots x' and y', and that sum is at least 3/4 x'^2.
Estimate cubeRootOf(const Estimate& x) noexcept
{
    const double r = cubeRoot(x.value);
    if (r == 0.0)
        return {0.0, x.bound == 0.0 ? 0.0 : cubeRoot(x.bound) * (1.0 + 0x1p-40)};
    return {r, 0x1p-50 * std::fabs(r) + 1.34 * x.bound / (r * r)};
}

/// cbrt(x) - cbrt(y) for values whose difference d has its own estimate:
/// d over x'^2 + x'y' + y'^2, which does not cancel as the roots'
/// difference does near a grey.
Estimate differenceOfRoots(const Estimate& x, const Estimate& y, const Estimate& d) noexcept
{
    if (d.value == 0.0 && d.bound == 0.0)
        return {0.0, 0.0};
    const double ax = std::fabs(x.value);
    const double ay = std::fabs(y.value);
    const double q = x.value * x.value + x.value * y.value + y.value * y.value;
    const double eq = (2.0 * ax + ay + 2.0 * x.bound + y.bound) * x.bound +
                      (ax + 2.0 * ay + 2.0 * y.bound + x.bound) * y.bound +
                      0x1p-50 * (ax * ax + ax * ay + ay * ay);
    if (!(q > 0.0) || !(eq <= q * 0x1p-20))
        return {0.0, infinity};
    const double v = d.value / q;
    return {v, (d.bound + std::fabs(d.value) * eq / q) / q * (1.0 + 0x1p-18) + 0x1p-52 * std::fabs(v)};
}

/// a x + b y, for exact a and b, from estimates of x and y.
Estimate weighted(double a, const Estimate& x, double b, const Estimate& y) noexcept
{
    const double p = a * x.value;
    const double q = b * y.value;
    return {p + q, std::fabs(a) * x.bound + std::fabs(b) * y.bound + 0x1p-51 * (std::fabs(p) + std::fabs(q))};
}

/// Which branch of f a value takes: -1 where it is not known.
int branchOf(const Estimate& t) noexcept
{
    const double margin = t.bound + 0x1p-50 * epsilon;
    if (t.value - epsilon > margin)
        return 0; // cube root
    if (epsilon - t.value > margin)
        return 1; // linear
    return -1;
}

// ---------------------------------------------------------------------------
// Exact values.

/// An exact number with a sign.
struct Signed {
    Exact magnitude;
    bool negative;
};

Signed signedOf(double d) noexcept
{
    return {Exact(std::fabs(d)), d < 0.0};
}

Signed signedOf(const Integer& n) noexcept
{
    Exact e(std::fabs(n.part[0]));
    bool negative = n.part[0] < 0.0;
    for (int k = 1; k < 7; ++k) {
        e = e + Exact(std::fabs(n.part[k]));
        negative = negative || n.part[k] < 0.0;
    }
    return {e, negative};
}

Signed operator*(const Signed& a, const Signed& b) noexcept
{
    return {a.magnitude * b.magnitude, a.negative != b.negative};
}

Signed operator-(Signed a) noexcept
{
    a.negative = !a.negative;
    return a;
}

Signed operator+(const Signed& a, const Signed& b) noexcept
{
    if (a.negative == b.negative)
        return {a.magnitude + b.magnitude, a.negative};
    const int c = compare(a.magnitude, b.magnitude);
    if (c >= 0)
        return {a.magnitude - b.magnitude, a.negative && c != 0};
    return {b.magnitude - a.magnitude, b.negative};
}

Signed operator-(const Signed& a, const Signed& b) noexcept
{
    return a + -b;
}

int signOf(const Signed& a) noexcept
{
    if (a.magnitude.isZero())
        return 0;
    return a.negative ? -1 : 1;
}

int compareSigned(const Signed& a, const Signed& b) noexcept
{
    return signOf(a - b);
}

/// Whether x, a non-negative dyadic number, is the cube of one, and if so,
/// that one in `root`: x = n 2^k for odd n is a cube where 3 divides k and
/// n is a cube, whose integer root a bisection over its bits finds.
bool cubeOfDyadic(const Exact& x, Exact& root) noexcept
{
    if (x.isZero()) {
        root = Exact(0.0);
        return true;
    }
    const int k = x.lowestBit();
    if (k % 3 != 0)
        return false;
    const Exact n = x * Exact(std::ldexp(1.0, -k));
    Exact r(0.0);
    for (int bit = n.highestBit() / 3 + 1; bit >= 0; --bit) {
        const Exact trial = r + Exact(std::ldexp(1.0, bit));
        if (compare(trial.power(3), n) <= 0)
            r = trial;
    }
    if (compare(r.power(3), n) != 0)
        return false;
    root = r * Exact(std::ldexp(1.0, k / 3));
    return true;
}

/// The three values of a colour, exactly: numerator[j] / denominator[j].
struct ExactValues {
    Signed numerator[3];
    Exact denominator[3];
};

ExactValues exactValuesOf(const Map& map, const double c[3]) noexcept
{
    ExactValues v{{signedOf(0.0), signedOf(0.0), signedOf(0.0)}, {Exact(0.0), Exact(0.0), Exact(0.0)}};
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k)
            v.numerator[j] = v.numerator[j] + signedOf(map.numerator[j][k]) * signedOf(c[k]);
        v.denominator[j] = signedOf(map.denominator[j]).magnitude;
    }
    return v;
}

/// The float nearest to a real value V, given floats `lo` and `hi` that
/// bracket it (infinities where nothing is known) and where(m), the sign of
/// V - m for any double m: the sign first, then a bisection over the
/// patterns of the magnitude's floats, a tie going to the even one. An
/// exact 0 is +0. Midpoints are made from patterns, so no mode that flushes
/// subnormals changes them.
template <class Where>
float nearestBy(float lo, float hi, Where where) noexcept
{
    const std::uint32_t infinityPattern = 0x7F800000u;
    int sign = 0;
    std::uint32_t low = 0;
    std::uint32_t high = infinityPattern;
    if ((lo > 0.0f && hi > 0.0f) || (lo < 0.0f && hi < 0.0f)) {
        sign = lo > 0.0f ? 1 : -1;
        const std::uint32_t l = bitsOf(std::fabs(lo));
        const std::uint32_t h = bitsOf(std::fabs(hi));
        low = l < h ? l : h;
        high = l < h ? h : l;
    } else {
        sign = where(0.0);
        if (sign == 0)
            return 0.0f;
    }
    const auto roundsTo = [&](std::uint32_t u) -> bool {
        if (u >= infinityPattern)
            return true;
        const double f = valueOfPattern(u);
        const double up = u + 1 < infinityPattern ? valueOfPattern(u + 1) : 2.0 * f - valueOfPattern(u - 1);
        const int c = sign * where(sign * ((f + up) / 2.0));
        return c < 0 || (c == 0 && (u & 1u) == 0);
    };
    return rgbcolor::detail::bisectPatterns(sign, low, high, roundsTo);
}

/// The float nearest to an estimate's value where its bound settles it;
/// otherwise `exactly(lo, hi)`, given the floats of the bracket's ends.
/// The ends are made from patterns, as any flush-to-zero mode leaves them.
template <class Exactly>
float settle(const Estimate& e, Exactly exactly) noexcept
{
    float lo = -std::numeric_limits<float>::infinity();
    float hi = std::numeric_limits<float>::infinity();
    // A margin for the bounds' own roundings, and their (1 + 2^-53)
    // factors left out where a coefficient is rounded; and 2^-52 of the
    // value, which keeps the roundings of value - bound and value + bound
    // outside the bracket.
    const double bound = e.bound * (1.0 + 0x1p-20) + 0x1p-52 * std::fabs(e.value);
    if (bound < infinity) {
        const auto toFloat = [](double x) {
            const float m = floatOf(rgbcolor::detail::patternNear(x));
            return x < 0.0 || (x == 0.0 && std::signbit(x)) ? -m : m;
        };
        lo = toFloat(e.value - bound);
        hi = toFloat(e.value + bound);
        if (bitsOf(lo) == bitsOf(hi))
            return lo;
    }
    return exactly(lo, hi);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// From linear colours.

/// The spaces of cube roots: Oklab takes cube roots of its three values;
/// CIELAB takes f, the cube root above ε and (κ t + 16) / 116 below.
enum class Kind { oklab, lab };

/// One output of a space as a combination of its three functions g: the
/// sum of weight[j] g_j, plus `constant`, all over `denominator`.
struct Output {
    Signed weight[3];
    Signed constant;
    Exact denominator;
};

Output outputOf(Kind kind, int i) noexcept
{
    if (kind == Kind::oklab) {
        const Map& m = rgbcolor::detail::perceptual::oklabOutputs;
        return {{signedOf(m.numerator[i][0]), signedOf(m.numerator[i][1]), signedOf(m.numerator[i][2])},
                signedOf(0.0),
                signedOf(m.denominator[i]).magnitude};
    }
    // L = 116 g1 - 16, a = 500 (g0 - g1), b = 200 (g1 - g2).
    static const double weights[3][3] = {{0.0, 116.0, 0.0}, {500.0, -500.0, 0.0}, {0.0, 200.0, -200.0}};
    return {{signedOf(weights[i][0]), signedOf(weights[i][1]), signedOf(weights[i][2])},
            signedOf(i == 0 ? -16.0 : 0.0),
            Exact(1.0)};
}

/// A root bracketed by dyadic numbers: cbrt(|numerator| / denominator) in
/// [low, high], of the numerator's sign.
struct Bracket {
    Exact low;
    Exact high;
    int bits;
};

/// The exact outputs of one colour, with the cube roots bracketed as
/// closely as the comparisons so far have needed.
class ExactOutputs
{
public:
    ExactOutputs(Kind space, const Map& map, const double c[3]) noexcept
        : kind(space), values(exactValuesOf(map, c)), roots{{Exact(0.0), Exact(0.0), 0},
                                                            {Exact(0.0), Exact(0.0), 0},
                                                            {Exact(0.0), Exact(0.0), 0}}
    {
        for (int j = 0; j < 3; ++j) {
            // CIELAB's linear branch where t <= ε: 24389 N <= 216 D.
            linear[j] = space == Kind::lab && (values.numerator[j].negative ||
                                               compare(values.numerator[j].magnitude * Exact(24389.0),
                                                       values.denominator[j] * Exact(216.0)) <= 0);
            if (!linear[j])
                startBracket(j);
        }
    }

    /// The sign of output i less m.
    int where(int i, double m) noexcept
    {
        const Output out = outputOf(kind, i);
        for (const int bits : {100, 200, 400, 800, 1100}) {
            for (int j = 0; j < 3; ++j)
                if (!linear[j] && !out.weight[j].magnitude.isZero())
                    refine(j, bits);
            const int s = signByBrackets(out, m);
            if (s != 2)
                return s;
            if (bits == 200) {
                Signed rational = signedOf(0.0);
                if (rationalValue(out, m, rational))
                    return signOf(rational);
            }
        }
        // Not reached by any colour known: the irrational value is not
        // within 2^-1100 of itself of the midpoint. The bracket's middle
        // decides.
        return signByBrackets(out, m, true);
    }

private:
    // g_j = p / q for the linear branch: (24389 N + 432 D) / (3132 D).
    Signed linearNumerator(int j) const noexcept
    {
        return values.numerator[j] * signedOf(24389.0) + Signed{values.denominator[j] * Exact(432.0), false};
    }
    Exact linearDenominator(int j) const noexcept
    {
        return values.denominator[j] * Exact(3132.0);
    }

    void startBracket(int j) noexcept
    {
        const double estimate =
            values.numerator[j].magnitude.approximate() / values.denominator[j].approximate();
        const double r = cubeRoot(estimate);
        Bracket& b = roots[j];
        if (values.numerator[j].magnitude.isZero()) {
            b = {Exact(0.0), Exact(0.0), 2000};
            return;
        }
        for (double gap = 0x1p-40;; gap *= 1024.0) {
            b.low = Exact(r * (1.0 - gap > 0.0 ? 1.0 - gap : 0.0));
            b.high = Exact(r * (1.0 + gap));
            if (compare(b.low.power(3) * values.denominator[j], values.numerator[j].magnitude) <= 0 &&
                compare(b.high.power(3) * values.denominator[j], values.numerator[j].magnitude) >= 0)
                break;
        }
        b.bits = 40;
    }

    // Halves the bracket of root j until it is within 2^-bits of itself.
    void refine(int j, int bits) noexcept
    {
        Bracket& b = roots[j];
        const Exact half(0.5);
        for (; b.bits < bits; ++b.bits) {
            const Exact mid = (b.low + b.high) * half;
            if (compare(mid.power(3) * values.denominator[j], values.numerator[j].magnitude) <= 0)
                b.low = mid;
            else
                b.high = mid;
        }
    }

    // The product of the linear branches' denominators among the terms.
    Exact scaleOf(const Output& out) const noexcept
    {
        Exact q(1.0);
        for (int j = 0; j < 3; ++j)
            if (linear[j] && !out.weight[j].magnitude.isZero())
                q = q * linearDenominator(j);
        return q;
    }

    // (constant - denominator m) Q plus the linear branches' terms, times
    // Q, the scale: every exact part of the output less m.
    Signed exactPart(const Output& out, double m, const Exact& q) const noexcept
    {
        Signed sum = (out.constant - Signed{out.denominator, false} * signedOf(m)) * Signed{q, false};
        for (int j = 0; j < 3; ++j) {
            if (!linear[j] || out.weight[j].magnitude.isZero())
                continue;
            Exact others(1.0);
            for (int k = 0; k < 3; ++k)
                if (k != j && linear[k] && !out.weight[k].magnitude.isZero())
                    others = others * linearDenominator(k);
            sum = sum + out.weight[j] * linearNumerator(j) * Signed{others, false};
        }
        return sum;
    }

    // The sign of the output less m where the brackets tell it, 2 where
    // they do not; or, where `middle`, by the brackets' middles.
    int signByBrackets(const Output& out, double m, bool middle = false) const noexcept
    {
        const Exact q = scaleOf(out);
        const Signed base = exactPart(out, m, q);
        Signed lower = base;
        Signed upper = base;
        for (int j = 0; j < 3; ++j) {
            if (linear[j] || out.weight[j].magnitude.isZero())
                continue;
            // The root lies between these two, of its value's sign.
            const bool negative = values.numerator[j].negative;
            const Signed w = out.weight[j] * Signed{q, false};
            const Signed a = w * Signed{roots[j].low, negative};
            const Signed b = w * Signed{roots[j].high, negative};
            const bool aBelow = compareSigned(a, b) <= 0;
            lower = lower + (aBelow ? a : b);
            upper = upper + (aBelow ? b : a);
        }
        if (middle)
            return signOf(lower + upper);
        if (signOf(lower) > 0)
            return 1;
        if (signOf(upper) < 0)
            return -1;
        if (signOf(lower) == 0 && signOf(upper) == 0)
            return 0;
        return 2;
    }

    // Where the output is rational, its value less m times a positive
    // number, in `value`; false where it is irrational. By Besicovitch's
    // theorem the cube roots of rationals that are not rational cubes, one
    // from each class of rationals whose quotients are cubes, are linearly
    // independent over the rationals with 1: so the output is rational
    // exactly where, in each class of its roots that are not rational,
    // the weights times the roots' rational ratios to one of them sum to 0.
    bool rationalValue(const Output& out, double m, Signed& value) const noexcept
    {
        bool cube[3] = {false, false, false};
        Exact root[3] = {Exact(0.0), Exact(0.0), Exact(0.0)};
        bool used[3] = {false, false, false};
        for (int j = 0; j < 3; ++j) {
            used[j] = !linear[j] && !out.weight[j].magnitude.isZero();
            if (used[j]) // cbrt(N / D) = cbrt(N D^2) / D
                cube[j] =
                    cubeOfDyadic(values.numerator[j].magnitude * values.denominator[j].power(2), root[j]);
        }
        bool grouped[3] = {false, false, false};
        for (int k = 0; k < 3; ++k) {
            if (!used[k] || cube[k] || grouped[k])
                continue;
            // The class of root k: each j with N_j D_k (N_k D_j)^2 a cube,
            // whose root R over N_k D_j is cbrt(λ_j / λ_k).
            grouped[k] = true;
            Signed sum = out.weight[k];
            Exact denominator(1.0);
            for (int j = k + 1; j < 3; ++j) {
                if (!used[j] || cube[j] || grouped[j])
                    continue;
                const Exact base = values.numerator[k].magnitude * values.denominator[j];
                Exact ratio(0.0);
                if (!cubeOfDyadic(values.numerator[j].magnitude * values.denominator[k] * base.power(2),
                                  ratio))
                    continue;
                grouped[j] = true;
                const bool negative = values.numerator[j].negative != values.numerator[k].negative;
                // cppcheck-suppress redundantAssignment ; the old sum is the product's operand
                sum = sum * Signed{base, false} + out.weight[j] * Signed{ratio * denominator, negative};
                denominator = denominator * base;
            }
            if (signOf(sum) != 0)
                return false;
        }
        // Rational: the exact part and the rational roots, r_j = root_j /
        // D_j, over the product of those D_j.
        const Exact q = scaleOf(out);
        Exact scale(1.0);
        for (int j = 0; j < 3; ++j)
            if (cube[j])
                scale = scale * values.denominator[j];
        value = exactPart(out, m, q) * Signed{scale, false};
        for (int j = 0; j < 3; ++j) {
            if (!cube[j])
                continue;
            Exact others(1.0);
            for (int k = 0; k < 3; ++k)
                if (k != j && cube[k])
                    others = others * values.denominator[k];
            value = value + out.weight[j] * Signed{q * root[j] * others, values.numerator[j].negative};
        }
        return true;
    }

    Kind kind;
    ExactValues values;
    Bracket roots[3];
    bool linear[3] = {false, false, false};
};

/// The double estimates of a space's three outputs, from its values.
void estimatesOf(Kind kind, const Values& v, Estimate (&out)[3]) noexcept
{
    if (kind == Kind::oklab) {
        const double(&w)[3][3] = rgbcolor::detail::perceptual::oklabOutputs.weight;
        Estimate r[3];
        for (int j = 0; j < 3; ++j)
            r[j] = cubeRootOf(v.value[j]);
        double value = 0.0;
        double bound = 0.0;
        double size = 0.0;
        for (int j = 0; j < 3; ++j) {
            const double t = w[0][j] * r[j].value;
            value += t;
            bound += std::fabs(w[0][j]) * r[j].bound;
            size += std::fabs(t);
        }
        out[0] = {value, bound + 0x1p-50 * size};
        // a and b as w0 (r0 - r1) - w2 (r1 - r2): each row sums to 0.
        const Estimate d01 = differenceOfRoots(r[0], r[1], v.difference[0]);
        const Estimate d12 = differenceOfRoots(r[1], r[2], v.difference[1]);
        for (int i = 1; i < 3; ++i)
            out[i] = weighted(w[i][0], d01, -w[i][2], d12);
        return;
    }
    int branch[3];
    Estimate g[3];
    for (int j = 0; j < 3; ++j) {
        branch[j] = branchOf(v.value[j]);
        if (branch[j] == 0) {
            g[j] = cubeRootOf(v.value[j]);
        } else {
            const double t = v.value[j].value;
            const double gl = t * kappaOver116 + fourOver29;
            g[j] = {gl,
                    kappaOver116 * v.value[j].bound + 0x1p-51 * (kappaOver116 * std::fabs(t) + fourOver29)};
        }
    }
    const Estimate unknown = {0.0, infinity};
    if (branch[1] == 0)
        out[0] = weighted(116.0, g[1], -16.0, {1.0, 0.0});
    else if (branch[1] == 1)
        out[0] = weighted(kappa, v.value[1], 0.0, {0.0, 0.0});
    else
        out[0] = unknown;
    for (int i = 1; i < 3; ++i) {
        const int j = i - 1;
        const double scale = i == 1 ? 500.0 : 200.0;
        Estimate d = unknown;
        if (branch[j] == 0 && branch[j + 1] == 0)
            d = differenceOfRoots(g[j], g[j + 1], v.difference[j]);
        else if (branch[j] == 1 && branch[j + 1] == 1)
            d = weighted(kappaOver116, v.difference[j], 0.0, {0.0, 0.0});
        else if (branch[j] >= 0 && branch[j + 1] >= 0)
            d = weighted(1.0, g[j], -1.0, g[j + 1]);
        out[i] = weighted(scale, d, 0.0, {0.0, 0.0});
    }
}

/// Output i of colour c, decided exactly, given floats that bracket it.
RGBCOLOR_COLD float exactOutput(Kind kind, const Map& map, const double c[3], int i, float lo,
                                float hi) noexcept
{
    ExactOutputs exact(kind, map, c);
    return nearestBy(lo, hi, [&](double m) { return exact.where(i, m); });
}

/// A space's coordinates of the finite colour c, each the float nearest to
/// its exact value; `white` where the colour's (1, 1, 1) is the space's
/// white.
Triple forward(Kind kind, const Inputs& in, const Triple& colour, bool white) noexcept
{
    const double c[3] = {colour.v[0], colour.v[1], colour.v[2]};
    Estimate e[3];
    estimatesOf(kind, valuesOf(in, c, white), e);
    Triple out{};
    for (int i = 0; i < 3; ++i)
        out.v[i] = settle(e[i], [&](float lo, float hi) { return exactOutput(kind, in.map, c, i, lo, hi); });
    return out;
}

#if !RGBCOLOR_X87
// ---------------------------------------------------------------------------
// Rows of Oklab in blocks: the same estimates and bounds as above, eight
// colours at a time in loops that compilers vectorize (two lanes of double
// in SSE2, four in AVX2, two in NEON), every branch a selection. A colour
// the block does not settle, or whose results are near the subnormals,
// goes the one-colour way; one that is not finite gives NaNs in the block,
// as the one-colour way does. Components are read from their bits, so
// that subnormals are themselves in any mode, and the double steps of any
// finite float stay far from double's subnormals and its overflow. Where
// the block settles a colour, its floats are the nearest to the exact
// values, so the same as the one-colour way's. Not on x87, whose extended
// steps break the rounding trick of blockCubeRoot().

double asDouble(std::uint64_t u) noexcept
{
    double d = 0.0;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

std::uint64_t asBits(double d) noexcept
{
    std::uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

/// c ? x : y by the bits, so that no compiler sees a branch, nor a step it
/// may not take in every lane.
inline __attribute__((always_inline)) double select(bool c, double x, double y) noexcept
{
    const std::uint64_t m = 0u - static_cast<std::uint64_t>(c);
    return asDouble((asBits(x) & m) | (asBits(y) & ~m));
}

/// a && b and a || b without a branch, for loops that vectorize.
inline __attribute__((always_inline)) bool both(bool a, bool b) noexcept
{
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0u;
}
inline __attribute__((always_inline)) bool either(bool a, bool b) noexcept
{
    return (static_cast<unsigned>(a) | static_cast<unsigned>(b)) != 0u;
}

/// cubeRoot() of a finite x of magnitude 0 or in [2^-1000, 2^1000], with
/// its integer steps in double: the exponent e from its bits, q = floor(e /
/// 3) as the nearest integer to (e - 1) / 3, which lies 1/3 from a half at
/// least, by adding and taking away 1.5 * 2^52; the same polynomial and
/// Halley step, its quotient as a product with `reciprocal`, 1 / (2y^3 +
/// |x|): one rounding more, 5.7 units of 2^-53, still within 2^-50. That
/// reciprocal is within 5e-6 of 1 / (3|x|), so 3 |root| reciprocal (1 +
/// 1e-5) bounds 1 / root^2.
inline __attribute__((always_inline)) double blockCubeRoot(double x, double& reciprocal) noexcept
{
    const double a = std::fabs(x);
    const std::uint64_t u = asBits(a);
    const double e = asDouble((u >> 52) | 0x4330000000000000u) - 0x1p52 - 1023.0;
    const double q = ((e - 1.0) * (1.0 / 3.0) + 0x1.8p52) - 0x1.8p52;
    const double r = e - 3.0 * q;
    const double m = asDouble((u & 0x000FFFFFFFFFFFFFu) | 0x3FF0000000000000u);
    const double t = 2.0 * m - 3.0;
    double p = 0x1.4c7608a04b21cp-13;
    p = p * t - 0x1.5090d336e46c6p-11;
    p = p * t + 0x1.563396472ea2fp-9;
    p = p * t - 0x1.ce537cff08144p-7;
    p = p * t + 0x1.047c9f42a3e11p-3;
    p = p * t + 0x1.250be863aaee9p+0;
    const double two = select(r == 0.0, 1.0, select(r == 1.0, 0x1.428a2f98d728bp+0, 0x1.965fea53d6e3dp+0));
    const double scale = asDouble((asBits(q + 1023.0 + 0x1p52) & 0x7FFu) << 52);
    const double y = p * two * scale;
    const double y3 = y * y * y;
    reciprocal = 1.0 / (2.0 * y3 + a);
    const double root = y * (y3 + 2.0 * a) * reciprocal;
    return select(a == 0.0, x, select(x < 0.0, -root, root));
}

/// Whether a float is finite, by its bits.
inline __attribute__((always_inline)) bool finiteBits(float x) noexcept
{
    return (bitsOf(x) & 0x7FFFFFFFu) < 0x7F800000u;
}

/// A float as a double, from its bits: a subnormal, its significand times
/// 2^-149, as no mode that reads subnormals as 0 changes it. An infinity or
/// NaN, whose colour gives NaNs whatever the steps make of it, is 1, which
/// keeps the steps off the processor's slow ways with double subnormals.
inline __attribute__((always_inline)) double doubleOf(float x) noexcept
{
    const std::uint32_t u = bitsOf(x);
    const auto significand = static_cast<std::int32_t>(u & 0x007FFFFFu);
    const double tiny = static_cast<double>(significand) * 0x1p-149;
    const std::uint32_t exponent = u & 0x7F800000u;
    const double finite =
        select(exponent == 0u, select((u >> 31) != 0u, -tiny, tiny), static_cast<double>(x));
    return select(exponent == 0x7F800000u, 1.0, finite);
}

/// The estimate x - y, from the roots of values whose difference d has its
/// own estimate, as differenceOfRoots() makes it, every step in every lane.
inline __attribute__((always_inline)) Estimate blockDifference(double x, double ex, double y, double ey,
                                                               double d, double ed) noexcept
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double q = x * x + x * y + y * y;
    const double eq = (2.0 * ax + ay + 2.0 * ex + ey) * ex + (ax + 2.0 * ay + 2.0 * ey + ex) * ey +
                      0x1p-50 * (ax * ax + ax * ay + ay * ay);
    const bool exact = both(d == 0.0, ed == 0.0);
    const bool settles = both(q > 0.0, eq <= q * 0x1p-20);
    // One quotient: v = d (1/q) is within two roundings of d / q, and the
    // bound's products by 1/q move it by a few, which 2^-18 covers.
    const double inverse = 1.0 / select(q > 0.0, q, 1.0);
    const double v = d * inverse;
    const double vb = (ed + std::fabs(d) * eq * inverse) * inverse * (1.0 + 0x1p-18) + 0x1p-51 * std::fabs(v);
    return {select(either(exact, !settles), 0.0, v), select(exact, 0.0, select(settles, vb, infinity))};
}

/// a x + b y as weighted() makes it.
inline __attribute__((always_inline)) Estimate blockWeighted(double a, double x, double ex, double b,
                                                             double y, double ey) noexcept
{
    const double p = a * x;
    const double q = b * y;
    return {p + q, std::fabs(a) * ex + std::fabs(b) * ey + 0x1p-51 * (std::fabs(p) + std::fabs(q))};
}

/// The block's floats of Oklab or, where `lab`, CIELAB: dst for each colour
/// it settles, done[k] 1. `white` where the space's greys have their
/// component as their values.
template <bool lab>
inline __attribute__((always_inline)) void blockBody(const Inputs& in, bool white, const float* src,
                                                     float* dst, std::uint64_t* done) noexcept
{
    const double(&w)[3][3] = rgbcolor::detail::perceptual::oklabOutputs.weight;
    double c[3][blockSize];
    for (std::size_t k = 0; k < blockSize; ++k)
        for (std::size_t i = 0; i < 3; ++i)
            c[i][k] = doubleOf(src[3 * k + i]);
    double lambda[3][blockSize];
    double bound[3][blockSize];
    double g[3][blockSize];
    double error[3][blockSize];
    double branch[3][blockSize]; // CIELAB's: 0 cube root, 1 linear, 2 not known
    double d[2][blockSize];
    double dBound[2][blockSize];
    std::uint64_t fine[blockSize];
    for (std::size_t k = 0; k < blockSize; ++k) {
        const bool grey = both(white, both(c[0][k] == c[1][k], c[1][k] == c[2][k]));
        fine[k] = static_cast<std::uint64_t>(
            both(finiteBits(src[3 * k]), both(finiteBits(src[3 * k + 1]), finiteBits(src[3 * k + 2]))));
        for (std::size_t j = 0; j < 3; ++j) {
            const double x = in.map.weight[j][0] * c[0][k];
            const double y = in.map.weight[j][1] * c[1][k];
            const double z = in.map.weight[j][2] * c[2][k];
            lambda[j][k] = select(grey, c[0][k], x + y + z);
            bound[j][k] = select(grey, 0.0, (std::fabs(x) + std::fabs(y) + std::fabs(z)) * 0x1p-50);
        }
        // The differences as differenceOf() takes them.
        const double c1 = select(white, c[1][k] - c[0][k], c[1][k]);
        const double c2 = select(white, c[2][k] - c[0][k], c[2][k]);
        for (std::size_t j = 0; j < 2; ++j) {
            const double x = select(white, 0.0, in.difference[j][0] * c[0][k]);
            const double y = in.difference[j][1] * c1;
            const double z = in.difference[j][2] * c2;
            d[j][k] = select(grey, 0.0, x + y + z);
            dBound[j][k] = select(grey, 0.0, (std::fabs(x) + std::fabs(y) + std::fabs(z)) * 0x1p-50);
        }
    }
    for (std::size_t j = 0; j < 3; ++j) {
        for (std::size_t k = 0; k < blockSize; ++k) {
            const double t = lambda[j][k];
            double reciprocal = 0.0;
            const double r = blockCubeRoot(t, reciprocal);
            // As cubeRootOf(): 2^-50 of the root, and 4/3 of the bound over
            // the root squared, here 4/3 * 3 |r| reciprocal (1 + 1e-5) at
            // most. A zero root is settled only where its value is exact.
            const double e = 0x1p-50 * std::fabs(r) + 4.0001 * bound[j][k] * std::fabs(r) * reciprocal;
            const double er = select(r == 0.0, select(bound[j][k] == 0.0, 0.0, infinity), e);
            if (lab) {
                const double margin = bound[j][k] + 0x1p-50 * epsilon;
                const bool cube = t - epsilon > margin;
                const bool linear = epsilon - t > margin;
                const double gl = t * kappaOver116 + fourOver29;
                const double el =
                    kappaOver116 * bound[j][k] + 0x1p-51 * (kappaOver116 * std::fabs(t) + fourOver29);
                branch[j][k] = select(cube, 0.0, select(linear, 1.0, 2.0));
                g[j][k] = select(cube, r, gl);
                error[j][k] = select(cube, er, select(linear, el, infinity));
            } else {
                g[j][k] = r;
                error[j][k] = er;
            }
        }
    }
    for (std::size_t k = 0; k < blockSize; ++k) {
        Estimate out[3];
        if (lab) {
            const Estimate cube = blockWeighted(116.0, g[1][k], error[1][k], -16.0, 1.0, 0.0);
            const Estimate linear = blockWeighted(kappa, lambda[1][k], bound[1][k], 0.0, 0.0, 0.0);
            out[0] = {
                select(branch[1][k] == 0.0, cube.value, linear.value),
                select(branch[1][k] == 0.0, cube.bound, select(branch[1][k] == 1.0, linear.bound, infinity))};
            for (std::size_t j = 0; j < 2; ++j) {
                const double x = g[j][k];
                const double y = g[j + 1][k];
                const Estimate roots =
                    blockDifference(x, error[j][k], y, error[j + 1][k], d[j][k], dBound[j][k]);
                const Estimate lines = blockWeighted(kappaOver116, d[j][k], dBound[j][k], 0.0, 0.0, 0.0);
                const Estimate mixed = blockWeighted(1.0, x, error[j][k], -1.0, y, error[j + 1][k]);
                const bool cubes = both(branch[j][k] == 0.0, branch[j + 1][k] == 0.0);
                const bool linears = both(branch[j][k] == 1.0, branch[j + 1][k] == 1.0);
                const bool known = both(branch[j][k] != 2.0, branch[j + 1][k] != 2.0);
                const double v = select(cubes, roots.value, select(linears, lines.value, mixed.value));
                const double e = select(cubes, roots.bound,
                                        select(linears, lines.bound, select(known, mixed.bound, infinity)));
                out[j + 1] = blockWeighted(j == 0 ? 500.0 : 200.0, v, e, 0.0, 0.0, 0.0);
            }
        } else {
            double value = 0.0;
            double e = 0.0;
            double size = 0.0;
            for (std::size_t j = 0; j < 3; ++j) {
                const double t = w[0][j] * g[j][k];
                value += t;
                e += std::fabs(w[0][j]) * error[j][k];
                size += std::fabs(t);
            }
            out[0] = {value, e + 0x1p-50 * size};
            const Estimate d01 =
                blockDifference(g[0][k], error[0][k], g[1][k], error[1][k], d[0][k], dBound[0][k]);
            const Estimate d12 =
                blockDifference(g[1][k], error[1][k], g[2][k], error[2][k], d[1][k], dBound[1][k]);
            for (std::size_t i = 1; i < 3; ++i)
                out[i] = blockWeighted(w[i][0], d01.value, d01.bound, -w[i][2], d12.value, d12.bound);
        }
        bool settled = fine[k] != 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const double b = out[i].bound * (1.0 + 0x1p-20) + 0x1p-52 * std::fabs(out[i].value);
            const auto lo = static_cast<float>(out[i].value - b);
            const auto hi = static_cast<float>(out[i].value + b);
            // Results near the subnormals go the one-colour way, which
            // makes them from patterns; zeros are exact only from exact
            // values.
            const double m = std::fabs(out[i].value);
            settled = both(both(settled, bitsOf(lo) == bitsOf(hi)),
                           both(either(m >= 0x1p-100, both(m == 0.0, b == 0.0)), b < infinity));
            dst[3 * k + i] = fine[k] != 0 ? lo : notANumber;
        }
        done[k] = static_cast<std::uint64_t>(either(settled, fine[k] == 0));
    }
}

template <bool lab>
void block(const Inputs& in, bool white, const float* src, float* dst, std::uint64_t* done) noexcept
{
    blockBody<lab>(in, white, src, dst, done);
}

#endif // !RGBCOLOR_X87

/// out[i] = one(in[i]) for a row.
template <class In, class Out, class One>
void eachBy(const In* in, std::size_t count, Out* out, One one) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = one(in[i]);
}

#if !RGBCOLOR_X87
/// The block's linear colours back from Oklab or, where `lab`, CIELAB
/// coordinates, by `map`: the estimates of inverseEstimatesOf() and
/// combinationOf(), every step in every lane.
template <bool lab>
inline __attribute__((always_inline)) void inverseBlockBody(const Map& map, const float* src, float* dst,
                                                            std::uint64_t* done) noexcept
{
    const double(&cw)[3][3] = rgbcolor::detail::perceptual::oklabToCubeRoots.weight;
    double x[3][blockSize];
    for (std::size_t k = 0; k < blockSize; ++k)
        for (std::size_t i = 0; i < 3; ++i)
            x[i][k] = doubleOf(src[3 * k + i]);
    for (std::size_t k = 0; k < blockSize; ++k) {
        double t[3];
        double te[3];
        for (std::size_t j = 0; j < 3; ++j) {
            double v = 0.0;
            double e = 0.0;
            if (lab) {
                // D = 1000 L, plus 232 a or less 580 b, each product exact.
                const double y = 1000.0 * x[0][k];
                const double other = j == 0 ? 232.0 * x[1][k] : (j == 2 ? -580.0 * x[2][k] : 0.0);
                const double dv = y + other;
                const double de = 0x1p-53 * std::fabs(dv);
                const double p = dv + 16000.0;
                const double g = p / 116000.0;
                const double ge = (de + 0x1p-53 * p) / 116000.0 * (1.0 + 0x1p-50) + 0x1p-53 * std::fabs(g);
                const double ag = std::fabs(g);
                const double cube = g * g * g;
                const double cubeBound =
                    ge * (3.0 * ag * ag + 3.0 * ag * ge + ge * ge) + 0x1p-51 * std::fabs(cube);
                const double k3 = 3132.0 / (24389.0 * 116000.0);
                const double line = dv * k3;
                const double lineBound = de * k3 * (1.0 + 0x1p-50) + 0x1p-51 * std::fabs(line);
                const bool above = dv - 8000.0 > de;
                const bool below = 8000.0 - dv > de;
                v = select(above, cube, line);
                e = select(above, cubeBound, select(below, lineBound, infinity));
            } else {
                const double a = cw[j][0] * x[0][k];
                const double b = cw[j][1] * x[1][k];
                const double c = cw[j][2] * x[2][k];
                const double l = a + b + c;
                const double le = (std::fabs(a) + std::fabs(b) + std::fabs(c)) * 0x1p-50;
                const double al = std::fabs(l);
                v = l * l * l;
                e = le * (3.0 * al * al + 3.0 * al * le + le * le) + 0x1p-51 * std::fabs(v);
            }
            t[j] = v;
            te[j] = e;
        }
        const bool fine =
            both(finiteBits(src[3 * k]), both(finiteBits(src[3 * k + 1]), finiteBits(src[3 * k + 2])));
        bool settled = fine;
        for (std::size_t i = 0; i < 3; ++i) {
            double value = 0.0;
            double bound = 0.0;
            double size = 0.0;
            for (std::size_t j = 0; j < 3; ++j) {
                const double p = map.weight[i][j] * t[j];
                value += p;
                bound += std::fabs(map.weight[i][j]) * te[j];
                size += std::fabs(p);
            }
            const double b =
                (bound * (1.0 + 0x1p-50) + 0x1p-50 * size) * (1.0 + 0x1p-20) + 0x1p-52 * std::fabs(value);
            const auto lo = static_cast<float>(value - b);
            const auto hi = static_cast<float>(value + b);
            const double m = std::fabs(value);
            settled = both(both(settled, bitsOf(lo) == bitsOf(hi)),
                           both(either(m >= 0x1p-100, both(m == 0.0, b == 0.0)), b < infinity));
            dst[3 * k + i] = fine ? lo : notANumber;
        }
        done[k] = static_cast<std::uint64_t>(either(settled, !fine));
    }
}

template <bool lab>
void inverseBlock(const Map& map, const float* src, float* dst, std::uint64_t* done) noexcept
{
    inverseBlockBody<lab>(map, src, dst, done);
}

/// A row in blocks: `run(in, out, done, avx2)` settles what it can of a
/// block, and the one-colour way `one` gives the rest, and the tail. In
/// place, a block writes over colours that the one-colour way may still
/// need, so it reads them from a copy.
template <class In, class Out, class Run, class One>
void inBlocks(const In* src, std::size_t count, Out* out, Run run, One one) noexcept
{
    std::size_t i = 0;
#if RGBCOLOR_AVX2
    const bool avx2 = rgbcolor::detail::hasAVX2();
#else
    const bool avx2 = false;
#endif
    if (static_cast<const void*>(src) == static_cast<const void*>(out)) {
        for (; i + blockSize <= count; i += blockSize) {
            std::uint64_t done[blockSize];
            float saved[3 * blockSize];
            std::memcpy(saved, componentsOf(src + i), sizeof saved);
            run(saved, componentsOf(out + i), done, avx2);
            for (std::size_t k = 0; k < blockSize; ++k) {
                if (done[k] == 0)
                    out[i + k] = one(In{saved[3 * k], saved[3 * k + 1], saved[3 * k + 2]});
            }
        }
    }
    for (; i + blockSize <= count; i += blockSize) {
        std::uint64_t done[blockSize];
        run(componentsOf(src + i), componentsOf(out + i), done, avx2);
        for (std::size_t k = 0; k < blockSize; ++k) {
            if (done[k] == 0)
                out[i + k] = one(src[i + k]);
        }
    }
    eachBy(src + i, count - i, out + i, one);
}

#endif // !RGBCOLOR_X87

/// The rows of linear colours back from a space's coordinates.
template <bool lab, class T, class One>
void inverseRowsOf(const Map& map, const T* src, std::size_t count, rgbcolor::RGBColor* out, One one) noexcept
{
#if RGBCOLOR_X87
    // x87's extended steps break blockCubeRoot()'s rounding: one at a time.
    static_cast<void>(map);
    eachBy(src, count, out, one);
#else
#if RGBCOLOR_AVX2
    const rgbcolor::detail::lab::InverseConstants k = rgbcolor::detail::lab::inverseConstantsOf(map, lab);
    const bool flushing = rgbcolor::detail::readsSubnormalsAsZero();
#endif
    inBlocks(
        src, count, out,
        [&](const float* from, float* to, std::uint64_t* done, bool avx2) {
#if RGBCOLOR_AVX2
            if (avx2)
                return rgbcolor::detail::lab::inverseBlockAVX2(lab, k, flushing, from, to, done);
#endif
            static_cast<void>(avx2);
            inverseBlock<lab>(map, from, to, done);
        },
        one);
#endif
}

/// The rows of a space from linear colours.
template <bool lab, class T, class One>
void rowsOf(const Inputs& in, bool white, const rgbcolor::RGBColor* src, std::size_t count, T* out,
            One one) noexcept
{
#if RGBCOLOR_X87
    static_cast<void>(in);
    static_cast<void>(white);
    eachBy(src, count, out, one);
#else
#if RGBCOLOR_AVX2
    const rgbcolor::detail::lab::ForwardConstants k = rgbcolor::detail::lab::forwardConstantsOf(in);
    const bool flushing = rgbcolor::detail::readsSubnormalsAsZero();
#endif
    inBlocks(
        src, count, out,
        [&](const float* from, float* to, std::uint64_t* done, bool avx2) {
#if RGBCOLOR_AVX2
            if (avx2)
                return rgbcolor::detail::lab::forwardBlockAVX2(lab, k, white, flushing, from, to, done);
#endif
            static_cast<void>(avx2);
            block<lab>(in, white, from, to, done);
        },
        one);
#endif
}
} // namespace

namespace {

// ---------------------------------------------------------------------------
// Back to linear colours.

/// The cube of an estimate: |x^3 - y^3| = |x - y| (x^2 + xy + y^2), and the
/// cube's two roundings.
Estimate cubeOf(const Estimate& x) noexcept
{
    const double a = std::fabs(x.value);
    const double v = x.value * x.value * x.value;
    return {v, x.bound * (3.0 * a * a + 3.0 * a * x.bound + x.bound * x.bound) + 0x1p-51 * std::fabs(v)};
}

/// The combination of three estimates by a row of doubles, each within
/// its rounding of the exact coefficient.
Estimate combinationOf(const double (&w)[3], const Estimate (&t)[3]) noexcept
{
    double value = 0.0;
    double bound = 0.0;
    double size = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double p = w[k] * t[k].value;
        value += p;
        bound += std::fabs(w[k]) * t[k].bound;
        size += std::fabs(p);
    }
    return {value, bound * (1.0 + 0x1p-50) + 0x1p-50 * size};
}

/// The three values that a space's coordinates x give before the map back
/// to a colour, each as numerator / denominator exactly: for Oklab the cubes
/// of its map back to LMS', over one denominator; for CIELAB, with
/// P = 1000 (L + 16), P + 232 a and P - 580 b, each g = P / 116000 cubed,
/// or (116 g - 16) / κ where g <= 6/29, P <= 24000; all over
/// 24389 * 116000^3.
struct ExactInverse {
    Signed value[3];
    Exact denominator;
};

ExactInverse exactInverseOf(Kind kind, const double x[3]) noexcept
{
    ExactInverse v{{signedOf(0.0), signedOf(0.0), signedOf(0.0)}, Exact(0.0)};
    if (kind == Kind::oklab) {
        const Map& m = rgbcolor::detail::perceptual::oklabToCubeRoots;
        for (int k = 0; k < 3; ++k) {
            Signed t = signedOf(0.0);
            for (int j = 0; j < 3; ++j)
                t = t + signedOf(m.numerator[k][j]) * signedOf(x[j]);
            v.value[k] = t * t * t;
        }
        v.denominator = signedOf(m.denominator[0]).magnitude.power(3);
        return v;
    }
    const Signed p = signedOf(x[0]) * signedOf(1000.0) + signedOf(16000.0);
    const Signed ps[3] = {p + signedOf(x[1]) * signedOf(232.0), p, p - signedOf(x[2]) * signedOf(580.0)};
    const Signed hundredSixteenThousandSquared = signedOf(116000.0 * 116000.0);
    for (int j = 0; j < 3; ++j) {
        if (compareSigned(ps[j], signedOf(24000.0)) > 0)
            v.value[j] = signedOf(24389.0) * ps[j] * ps[j] * ps[j];
        else
            v.value[j] = signedOf(3132.0) * hundredSixteenThousandSquared * (ps[j] - signedOf(16000.0));
    }
    v.denominator = Exact(24389.0) * Exact(116000.0).power(3);
    return v;
}

/// Component i of the colour back from x, decided exactly: the sign of
/// sum_j n_ij v_j - d_i D m for the map's row n_i / d_i and the values v / D.
RGBCOLOR_COLD float exactComponent(Kind kind, const Map& map, const double x[3], int i, float lo,
                                   float hi) noexcept
{
    const ExactInverse v = exactInverseOf(kind, x);
    Signed sum = signedOf(0.0);
    for (int j = 0; j < 3; ++j)
        sum = sum + signedOf(map.numerator[i][j]) * v.value[j];
    const Signed scale = {signedOf(map.denominator[i]).magnitude * v.denominator, false};
    return nearestBy(lo, hi, [&](double m) { return signOf(sum - scale * signedOf(m)); });
}

/// The estimates of the three values before the map back.
void inverseEstimatesOf(Kind kind, const double x[3], Estimate (&t)[3]) noexcept
{
    if (kind == Kind::oklab) {
        const double(&w)[3][3] = rgbcolor::detail::perceptual::oklabToCubeRoots.weight;
        for (int k = 0; k < 3; ++k)
            t[k] = cubeOf(combination(w[k], x));
        return;
    }
    // D = P - 16000 = 1000 L, plus 232 a or less 580 b: each product exact,
    // so near black, where P is near 16000, nothing cancels.
    const double y = 1000.0 * x[0];
    const double da = 232.0 * x[1];
    const double db = -580.0 * x[2];
    const Estimate ds[3] = {
        {y + da, 0x1p-53 * std::fabs(y + da)}, {y, 0.0}, {y + db, 0x1p-53 * std::fabs(y + db)}};
    for (int j = 0; j < 3; ++j) {
        const Estimate& d = ds[j];
        if (d.value - 8000.0 > d.bound) {
            // g = (D + 16000) / 116000, above 6/29: the sum of two positives.
            const double p = d.value + 16000.0;
            const double g = p / 116000.0;
            t[j] = cubeOf({g, (d.bound + 0x1p-53 * p) / 116000.0 * (1.0 + 0x1p-50) + 0x1p-53 * std::fabs(g)});
        } else if (8000.0 - d.value > d.bound) {
            // 3132 D / (24389 * 116000).
            const double k = 3132.0 / (24389.0 * 116000.0);
            t[j] = {d.value * k, d.bound * k * (1.0 + 0x1p-50) + 0x1p-51 * std::fabs(d.value * k)};
        } else {
            t[j] = {0.0, infinity};
        }
    }
}

// ---------------------------------------------------------------------------
// Double-double estimates back, for a component whose terms cancel beyond
// what the double estimate tells: the mix of a huge colour with an ordinary
// one comes back as (1e38, -1e30, 1e30), whose green and blue are the
// differences of terms near 1e38. Such a component is settled here, within
// about 2^-94 of its terms' magnitudes, before any exact step.

using rgbcolor::detail::DoubleDouble;

/// The rest of each coefficient of a map: numerator / denominator less the
/// double weight, to within 2^-50 of itself, so that weight + low is within
/// 2^-102 of the coefficient.
struct Lows {
    double low[3][3];
};

Lows lowsOfMap(const Map& m) noexcept
{
    Lows l{};
    for (int i = 0; i < 3; ++i) {
        const Signed d = signedOf(m.denominator[i]);
        for (int j = 0; j < 3; ++j) {
            const Signed rest = signedOf(m.numerator[i][j]) - signedOf(m.weight[i][j]) * d;
            const double r = rest.magnitude.approximate() / d.magnitude.approximate();
            l.low[i][j] = rest.negative ? -r : r;
        }
    }
    return l;
}

/// The rests of `map`: one of the maps back to linear colours, or else
/// Oklab's map to the cube roots. All are worked out once, when first needed.
const Lows& lowsOf(const Map& map) noexcept
{
    namespace table = rgbcolor::detail::perceptual;
    struct All {
        Lows cubeRoots;
        Lows oklab[8];
        Lows lab[2][8];
    };
    static const All all = [] {
        All a{};
        a.cubeRoots = lowsOfMap(table::oklabToCubeRoots);
        for (std::size_t p = 0; p < 8; ++p) {
            a.oklab[p] = lowsOfMap(table::oklabToRGB[p]);
            a.lab[0][p] = lowsOfMap(table::labToRGB[0][p]);
            a.lab[1][p] = lowsOfMap(table::labToRGB[1][p]);
        }
        return a;
    }();
    for (std::size_t p = 0; p < 8; ++p) {
        if (&map == &table::oklabToRGB[p])
            return all.oklab[p];
        if (&map == &table::labToRGB[0][p])
            return all.lab[0][p];
        if (&map == &table::labToRGB[1][p])
            return all.lab[1][p];
    }
    return all.cubeRoots;
}

/// w x for the coefficient weight + low and a double x: the product is
/// exact and the rest's two roundings are below 2^-104 of it, so the sum is
/// within 2^-101.5 of the exact product.
DoubleDouble productOf(double weight, double low, double x) noexcept
{
    const DoubleDouble p = rgbcolor::detail::twoProduct(weight, x);
    return rgbcolor::detail::quickTwoSum(p.hi, p.lo + low * x);
}

/// A double-double estimate of a value, and m with the error within 2^-96 m
/// and the value's magnitude within m (1 + 2^-90).
struct WideValue {
    DoubleDouble value;
    double size;
};

/// The three values before the map back, in double-double. The sums and
/// products of double-double are within 2^-102 of their operands'
/// magnitudes, so for Oklab s = (weight + low) x is within 2^-99 of its
/// terms' magnitudes S, and s^3 within 3 S^2 2^-99 + 2^-101 S^3 of its
/// value; for CIELAB D is exact, g = (D + 16000) / 116000 within 2^-100 of
/// itself and g^3 within 2^-97, and D k within 2^-100.
void wideValuesOf(Kind kind, const double x[3], WideValue (&t)[3]) noexcept
{
    if (kind == Kind::oklab) {
        const Map& m = rgbcolor::detail::perceptual::oklabToCubeRoots;
        const Lows& l = lowsOf(m);
        for (int k = 0; k < 3; ++k) {
            DoubleDouble s = {0.0, 0.0};
            double size = 0.0;
            for (int j = 0; j < 3; ++j) {
                s = s + productOf(m.weight[k][j], l.low[k][j], x[j]);
                size += std::fabs(m.weight[k][j] * x[j]);
            }
            size *= 1.0 + 0x1p-40;
            t[k] = {s * s * s, size * size * size};
        }
        return;
    }
    // D as in inverseEstimatesOf(), each sum held exactly.
    const double y = 1000.0 * x[0];
    const DoubleDouble ds[3] = {
        rgbcolor::detail::twoSum(y, 232.0 * x[1]), {y, 0.0}, rgbcolor::detail::twoSum(y, -580.0 * x[2])};
    const DoubleDouble k = DoubleDouble{3132.0, 0.0} / DoubleDouble{24389.0 * 116000.0, 0.0};
    for (int j = 0; j < 3; ++j) {
        const DoubleDouble& d = ds[j];
        if (d.hi > 8000.0 || (d.hi == 8000.0 && d.lo > 0.0)) {
            const DoubleDouble g = (d + DoubleDouble{16000.0, 0.0}) / DoubleDouble{116000.0, 0.0};
            const double size = g.hi * (1.0 + 0x1p-40);
            t[j] = {g * g * g, size * size * size};
        } else {
            const DoubleDouble v = d * k;
            t[j] = {v, std::fabs(v.hi) * (1.0 + 0x1p-40)};
        }
    }
}

/// Component i back from the values t by `map`: each term (weight + low) t
/// is within 2^-101 of itself and 2^-96 |w| m of t's error, the sums add
/// 2^-102 of the terms, so the component is within 2^-94 of sum |w| m.
Estimate wideComponentOf(const Map& map, const WideValue (&t)[3], int i, DoubleDouble& value) noexcept
{
    const Lows& l = lowsOf(map);
    value = {0.0, 0.0};
    double size = 0.0;
    for (int k = 0; k < 3; ++k) {
        value = value + DoubleDouble{map.weight[i][k], l.low[i][k]} * t[k].value;
        size += std::fabs(map.weight[i][k]) * t[k].size;
    }
    return {value.hi, 0x1p-94 * size};
}

/// The float nearest to v, within `bound` of the real value, where no
/// midpoint between two floats lies within the bound of v; false where one
/// may, or where the nearest float is 0 or beyond the floats, which the
/// exact step decides.
bool settleWide(const DoubleDouble& v, double bound, float& out) noexcept
{
    const bool negative = v.hi < 0.0;
    const DoubleDouble a = negative ? -v : v;
    const std::uint32_t u = rgbcolor::detail::patternNear(a.hi);
    if (u == 0 || u >= 0x7f800000u)
        return false;
    const double f = valueOfPattern(u);
    const double below = (valueOfPattern(u - 1) + f) / 2.0;
    const double above =
        u + 1 < 0x7f800000u ? (f + valueOfPattern(u + 1)) / 2.0 : f + (f - valueOfPattern(u - 1)) / 2.0;
    // a - below and above - a, each within 2^-52 of their parts.
    const double fromBelow = (a.hi - below) + a.lo;
    const double toAbove = (above - a.hi) - a.lo;
    const double margin = bound * (1.0 + 0x1p-20) +
                          0x1p-51 * (std::fabs(a.hi - below) + std::fabs(above - a.hi) + std::fabs(a.lo));
    if (!(fromBelow > margin && toAbove > margin))
        return false;
    out = negative ? -floatOf(u) : floatOf(u);
    return true;
}

/// The components of the colour back from x that the double estimate left
/// open, as bits of `open`, each given the floats that bracket it: by
/// double-double where that settles them, else exactly.
__attribute__((noinline)) void settleOpen(Kind kind, const Map& map, const double x[3], int open,
                                          const float (&lo)[3], const float (&hi)[3], Triple& out) noexcept
{
    struct Operands {
        double x[3];
    };
    struct Settled {
        float v[3];
        int open;
    };
    const Settled wide =
        rgbcolor::detail::withDoubleStepsOn(Operands{{x[0], x[1], x[2]}}, [&](const Operands& o) {
            WideValue t[3];
            wideValuesOf(kind, o.x, t);
            Settled s{{0.0f, 0.0f, 0.0f}, open};
            for (int i = 0; i < 3; ++i) {
                if ((open >> i & 1) == 0)
                    continue;
                DoubleDouble v{};
                const Estimate e = wideComponentOf(map, t, i, v);
                if (e.bound < infinity && settleWide(v, e.bound, s.v[i]))
                    s.open &= ~(1 << i);
            }
            return s;
        });
    for (int i = 0; i < 3; ++i) {
        if ((open >> i & 1) == 0)
            continue;
        out.v[i] = (wide.open >> i & 1) != 0 ? exactComponent(kind, map, x, i, lo[i], hi[i]) : wide.v[i];
    }
}

/// The linear colour of a space's finite coordinates, by `map` back from
/// the three values.
Triple inverse(Kind kind, const Map& map, const Triple& coordinates) noexcept
{
    const double x[3] = {coordinates.v[0], coordinates.v[1], coordinates.v[2]};
    Estimate t[3];
    inverseEstimatesOf(kind, x, t);
    Triple out{};
    float lo[3] = {0.0f, 0.0f, 0.0f};
    float hi[3] = {0.0f, 0.0f, 0.0f};
    int open = 0;
    for (int i = 0; i < 3; ++i) {
        Estimate e = combinationOf(map.weight[i], t);
        if (!(e.bound < infinity))
            e = {0.0, infinity};
        out.v[i] = settle(e, [&](float l, float h) {
            lo[i] = l;
            hi[i] = h;
            open |= 1 << i;
            return 0.0f;
        });
    }
    if (open != 0)
        settleOpen(kind, map, x, open, lo, hi, out);
    return out;
}

// ---------------------------------------------------------------------------
// The public functions' shared steps.

bool finite(const Triple& t) noexcept
{
    return std::isfinite(t.v[0]) && std::isfinite(t.v[1]) && std::isfinite(t.v[2]);
}

const Triple nans = {{notANumber, notANumber, notANumber}};

// f(t), with gradual underflow where a component is subnormal or near it:
// every double step here stays far from double's subnormals, and small
// results are made from bit patterns.
template <class F>
Triple unflushed(const Triple& t, F f) noexcept
{
    return rgbcolor::detail::unflushedComponents(t, f);
}

bool known(rgbcolor::White w) noexcept
{
    return w == rgbcolor::White::D50 || w == rgbcolor::White::D65;
}

std::size_t indexOf(rgbcolor::Primaries p) noexcept
{
    return static_cast<std::size_t>(p);
}

std::size_t indexOf(rgbcolor::White w) noexcept
{
    return w == rgbcolor::White::D65 ? 0 : 1;
}

Triple toSpace(Kind kind, const Inputs& in, const rgbcolor::RGBColor& c, rgbcolor::Primaries from) noexcept
{
    return unflushed(Triple{{c.r, c.g, c.b}}, [&](const Triple& t) {
        if (!finite(t))
            return nans;
        return forward(kind, in, t, !isXYZ(from));
    });
}

rgbcolor::RGBColor fromSpace(Kind kind, const Map& map, const Triple& x) noexcept
{
    const Triple c = unflushed(x, [&](const Triple& t) { return finite(t) ? inverse(kind, map, t) : nans; });
    return rgbcolor::RGBColor(c.v[0], c.v[1], c.v[2]);
}

} // namespace

rgbcolor::Oklab rgbcolor::toOklab(const RGBColor& linear, Primaries from) noexcept
{
    if (!isNamed(from))
        return {notANumber, notANumber, notANumber};
    const Triple t = toSpace(Kind::oklab, detail::perceptual::oklabInputs[indexOf(from)], linear, from);
    return {t.v[0], t.v[1], t.v[2]};
}

rgbcolor::RGBColor rgbcolor::fromOklab(const Oklab& lab, Primaries to) noexcept
{
    if (!isNamed(to))
        return RGBColor(notANumber, notANumber, notANumber);
    return fromSpace(Kind::oklab, detail::perceptual::oklabToRGB[indexOf(to)], Triple{{lab.L, lab.a, lab.b}});
}

rgbcolor::OkLCh rgbcolor::toOkLCh(const RGBColor& linear, Primaries from) noexcept
{
    return toOkLCh(toOklab(linear, from));
}

rgbcolor::RGBColor rgbcolor::fromOkLCh(const OkLCh& lch, Primaries to) noexcept
{
    return fromOklab(toOklab(lch), to);
}

rgbcolor::Lab rgbcolor::toLab(const RGBColor& linear, Primaries from, White white) noexcept
{
    if (!isNamed(from) || !known(white))
        return {notANumber, notANumber, notANumber};
    const Triple t =
        toSpace(Kind::lab, detail::perceptual::labInputs[indexOf(white)][indexOf(from)], linear, from);
    return {t.v[0], t.v[1], t.v[2]};
}

rgbcolor::RGBColor rgbcolor::fromLab(const Lab& lab, Primaries to, White white) noexcept
{
    if (!isNamed(to) || !known(white))
        return RGBColor(notANumber, notANumber, notANumber);
    return fromSpace(Kind::lab, detail::perceptual::labToRGB[indexOf(white)][indexOf(to)],
                     Triple{{lab.L, lab.a, lab.b}});
}

rgbcolor::LCh rgbcolor::toLCh(const RGBColor& linear, Primaries from, White white) noexcept
{
    return toLCh(toLab(linear, from, white));
}

rgbcolor::RGBColor rgbcolor::fromLCh(const LCh& lch, Primaries to, White white) noexcept
{
    return fromLab(toLab(lch), to, white);
}

void rgbcolor::toOklab(const RGBColor* in, std::size_t count, Oklab* out, Primaries from) noexcept
{
    const auto one = [from](const RGBColor& c) { return toOklab(c, from); };
    if (!isNamed(from))
        return eachBy(in, count, out, one);
    rowsOf<false>(detail::perceptual::oklabInputs[indexOf(from)], !isXYZ(from), in, count, out, one);
}

void rgbcolor::fromOklab(const Oklab* in, std::size_t count, RGBColor* out, Primaries to) noexcept
{
    const auto one = [to](const Oklab& c) { return fromOklab(c, to); };
    if (!isNamed(to))
        return eachBy(in, count, out, one);
    inverseRowsOf<false>(detail::perceptual::oklabToRGB[indexOf(to)], in, count, out, one);
}

void rgbcolor::toOkLCh(const RGBColor* in, std::size_t count, OkLCh* out, Primaries from) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = toOkLCh(in[i], from);
}

void rgbcolor::fromOkLCh(const OkLCh* in, std::size_t count, RGBColor* out, Primaries to) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = fromOkLCh(in[i], to);
}

void rgbcolor::toLab(const RGBColor* in, std::size_t count, Lab* out, Primaries from, White white) noexcept
{
    const auto one = [from, white](const RGBColor& c) { return toLab(c, from, white); };
    if (!isNamed(from) || !known(white))
        return eachBy(in, count, out, one);
    rowsOf<true>(detail::perceptual::labInputs[indexOf(white)][indexOf(from)], !isXYZ(from), in, count, out,
                 one);
}

void rgbcolor::fromLab(const Lab* in, std::size_t count, RGBColor* out, Primaries to, White white) noexcept
{
    const auto one = [to, white](const Lab& c) { return fromLab(c, to, white); };
    if (!isNamed(to) || !known(white))
        return eachBy(in, count, out, one);
    inverseRowsOf<true>(detail::perceptual::labToRGB[indexOf(white)][indexOf(to)], in, count, out, one);
}

void rgbcolor::toLCh(const RGBColor* in, std::size_t count, LCh* out, Primaries from, White white) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = toLCh(in[i], from, white);
}

void rgbcolor::fromLCh(const LCh* in, std::size_t count, RGBColor* out, Primaries to, White white) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = fromLCh(in[i], to, white);
}

rgbcolor::Oklab rgbcolor::detail::oklabInDouble(const Lab& lab) noexcept
{
    struct Coordinates {
        double v[3];
    };
    const Coordinates in = {{lab.L, lab.a, lab.b}};
    const Coordinates out = withDoubleStepsOn(in, [](const Coordinates& x) {
        namespace table = rgbcolor::detail::perceptual;
        // f back to t, as CSS Color 4 has it, then XYZ D65, LMS and their
        // cube roots.
        const double fy = (x.v[0] + 16.0) / 116.0;
        const double f[3] = {fy + x.v[1] / 500.0, fy, fy - x.v[2] / 200.0};
        double t[3];
        for (std::size_t j = 0; j < 3; ++j)
            t[j] = f[j] > 6.0 / 29.0 ? f[j] * f[j] * f[j] : (116.0 * f[j] - 16.0) / kappa;
        const auto times = [](const double(&w)[3][3], const double(&v)[3], double(&result)[3]) {
            for (std::size_t i = 0; i < 3; ++i)
                result[i] = w[i][0] * v[0] + w[i][1] * v[1] + w[i][2] * v[2];
        };
        const std::size_t xyz = indexOf(Primaries::xyz);
        double xyz65[3];
        double lms[3];
        double roots[3];
        Coordinates result{};
        times(table::labToRGB[indexOf(White::D50)][xyz].weight, t, xyz65);
        times(table::oklabInputs[xyz].map.weight, xyz65, lms);
        for (std::size_t j = 0; j < 3; ++j)
            roots[j] = std::copysign(cubeRoot(std::fabs(lms[j])), lms[j]);
        times(table::oklabOutputs.weight, roots, result.v);
        return result;
    });
    return {static_cast<float>(out.v[0]), static_cast<float>(out.v[1]), static_cast<float>(out.v[2])};
}
