// SPDX-License-Identifier: MIT
#include "Perceptual.h"

#include "detail/DoubleDouble.h"
#include "detail/Exact.h"
#include "detail/Precision.h"
#include "detail/Rows.h"
#include "detail/Simd.h"
#include "detail/Underflow.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace {

using rgbcolor::detail::Exact;

// Two colours' components, the operands of a distance.
struct Pair {
    float x[3];
    float y[3];
};

// What detail::unflushed() asks of a pair: that every component settles,
// zero or far from the subnormals. Then the differences and squares stay far
// from double's subnormals, and a distance of zero, which takes equal
// colours, is exact in any mode: `zeros` tells whether they are equal.
bool settles(const Pair& p, bool& zeros) noexcept
{
    bool settled = true;
    zeros = true;
    for (std::size_t k = 0; k < 3; ++k) {
        bool zero = false;
        settled = rgbcolor::detail::settles(p.x[k], zero) && settled;
        settled = rgbcolor::detail::settles(p.y[k], zero) && settled;
        zeros = zeros && p.x[k] == p.y[k];
    }
    return settled;
}

// The float nearest to sqrt((x0 - y0)^2 + (x1 - y1)^2 + (x2 - y2)^2).
//
// In double each difference is within 2^-53 of itself, exact where the two
// exponents are close; its square adds a rounding, the sum of the three
// non-negative squares two more, and the root halves the sum's error and
// adds its own: within 2^-51.2 of the distance, inside the bracket of
// 2^-48. Near a midpoint m the sum of squares is compared with m^2 exactly,
// each (x - y)^2 as x^2 - 2 x y + y^2: every term is a product of two floats,
// or m's 25 bits squared, and exact in double, the positive terms gathered
// on one side and the negative ones on the other.
float distanceOf(const Pair& p) noexcept
{
    double squares = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        const double d = static_cast<double>(p.x[k]) - static_cast<double>(p.y[k]);
        squares += d * d;
    }
    const double root = std::sqrt(squares);
    if (!(root <= std::numeric_limits<double>::max()))
        return static_cast<float>(root); // NaN or +inf
    return rgbcolor::detail::nearestWithin(root, 0x1p-48, [&p](double m) {
        // The sum of squares on one side, m^2 on the other.
        Exact sum(0.0);
        Exact square(m * m);
        for (std::size_t k = 0; k < 3; ++k) {
            const auto x = static_cast<double>(p.x[k]);
            const auto y = static_cast<double>(p.y[k]);
            sum = sum + Exact(x * x) + Exact(y * y);
            const double twice = 2.0 * x * y;
            if (twice > 0.0)
                square = square + Exact(twice);
            else
                sum = sum + Exact(-twice);
        }
        return compare(sum, square);
    });
}

template <class T>
Pair pairOf(const T& x, const T& y) noexcept
{
    return Pair{{x.L, x.a, x.b}, {y.L, y.a, y.b}};
}

// The differences `of` `count` pairs, with gradual underflow set once.
template <class T>
void distances(const T* a, const T* b, std::size_t count, float* out, float (*of)(const Pair&)) noexcept
{
    if (count == 0)
        return;
    // cppcheck-suppress unusedVariable ; it holds the mode for the loop
    const rgbcolor::detail::GradualUnderflow mode;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = of(pairOf(a[i], b[i]));
}

} // namespace

float rgbcolor::deltaE76(const Lab& x, const Lab& y) noexcept
{
    return rgbcolor::detail::unflushed(pairOf(x, y), [](const Pair& p) { return distanceOf(p); });
}

float rgbcolor::deltaEOK(const Oklab& x, const Oklab& y) noexcept
{
    return rgbcolor::detail::unflushed(pairOf(x, y), [](const Pair& p) { return distanceOf(p); });
}

void rgbcolor::deltaE76(const Lab* a, const Lab* b, std::size_t count, float* out) noexcept
{
    distances(a, b, count, out, distanceOf);
}

void rgbcolor::deltaEOK(const Oklab* a, const Oklab* b, std::size_t count, float* out) noexcept
{
    distances(a, b, count, out, distanceOf);
}

namespace {

// Polar forms. The angles in double-double, every step of it plain double
// arithmetic taken with double rounding on x87 too, within 2^-99 of the real
// angle or trigonometric value; each result is rounded from it to the
// nearest float, ties to even. Where the real value lies nearer than 2^-99
// of itself to a midpoint, that rounding can fall on the other side: so each
// such result is faithful, within an ulp, and nearest everywhere else. The
// angles whose values are rational, where a real value can be a float or a
// midpoint, are settled exactly: hues of 0, 45, 90 and their multiples, and
// the sines and cosines of multiples of 30 and 90 degrees.

using rgbcolor::detail::DoubleDouble;
using rgbcolor::detail::wide;

// The tables, each entry the double-double nearest to its real value, made
// with MPFR at 400 bits.

// atan(k / 32) in degrees, for k = 0 to 32.
const DoubleDouble atanDegreesTable[33] = {
    {0x0p+0, 0x0p+0},                               // atan(0 / 32) in degrees
    {0x1.ca3794e52e2a8p+0, -0x1.b18cf3a9c5ffp-54},  // atan(1 / 32) in degrees
    {0x1.c9c55326164cfp+1, -0x1.88708ff33aabap-55}, // atan(2 / 32) in degrees
    {0x1.56c5d6668a4b3p+2, -0x1.fed98a21ac307p-53}, // atan(3 / 32) in degrees
    {0x1.c80044927fe83p+2, -0x1.2a9346eb4b87bp-53}, // atan(4 / 32) in degrees
    {0x1.1c2e5c194d0bp+3, 0x1.6109e7ac86fa3p-51},   // atan(5 / 32) in degrees
    {0x1.53d4374d3c2a3p+3, 0x1.c5b7fa992d71fp-52},  // atan(6 / 32) in degrees
    {0x1.8ad9cd905cd23p+3, -0x1.aa32691274d02p-51}, // atan(7 / 32) in degrees
    {0x1.c128e80fae02ep+3, -0x1.0fc10e257c651p-53}, // atan(8 / 32) in degrees
    {0x1.f6ad293d8a981p+3, 0x1.8ffa0b91f5008p-51},  // atan(9 / 32) in degrees
    {0x1.15aa15bcab87ep+4, 0x1.2f23fe5f78d35p-52},  // atan(10 / 32) in degrees
    {0x1.2f86ca5693b95p+4, -0x1.921d12e9bd286p-51}, // atan(11 / 32) in degrees
    {0x1.48e58fac13547p+4, 0x1.bdef92fae944fp-51},  // atan(12 / 32) in degrees
    {0x1.61c04ce8103cap+4, 0x1.cb0f408701ac7p-51},  // atan(13 / 32) in degrees
    {0x1.7a11ee6220071p+4, -0x1.63c539bb8dcc2p-55}, // atan(14 / 32) in degrees
    {0x1.91d65d1b06e47p+4, 0x1.bba81c7320b23p-51},  // atan(15 / 32) in degrees
    {0x1.a90a731a61dc4p+4, -0x1.80b27b26e182bp-51}, // atan(16 / 32) in degrees
    {0x1.bfabed561cab5p+4, -0x1.4f228abff8141p-50}, // atan(17 / 32) in degrees
    {0x1.d5b95bc76511p+4, 0x1.6f006acd20fc1p-52},   // atan(18 / 32) in degrees
    {0x1.eb32104600588p+4, -0x1.cdc8f191d54cdp-50}, // atan(19 / 32) in degrees
    {0x1.000b0659f5545p+5, 0x1.0e62435c62f2fp-49},  // atan(20 / 32) in degrees
    {0x1.0a32f878c76f4p+5, 0x1.ef68cf8c9d5bbp-49},  // atan(21 / 32) in degrees
    {0x1.141174800a666p+5, 0x1.e004defca5108p-50},  // atan(22 / 32) in degrees
    {0x1.1da74dd22fa17p+5, -0x1.38573f69caa41p-51}, // atan(23 / 32) in degrees
    {0x1.26f58ce59e23cp+5, 0x1.80b27b26e182bp-50},  // atan(24 / 32) in degrees
    {0x1.2ffd676f5018p+5, 0x1.1391e62807a1p-50},    // atan(25 / 32) in degrees
    {0x1.38c03916765b8p+5, 0x1.50a2d34ee705p-49},   // atan(26 / 32) in degrees
    {0x1.413f7cbb39bbep+5, 0x1.cb329a1df12d3p-49},  // atan(27 / 32) in degrees
    {0x1.497cc65551cf8p+5, -0x1.2dd089737cc28p-49}, // atan(28 / 32) in degrees
    {0x1.5179bd6aca3a8p+5, 0x1.67cc66a04f573p-49},  // atan(29 / 32) in degrees
    {0x1.5938181bde651p+5, 0x1.ea28ab192aaf3p-51},  // atan(30 / 32) in degrees
    {0x1.60b996be388b1p+5, -0x1.c843a99069d6dp-51}, // atan(31 / 32) in degrees
    {0x1.68p+5, 0x0p+0},                            // atan(32 / 32) in degrees
};

// 1 / (2 n + 1), for n = 1 to 9.
const DoubleDouble oddReciprocals[9] = {
    {0x1.5555555555555p-2, 0x1.5555555555555p-56},  // 1 / 3
    {0x1.999999999999ap-3, -0x1.999999999999ap-57}, // 1 / 5
    {0x1.2492492492492p-3, 0x1.2492492492492p-57},  // 1 / 7
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58},  // 1 / 9
    {0x1.745d1745d1746p-4, -0x1.745d1745d1746p-59}, // 1 / 11
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58}, // 1 / 13
    {0x1.1111111111111p-4, 0x1.1111111111111p-60},  // 1 / 15
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61},  // 1 / 17
    {0x1.af286bca1af28p-5, 0x1.af286bca1af28p-59},  // 1 / 19
};

