// SPDX-License-Identifier: MIT
#include "Transfer.h"

#include "detail/CurveRows.h"
#include "detail/Curves.h"
#include "detail/DoubleDouble.h"
#include "detail/Exact.h"
#include "detail/Precision.h"
#include "detail/Rows.h"
#include "detail/Simd.h"
#include "detail/Steps.h"
#include "detail/Underflow.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using rgbcolor::detail::Exact;
using rgbcolor::detail::nearest;

// -1, 0 or 1 as x^(5/12) is below, at or above m: as x^5 is to m^12.
int compareEncoded(float x, double m) noexcept
{
    return compare(Exact(static_cast<double>(x)).power(5), Exact(m).power(12));
}

// -1, 0 or 1 as v^(12/5) is below, at or above m: as v^12 is to m^5.
int compareDecoded(float v, double m) noexcept
{
    return compare(Exact(static_cast<double>(v)).power(12), Exact(m).power(5));
}

// x^(5/12) for x > 0, finite. The double estimate's error: 5/12 rounded to
// double is off by at most 2^-55 of itself, which moves the result by at
// most |ln x| 5/12 2^-55 <= 2^-49.2 of itself (|ln x| <= 104 for floats),
// and pow's last bit adds 2^-52: within nearest()'s 2^-45.
float encodeMagnitude(float x) noexcept
{
    const double y = std::pow(static_cast<double>(x), 5.0 / 12.0);
    return nearest(y, [x](double m) { return compareEncoded(x, m); });
}

// v^(12/5) for v > 0, finite. 2.4 rounded to double is off by at most
// 2^-51.7 in all, which moves the result by |ln v| times that; where the
// result is a float other than 0 and below infinity, v lies in (2^-62.5,
// 2^53.4), so |ln v| < 43.4 and the error stays below 2^-46.2, pow's last
// bit included. Below that range every estimate rounds to 0, above it to
// infinity, as the real value does.
float decodeMagnitude(float v) noexcept
{
    const double y = std::pow(static_cast<double>(v), 2.4);
    return nearest(y, [v](double m) { return compareDecoded(v, m); });
}

using rgbcolor::detail::DoubleDouble;
using rgbcolor::detail::nearestWithin;
using rgbcolor::detail::wide;

// The float nearest to the real value that `v` stands for. `v` is a
// double-double within 2^-60 of it, and no float's curve comes that close
// to a midpoint between floats (the exhaustive proofs measure how close
// each one comes), so both round alike.
float nearestTo(DoubleDouble v) noexcept
{
    if (!(v.hi > 0.0))
        return 0.0f;
    return nearestWithin(v.hi, 0x1p-50, [v](double m) { return compare(v, m); });
}

// The float nearest to a curve's real value, from `estimate`, a double
// within `bound` of it, where that settles one float, and else from
// `value()`, its double-double, evaluated once.
template <class Value>
float settle(double estimate, double bound, Value value) noexcept
{
    const auto lo = static_cast<float>(estimate * (1.0 - bound));
    if (rgbcolor::detail::bitsOf(lo) ==
        rgbcolor::detail::bitsOf(static_cast<float>(estimate * (1.0 + bound))))
        return lo;
    return nearestTo(value());
}

// `f` at x in double-double, every step rounded to double.
template <class F>
DoubleDouble inWide(double x, F f) noexcept
{
    return rgbcolor::detail::withDoubleSteps<DoubleDouble>(x, 0.0, [f](double a, double) { return f(a); });
}

// SMPTE ST 2084 (PQ), on light where 1 is 10,000 cd/m^2. Its constants are
// dyadic, so exact in double: m1 = 2610/16384, m2 = 2523/32, c1 = 3424/4096,
// c2 = 2413/128 and c3 = 2392/128.
constexpr double pqM1 = 2610.0 / 16384.0;
constexpr double pqM2 = 2523.0 / 32.0;
constexpr double pqC1 = 3424.0 / 4096.0;
constexpr double pqC2 = 2413.0 / 128.0;
constexpr double pqC3 = 2392.0 / 128.0;

// ((c1 + c2 t) / (1 + c3 t))^m2 for t = y^m1, y >= 0 or +inf, in double. pow's
// result within 2 ulps gives t within 2^-51, the quotient within 2^-50 (t
// moves it by at most its own error), and its power within 78.84 2^-50 +
// 2^-51 < 2^-43.6.
double pqEncodedEstimate(double y) noexcept
{
    const double t = std::pow(y, pqM1);
    return std::pow((pqC1 + pqC2 * t) / (1.0 + pqC3 * t), pqM2);
}

constexpr double pqEncodedBound = 0x1p-43;

// The same in double-double; +inf gives the limit, (c2 / c3)^m2.
DoubleDouble pqEncodedWide(double y) noexcept
{
    namespace d = rgbcolor::detail;
    DoubleDouble q = wide(pqC2) / wide(pqC3);
    if (!std::isinf(y)) {
        const DoubleDouble t = y == 0.0 ? wide(0.0) : d::exp(wide(pqM1) * d::log(wide(y)));
        q = (wide(pqC1) + wide(pqC2) * t) / (wide(1.0) + wide(pqC3) * t);
    }
    return d::exp(wide(pqM2) * d::log(q));
}

// The PQ curve at x >= 0 or +inf.
float encodePQMagnitude(float x) noexcept
{
    const auto y = static_cast<double>(x);
    const auto value = [y] { return inWide(y, pqEncodedWide); };
    if (std::isinf(x))
        return nearestTo(value());
    return settle(pqEncodedEstimate(y), pqEncodedBound, value);
}

// The PQ EOTF at v > 0: ((s - c1) / (c2 - c3 s))^(1/m1) for s = v^(1/m2), 0
// for s <= c1 and +inf for s >= c2 / c3, the pole. `v` is a float or a code's
// value a / S rounded once. In double, s is within 2^-50.9 (2 ulps of pow,
// the exponent's rounding and v's), s - c1 and c2 - c3 s are exact
// subtractions (Sterbenz: s lies in [c1, c2 / c3]), so the quotient is
// within (A + B + 1) 2^-50.8 for A = s / (s - c1) and B = c3 s / (c2 - c3 s);
// its power 1/m1 = 6.28 multiplies that, and the exponent's rounding and
// pow add |ln y| 2^-52.9 + 2^-51 < 2^-46: within (A + B + 1) 2^-44 in all.
// Returns false where that bound is too wide to use, or s is too near c1 or
// the pole to tell which side it lies.
bool pqDecodedEstimate(double v, double& y, double& bound) noexcept
{
    const double s = std::pow(v, 32.0 / 2523.0);
    const double margin = 0x1p-48;
    if (s <= pqC1 * (1.0 - margin)) {
        y = 0.0;
        bound = 0.0;
        return true;
    }
    if (pqC3 * s >= pqC2 * (1.0 + margin)) {
        y = std::numeric_limits<double>::infinity();
        bound = 0.0;
        return true;
    }
    const double num = s - pqC1;
    const double den = pqC2 - pqC3 * s;
    if (!(num > 0.0 && den > 0.0))
        return false;
    bound = (s / num + pqC3 * s / den + 1.0) * 0x1p-44;
    if (bound > 0x1p-30)
        return false;
    y = std::pow(num / den, 8192.0 / 1305.0);
    return true;
}