// 1 / n!, for n = 1 to 29.
const DoubleDouble factorialReciprocals[29] = {
    {0x1p+0, 0x0p+0},                                 // 1 / 1!
    {0x1p-1, 0x0p+0},                                 // 1 / 2!
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},    // 1 / 3!
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},    // 1 / 4!
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},    // 1 / 5!
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},  // 1 / 6!
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},   // 1 / 7!
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},   // 1 / 8!
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},    // 1 / 9!
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},   // 1 / 10!
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},  // 1 / 11!
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},  // 1 / 12!
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},   // 1 / 13!
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},   // 1 / 14!
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},   // 1 / 15!
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},  // 1 / 16!
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},  // 1 / 17!
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},  // 1 / 18!
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},  // 1 / 19!
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},  // 1 / 20!
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120}, // 1 / 21!
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124}, // 1 / 22!
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130}, // 1 / 23!
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135}, // 1 / 24!
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139}, // 1 / 25!
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd1654p-143},  // 1 / 26!
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},  // 1 / 27!
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},  // 1 / 28!
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157}, // 1 / 29!
};

const DoubleDouble degreesPerRadian = {0x1.ca5dc1a63c1f8p+5, -0x1.1e7ab456405f9p-49};
const DoubleDouble radiansPerDegree = {0x1.1df46a2529d39p-6, 0x1.5c1d8becdd291p-62};
const DoubleDouble halfRootThree = {0x1.bb67ae8584caap-1, 0x1.cec95d0b5c1e3p-55};
const DoubleDouble halfRootTwo = {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55};

// atan(t) in degrees, for t in [0, 1]: atan(c) from the table, c = k / 32
// the nearest, and atan(u) for u = (t - c) / (1 + t c), |u| <= 1/64 or so,
// by its series to u^19, whose rest is below 2^-110 of it.
DoubleDouble atanDegrees(DoubleDouble t) noexcept
{
    // t.hi 32 is exact and at most 32 or so: its floor after adding 1/2.
    const auto k = static_cast<int>(std::floor(t.hi * 32.0 + 0.5));
    const DoubleDouble c = wide(static_cast<double>(k) / 32.0);
    const DoubleDouble u = (t - c) / (wide(1.0) + t * c);
    const DoubleDouble u2 = u * u;
    DoubleDouble s = oddReciprocals[8];
    for (int n = 7; n >= 0; --n)
        s = oddReciprocals[n] - u2 * s;
    s = wide(1.0) - u2 * s;
    return atanDegreesTable[k] + u * s * degreesPerRadian;
}

// atan(q / p) in degrees for 0 <= q <= p, p > 0, floats, in double, as
// atanDegrees() does it: within 2^-50 of the real angle. k comes from the
// rounded quotient, but u = (q - c p) / (p + c q) from q and p themselves,
// so that the quotient's rounding does not reach the angle: c p and c q are
// exact (c has 6 bits, p and q 24), and so is q - c p (Sterbenz, or c = 0);
// p + c q and the quotient are within 2 2^-53 of u, and a k one off where
// q / p rounds across a half leaves |u| at most 1/64 and a little. The series to u^9
// leaves out less than 2^-66 of atan u and its Horner steps add 4 2^-53;
// the constant and the product add 2, the table's double 1 and the sum 1 of
// the angle, at least 1.79 degrees where the table contributes.
double atanEstimate(double p, double q) noexcept
{
    const auto k = static_cast<int>(std::floor(q / p * 32.0 + 0.5));
    const double c = static_cast<double>(k) / 32.0;
    const double u = (q - c * p) / (p + c * q);
    const double u2 = u * u;
    double s = oddReciprocals[3].hi;
    for (int n = 2; n >= 0; --n)
        s = oddReciprocals[n].hi - u2 * s;
    return atanDegreesTable[k].hi + u * (1.0 - u2 * s) * degreesPerRadian.hi;
}

// sin x and cos x for |x| <= pi / 4 + a little, by their series to x^29 and
// x^28, whose rests are below 2^-112.
DoubleDouble sine(DoubleDouble x) noexcept
{
    const DoubleDouble x2 = x * x;
    DoubleDouble s = factorialReciprocals[28];
    for (int n = 26; n >= 0; n -= 2) {
        s = factorialReciprocals[n] - x2 * s;
    }
    return x * s;
}

DoubleDouble cosine(DoubleDouble x) noexcept
{
    const DoubleDouble x2 = x * x;
    DoubleDouble s = factorialReciprocals[27];
    for (int n = 25; n >= 1; n -= 2)
        s = factorialReciprocals[n] - x2 * s;
    return wide(1.0) - x2 * s;
}

// The hue of (a, b) in degrees, in [0, 360), for a, b not both 0 and not
// NaN, an infinity counting as 1 and a finite partner as 0: from the angle
// of the smaller magnitude over the larger, at most 45 degrees, taken into
// its octant. The axes and diagonals are exact.
float hueOf(float a, float b) noexcept
{
    const float inf = std::numeric_limits<float>::infinity();
    if (std::fabs(a) == inf || std::fabs(b) == inf) {
        a = std::fabs(a) == inf ? std::copysign(1.0f, a) : 0.0f;
        b = std::fabs(b) == inf ? std::copysign(1.0f, b) : 0.0f;
    }
    const double x = std::fabs(static_cast<double>(a));
    const double y = std::fabs(static_cast<double>(b));
    const bool left = a < 0.0f;
    const bool below = b < 0.0f;
    // The angle from the positive a axis within the quadrant.
    double exact = -1.0;
    if (y == 0.0)
        exact = 0.0;
    else if (x == 0.0)
        exact = 90.0;
    else if (x == y)
        exact = 45.0;
    // The quadrant's offset and direction: theta, 180 - theta, 180 +
    // theta or 360 - theta.
    const double offset = left ? 180.0 : (below ? 360.0 : 0.0);
    const double direction = left == below ? 1.0 : -1.0;
    if (exact >= 0.0) {
        const double h = offset + direction * exact;
        return h >= 360.0 ? static_cast<float>(h - 360.0) : static_cast<float>(h);
    }
    // In double first: theta within 2^-50 of itself (see atanEstimate), and
    // the quadrant's sum or difference, at least 45 where it subtracts, adds
    // at most as much again and a rounding.
    const double angleEstimate = y <= x ? atanEstimate(x, y) : 90.0 - atanEstimate(y, x);
    const double estimate = offset + direction * angleEstimate;
    const auto lo = static_cast<float>(estimate * (1.0 - 0x1p-46));
    if (rgbcolor::detail::bitsOf(lo) ==
        rgbcolor::detail::bitsOf(static_cast<float>(estimate * (1.0 + 0x1p-46))))
        return lo == 360.0f ? 0.0f : lo;
    const DoubleDouble angle = rgbcolor::detail::withDoubleSteps<DoubleDouble>(x, y, [=](double p, double q) {
        // theta = atan(q / p), or 90 - atan(p / q) where q > p.
        const DoubleDouble theta =
            q <= p ? atanDegrees(wide(q) / wide(p)) : wide(90.0) - atanDegrees(wide(p) / wide(q));
        const DoubleDouble signedTheta = direction > 0.0 ? theta : -theta;
        return wide(offset) + signedTheta;
    });
    const float h =
        rgbcolor::detail::nearestWithin(angle.hi, 0x1p-50, [&angle](double m) { return compare(angle, m); });
    return h == 360.0f ? 0.0f : h;
}