// The same in double-double, for v = a / b.
DoubleDouble pqDecodedWide(double a, double b) noexcept
{
    namespace d = rgbcolor::detail;
    const DoubleDouble v = wide(a) / wide(b);
    const DoubleDouble s = d::exp(d::log(v) * wide(32.0) / wide(2523.0));
    const DoubleDouble num = s - wide(pqC1);
    const DoubleDouble den = wide(pqC2) - wide(pqC3) * s;
    if (!(num.hi > 0.0))
        return wide(0.0);
    if (!(den.hi > 0.0))
        return wide(std::numeric_limits<double>::infinity());
    return d::exp(d::log(num / den) * wide(8192.0) / wide(1305.0));
}

// The float nearest to the PQ EOTF at a / b, a, b > 0.
float decodePQRatio(double a, double b) noexcept
{
    const auto value = [a, b] {
        return rgbcolor::detail::withDoubleSteps<DoubleDouble>(a, b, pqDecodedWide);
    };
    double y = 0.0;
    double bound = 0.0;
    if (!pqDecodedEstimate(a / b, y, bound))
        return nearestTo(value());
    return settle(y, bound, value);
}

float decodePQMagnitude(float v) noexcept
{
    return decodePQRatio(static_cast<double>(v), 1.0);
}

// BT.2100's HLG, with its decimal constants a = 0.17883277, b = 0.28466892
// and c = 0.55991073, in double-double within 2^-106 and in double within
// 2^-53.
const DoubleDouble hlgA = {0x1.6e3fe014d320dp-3, -0x1.286c04e0e55d9p-59};
const DoubleDouble hlgB = {0x1.23803fd659be6p-2, 0x1.286c04e0e55d9p-57};
const DoubleDouble hlgC = {0x1.1eac9e840f18dp-1, -0x1.aab67775d8495p-56};

// a ln(12 x - b) + c for 12 x > 1. In double, 12 x is exact and 12 x - b
// within 2^-52.2; the logarithm adds its last bits, so it is within
// 2^-51.5 + 2^-52 |ln(12 x - b)| absolutely; a times that and the last three
// roundings stay below 2^-49 of the result, which is at least 1/2.
double hlgLogEstimate(double x) noexcept
{
    return hlgA.hi * std::log(12.0 * x - hlgB.hi) + hlgC.hi;
}

DoubleDouble hlgLogWide(double x) noexcept
{
    return hlgA * rgbcolor::detail::log(wide(12.0 * x) - hlgB) + hlgC;
}

// sqrt(3 x) for 12 x <= 1: 3 x is exact and the square root is rounded once.
float hlgRootMagnitude(double x) noexcept
{
    const double three = 3.0 * x;
    return nearest(std::sqrt(three), [three](double m) { return compare(Exact(three), Exact(m).power(2)); });
}

float encodeHLGMagnitude(float x) noexcept
{
    const auto y = static_cast<double>(x);
    if (12.0 * y <= 1.0)
        return hlgRootMagnitude(y);
    return settle(hlgLogEstimate(y), rgbcolor::detail::relativeError, [y] { return inWide(y, hlgLogWide); });
}

// (exp((v - c) / a) + b) / 12 for v = p / q > 1/2. In double, v - c is
// within 2^-53 (p/q + c) absolutely, so the exponent (v - c) / a within
// 2^-52.9 (p/q + c) / a + 2^-53 |(v - c) / a|; every result below float's
// largest has v < 17, so that is below 2^-46.3, and e^z, + b and / 12 add
// three roundings: within 2^-46 in all.
double hlgExpEstimate(double v) noexcept
{
    return (std::exp((v - hlgC.hi) / hlgA.hi) + hlgB.hi) / 12.0;
}

DoubleDouble hlgExpWide(double p, double q) noexcept
{
    const DoubleDouble z = (wide(p) / wide(q) - hlgC) / hlgA;
    return (rgbcolor::detail::exp(z) + hlgB) / wide(12.0);
}

// The float nearest to the inverse of HLG at p / q > 0: (p/q)^2 / 3 up to
// 1/2, from p^2 and 3 q^2, exact in double for the codes' and floats' p and
// q; the exponential above.
float decodeHLGRatio(double p, double q) noexcept
{
    if (2.0 * p <= q) {
        const double square = p * p;
        const double three = 3.0 * q * q;
        return nearest(square / three,
                       [square, three](double m) { return compare(Exact(square), Exact(three) * Exact(m)); });
    }
    return settle(hlgExpEstimate(p / q), 0x1p-43,
                  [p, q] { return rgbcolor::detail::withDoubleSteps<DoubleDouble>(p, q, hlgExpWide); });
}

float decodeHLGMagnitude(float v) noexcept
{
    return decodeHLGRatio(static_cast<double>(v), 1.0);
}

using rgbcolor::CodeFormat;
using rgbcolor::Range;
using rgbcolor::Transfer;

// Adobe RGB (1998) in double-double: x^(256/563), and (a / b)^(563/256).
DoubleDouble a98EncodedWide(double x) noexcept
{
    namespace d = rgbcolor::detail;
    return d::exp(d::log(wide(x)) * (wide(256.0) / wide(563.0)));
}

DoubleDouble a98DecodedWide(double a, double b) noexcept
{
    namespace d = rgbcolor::detail;
    return d::exp(d::log(wide(a) / wide(b)) * (wide(563.0) / wide(256.0)));
}

// A code format's scale S and offset O: a code is S e + O.
struct Scale {
    std::uint32_t s;
    std::uint32_t o;
};

// Whether the format is one: a curve and a range that the enumerations
// name, and 8 to 16 bits.
bool scaleOf(CodeFormat format, Scale& out) noexcept
{
    if (format.bits < 8 || format.bits > 16 || static_cast<unsigned>(format.transfer) > 5u ||
        static_cast<unsigned>(format.range) > 1u)
        return false;
    const int wide = format.bits - 8;
    out = format.range == Range::full ? Scale{(1u << format.bits) - 1, 0} : Scale{219u << wide, 16u << wide};
    return true;
}

// The curve at x in (0, 1) in double, and a bound on its relative error:
// for sRGB as in SRGB.cpp and for BT.1886 as encodeMagnitude above, within
// 2^-46; for Adobe RGB and ProPhoto as their curves on floats are, within
// 2^-46.3 and 2^-47.6 (ProPhoto's 16 x is exact); for PQ and HLG as their
// curves on floats are.
double encodedEstimate(Transfer transfer, float x, double& bound) noexcept
{
    const auto d = static_cast<double>(x);
    bound = 0x1p-45;
    switch (transfer) {
    case Transfer::PQ:
        bound = pqEncodedBound;
        return pqEncodedEstimate(d);
    case Transfer::HLG:
        return 12.0 * d <= 1.0 ? std::sqrt(3.0 * d) : hlgLogEstimate(d);
    case Transfer::BT1886:
        return std::pow(d, 5.0 / 12.0);
    case Transfer::A98:
        return std::pow(d, 256.0 / 563.0);
    case Transfer::ProPhoto:
        return x < 0x1p-9f ? 16.0 * d : std::pow(d, 5.0 / 9.0);
    case Transfer::sRGB:
        break;
    }
    if (x <= rgbcolor::detail::srgbEncodeLinearEnd)
        return d * 12.92;
    return (1055.0 * std::pow(d, 5.0 / 12.0) - 55.0) / 1000.0;
}

// Whether the curve at x reaches h / 2S, for h = 2m + 1, a half code:
// exactly, for sRGB's linear segment as 1292 x 2S >= 100 h, whose product
// has at most 52 bits and is exact in double; for its power segment as
// 1055^12 x^5 (2S)^12 >= (1000 h + 110 S)^12; for BT.1886 as x^5 (2S)^12 >=
// h^12; for HLG's square root as 3 x (2S)^2 >= h^2; for ProPhoto as 16 x 2S
// >= h (41 bits) below 2^-9 and x^5 (2S)^9 >= h^9 from there, where a half
// code can be met exactly (2^-9 is 12-bit narrow's 109.5). PQ, HLG's
// logarithm and Adobe RGB compare in double-double: their curves at a float
// never come within 2^-60 of a half code.
bool reachesHalf(Transfer transfer, float x, std::uint32_t m, std::uint32_t s) noexcept
{
    const double h = 2.0 * m + 1.0;
    const double twoS = 2.0 * s;
    const auto d = static_cast<double>(x);
    switch (transfer) {
    case Transfer::PQ:
        return compare(inWide(d, pqEncodedWide) * wide(twoS), h) >= 0;
    case Transfer::HLG:
        if (12.0 * d <= 1.0)
            return compare(Exact(3.0 * d) * Exact(twoS).power(2), Exact(h).power(2)) >= 0;
        return compare(inWide(d, hlgLogWide) * wide(twoS), h) >= 0;
    case Transfer::BT1886:
        return compare(Exact(d).power(5) * Exact(twoS).power(12), Exact(h).power(12)) >= 0;
    case Transfer::A98:
        return compare(inWide(d, a98EncodedWide) * wide(twoS), h) >= 0;
    case Transfer::ProPhoto:
        if (x < 0x1p-9f)
            return 16.0 * d * twoS >= h;
        return compare(Exact(d).power(5) * Exact(twoS).power(9), Exact(h).power(9)) >= 0;
    case Transfer::sRGB:
        break;
    }
    if (x <= rgbcolor::detail::srgbEncodeLinearEnd)
        return 1292.0 * d * twoS >= 100.0 * h;
    return compare(Exact(1055.0).power(12) * Exact(d).power(5) * Exact(twoS).power(12),
                   Exact(1000.0 * h + 110.0 * s).power(12)) >= 0;
}

// The float nearest to the curve's inverse at a / S, a > 0.
float decodedRatio(Transfer transfer, std::uint32_t a, std::uint32_t s) noexcept
{
    const double ad = a;
    const double sd = s;
    switch (transfer) {
    case Transfer::PQ:
        return decodePQRatio(ad, sd);
    case Transfer::HLG:
        return decodeHLGRatio(ad, sd);
    case Transfer::BT1886: {
        // a / S rounds once; pow adds 2.4 times that and its last bit, and
        // 2.4's rounding moves it by 2^-51.7 |ln(a / S)| <= 2^-48: within
        // nearest()'s 2^-45.
        const double y = std::pow(ad / sd, 2.4);
        return nearest(y, [ad, sd](double m) {
            return compare(Exact(ad).power(12), Exact(sd).power(12) * Exact(m).power(5));
        });
    }
    case Transfer::A98:
        // a / S and 563/256 round once each, which the power and |ln(a / S)|
        // <= 11.1 make 2^-51.9 and 2^-47.4; pow adds 2^-52: within 2^-45. The
        // value is never a midpoint (as for the curve on floats), and never
        // within 2^-60 of one, as the exhaustive proofs measure.
        return settle(std::pow(ad / sd, 563.0 / 256.0), 0x1p-45, [ad, sd] {
            return rgbcolor::detail::withDoubleSteps<DoubleDouble>(ad, sd, a98DecodedWide);
        });
    case Transfer::ProPhoto: {
        // Up to 1/32, a / 16 S: a quotient of integers below 2^16 and 2^21,
        // rounded once in double, whose float is the nearest, as for sRGB's
        // linear segment below. Above, (a / S)^1.8: a / S and 1.8 round once
        // each, which the power and |ln(a / S)| <= 3.5 make 2^-52.2 and
        // 2^-49.9; pow adds 2^-52: within nearest()'s 2^-45, and a midpoint
        // m compares as a^9 against S^9 m^5.
        if (32.0 * ad <= sd)
            return rgbcolor::detail::single(static_cast<float>(ad / (16.0 * sd)));
        const double y = std::pow(ad / sd, 1.8);
        return nearest(y, [ad, sd](double m) {
            return compare(Exact(ad).power(9), Exact(sd).power(9) * Exact(m).power(5));
        });
    }
    case Transfer::sRGB:
        break;
    }
    // a / S <= 0.04045: 100 a / 1292 S, a quotient of integers below 2^23 and
    // 2^27, rounded once in double. It lies at a float's midpoint (25 bits),
    // where the double is exact, or at least 2^-52 of itself from one, beyond
    // the double's rounding: the float nearest to the double is the nearest.
    if (100000.0 * ad <= 4045.0 * sd)
        return rgbcolor::detail::single(static_cast<float>(100.0 * ad / (1292.0 * sd)));
    // ((1000 a + 55 S) / 1055 S)^2.4, the base rounded once: as for sRGB's
    // floats, within 2^-46.6.
    const double top = 1000.0 * ad + 55.0 * sd;
    const double bottom = 1055.0 * sd;
    const double y = std::pow(top / bottom, 2.4);
    return nearest(y, [top, bottom](double m) {
        return compare(Exact(top).power(12), Exact(bottom).power(12) * Exact(m).power(5));
    });
}