// cos h and sin h of a finite hue, in double-double.
struct Turn {
    DoubleDouble cosine;
    DoubleDouble sine;
};

// A hue reduced exactly: |h| mod 360 = 90 q + e, and d = e or, where
// `complement`, 90 - e, in [0, 45]. Where q >= 1 the remainder is at least
// 90 and its last bit far above double's, so every step is exact.
struct Octant {
    double d;
    int q;
    bool complement;
    bool negative;
};

Octant octantOf(float h) noexcept
{
    double r = std::fmod(static_cast<double>(h), 360.0);
    const bool negative = r < 0.0;
    r = std::fabs(r);
    int q = 0;
    while (r >= 90.0 * (q + 1))
        ++q;
    double d = r - 90.0 * q;
    const bool complement = d > 45.0;
    if (complement)
        d = 90.0 - d;
    return {d, q, complement, negative};
}

// cos h and sin h from cos d and sin d: swapped back where `complement`,
// turned by q quarters, (c, s), (-s, c), (-c, -s) or (s, -c), and the sine
// negated for a negative h.
template <class V>
void place(const Octant& o, V c, V s, V& cosine, V& sine) noexcept
{
    if (o.complement)
        std::swap(c, s);
    switch (o.q) {
    case 1:
        cosine = -s;
        sine = c;
        break;
    case 2:
        cosine = -c;
        sine = -s;
        break;
    case 3:
        cosine = s;
        sine = -c;
        break;
    default:
        cosine = c;
        sine = s;
    }
    if (o.negative)
        sine = -sine;
}

// cos h and sin h in double-double: exact at d = 0 and the sine at 30, the
// tables' values at 30 and 45, and elsewhere the series at d pi / 180.
Turn turnOf(const Octant& o) noexcept
{
    DoubleDouble c = wide(1.0);
    DoubleDouble s = wide(0.0);
    if (o.d == 30.0) {
        c = halfRootThree;
        s = wide(0.5);
    } else if (o.d == 45.0) {
        c = halfRootTwo;
        s = halfRootTwo;
    } else if (o.d != 0.0) {
        c = rgbcolor::detail::withDoubleSteps<DoubleDouble>(
            o.d, 0.0, [](double v, double) { return cosine(wide(v) * radiansPerDegree); });
        s = rgbcolor::detail::withDoubleSteps<DoubleDouble>(
            o.d, 0.0, [](double v, double) { return sine(wide(v) * radiansPerDegree); });
    }
    Turn t{};
    place(o, c, s, t.cosine, t.sine);
    return t;
}

// cos d and sin d in double, for d in [0, 45] degrees, and whether each is
// exact. x = d pi / 180 is within 2^-51.9 of itself (the constant's and the
// product's roundings); the series to x^19 and x^20 leave out less than
// 2^-70; each Horner step adds a rounding, damped by the x^2 <= 0.62 that
// multiplies it, and so does each coefficient's: within 2^-50.5 of
// themselves in all, which the bound of 2^-46 used on them leaves a factor
// 20 over.
struct Estimate {
    double cosine;
    double sine;
    bool exactCosine;
    bool exactSine;
};

Estimate estimateOf(const Octant& o) noexcept
{
    if (o.d == 0.0)
        return {1.0, 0.0, true, true};
    if (o.d == 30.0)
        return {halfRootThree.hi, 0.5, false, true};
    if (o.d == 45.0)
        return {halfRootTwo.hi, halfRootTwo.hi, false, false};
    const double x = o.d * radiansPerDegree.hi;
    const double x2 = x * x;
    double s = factorialReciprocals[18].hi;
    for (int n = 16; n >= 2; n -= 2)
        s = factorialReciprocals[n].hi - x2 * s;
    double c = factorialReciprocals[19].hi;
    for (int n = 17; n >= 1; n -= 2)
        c = factorialReciprocals[n].hi - x2 * c;
    return {1.0 - x2 * c, x * (1.0 - x2 * s), false, false};
}

// The float nearest to C v, for a finite C and v within 2^-99 of itself or
// exact; +-0 where v is an exact 0, as float arithmetic gives C 0.
float scaled(float C, DoubleDouble v) noexcept
{
    if (v.hi == 0.0)
        return C * 0.0f;
    if (std::isinf(C))
        return (v.hi > 0.0) == (C > 0.0) ? std::numeric_limits<float>::infinity()
                                         : -std::numeric_limits<float>::infinity();
    const DoubleDouble p = rgbcolor::detail::withDoubleSteps<DoubleDouble>(
        static_cast<double>(C), 0.0, [v](double c, double) { return wide(c) * v; });
    const DoubleDouble m = p.hi < 0.0 ? -p : p;
    if (m.hi == 0.0)
        return (v.hi < 0.0 ? -C : C) * 0.0f; // C = 0, signed as C v
    const float f = rgbcolor::detail::nearestWithin(m.hi, 0x1p-50, [&m](double x) { return compare(m, x); });
    return p.hi < 0.0 ? -f : f;
}

// Three floats, the operands of a polar conversion.
struct Triple {
    float v[3];
};

bool settles(const Triple& t, bool& zeros) noexcept
{
    return rgbcolor::detail::settles(rgbcolor::RGBColor(t.v[0], t.v[1], t.v[2]), zeros);
}

bool stands(const Triple& t, bool zeros) noexcept
{
    return rgbcolor::detail::stands(rgbcolor::RGBColor(t.v[0], t.v[1], t.v[2]), zeros);
}

// (L, a, b) to (L, C, h): C the float nearest to sqrt(a^2 + b^2), h the
// hue, 0 where a and b are 0; NaN where either is NaN.
Triple polarOf(const Triple& in) noexcept
{
    const float a = in.v[1];
    const float b = in.v[2];
    const float C = distanceOf(Pair{{a, b, 0.0f}, {0.0f, 0.0f, 0.0f}});
    if (std::isnan(a) || std::isnan(b))
        return {{in.v[0], C, std::numeric_limits<float>::quiet_NaN()}};
    const float h = a == 0.0f && b == 0.0f ? 0.0f : hueOf(a, b);
    return {{in.v[0], C, h}};
}

// (L, C, h) to (L, a, b): C cos h and C sin h, each the float nearest;
// NaN where C or h is NaN or h is infinite.
Triple cartesianOf(const Triple& in) noexcept
{
    const float C = in.v[1];
    const float h = in.v[2];
    if (std::isnan(C) || !std::isfinite(h)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {{in.v[0], nan, nan}};
    }
    const Octant o = octantOf(h);
    const Estimate e = estimateOf(o);
    double v[2] = {0.0, 0.0};
    place(o, e.cosine, e.sine, v[0], v[1]);
    const bool swapped = o.complement != (o.q % 2 == 1);
    const bool exact[2] = {swapped ? e.exactSine : e.exactCosine, swapped ? e.exactCosine : e.exactSine};
    float out[2] = {0.0f, 0.0f};
    bool settled[2] = {false, false};
    for (std::size_t k = 0; k < 2; ++k) {
        // Exact values, 0, +-1 and +-1/2, make exact products, rounded once;
        // the others settle where their bracket does.
        const double p = static_cast<double>(C) * v[k];
        if (exact[k] || std::isinf(C)) {
            out[k] = v[k] == 0.0 ? C * 0.0f : static_cast<float>(p);
            settled[k] = true;
        } else {
            const auto lo = static_cast<float>(p * (1.0 - 0x1p-46));
            settled[k] = rgbcolor::detail::bitsOf(lo) ==
                         rgbcolor::detail::bitsOf(static_cast<float>(p * (1.0 + 0x1p-46)));
            out[k] = lo;
        }
    }
    if (!settled[0] || !settled[1]) {
        const Turn t = turnOf(o);
        if (!settled[0])
            out[0] = scaled(C, t.cosine);
        if (!settled[1])
            out[1] = scaled(C, t.sine);
    }
    return {{in.v[0], out[0], out[1]}};
}

} // namespace

rgbcolor::OkLCh rgbcolor::toOkLCh(const Oklab& lab) noexcept
{
    const Triple t = rgbcolor::detail::unflushed(Triple{{lab.L, lab.a, lab.b}}, polarOf);
    return {t.v[0], t.v[1], t.v[2]};
}

rgbcolor::Oklab rgbcolor::toOklab(const OkLCh& lch) noexcept
{
    const Triple t = rgbcolor::detail::unflushed(Triple{{lch.L, lch.C, lch.h}}, cartesianOf);
    return {t.v[0], t.v[1], t.v[2]};
}

rgbcolor::LCh rgbcolor::toLCh(const Lab& lab) noexcept
{
    const Triple t = rgbcolor::detail::unflushed(Triple{{lab.L, lab.a, lab.b}}, polarOf);
    return {t.v[0], t.v[1], t.v[2]};
}

rgbcolor::Lab rgbcolor::toLab(const LCh& lch) noexcept
{
    const Triple t = rgbcolor::detail::unflushed(Triple{{lch.L, lch.C, lch.h}}, cartesianOf);
    return {t.v[0], t.v[1], t.v[2]};
}

void rgbcolor::toOkLCh(const Oklab* in, std::size_t count, OkLCh* out) noexcept
{
    rgbcolor::detail::eachOf(in, count, out, toOkLCh);
}

void rgbcolor::toOklab(const OkLCh* in, std::size_t count, Oklab* out) noexcept
{
    rgbcolor::detail::eachOf(in, count, out, toOklab);
}

void rgbcolor::toLCh(const Lab* in, std::size_t count, LCh* out) noexcept
{
    rgbcolor::detail::eachOf(in, count, out, toLCh);
}

void rgbcolor::toLab(const LCh* in, std::size_t count, Lab* out) noexcept
{
    rgbcolor::detail::eachOf(in, count, out, toLab);
}