// Adobe RGB (1998): x^(256/563) and v^(563/256), x and v > 0 and finite.
// Each exponent's double is off by at most 2^-53 of itself, which moves the
// result by |ln x| times that: for encoding |ln x| <= 104, so 2^-46.3 with
// 256/563, and where a decoded result is a float other than 0 and below
// infinity v lies in (2^-67.8, 2^58.3), so |ln v| < 47 and 2^-46.3 with
// 563/256; pow's last bit adds 2^-52. Outside that range every estimate
// rounds to 0 or infinity, as the real value does. The powers are never a
// midpoint (a float whose odd part is a 256th or 563rd power is a power of
// two, and 2^(256 k / 563) and 2^(563 k / 256) are irrational for k not 0),
// so where the estimate leaves two floats, e^(p ln x) in double-double
// settles it within 2^-60, nearer than any float comes: the exhaustive
// proofs measure how near that is.
float a98Power(float x, double p, double q) noexcept
{
    const double y = std::pow(static_cast<double>(x), p / q);
    return settle(y, 0x1p-45, [x, p, q] {
        return inWide(static_cast<double>(x), [p, q](double a) {
            return rgbcolor::detail::exp(rgbcolor::detail::log(wide(a)) * (wide(p) / wide(q)));
        });
    });
}

float encodeA98Magnitude(float x) noexcept
{
    return a98Power(x, 256.0, 563.0);
}

float decodeA98Magnitude(float v) noexcept
{
    return a98Power(v, 563.0, 256.0);
}

// ProPhoto: 16 x below 1/512 and v / 16 up to 1/32 are one rounding, exact
// but for subnormals. x^(5/9): 5/9's double is off by 2^-54, which moves the
// result by |ln x| 5/9 2^-54 <= 2^-47.6 for x from 1/512 on, and pow adds
// 2^-52. v^(9/5): 1.8's double is off by 2^-53 of itself, |ln v| 9/5 2^-53
// <= 2^-46.2 where the result is a float below infinity (v < 2^71.2), and
// pow adds 2^-52. Near a midpoint, x^5 is compared with m^9 and v^9 with
// m^5 exactly.
float encodeProPhotoMagnitude(float x) noexcept
{
    if (x < 0x1p-9f)
        return 16.0f * x;
    const double y = std::pow(static_cast<double>(x), 5.0 / 9.0);
    return nearest(
        y, [x](double m) { return compare(Exact(static_cast<double>(x)).power(5), Exact(m).power(9)); });
}

float decodeProPhotoMagnitude(float v) noexcept
{
    if (v <= 0x1p-5f)
        return rgbcolor::detail::single(v / 16.0f);
    const double y = std::pow(static_cast<double>(v), 1.8);
    return nearest(
        y, [v](double m) { return compare(Exact(static_cast<double>(v)).power(9), Exact(m).power(5)); });
}

#if RGBCOLOR_AVX2 && !RGBCOLOR_X87