namespace {

// CIEDE2000, in double and, beside a midpoint, in double-double: one
// evaluation written once for both, on the same exact decisions.

// The steps of one working precision: double, or double-double.
template <class R>
struct Working;

template <>
struct Working<double> {
    static double of(double v) noexcept
    {
        return v;
    }
    static double of(DoubleDouble v) noexcept
    {
        return v.hi;
    }
    static double lead(double v) noexcept
    {
        return v;
    }
    // x + y and x y of two floats: the product is exact.
    static double sum(float x, float y) noexcept
    {
        return static_cast<double>(x) + static_cast<double>(y);
    }
    static double product(float x, float y) noexcept
    {
        return static_cast<double>(x) * static_cast<double>(y);
    }
    static double root(double x) noexcept
    {
        return std::sqrt(x);
    }
    // atan(q / p) in degrees, 0 <= q <= p, p > 0. For doubles c p is not
    // exact as it is for floats: its rounding adds at most 2^-53 to u, 57
    // roundings of a degree beside atanEstimate()'s 2^-50.
    static double atan(double q, double p) noexcept
    {
        return atanEstimate(p, q);
    }
    // 1 / (top + 1)! in Horner's form down to 1 / (bottom + 1)!, every other
    // term, with alternating signs in x2.
    static double alternating(double x2, std::size_t top, std::size_t bottom) noexcept
    {
        double v = factorialReciprocals[top].hi;
        for (std::size_t n = top; n > bottom;) {
            n -= 2;
            v = factorialReciprocals[n].hi - x2 * v;
        }
        return v;
    }
    // cos x for |x| <= pi / 4 and a little and sin x for |x| <= pi / 3, by
    // their series to x^20 and x^19, whose rests are below 2^-60.
    static double cosine(double x) noexcept
    {
        return 1.0 - x * x * alternating(x * x, 19, 1);
    }
    static double sine(double x) noexcept
    {
        return x * (1.0 - x * x * alternating(x * x, 18, 2));
    }
    static double radians(double degrees) noexcept
    {
        return degrees * radiansPerDegree.hi;
    }
    // e^x for -122 <= x <= 0: x = k ln 2 + r, |r| <= ln 2 / 2 and a little,
    // ln 2's leading part short enough that k times it is exact, and e^r by
    // its series to r^14, whose rest is below 2^-57.
    static double exp(double x) noexcept
    {
        const double k = std::nearbyint(x * 0x1.71547652b82fep0);
        const double r = (x - k * 0x1.62e42fefa3800p-1) - k * 0x1.ef35793c7673p-45;
        double p = factorialReciprocals[13].hi;
        for (std::size_t n = 13; n-- > 0;)
            p = factorialReciprocals[n].hi + r * p;
        const auto twos = static_cast<std::uint64_t>(1023 + static_cast<int>(k)) << 52;
        double scale = 0.0;
        std::memcpy(&scale, &twos, sizeof scale);
        return (1.0 + r * p) * scale;
    }
};

template <>
struct Working<DoubleDouble> {
    static DoubleDouble of(double v) noexcept
    {
        return wide(v);
    }
    static DoubleDouble of(DoubleDouble v) noexcept
    {
        return v;
    }
    static double lead(DoubleDouble v) noexcept
    {
        return v.hi;
    }
    static DoubleDouble sum(float x, float y) noexcept
    {
        return rgbcolor::detail::twoSum(static_cast<double>(x), static_cast<double>(y));
    }
    static DoubleDouble product(float x, float y) noexcept
    {
        return wide(static_cast<double>(x) * static_cast<double>(y));
    }
    // One Newton step from the double root, within 2^-104 of itself or so.
    static DoubleDouble root(DoubleDouble x) noexcept
    {
        if (!(x.hi > 0.0))
            return wide(0.0);
        const double s = std::sqrt(x.hi);
        const DoubleDouble e = x - rgbcolor::detail::twoProduct(s, s);
        return rgbcolor::detail::quickTwoSum(s, e.hi / (2.0 * s));
    }
    static DoubleDouble atan(DoubleDouble q, DoubleDouble p) noexcept
    {
        return atanDegrees(q / p);
    }
    static DoubleDouble cosine(DoubleDouble x) noexcept
    {
        return ::cosine(x);
    }
    static DoubleDouble sine(DoubleDouble x) noexcept
    {
        return ::sine(x);
    }
    static DoubleDouble radians(DoubleDouble degrees) noexcept
    {
        return degrees * radiansPerDegree;
    }
    static DoubleDouble exp(DoubleDouble x) noexcept
    {
        return rgbcolor::detail::exp(x);
    }
};

// cos and sin of an angle in degrees, |angle| below 2^11: the angle less
// the nearest multiple of 90, exactly in double (for |angle| >= 45 by
// Sterbenz, 90 q lying within [angle / 2, 2 angle]), then the series, turned
// by q quarters.
template <class R>
void turnOf(R angle, R& cos, R& sin) noexcept
{
    using W = Working<R>;
    const double q = std::nearbyint(W::lead(angle) / 90.0);
    const R x = W::radians(angle - W::of(90.0 * q));
    const R c = W::cosine(x);
    const R s = W::sine(x);
    switch (static_cast<int>(q - 4.0 * std::floor(q / 4.0))) {
    case 0:
        cos = c, sin = s;
        break;
    case 1:
        cos = -s, sin = c;
        break;
    case 2:
        cos = -c, sin = -s;
        break;
    default:
        cos = s, sin = -c;
        break;
    }
}

// cos and sin of 6 and 63 degrees, the double-doubles nearest.
const DoubleDouble cos6 = {0x1.fd31f94f867c6p-1, 0x1.b2107407b26fbp-55};
const DoubleDouble sin6 = {0x1.ac2609b3c576cp-4, 0x1.46278894ee35fp-61};
const DoubleDouble cos63 = {0x1.d0e2e2b44de01p-2, -0x1.dcad11f226a79p-57};
const DoubleDouble sin63 = {0x1.c83201d3d2c6dp-1, -0x1.502f18ecea53dp-55};

// The hue of (x, y) in degrees, for x = (1 + G) a and y = b not both 0:
// from the angle of the smaller magnitude over the larger, taken into its
// octant. A hue just below 360 stays below it, as the real hue does.
template <class R>
R hueDegrees(R x, float y) noexcept
{
    using W = Working<R>;
    const bool left = W::lead(x) < 0.0;
    const R p = left ? -x : x;
    const R q = W::of(std::fabs(static_cast<double>(y)));
    const bool steep = W::lead(q) > W::lead(p);
    R h = steep ? W::of(90.0) - W::atan(p, q) : W::atan(q, p);
    if (left)
        h = W::of(180.0) - h;
    if (y < 0.0f)
        h = W::of(360.0) - h;
    return h;
}

// sqrt(c^7 / (c^7 + 25^7)), for G and R_C. Below c = 2^-40 it is below
// 2^-156 and taken as 0, so that no step comes near the subnormals.
template <class R>
R sevenths(R c) noexcept
{
    using W = Working<R>;
    if (W::lead(c) < 0x1p-40)
        return W::of(0.0);
    const R c2 = c * c;
    const R c7 = c2 * c2 * c2 * c;
    return W::root(c7 / (c7 + W::of(6103515625.0)));
}

// The decisions that CIEDE2000's hue rules take, made exactly on the
// floats. Scaling a by 1 + G > 0 keeps the order of hues, which half-plane
// each lies in and the sign of every cross product, so each rule reads the
// same on (a, b) as on (a', b); every product of two floats is exact in
// double, and a sum or difference of two of them keeps its sign.
struct HueRules {
    // Whether each colour has a chroma, a or b not 0.
    bool chromatic[2];
    // The sign of the hue difference h2' - h1' taken into [-180, 180].
    int turn;
    // What h1' + h2' takes before it is halved: 0, 360 or -360.
    double offset;
};

// 0 for hues in [0, 180), 1 for [180, 360).
int halfOf(float a, float b) noexcept
{
    return b > 0.0f || (b == 0.0f && a > 0.0f) ? 0 : 1;
}

double crossOf(float a0, float b0, float a1, float b1) noexcept
{
    return static_cast<double>(a0) * static_cast<double>(b1) -
           static_cast<double>(a1) * static_cast<double>(b0);
}

HueRules hueRulesOf(const Pair& p) noexcept
{
    const float a1 = p.x[1];
    const float b1 = p.x[2];
    const float a2 = p.y[1];
    const float b2 = p.y[2];
    HueRules r{{a1 != 0.0f || b1 != 0.0f, a2 != 0.0f || b2 != 0.0f}, 0, 0.0};
    if (!r.chromatic[0] || !r.chromatic[1])
        return r;
    // -1, 0 or 1 as h1' is below, at or above h2'.
    const int h1 = halfOf(a1, b1);
    const int h2 = halfOf(a2, b2);
    const double cross = crossOf(a1, b1, a2, b2);
    const int order = h1 != h2 ? (h1 < h2 ? -1 : 1) : (cross > 0.0 ? -1 : (cross < 0.0 ? 1 : 0));
    if (order == 0)
        return r;
    // lo and hi: the lower hue and the higher. They lie more than 180
    // degrees apart where the turn from lo to hi has a negative sine.
    const bool firstLow = order < 0;
    const float aLo = firstLow ? a1 : a2;
    const float bLo = firstLow ? b1 : b2;
    const float aHi = firstLow ? a2 : a1;
    const float bHi = firstLow ? b2 : b1;
    const bool apart = crossOf(aLo, bLo, aHi, bHi) < 0.0;
    r.turn = apart ? order : -order;
    if (apart) {
        // h1' + h2' < 360 where hi is below 360 - lo, the hue of (aLo, -bLo):
        // both in the lower half-plane, so the cross product orders them.
        const double below = static_cast<double>(aLo) * static_cast<double>(bHi) +
                             static_cast<double>(bLo) * static_cast<double>(aHi);
        r.offset = below < 0.0 ? 360.0 : -360.0;
    }
    return r;
}

// CIEDE2000 of a pair of finite colours, as Sharma, Wu and Dalal state it,
// in working precision R, on the exact decisions `rules`. Its parts are
// written where they do not cancel:
// - dC' = C2' - C1' as (C2'^2 - C1'^2) / (C1' + C2'), whose numerator
//   (1 + G)^2 (a2 - a1)(a2 + a1) + (b2 - b1)(b2 + b1) has an error within a
//   few roundings of (C1' + C2') times the distance d' of (a1', b1') and
//   (a2', b2');
// - dH' = 2 sqrt(C1' C2') sin(dh' / 2) as sqrt(2) |X| / sqrt(C1' C2' + D)
//   where the dot product D = a1' a2' + b1 b2 is positive, X = a1' b2 -
//   a2' b1 the cross product, exact but for (1 + G) and a rounding, and
//   elsewhere as sqrt(2 (C1' C2' - D)), with the sign of dh';
// - dL' = L2 - L1 and L-bar - 50 from sums of floats.
// Since dC'^2 + dH'^2 = d'^2, dC' / S_C is within 120 roundings of d' /
// S_C, and S_H <= S_C. Each hue is within 2,000 roundings of a degree
// (Working::atan()'s, (1 + G)'s 16 roundings turned into an angle, and the
// turns into the octant), their mean within 2,360, so cos and sin of the
// mean hue within 46 and T, from them by the multiple angles, within 400.
// T is at least 1 - 0.93 = 0.07, so S_H is within 22 + 400 / 0.07 < 5,800
// roundings of itself, and R_T within 330. The sum dL^2 + dC^2 + dH^2 +
// R_T dC dH, with |R_T| <= 2 sin 60 degrees, is at least 1 - |R_T| / 2 >
// 0.13 times dL^2 + dC^2 + dH^2, so its error is within 119,000
// roundings, 2^-36.1, of it, and the root's within 2^-37.1: inside the
// 2^-34 that the estimate is taken to. (Measured against MPFR, 2^-49.4.)
// In double-double the same steps are 2^-51 smaller, within 2^-80.
template <class R>
R deltaE2000In(const Pair& p, const HueRules& rules) noexcept
{
    using W = Working<R>;
    const float L1 = p.x[0];
    const float a1 = p.x[1];
    const float b1 = p.x[2];
    const float L2 = p.y[0];
    const float a2 = p.y[1];
    const float b2 = p.y[2];

    // G from the mean of the chromas of a and b, and (1 + G) a.
    const R C1 = W::root(W::product(a1, a1) + W::product(b1, b1));
    const R C2 = W::root(W::product(a2, a2) + W::product(b2, b2));
    const R meanC = (C1 + C2) * W::of(0.5);
    const R g = (W::of(3.0) - sevenths(meanC)) * W::of(0.5);
    const R g2 = g * g;
    const R a1g = W::of(static_cast<double>(a1)) * g;
    const R a2g = W::of(static_cast<double>(a2)) * g;
    const R C1p = W::root(g2 * W::product(a1, a1) + W::product(b1, b1));
    const R C2p = W::root(g2 * W::product(a2, a2) + W::product(b2, b2));

    // dL', dC', dH'.
    const R dL = W::sum(L2, -L1);
    R dC = W::of(0.0);
    R dH = W::of(0.0);
    if (rules.chromatic[0] || rules.chromatic[1]) {
        const R n = g2 * W::sum(a2, -a1) * W::sum(a2, a1) + W::sum(b2, -b1) * W::sum(b2, b1);
        dC = n / (C1p + C2p);
    }
    if (rules.chromatic[0] && rules.chromatic[1] && rules.turn != 0) {
        const R cross = (W::product(a1, b2) - W::product(a2, b1)) * g;
        const R dot = g2 * W::product(a1, a2) + W::product(b1, b2);
        const R chromas = C1p * C2p;
        R magnitude = W::lead(dot) > 0.0 ? W::root(W::of(2.0) / (chromas + dot)) * cross
                                         : W::root(W::of(2.0) * (chromas - dot));
        if (W::lead(magnitude) < 0.0)
            magnitude = -magnitude;
        dH = rules.turn > 0 ? magnitude : -magnitude;
    }

    // The means, of L, C' and h'.
    const R x = (W::sum(L1, L2) - W::of(100.0)) * W::of(0.5); // L-bar - 50
    const R x2 = x * x;
    const R meanCp = (C1p + C2p) * W::of(0.5);
    R meanH = W::of(0.0);
    if (rules.chromatic[0] && rules.chromatic[1])
        meanH = (hueDegrees(a1g, b1) + hueDegrees(a2g, b2) + W::of(rules.offset)) * W::of(0.5);
    else if (rules.chromatic[0])
        meanH = hueDegrees(a1g, b1);
    else if (rules.chromatic[1])
        meanH = hueDegrees(a2g, b2);

    // The weights and the rotation; T's cosines from those of the mean hue
    // by the multiple angles.
    R c1 = W::of(1.0);
    R s1 = W::of(0.0);
    turnOf(meanH, c1, s1);
    const R c2 = W::of(2.0) * c1 * c1 - W::of(1.0);
    const R s2 = W::of(2.0) * s1 * c1;
    const R c3 = c1 * (W::of(4.0) * c1 * c1 - W::of(3.0));
    const R s3 = s1 * (W::of(3.0) - W::of(4.0) * s1 * s1);
    const R c4 = W::of(2.0) * c2 * c2 - W::of(1.0);
    const R s4 = W::of(2.0) * s2 * c2;
    const R T = W::of(1.0) - (W::of(17.0) * (c1 * W::of(halfRootThree) + s1 * W::of(0.5)) - W::of(24.0) * c2 -
                              W::of(32.0) * (c3 * W::of(cos6) - s3 * W::of(sin6)) +
                              W::of(20.0) * (c4 * W::of(cos63) + s4 * W::of(sin63))) /
                                 W::of(100.0);
    const R SL = W::of(1.0) + W::of(3.0) * x2 / (W::of(200.0) * W::root(W::of(20.0) + x2));
    const R SC = W::of(1.0) + W::of(9.0) * meanCp / W::of(200.0);
    const R SH = W::of(1.0) + W::of(3.0) * meanCp * T / W::of(200.0);
    const R e = (meanH - W::of(275.0)) / W::of(25.0);
    const R theta = W::of(30.0) * W::exp(-(e * e)); // degrees
    const R RT = -(W::of(2.0) * sevenths(meanCp) * W::sine(W::radians(W::of(2.0) * theta)));

    const R l = dL / SL;
    const R c = dC / SC;
    const R h = dH / SH;
    const R sum = l * l + c * c + h * h + RT * c * h;
    return W::root(W::lead(sum) > 0.0 ? sum : W::of(0.0));
}

// The float nearest to CIEDE2000 of a pair, or faithful where its real
// value lies within 2^-80 of itself of a midpoint; 0 for equal colours, NaN
// where a component is not finite.
float deltaE2000Of(const Pair& p) noexcept
{
    for (std::size_t k = 0; k < 3; ++k)
        if (!std::isfinite(p.x[k]) || !std::isfinite(p.y[k]))
            return std::numeric_limits<float>::quiet_NaN();
    const HueRules rules = hueRulesOf(p);
    const double estimate = deltaE2000In<double>(p, rules);
    if (estimate == 0.0)
        return 0.0f;
    bool widened = false;
    DoubleDouble precise{0.0, 0.0};
    return rgbcolor::detail::nearestWithin(estimate, 0x1p-34, [&](double m) {
        if (!widened) {
            precise = rgbcolor::detail::withDoubleStepsOn(
                p, [&rules](const Pair& q) { return deltaE2000In<DoubleDouble>(q, rules); });
            widened = true;
        }
        return compare(precise, m);
    });
}

#if RGBCOLOR_AVX2 && !RGBCOLOR_X87

// deltaE2000In<double>() four pairs at a time on AVX2, step for step: the
// same additions, products, quotients and roots in the same order, none
// fused, each rounded as the one-pair steps are, so that each lane's
// estimate is that function's, and its bound holds. Pairs whose colours
// both have a chroma take it; the hue rules are decided one pair at a time,
// exactly, as there.
namespace e2000 {

using rgbcolor::detail::Doubles;
using rgbcolor::detail::pick;
using rgbcolor::detail::splat;
RGBCOLOR_INLINE_AVX2 Doubles add(Doubles x, Doubles y) noexcept
{
    return _mm256_add_pd(x, y);
}
RGBCOLOR_INLINE_AVX2 Doubles sub(Doubles x, Doubles y) noexcept
{
    return _mm256_sub_pd(x, y);
}
RGBCOLOR_INLINE_AVX2 Doubles mul(Doubles x, Doubles y) noexcept
{
    return _mm256_mul_pd(x, y);
}
RGBCOLOR_INLINE_AVX2 Doubles div(Doubles x, Doubles y) noexcept
{
    return _mm256_div_pd(x, y);
}
RGBCOLOR_INLINE_AVX2 Doubles less(Doubles x, Doubles y) noexcept
{
    return _mm256_cmp_pd(x, y, _CMP_LT_OQ);
}
RGBCOLOR_INLINE_AVX2 Doubles nearbyInt(Doubles x) noexcept
{
    return _mm256_round_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}

// The leading parts of the tables, as the double steps read them.
struct Tables {
    double atan[33];
    double odd[4];
    // Aligned to a cache line: where it followed the others unaligned, the
    // rows took 11 % longer.
    alignas(64) double factorial[20];
};

const Tables& tables() noexcept
{
    static const Tables t = [] {
        Tables u{};
        for (std::size_t i = 0; i < 33; ++i)
            u.atan[i] = atanDegreesTable[i].hi;
        for (std::size_t i = 0; i < 4; ++i)
            u.odd[i] = oddReciprocals[i].hi;
        for (std::size_t i = 0; i < 20; ++i)
            u.factorial[i] = factorialReciprocals[i].hi;
        return u;
    }();
    return t;
}

// sevenths() for c >= 0.
RGBCOLOR_INLINE_AVX2 Doubles sevenths(Doubles c) noexcept
{
    const Doubles c2 = mul(c, c);
    const Doubles c7 = mul(mul(mul(c2, c2), c2), c);
    const Doubles v = _mm256_sqrt_pd(div(c7, add(c7, splat(6103515625.0))));
    return _mm256_andnot_pd(less(c, splat(0x1p-40)), v);
}

// atanEstimate(p, q) for 0 <= q <= p, p > 0.
RGBCOLOR_INLINE_AVX2 Doubles atanOf(Doubles p, Doubles q, const Tables& t) noexcept
{
    const Doubles kk = _mm256_floor_pd(add(mul(div(q, p), splat(32.0)), splat(0.5)));
    const Doubles c = div(kk, splat(32.0));
    const Doubles u = div(sub(q, mul(c, p)), add(p, mul(c, q)));
    const Doubles u2 = mul(u, u);
    Doubles s = splat(t.odd[3]);
    for (int n = 2; n >= 0; --n)
        s = sub(splat(t.odd[n]), mul(u2, s));
    // The table's index held in [0, 32] in every lane, NaN's included:
    // lanes that go one pair at a time compute here too.
    const Doubles index = _mm256_min_pd(_mm256_max_pd(kk, splat(0.0)), splat(32.0));
    const Doubles base = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), t.atan, _mm256_cvttpd_epi32(index),
                                                  _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
    return add(base, mul(mul(u, sub(splat(1.0), mul(u2, s))), splat(degreesPerRadian.hi)));
}

// hueDegrees(x, y).
RGBCOLOR_INLINE_AVX2 Doubles hueOf(Doubles x, Doubles y, const Tables& t) noexcept
{
    const Doubles left = less(x, splat(0.0));
    const Doubles p = pick(left, sub(splat(0.0), x), x);
    const Doubles q = _mm256_andnot_pd(splat(-0.0), y);
    const Doubles steep = _mm256_cmp_pd(q, p, _CMP_GT_OQ);
    // atan(p, q) where steep, atan(q, p) else: the smaller over the larger.
    const Doubles larger = pick(steep, q, p);
    const Doubles smaller = pick(steep, p, q);
    const Doubles angle = atanOf(larger, smaller, t);
    Doubles h = pick(steep, sub(splat(90.0), angle), angle);
    h = pick(left, sub(splat(180.0), h), h);
    return pick(less(y, splat(0.0)), sub(splat(360.0), h), h);
}

// 1 / (top + 1)! down to 1 / (bottom + 1)!, every other term, alternating.
RGBCOLOR_INLINE_AVX2 Doubles alternating(Doubles x2, int top, int bottom, const Tables& t) noexcept
{
    Doubles v = splat(t.factorial[top]);
    for (int n = top; n > bottom;) {
        n -= 2;
        v = sub(splat(t.factorial[n]), mul(x2, v));
    }
    return v;
}

RGBCOLOR_INLINE_AVX2 Doubles cosine(Doubles x, const Tables& t) noexcept
{
    return sub(splat(1.0), mul(mul(x, x), alternating(mul(x, x), 19, 1, t)));
}

RGBCOLOR_INLINE_AVX2 Doubles sine(Doubles x, const Tables& t) noexcept
{
    return mul(x, sub(splat(1.0), mul(mul(x, x), alternating(mul(x, x), 18, 2, t))));
}

// Working<double>::exp() for -122 <= x <= 0.
RGBCOLOR_INLINE_AVX2 Doubles exponential(Doubles x, const Tables& t) noexcept
{
    const Doubles n = nearbyInt(mul(x, splat(0x1.71547652b82fep0)));
    const Doubles r = sub(sub(x, mul(n, splat(0x1.62e42fefa3800p-1))), mul(n, splat(0x1.ef35793c7673p-45)));
    Doubles p = splat(t.factorial[13]);
    for (int i = 13; i-- > 0;)
        p = add(splat(t.factorial[i]), mul(r, p));
    const __m256i integer =
        _mm256_sub_epi64(_mm256_castpd_si256(add(n, splat(0x1.8p52))), _mm256_castpd_si256(splat(0x1.8p52)));
    const Doubles scale =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(integer, _mm256_set1_epi64x(1023)), 52));
    return mul(add(splat(1.0), mul(r, p)), scale);
}

// turnOf(angle): cos and sin of an angle in degrees.
RGBCOLOR_INLINE_AVX2 void turnOf(Doubles angle, Doubles& cos, Doubles& sin, const Tables& t) noexcept
{
    const Doubles q = nearbyInt(div(angle, splat(90.0)));
    const Doubles x = mul(sub(angle, mul(splat(90.0), q)), splat(radiansPerDegree.hi));
    const Doubles c = cosine(x, t);
    const Doubles s = sine(x, t);
    const Doubles quarter = sub(q, mul(splat(4.0), _mm256_floor_pd(div(q, splat(4.0)))));
    const Doubles one = _mm256_cmp_pd(quarter, splat(1.0), _CMP_EQ_OQ);
    const Doubles two = _mm256_cmp_pd(quarter, splat(2.0), _CMP_EQ_OQ);
    const Doubles three = _mm256_cmp_pd(quarter, splat(3.0), _CMP_EQ_OQ);
    const Doubles minusC = sub(splat(0.0), c);
    const Doubles minusS = sub(splat(0.0), s);
    cos = pick(one, minusS, pick(two, minusC, pick(three, s, c)));
    sin = pick(one, c, pick(two, minusS, pick(three, minusC, s)));
}

// A chunk of up to 64 pairs in passes, each pass over its blocks of four
// independent of each other and short, so that the processor overlaps
// them: the pairs' values, then what each pass leaves for the next.
constexpr int chunkPairs = 64;