// The curves' rows on AVX2 and FMA; detail/CurveRows.h says how they round.
namespace rows {

using rgbcolor::detail::Chunk;
using rgbcolor::detail::Doubles;
using rgbcolor::detail::Estimate;
using rgbcolor::detail::exp2Of;
using rgbcolor::detail::reduceAt;
using rgbcolor::detail::splat;

// exponentPasses() puts a power within 2^-43.4 of itself for the exponents
// below, all at most 2.4.
constexpr double powerBound = 0x1p-40;

RGBCOLOR_INLINE_AVX2 Doubles below(Doubles x, double end) noexcept
{
    return _mm256_cmp_pd(x, splat(end), _CMP_LT_OQ);
}

RGBCOLOR_INLINE_AVX2 Doubles atMost(Doubles x, double end) noexcept
{
    return _mm256_cmp_pd(x, splat(end), _CMP_LE_OQ);
}

// The power 2^w where `linear` is clear, else `exact`, a value that rounds
// to the curve's float itself; for finite x.
RGBCOLOR_INLINE_AVX2 Estimate powerOr(Doubles x, Doubles w, Doubles linear, Doubles exact) noexcept
{
    return {_mm256_blendv_pd(exp2Of(w), exact, linear),
            _mm256_blendv_pd(splat(powerBound), splat(0.0), linear), below(x, HUGE_VAL)};
}

// x^Y, with 0 at 0.
template <class Y>
struct Power {
    RGBCOLOR_INLINE_AVX2 static void passes(Chunk& c, int size) noexcept
    {
        rgbcolor::detail::exponentPasses(c, size, c.x, Y::value);
    }
    RGBCOLOR_INLINE_AVX2 static Estimate estimate(const Chunk& c, int b) noexcept
    {
        const Doubles x = _mm256_load_pd(c.x + b);
        const Doubles w = _mm256_load_pd(c.u + b);
        return powerOr(x, w, _mm256_cmp_pd(x, splat(0.0), _CMP_EQ_OQ), splat(0.0));
    }
};

struct FiveTwelfths {
    static constexpr double value = 5.0 / 12.0;
};
struct TwelveFifths {
    static constexpr double value = 2.4;
};
struct A98Exponent {
    static constexpr double value = 256.0 / 563.0;
};
struct A98InverseExponent {
    static constexpr double value = 563.0 / 256.0;
};
using BT1886Encoding = Power<FiveTwelfths>;
using BT1886Decoding = Power<TwelveFifths>;
using A98Encoding = Power<A98Exponent>;
using A98Decoding = Power<A98InverseExponent>;

// ProPhoto: 16 x below 1/512, exact, and x^(5/9) from there.
struct ProPhotoEncoding {
    RGBCOLOR_INLINE_AVX2 static void passes(Chunk& c, int size) noexcept
    {
        rgbcolor::detail::exponentPasses(c, size, c.x, 5.0 / 9.0);
    }
    RGBCOLOR_INLINE_AVX2 static Estimate estimate(const Chunk& c, int b) noexcept
    {
        const Doubles x = _mm256_load_pd(c.x + b);
        const Doubles w = _mm256_load_pd(c.u + b);
        return powerOr(x, w, below(x, 0x1p-9), _mm256_mul_pd(x, splat(16.0)));
    }
};

// v / 16 up to 1/32, exact in double and rounded once to float, and v^1.8
// above.
struct ProPhotoDecoding {
    RGBCOLOR_INLINE_AVX2 static void passes(Chunk& c, int size) noexcept
    {
        rgbcolor::detail::exponentPasses(c, size, c.x, 1.8);
    }
    RGBCOLOR_INLINE_AVX2 static Estimate estimate(const Chunk& c, int b) noexcept
    {
        const Doubles v = _mm256_load_pd(c.x + b);
        const Doubles w = _mm256_load_pd(c.u + b);
        return powerOr(v, w, atMost(v, 0x1p-5), _mm256_mul_pd(v, splat(1.0 / 16.0)));
    }
};

// PQ: t = x^m1 (0 at 0) within 2^-45, q = (c1 + c2 t) / (1 + c3 t), and q^m2.
// q moves by at most 0.05 of t's relative error (the two terms' shares of
// it nearly cancel) and its four roundings: within 2^-49.2. On q in [c1,
// c2 / c3] the logarithm is within 2^-47 and the exponent below 20, so that
// m2 log2(q) is within 78.84 1.45 2^-49.2 + 78.84 2^-47 + 2^-48.7 < 2^-40.1
// and q^m2 within 2^-40.5: 2^-37 holds with room.
struct PQEncoding {
    RGBCOLOR_INLINE_AVX2 static void passes(Chunk& c, int size) noexcept
    {
        rgbcolor::detail::exponentPasses(c, size, c.x, pqM1);
        for (int b = 0; b < size; b += 4) {
            const Doubles zero = _mm256_cmp_pd(_mm256_load_pd(c.x + b), splat(0.0), _CMP_EQ_OQ);
            const Doubles t = _mm256_blendv_pd(exp2Of(_mm256_load_pd(c.u + b)), splat(0.0), zero);
            reduceAt(c, b,
                     _mm256_div_pd(_mm256_fmadd_pd(splat(pqC2), t, splat(pqC1)),
                                   _mm256_fmadd_pd(splat(pqC3), t, splat(1.0))));
        }
        rgbcolor::detail::logPass(c, size, pqM2);
    }
    RGBCOLOR_INLINE_AVX2 static Estimate estimate(const Chunk& c, int b) noexcept
    {
        const Doubles x = _mm256_load_pd(c.x + b);
        const Doubles w = _mm256_load_pd(c.u + b);
        return {exp2Of(w), splat(0x1p-37), below(x, HUGE_VAL)};
    }
};

// The PQ EOTF: s = v^(1/m2) within 2^-44.5, r = (s - c1) / (c2 - c3 s), and
// r^(1/m1). r is within (1 + K) 2^-44.5 for K = s / (s - c1) + c3 s / (c2 -
// c3 s), the two differences' conditions, and the power moves that by 1/m1
// = 6.28 and adds 2^-41.4 of its own: the bound 2^-40 + (1 + K) 2^-41, kept
// in `e`, -1 where r is not positive and finite.
struct PQDecoding {
    RGBCOLOR_INLINE_AVX2 static void passes(Chunk& c, int size) noexcept
    {
        rgbcolor::detail::exponentPasses(c, size, c.x, 1.0 / pqM2);
        for (int b = 0; b < size; b += 4) {
            const Doubles s = exp2Of(_mm256_load_pd(c.u + b));
            const Doubles top = _mm256_sub_pd(s, splat(pqC1));
            const Doubles bottom = _mm256_fnmadd_pd(splat(pqC3), s, splat(pqC2));
            const Doubles k =
                _mm256_add_pd(_mm256_div_pd(s, top), _mm256_div_pd(_mm256_mul_pd(splat(pqC3), s), bottom));
            const Doubles positive = _mm256_and_pd(_mm256_cmp_pd(top, splat(0.0), _CMP_GT_OQ),
                                                   _mm256_cmp_pd(bottom, splat(0.0), _CMP_GT_OQ));
            const Doubles bound =
                _mm256_fmadd_pd(_mm256_add_pd(k, splat(1.0)), splat(0x1p-41), splat(0x1p-40));
            _mm256_store_pd(c.e + b, _mm256_blendv_pd(splat(-1.0), bound, positive));
            reduceAt(c, b, _mm256_blendv_pd(splat(1.0), _mm256_div_pd(top, bottom), positive));
        }
        rgbcolor::detail::logPass(c, size, 1.0 / pqM1);
    }
    RGBCOLOR_INLINE_AVX2 static Estimate estimate(const Chunk& c, int b) noexcept
    {
        const Doubles v = _mm256_load_pd(c.x + b);
        const Doubles w = _mm256_load_pd(c.u + b);
        const Doubles bound = _mm256_load_pd(c.e + b);
        const Doubles zero = _mm256_cmp_pd(v, splat(0.0), _CMP_EQ_OQ);
        const Doubles holds = _mm256_and_pd(_mm256_cmp_pd(bound, splat(0.0), _CMP_GT_OQ), below(v, HUGE_VAL));
        return {_mm256_blendv_pd(exp2Of(w), splat(0.0), zero), _mm256_blendv_pd(bound, splat(0.0), zero),
                _mm256_or_pd(holds, zero)};
    }
};

// HLG: sqrt(3 x) up to 12 x = 1, 3 x exact and the root rounded once; a
// ln(12 x - b) + c above, as a ln(2) log2(12 x - b) + c, whose logarithm is
// within a 2^-45.5 + 2^-53 |w| < 2^-48 and the result, at least 1/2,
// within 2^-46.
struct HLGEncoding {
    RGBCOLOR_INLINE_AVX2 static void passes(Chunk& c, int size) noexcept
    {
        for (int b = 0; b < size; b += 4)
            reduceAt(c, b, _mm256_fmsub_pd(splat(12.0), _mm256_load_pd(c.x + b), splat(hlgB.hi)));
        rgbcolor::detail::logPass(c, size, hlgA.hi * 0x1.62e42fefa39efp-1);
    }
    RGBCOLOR_INLINE_AVX2 static Estimate estimate(const Chunk& c, int b) noexcept
    {
        const Doubles x = _mm256_load_pd(c.x + b);
        const Doubles w = _mm256_load_pd(c.u + b);
        const Doubles root = atMost(_mm256_mul_pd(splat(12.0), x), 1.0);
        return {_mm256_blendv_pd(_mm256_add_pd(w, splat(hlgC.hi)),
                                 _mm256_sqrt_pd(_mm256_mul_pd(splat(3.0), x)), root),
                _mm256_blendv_pd(splat(0x1p-44), splat(0x1p-52), root), below(x, HUGE_VAL)};
    }
};

// HLG's inverse: v^2 / 3 up to 1/2, v^2 exact, within 2^-52; (2^w + b) / 12
// above, for w = (v - c) / (a ln 2) within 3 2^-53 |w| < 2^-42.4 below v =
// 64, the last floats' results, so that the result is within 2^-42.7.
struct HLGDecoding {
    RGBCOLOR_INLINE_AVX2 static void passes(Chunk& c, int size) noexcept
    {
        for (int b = 0; b < size; b += 4)
            _mm256_store_pd(c.u + b, _mm256_mul_pd(_mm256_sub_pd(_mm256_load_pd(c.x + b), splat(hlgC.hi)),
                                                   splat(1.0 / (hlgA.hi * 0x1.62e42fefa39efp-1))));
    }
    RGBCOLOR_INLINE_AVX2 static Estimate estimate(const Chunk& c, int b) noexcept
    {
        const Doubles v = _mm256_load_pd(c.x + b);
        const Doubles w = _mm256_load_pd(c.u + b);
        const Doubles square = atMost(v, 0.5);
        const Doubles low = _mm256_mul_pd(_mm256_mul_pd(v, v), splat(1.0 / 3.0));
        const Doubles high = _mm256_mul_pd(_mm256_add_pd(exp2Of(w), splat(hlgB.hi)), splat(1.0 / 12.0));
        return {_mm256_blendv_pd(high, low, square), _mm256_blendv_pd(splat(0x1p-40), splat(0x1p-51), square),
                below(v, 64.0)};
    }
};

} // namespace rows