struct Chunk {
    alignas(32) double v[6][chunkPairs]; // L1, a1, b1, L2, a2, b2
    alignas(32) double turn[chunkPairs];
    alignas(32) double offset[chunkPairs];
    alignas(32) double dL[chunkPairs];
    alignas(32) double dC[chunkPairs];
    alignas(32) double dH[chunkPairs];
    alignas(32) double x2[chunkPairs];
    alignas(32) double meanCp[chunkPairs];
    alignas(32) double a1g[chunkPairs];
    alignas(32) double a2g[chunkPairs];
    alignas(32) double meanH[chunkPairs];
    alignas(32) double c1[chunkPairs];
    alignas(32) double s1[chunkPairs];
    alignas(32) double theta[chunkPairs];
    alignas(32) double d[chunkPairs];
};

RGBCOLOR_INLINE_AVX2 Doubles at(const double* row, int b) noexcept
{
    return _mm256_load_pd(row + b);
}

RGBCOLOR_INLINE_AVX2 void put(double* row, int b, Doubles x) noexcept
{
    _mm256_store_pd(row + b, x);
}

// hueRulesOf() of four pairs, on the same exact products and signs; and
// which lanes have both chromas.
RGBCOLOR_INLINE_AVX2 int rulesOf(Chunk& c, int b) noexcept
{
    const Doubles zero = splat(0.0);
    const Doubles a1 = at(c.v[1], b);
    const Doubles b1 = at(c.v[2], b);
    const Doubles a2 = at(c.v[4], b);
    const Doubles b2 = at(c.v[5], b);
    const Doubles chromatic = _mm256_and_pd(
        _mm256_or_pd(_mm256_cmp_pd(a1, zero, _CMP_NEQ_OQ), _mm256_cmp_pd(b1, zero, _CMP_NEQ_OQ)),
        _mm256_or_pd(_mm256_cmp_pd(a2, zero, _CMP_NEQ_OQ), _mm256_cmp_pd(b2, zero, _CMP_NEQ_OQ)));
    // halfOf() is 0 where these hold, and 1 else.
    const Doubles upper1 =
        _mm256_or_pd(_mm256_cmp_pd(b1, zero, _CMP_GT_OQ),
                     _mm256_and_pd(_mm256_cmp_pd(b1, zero, _CMP_EQ_OQ), _mm256_cmp_pd(a1, zero, _CMP_GT_OQ)));
    const Doubles upper2 =
        _mm256_or_pd(_mm256_cmp_pd(b2, zero, _CMP_GT_OQ),
                     _mm256_and_pd(_mm256_cmp_pd(b2, zero, _CMP_EQ_OQ), _mm256_cmp_pd(a2, zero, _CMP_GT_OQ)));
    const Doubles cross = sub(mul(a1, b2), mul(a2, b1));
    const Doubles sameHalf =
        _mm256_xor_pd(_mm256_xor_pd(upper1, upper2), _mm256_castsi256_pd(_mm256_set1_epi64x(-1)));
    // order < 0 (first low) and order > 0.
    const Doubles firstLow =
        pick(sameHalf, _mm256_cmp_pd(cross, zero, _CMP_GT_OQ), _mm256_andnot_pd(upper2, upper1));
    const Doubles firstHigh = pick(sameHalf, less(cross, zero), _mm256_andnot_pd(upper1, upper2));
    const Doubles order = pick(firstLow, splat(-1.0), pick(firstHigh, splat(1.0), zero));
    // crossOf(lo, hi) < 0.
    const Doubles apart = _mm256_or_pd(_mm256_and_pd(firstLow, less(cross, zero)),
                                       _mm256_and_pd(firstHigh, _mm256_cmp_pd(cross, zero, _CMP_GT_OQ)));
    const Doubles turn = pick(apart, order, sub(zero, order));
    const Doubles aLo = pick(firstLow, a1, a2);
    const Doubles bLo = pick(firstLow, b1, b2);
    const Doubles aHi = pick(firstLow, a2, a1);
    const Doubles bHi = pick(firstLow, b2, b1);
    const Doubles below = add(mul(aLo, bHi), mul(bLo, aHi));
    const Doubles offset = _mm256_and_pd(apart, pick(less(below, zero), splat(360.0), splat(-360.0)));
    put(c.turn, b, _mm256_and_pd(chromatic, turn));
    put(c.offset, b, _mm256_and_pd(chromatic, offset));
    return _mm256_movemask_pd(chromatic);
}

// deltaE2000In<double>()'s chromas, G and the differences dL', dC', dH'.
RGBCOLOR_INLINE_AVX2 void differencesPass(Chunk& c, int size) noexcept
{
    for (int b = 0; b < size; b += 4) {
        const Doubles L1 = at(c.v[0], b);
        const Doubles a1 = at(c.v[1], b);
        const Doubles b1 = at(c.v[2], b);
        const Doubles L2 = at(c.v[3], b);
        const Doubles a2 = at(c.v[4], b);
        const Doubles b2 = at(c.v[5], b);
        const Doubles C1 = _mm256_sqrt_pd(add(mul(a1, a1), mul(b1, b1)));
        const Doubles C2 = _mm256_sqrt_pd(add(mul(a2, a2), mul(b2, b2)));
        const Doubles meanC = mul(add(C1, C2), splat(0.5));
        const Doubles g = mul(sub(splat(3.0), sevenths(meanC)), splat(0.5));
        const Doubles g2 = mul(g, g);
        const Doubles C1p = _mm256_sqrt_pd(add(mul(g2, mul(a1, a1)), mul(b1, b1)));
        const Doubles C2p = _mm256_sqrt_pd(add(mul(g2, mul(a2, a2)), mul(b2, b2)));
        put(c.a1g, b, mul(a1, g));
        put(c.a2g, b, mul(a2, g));
        put(c.dL, b, add(L2, sub(splat(0.0), L1)));
        const Doubles n = add(mul(mul(g2, add(a2, sub(splat(0.0), a1))), add(a2, a1)),
                              mul(add(b2, sub(splat(0.0), b1)), add(b2, b1)));
        put(c.dC, b, div(n, add(C1p, C2p)));
        const Doubles cross = mul(sub(mul(a1, b2), mul(a2, b1)), g);
        const Doubles dot = add(mul(g2, mul(a1, a2)), mul(b1, b2));
        const Doubles chromas = mul(C1p, C2p);
        Doubles magnitude = pick(_mm256_cmp_pd(dot, splat(0.0), _CMP_GT_OQ),
                                 mul(_mm256_sqrt_pd(div(splat(2.0), add(chromas, dot))), cross),
                                 _mm256_sqrt_pd(mul(splat(2.0), sub(chromas, dot))));
        magnitude = pick(less(magnitude, splat(0.0)), sub(splat(0.0), magnitude), magnitude);
        const Doubles turn = at(c.turn, b);
        put(c.dH, b,
            pick(_mm256_cmp_pd(turn, splat(0.0), _CMP_GT_OQ), magnitude,
                 pick(less(turn, splat(0.0)), sub(splat(0.0), magnitude), splat(0.0))));
        const Doubles xL = mul(sub(add(L1, L2), splat(100.0)), splat(0.5));
        put(c.x2, b, mul(xL, xL));
        put(c.meanCp, b, mul(add(C1p, C2p), splat(0.5)));
    }
}

// The mean hue.
RGBCOLOR_INLINE_AVX2 void huePass(Chunk& c, int size, const Tables& t) noexcept
{
    for (int b = 0; b < size; b += 4)
        put(c.meanH, b,
            mul(add(add(hueOf(at(c.a1g, b), at(c.v[2], b), t), hueOf(at(c.a2g, b), at(c.v[5], b), t)),
                    at(c.offset, b)),
                splat(0.5)));
}

// cos and sin of the mean hue, and theta.
RGBCOLOR_INLINE_AVX2 void anglePass(Chunk& c, int size, const Tables& t) noexcept
{
    for (int b = 0; b < size; b += 4) {
        const Doubles meanH = at(c.meanH, b);
        Doubles c1;
        Doubles s1;
        turnOf(meanH, c1, s1, t);
        put(c.c1, b, c1);
        put(c.s1, b, s1);
        const Doubles e = div(sub(meanH, splat(275.0)), splat(25.0));
        put(c.theta, b, mul(splat(30.0), exponential(sub(splat(0.0), mul(e, e)), t)));
    }
}

// The weights, the rotation and the estimate.
RGBCOLOR_INLINE_AVX2 void estimatePass(Chunk& c, int size, const Tables& t) noexcept
{
    for (int b = 0; b < size; b += 4) {
        const Doubles c1 = at(c.c1, b);
        const Doubles s1 = at(c.s1, b);
        const Doubles x2 = at(c.x2, b);
        const Doubles meanCp = at(c.meanCp, b);
        const Doubles c2 = sub(mul(mul(splat(2.0), c1), c1), splat(1.0));
        const Doubles s2 = mul(mul(splat(2.0), s1), c1);
        const Doubles c3 = mul(c1, sub(mul(mul(splat(4.0), c1), c1), splat(3.0)));
        const Doubles s3 = mul(s1, sub(splat(3.0), mul(mul(splat(4.0), s1), s1)));
        const Doubles c4 = sub(mul(mul(splat(2.0), c2), c2), splat(1.0));
        const Doubles s4 = mul(mul(splat(2.0), s2), c2);
        const Doubles A = mul(splat(17.0), add(mul(c1, splat(halfRootThree.hi)), mul(s1, splat(0.5))));
        const Doubles B = mul(splat(24.0), c2);
        const Doubles C = mul(splat(32.0), sub(mul(c3, splat(cos6.hi)), mul(s3, splat(sin6.hi))));
        const Doubles D = mul(splat(20.0), add(mul(c4, splat(cos63.hi)), mul(s4, splat(sin63.hi))));
        const Doubles T = sub(splat(1.0), div(add(sub(sub(A, B), C), D), splat(100.0)));
        const Doubles SL = add(
            splat(1.0), div(mul(splat(3.0), x2), mul(splat(200.0), _mm256_sqrt_pd(add(splat(20.0), x2)))));
        const Doubles SC = add(splat(1.0), div(mul(splat(9.0), meanCp), splat(200.0)));
        const Doubles SH = add(splat(1.0), div(mul(mul(splat(3.0), meanCp), T), splat(200.0)));
        const Doubles RT =
            sub(splat(0.0), mul(mul(splat(2.0), sevenths(meanCp)),
                                sine(mul(mul(splat(2.0), at(c.theta, b)), splat(radiansPerDegree.hi)), t)));
        const Doubles l = div(at(c.dL, b), SL);
        const Doubles cc = div(at(c.dC, b), SC);
        const Doubles h = div(at(c.dH, b), SH);
        const Doubles sum = add(add(add(mul(l, l), mul(cc, cc)), mul(h, h)), mul(mul(RT, cc), h));
        put(c.d, b, _mm256_sqrt_pd(pick(_mm256_cmp_pd(sum, splat(0.0), _CMP_GT_OQ), sum, splat(0.0))));
    }
}

// The row: the pairs' values, their hue rules and the estimates in passes; each lane settled by the bracket
// of deltaE2000Of()'s nearestWithin(); the others, and pairs without both chromas or not finite, one pair at
// a time.
RGBCOLOR_TARGET_AVX2 void row(const rgbcolor::Lab* a, const rgbcolor::Lab* b, std::size_t count,
                              float* out) noexcept
{
    const rgbcolor::detail::GradualUnderflow mode;
    const Tables& t = tables();
    Chunk c;
    std::size_t i = 0;
    while (i + 4 <= count) {
        const std::size_t rest = (count - i) / 4 * 4;
        const int size = static_cast<int>(rest < chunkPairs ? rest : chunkPairs);
        const rgbcolor::Lab* x = a + i;
        const rgbcolor::Lab* y = b + i;
        float* to = out + i;
        for (int j = 0; j < size; ++j) {
            const Pair pair = pairOf(x[j], y[j]);
            for (int n = 0; n < 3; ++n) {
                c.v[n][j] = pair.x[n];
                c.v[3 + n][j] = pair.y[n];
            }
        }
        std::uint64_t usable = 0;
        for (int j = 0; j < size; j += 4) {
            Doubles finite = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
            for (int n = 0; n < 6; ++n)
                finite = _mm256_and_pd(finite,
                                       less(_mm256_andnot_pd(splat(-0.0), at(c.v[n], j)), splat(HUGE_VAL)));
            usable |= static_cast<std::uint64_t>(rulesOf(c, j) & _mm256_movemask_pd(finite)) << j;
        }
        differencesPass(c, size);
        huePass(c, size, t);
        anglePass(c, size, t);
        estimatePass(c, size, t);
        const double margin = 0x1p-34 + 0x1p-52;
        std::uint64_t settled = 0;
        for (int j = 0; j < size; j += 4) {
            const Doubles d = at(c.d, j);
            const __m128 lo = _mm256_cvtpd_ps(mul(d, splat(1.0 - margin)));
            const __m128 hi = _mm256_cvtpd_ps(mul(d, splat(1.0 + margin)));
            const int same = _mm_movemask_ps(_mm_castsi128_ps(
                                 _mm_cmpeq_epi32(_mm_castps_si128(lo), _mm_castps_si128(hi)))) &
                             _mm256_movemask_pd(less(d, splat(HUGE_VAL)));
            settled |= static_cast<std::uint64_t>(same) << j;
            _mm_storeu_ps(to + j, lo);
        }
        settled &= usable;
        for (int j = 0; j < size; ++j)
            if ((settled >> j & 1) == 0)
                to[j] = deltaE2000Of(pairOf(x[j], y[j]));
        i += static_cast<std::size_t>(size);
    }
    for (; i < count; ++i)
        out[i] = deltaE2000Of(pairOf(a[i], b[i]));
}

} // namespace e2000

#endif

} // namespace

float rgbcolor::deltaE2000(const Lab& x, const Lab& y) noexcept
{
    return rgbcolor::detail::unflushed(pairOf(x, y), deltaE2000Of);
}

void rgbcolor::deltaE2000(const Lab* a, const Lab* b, std::size_t count, float* out) noexcept
{
#if RGBCOLOR_AVX2 && !RGBCOLOR_X87
    if (count >= 4 && detail::hasAVX2())
        return e2000::row(a, b, count, out);
#endif
    distances(a, b, count, out, deltaE2000Of);
}