#else

// One float at a time: the rows need nothing of their curves.
namespace rows {
struct OneAtATime {
};
using BT1886Encoding = OneAtATime;
using BT1886Decoding = OneAtATime;
using A98Encoding = OneAtATime;
using A98Decoding = OneAtATime;
using ProPhotoEncoding = OneAtATime;
using ProPhotoDecoding = OneAtATime;
using PQEncoding = OneAtATime;
using PQDecoding = OneAtATime;
using HLGEncoding = OneAtATime;
using HLGDecoding = OneAtATime;
} // namespace rows

#endif

} // namespace

float rgbcolor::encodeA98(float linear) noexcept
{
    return detail::unflushed(linear, detail::oddExtension<encodeA98Magnitude>);
}

float rgbcolor::decodeA98(float encoded) noexcept
{
    return detail::unflushed(encoded, detail::oddExtension<decodeA98Magnitude>);
}

RGBColor rgbcolor::encodeA98(const RGBColor& linear) noexcept
{
    return detail::componentwise<encodeA98>(linear);
}

RGBColor rgbcolor::decodeA98(const RGBColor& encoded) noexcept
{
    return detail::componentwise<decodeA98>(encoded);
}

void rgbcolor::encodeA98(const float* linear, std::size_t count, float* encoded) noexcept
{
    detail::curveRow<rows::A98Encoding>(linear, count, encoded, encodeA98);
}

void rgbcolor::decodeA98(const float* encoded, std::size_t count, float* linear) noexcept
{
    detail::curveRow<rows::A98Decoding>(encoded, count, linear, decodeA98);
}

float rgbcolor::encodeProPhoto(float linear) noexcept
{
    return detail::unflushed(linear, detail::oddExtension<encodeProPhotoMagnitude>);
}

float rgbcolor::decodeProPhoto(float encoded) noexcept
{
    return detail::unflushed(encoded, detail::oddExtension<decodeProPhotoMagnitude>);
}

RGBColor rgbcolor::encodeProPhoto(const RGBColor& linear) noexcept
{
    return detail::componentwise<encodeProPhoto>(linear);
}

RGBColor rgbcolor::decodeProPhoto(const RGBColor& encoded) noexcept
{
    return detail::componentwise<decodeProPhoto>(encoded);
}

void rgbcolor::encodeProPhoto(const float* linear, std::size_t count, float* encoded) noexcept
{
    detail::curveRow<rows::ProPhotoEncoding>(linear, count, encoded, encodeProPhoto);
}

void rgbcolor::decodeProPhoto(const float* encoded, std::size_t count, float* linear) noexcept
{
    detail::curveRow<rows::ProPhotoDecoding>(encoded, count, linear, decodeProPhoto);
}

float rgbcolor::encodeBT1886(float linear) noexcept
{
    return detail::unflushed(linear, detail::oddExtension<encodeMagnitude>);
}

float rgbcolor::decodeBT1886(float encoded) noexcept
{
    return detail::unflushed(encoded, detail::oddExtension<decodeMagnitude>);
}

RGBColor rgbcolor::encodeBT1886(const RGBColor& linear) noexcept
{
    return detail::componentwise<encodeBT1886>(linear);
}

RGBColor rgbcolor::decodeBT1886(const RGBColor& encoded) noexcept
{
    return detail::componentwise<decodeBT1886>(encoded);
}

void rgbcolor::encodeBT1886(const float* linear, std::size_t count, float* encoded) noexcept
{
    detail::curveRow<rows::BT1886Encoding>(linear, count, encoded, encodeBT1886);
}

void rgbcolor::decodeBT1886(const float* encoded, std::size_t count, float* linear) noexcept
{
    detail::curveRow<rows::BT1886Decoding>(encoded, count, linear, decodeBT1886);
}

float rgbcolor::encodePQ(float linear) noexcept
{
    return detail::unflushed(linear, [](float x) {
        if (std::isnan(x))
            return x;
        return std::signbit(x) ? -encodePQMagnitude(-x) : encodePQMagnitude(x);
    });
}

float rgbcolor::decodePQ(float encoded) noexcept
{
    return detail::unflushed(encoded, detail::oddExtension<decodePQMagnitude>);
}

RGBColor rgbcolor::encodePQ(const RGBColor& linear) noexcept
{
    return detail::componentwise<encodePQ>(linear);
}

RGBColor rgbcolor::decodePQ(const RGBColor& encoded) noexcept
{
    return detail::componentwise<decodePQ>(encoded);
}

void rgbcolor::encodePQ(const float* linear, std::size_t count, float* encoded) noexcept
{
    detail::curveRow<rows::PQEncoding>(linear, count, encoded, encodePQ);
}

void rgbcolor::decodePQ(const float* encoded, std::size_t count, float* linear) noexcept
{
    detail::curveRow<rows::PQDecoding>(encoded, count, linear, decodePQ);
}

float rgbcolor::encodeHLG(float linear) noexcept
{
    return detail::unflushed(linear, detail::oddExtension<encodeHLGMagnitude>);
}

float rgbcolor::decodeHLG(float encoded) noexcept
{
    return detail::unflushed(encoded, detail::oddExtension<decodeHLGMagnitude>);
}

RGBColor rgbcolor::encodeHLG(const RGBColor& linear) noexcept
{
    return detail::componentwise<encodeHLG>(linear);
}

RGBColor rgbcolor::decodeHLG(const RGBColor& encoded) noexcept
{
    return detail::componentwise<decodeHLG>(encoded);
}

void rgbcolor::encodeHLG(const float* linear, std::size_t count, float* encoded) noexcept
{
    detail::curveRow<rows::HLGEncoding>(linear, count, encoded, encodeHLG);
}

void rgbcolor::decodeHLG(const float* encoded, std::size_t count, float* linear) noexcept
{
    detail::curveRow<rows::HLGDecoding>(encoded, count, linear, decodeHLG);
}

namespace {

// S e, estimated within twice its bound, settles the code unless it lies
// within that of a half code, m + 1/2; there reachesHalf() decides, and a
// half rounds up.
std::uint16_t codeOfLinear(float linear, CodeFormat format) noexcept
{
    Scale scale{};
    if (!scaleOf(format, scale))
        return 0;
    if (!(linear > 0.0f))
        return static_cast<std::uint16_t>(scale.o);
    if (linear >= 1.0f)
        return static_cast<std::uint16_t>(scale.s + scale.o);
    double relative = 0.0;
    const double y = static_cast<double>(scale.s) * encodedEstimate(format.transfer, linear, relative);
    const double m = std::floor(y);
    const double bound = y * 2.0 * relative;
    const double fraction = y - m;
    auto code = static_cast<std::uint32_t>(m);
    if (fraction > 0.5 + bound ||
        (fraction >= 0.5 - bound && reachesHalf(format.transfer, linear, code, scale.s)))
        ++code;
    // HLG's curve at 1 is 1 - 4.5e-9, so no code goes beyond S; the bound
    // keeps it so for any estimate.
    if (code > scale.s)
        code = scale.s;
    return static_cast<std::uint16_t>(code + scale.o);
}

float valueOfCode(std::uint16_t code, CodeFormat format) noexcept
{
    Scale scale{};
    if (!scaleOf(format, scale))
        return std::numeric_limits<float>::quiet_NaN();
    if (code == scale.o)
        return 0.0f;
    if (code < scale.o)
        return -decodedRatio(format.transfer, scale.o - code, scale.s);
    return decodedRatio(format.transfer, code - scale.o, scale.s);
}

} // namespace

std::uint16_t rgbcolor::toCode(float linear, CodeFormat format) noexcept
{
    return detail::unflushed(linear, [format](float x) { return codeOfLinear(x, format); });
}

float rgbcolor::fromCode(std::uint16_t code, CodeFormat format) noexcept
{
    return detail::unflushed(code, [format](std::uint16_t k) { return valueOfCode(k, format); });
}

namespace {

// A format's codes as tables, made on a row function's first use of the
// format from toCode and fromCode themselves, so the rows give their codes
// and floats exactly: the steps of the patterns in (0, 1), whose code is
// above O, and every code's float.
class CodeTables
{
public:
    CodeTables(CodeFormat format, Scale s)
        : scale(s), decoded(decodedOf(format)),
          steps(
              scale.s, scale.o, one, [format](std::uint32_t u) { return codeOf(u, format); },
              // fromCode(m + 1 + O) has code m + 1 + O on every format
              // the proofs cover.
              [this](std::uint32_t m) { return rgbcolor::detail::bitsOf(decoded[m + 1 + scale.o]); })
    {}

    std::uint16_t code(float x) const noexcept
    {
        const std::uint32_t u = rgbcolor::detail::bitsOf(x);
        if (u >= one || u == 0)
            return static_cast<std::uint16_t>(u >= one && u <= infinity ? scale.s + scale.o : scale.o);
        return static_cast<std::uint16_t>(steps.code(u));
    }

    // The codes of `count` colours; with the fine buckets, one look each.
    void codes(const float* components, std::size_t count, std::uint16_t* out) const noexcept
    {
        if (!steps.hasFine()) {
            for (std::size_t k = 0; k < 3 * count; ++k)
                out[k] = code(components[k]);
            return;
        }
        std::size_t i = 0;
#if RGBCOLOR_AVX2
        if (rgbcolor::detail::hasAVX2())
            i = codesAVX2(components, count, out);
#endif
#if RGBCOLOR_SSE2
        // Eight colours at a time, read as the bytes of their 24 components;
        // where one lies outside (0, 1), the eight go by anyFine4().
        const auto* bytes = reinterpret_cast<const unsigned char*>(components);
        const __m128i bias = _mm_set1_epi32(32768);
        const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
        for (; i + 8 <= count; i += 8) {
            __m128i u[6];
            __m128i inside = _mm_set1_epi32(-1);
            for (std::size_t k = 0; k < 6; ++k) {
                u[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 12 * i + 16 * k));
                inside = _mm_and_si128(inside, insideUnit(u[k]));
            }
            const bool unit = _mm_movemask_epi8(inside) == 0xFFFF;
            for (std::size_t k = 0; k < 3; ++k) {
                // To 16 bits: the codes, less 32768, saturate nowhere.
                const __m128i a = _mm_sub_epi32(unit ? fine4(u[2 * k]) : anyFine4(u[2 * k]), bias);
                const __m128i b = _mm_sub_epi32(unit ? fine4(u[2 * k + 1]) : anyFine4(u[2 * k + 1]), bias);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i + 8 * k),
                                 _mm_xor_si128(_mm_packs_epi32(a, b), flip));
            }
        }
#endif
        for (; i < count; ++i)
            fineColor(components + 3 * i, out + 3 * i);
    }

    // One colour's codes with the fine buckets.
    void fineColor(const float* c, std::uint16_t* out) const noexcept
    {
        const std::uint32_t u[3] = {rgbcolor::detail::bitsOf(c[0]), rgbcolor::detail::bitsOf(c[1]),
                                    rgbcolor::detail::bitsOf(c[2])};
        for (std::size_t j = 0; j < 3; ++j) {
            std::uint32_t k = u[j] >= one && u[j] <= infinity ? scale.s + scale.o : scale.o;
            if (u[j] - 1 < one - 1)
                k = steps.fineCode(u[j]);
            out[j] = static_cast<std::uint16_t>(k);
        }
    }

#if RGBCOLOR_AVX2
    // The codes of the colours eight at a time, as fineColor() gives them,
    // up to the last eight; returns how many it wrote. Where a component of
    // the eight lies outside (0, 1), its lanes read as +0, whose code is O,
    // plus S for those from 1 to +inf; NaNs compare outside and below 1.
    RGBCOLOR_TARGET_AVX2 std::size_t codesAVX2(const float* components, std::size_t count,
                                               std::uint16_t* out) const noexcept
    {
        const __m256 zero = _mm256_setzero_ps();
        const __m256 unit = _mm256_set1_ps(1.0f);
        const __m256i s = _mm256_set1_epi32(static_cast<int>(scale.s));
        const __m256i bias = _mm256_set1_epi32(32768);
        const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
        std::size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            __m256 x[3];
            __m256 inside[3];
            for (std::size_t k = 0; k < 3; ++k) {
                x[k] = _mm256_loadu_ps(components + 3 * i + 8 * k);
                inside[k] = _mm256_and_ps(_mm256_cmp_ps(x[k], zero, _CMP_GT_OQ),
                                          _mm256_cmp_ps(x[k], unit, _CMP_LT_OQ));
            }
            __m256i code[3];
            if (_mm256_movemask_ps(_mm256_and_ps(inside[0], _mm256_and_ps(inside[1], inside[2]))) == 0xFF) {
                for (std::size_t k = 0; k < 3; ++k)
                    code[k] = steps.fineCode8(_mm256_castps_si256(x[k]));
            } else {
                for (std::size_t k = 0; k < 3; ++k) {
                    const __m256i high = _mm256_castps_si256(_mm256_cmp_ps(x[k], unit, _CMP_GE_OQ));
                    code[k] =
                        _mm256_add_epi32(steps.fineCode8(_mm256_castps_si256(_mm256_and_ps(x[k], inside[k]))),
                                         _mm256_and_si256(high, s));
                }
            }
            // To 16 bits, in order: the codes, less 32768, saturate nowhere.
            const __m256i first = _mm256_permute4x64_epi64(
                _mm256_packs_epi32(_mm256_sub_epi32(code[0], bias), _mm256_sub_epi32(code[1], bias)),
                _MM_SHUFFLE(3, 1, 2, 0));
            const __m256i last = _mm256_permute4x64_epi64(
                _mm256_packs_epi32(_mm256_sub_epi32(code[2], bias), _mm256_sub_epi32(code[2], bias)),
                _MM_SHUFFLE(3, 1, 2, 0));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 3 * i), _mm256_xor_si256(first, flip));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i + 16),
                             _mm256_castsi256_si128(_mm256_xor_si256(last, flip)));
        }
        return i;
    }
#endif

#if RGBCOLOR_SSE2
    // Where each of four bit patterns is a float in (0, 1).
    static __m128i insideUnit(__m128i u) noexcept
    {
        return _mm_and_si128(_mm_cmpgt_epi32(u, _mm_setzero_si128()),
                             _mm_cmplt_epi32(u, _mm_set1_epi32(static_cast<int>(one))));
    }

    // The fine buckets' codes of any four bit patterns, as fineColor() gives
    // them: those at and below 0 and NaNs are read as +0's, whose code is O,
    // and those from 1 to +inf as 1's, whose code is S + O.
    __m128i anyFine4(__m128i u) const noexcept
    {
        const __m128i inside = insideUnit(u);
        const __m128i high =
            _mm_and_si128(_mm_cmpgt_epi32(u, _mm_set1_epi32(static_cast<int>(one - 1))),
                          _mm_cmplt_epi32(u, _mm_set1_epi32(static_cast<int>(infinity + 1))));
        return fine4(_mm_or_si128(_mm_and_si128(inside, u),
                                  _mm_and_si128(high, _mm_set1_epi32(static_cast<int>(one)))));
    }

    // The fine buckets' codes of four bit patterns in (0, 1), as the scalar
    // loop gives them.
    __m128i fine4(__m128i u) const noexcept
    {
        alignas(16) std::uint32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index),
                        _mm_srl_epi32(u, _mm_cvtsi32_si128(steps.fineShift())));
        const std::uint32_t* table = steps.fine();
        const __m128i e = _mm_set_epi32(static_cast<int>(table[index[3]]), static_cast<int>(table[index[2]]),
                                        static_cast<int>(table[index[1]]), static_cast<int>(table[index[0]]));
        const __m128i low = _mm_and_si128(u, _mm_set1_epi32(static_cast<int>(steps.fineMask())));
        return _mm_srli_epi32(_mm_add_epi32(e, low), 16);
    }
#endif

    float value(std::uint16_t k, CodeFormat format) const noexcept
    {
        return k < decoded.size() ? decoded[k] : rgbcolor::fromCode(k, format);
    }

private:
    static constexpr std::uint32_t one = 0x3F800000u;
    static constexpr std::uint32_t infinity = 0x7F800000u;

    static std::uint32_t codeOf(std::uint32_t u, CodeFormat format) noexcept
    {
        return rgbcolor::toCode(rgbcolor::detail::floatOf(u), format);
    }

    static std::vector<float> decodedOf(CodeFormat format)
    {
        std::vector<float> d(std::size_t{1} << format.bits);
        for (std::size_t k = 0; k < d.size(); ++k)
            d[k] = rgbcolor::fromCode(static_cast<std::uint16_t>(k), format);
        return d;
    }

    Scale scale;
    std::vector<float> decoded;
    rgbcolor::detail::Steps steps;
};

// The tables of a format, made once, on first use, by whichever thread
// asks first; null for a format that scaleOf() refuses, or where memory
// runs out, where the rows fall back to the one-value functions.
const CodeTables* tablesOf(CodeFormat format) noexcept
{
    Scale scale{};
    const int transfer = static_cast<int>(format.transfer);
    const int range = static_cast<int>(format.range);
    if (!scaleOf(format, scale))
        return nullptr;
    struct Slot {
        std::once_flag once;
        const CodeTables* tables = nullptr;
    };
    static Slot slots[6][9][2];
    Slot& slot = slots[transfer][format.bits - 8][range];
    try {
        std::call_once(slot.once, [&] { slot.tables = new CodeTables(format, scale); });
    } catch (...) {
        return nullptr;
    }
    return slot.tables;
}

} // namespace

void rgbcolor::detail::toCodes(const float* components, std::size_t count, std::uint16_t* codes,
                               CodeFormat format) noexcept
{
    if (count == 0)
        return;
    const GradualUnderflow mode;
    const CodeTables* t = tablesOf(format);
    if (t != nullptr) {
        t->codes(components, count, codes);
        return;
    }
    for (std::size_t k = 0; k < 3 * count; ++k)
        codes[k] = toCode(components[k], format);
}

void rgbcolor::toCodes(const RGBColor* colors, std::size_t count, std::uint16_t* codes,
                       CodeFormat format) noexcept
{
    detail::toCodes(reinterpret_cast<const float*>(colors), count, codes, format);
}

void rgbcolor::fromCodes(const std::uint16_t* codes, std::size_t count, RGBColor* colors,
                         CodeFormat format) noexcept
{
    if (count == 0)
        return;
    const detail::GradualUnderflow mode;
    const CodeTables* t = tablesOf(format);
    if (t == nullptr) {
        for (std::size_t i = 0; i < count; ++i)
            colors[i] = RGBColor(fromCode(codes[3 * i], format), fromCode(codes[3 * i + 1], format),
                                 fromCode(codes[3 * i + 2], format));
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        colors[i] = RGBColor(t->value(codes[3 * i], format), t->value(codes[3 * i + 1], format),
                             t->value(codes[3 * i + 2], format));
}
