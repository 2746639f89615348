// SPDX-License-Identifier: MIT
#include "Primaries.h"

#include "Transfer.h"
#include "detail/Exact.h"
#include "detail/Precision.h"
#include "detail/PrimariesTable.h"
#include "detail/Rows.h"
#include "detail/Simd.h"
#include "detail/Spaces.h"
#include "detail/Steps.h"
#include "detail/Underflow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

namespace {

using rgbcolor::detail::bitsOf;
using rgbcolor::detail::componentsOf;
using rgbcolor::detail::Exact;
using rgbcolor::detail::floatOf;
using rgbcolor::detail::isNamed;
#if RGBCOLOR_AVX2
using rgbcolor::detail::hasAVX2;
using rgbcolor::detail::loadEight;
using rgbcolor::detail::storeEight;
using rgbcolor::detail::toPlanes;
#endif

using rgbcolor::detail::primaries::Integer;
using rgbcolor::detail::primaries::matrices;
using rgbcolor::detail::primaries::Matrix;
using rgbcolor::detail::primaries::Row;

// |n| exactly.
Exact magnitude(const Integer& n) noexcept
{
    Exact e(std::fabs(n.part[0]));
    for (int k = 1; k < 4; ++k)
        e = e + Exact(std::fabs(n.part[k]));
    return e;
}

bool isNegative(const Integer& n) noexcept
{
    return n.part[0] < 0.0 || n.part[1] < 0.0 || n.part[2] < 0.0 || n.part[3] < 0.0;
}

#if defined(__GNUC__)
#define RGBCOLOR_COLD __attribute__((noinline, cold))
#else
#define RGBCOLOR_COLD
#endif

// The float nearest to N / D, the row's exact combination of the finite x,
// where the double bracket from lo to hi cannot settle it: found by
// bisection over the floats' bit patterns, between lo's and hi's where both
// have one sign, as the first float whose upper midpoint the magnitude does
// not pass, a tie going to the even one.
RGBCOLOR_COLD float combineExactly(const Row& row, const double x[3], float lo, float hi) noexcept
{
    std::uint32_t low = 0;
    std::uint32_t high = 0x7F800000u;
    if ((lo > 0.0f && hi > 0.0f) || (lo < 0.0f && hi < 0.0f)) {
        const std::uint32_t l = bitsOf(std::fabs(lo));
        const std::uint32_t h = bitsOf(std::fabs(hi));
        low = l < h ? l : h;
        high = l < h ? h : l;
    }
    // Terms of either sign, apart: N = positive - negative.
    Exact positive(0.0);
    Exact negative(0.0);
    for (int j = 0; j < 3; ++j) {
        if (x[j] == 0.0 || row.weight[j] == 0.0)
            continue;
        const Exact term = magnitude(row.numerator[j]) * Exact(std::fabs(x[j]));
        if (isNegative(row.numerator[j]) == (x[j] < 0.0))
            positive = positive + term;
        else
            negative = negative + term;
    }
    const int sign = compare(positive, negative);
    if (sign == 0)
        return 0.0f;
    const Exact& larger = sign > 0 ? positive : negative;
    const Exact& smaller = sign > 0 ? negative : positive;
    const Exact denominator = magnitude(row.denominator);
    // Whether |N / D| stays below the midpoint above the float u, or at it
    // with u even.
    const auto roundsTo = [&](std::uint32_t u) {
        const std::uint32_t infinity = 0x7F800000u;
        if (u >= infinity)
            return true;
        const auto f = static_cast<double>(floatOf(u));
        const double up = u + 1 < infinity ? static_cast<double>(floatOf(u + 1))
                                           : 2.0 * f - static_cast<double>(floatOf(u - 1));
        const int c = compare(larger, smaller + denominator * Exact((f + up) / 2.0));
        return c < 0 || (c == 0 && (u & 1u) == 0);
    };
    return rgbcolor::detail::bisectPatterns(sign, low, high, roundsTo);
}

// The float nearest to the row's combination of the finite x: the double
// sum is within 5 roundings, 2^-50.6, of the sum of the terms' magnitudes,
// so the bracket of 2^-48 of that settles it unless it straddles a
// midpoint, where the exact combination decides.
float combineFinite(const Row& row, const double x[3]) noexcept
{
    const double a = row.weight[0] * x[0];
    const double b = row.weight[1] * x[1];
    const double c = row.weight[2] * x[2];
    const double y = a + b + c;
    const double e = (std::fabs(a) + std::fabs(b) + std::fabs(c)) * 0x1p-48;
    if (e == 0.0)
        return static_cast<float>(y); // every term zero: the signs of zero combine
    const float lo = rgbcolor::detail::single(static_cast<float>(y - e));
    const float hi = rgbcolor::detail::single(static_cast<float>(y + e));
    if (bitsOf(lo) == bitsOf(hi))
        return lo;
    return combineExactly(row, x, lo, hi);
}

// The combination of x with infinities or NaNs among them: a component
// whose coefficient is 0 takes no part.
RGBCOLOR_COLD float combineSpecial(const Row& row, double x[3]) noexcept
{
    double sum = 0.0;
    for (int j = 0; j < 3; ++j) {
        if (row.weight[j] == 0.0)
            x[j] = 0.0;
        else
            sum += row.weight[j] * x[j];
    }
    if (!std::isfinite(sum))
        return static_cast<float>(sum);
    return combineFinite(row, x);
}

// The three floats at in converted by m into the three at out, which may be
// in.
void convertInto(const Matrix& m, const float* in, float* out) noexcept
{
    const double x[3] = {static_cast<double>(in[0]), static_cast<double>(in[1]), static_cast<double>(in[2])};
    const bool finite = std::isfinite(in[0]) && std::isfinite(in[1]) && std::isfinite(in[2]);
    float c[3];
    for (int k = 0; k < 3; ++k) {
        if (finite) {
            c[k] = combineFinite(m.row[k], x);
        } else {
            double special[3] = {x[0], x[1], x[2]};
            c[k] = combineSpecial(m.row[k], special);
        }
    }
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
}

// The conversion between two spaces that isNamed() names.
const Matrix& matrixOf(rgbcolor::Primaries from, rgbcolor::Primaries to) noexcept
{
    return matrices[static_cast<int>(from)][static_cast<int>(to)];
}

#if RGBCOLOR_AVX2
// A matrix's coefficients rounded to double; 2^-48 times the largest
// magnitude among them, and a little more, so that its product with the
// sum of a colour's magnitudes bounds 2^-48 times the sum of each row's
// terms' magnitudes; and whether every coefficient is 0 or in [2^-26, 2),
// as in the conversions to a wider gamut, whose rows may take the quicker
// check of settleEight().
struct Weights {
    double w[3][3];
    double bound;
    bool positive;
};

Weights weightsOf(const double (&w)[3][3]) noexcept
{
    Weights out{};
    out.positive = true;
    double largest = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t j = 0; j < 3; ++j) {
            out.w[k][j] = w[k][j];
            largest = std::max(largest, std::fabs(w[k][j]));
            if (w[k][j] != 0.0 && !(w[k][j] >= 0x1p-26 && w[k][j] < 2.0))
                out.positive = false;
        }
    }
    out.bound = largest * 0x1p-48 * (1.0 + 0x1p-40);
    return out;
}

Weights weightsOf(const Matrix& m) noexcept
{
    double w[3][3];
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            w[k][j] = m.row[k].weight[j];
    return weightsOf(w);
}

// A conversion's Weights, each in every lane.
struct Lanes {
    __m256d w[3][3];
    __m256d bound;
    bool positive;
};

RGBCOLOR_INLINE_AVX2 void broadcast(const Weights& m, Lanes& lanes) noexcept
{
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            lanes.w[k][j] = _mm256_set1_pd(m.w[k][j]);
    lanes.bound = _mm256_set1_pd(m.bound);
    lanes.positive = m.positive;
}

// The low halves of a's and b's bits, a's first in each half.
RGBCOLOR_INLINE_AVX2 __m256i lowHalves(__m256d a, __m256d b) noexcept
{
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castpd_ps(a), _mm256_castpd_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}

// Where a double's low 32 bits lie within 256 of 2^28 in their 29 lowest.
RGBCOLOR_INLINE_AVX2 __m256i nearMidpoint(__m256i bits) noexcept
{
    return _mm256_cmpeq_epi32(
        _mm256_and_si256(_mm256_add_epi32(bits, _mm256_set1_epi32(256)), _mm256_set1_epi32(0x1FFFFE00)),
        _mm256_set1_epi32(0x10000000));
}

// Where the patterns of the eight colours in v are +0, -0 or in [2^-100,
// 2^100): each pattern less 1 at least 2^-100's less 1 (+0 wraps above), and
// each, -0 taken as +0, below 2^100's (negatives, infinities and NaNs are
// above). The low 16 bits of the mask stand for colours 0 to 3, the high 16
// for colours 4 to 7, all set where all of them are.
RGBCOLOR_INLINE_AVX2 int inPositiveRange(const __m256 (&v)[3]) noexcept
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i negativeZero = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    __m256i floor = _mm256_set1_epi32(-1);
    __m256i ceiling = _mm256_setzero_si256();
    for (const __m256 x : v) {
        const __m256i u = _mm256_castps_si256(x);
        floor = _mm256_min_epu32(floor, _mm256_sub_epi32(u, one));
        ceiling = _mm256_max_epu32(ceiling, _mm256_andnot_si256(_mm256_cmpeq_epi32(u, negativeZero), u));
    }
    const __m256i lowest = _mm256_set1_epi32(0x0D800000 - 1);  // 2^-100, less 1
    const __m256i highest = _mm256_set1_epi32(0x71800000 - 1); // 2^100, less 1
    const __m256i inside = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(floor, lowest), floor),
                                            _mm256_cmpeq_epi32(_mm256_min_epu32(ceiling, highest), ceiling));
    return _mm256_movemask_epi8(inside);
}

// Eight colours' floats, in planes, into f, colours 0 to 3 in the low
// halves and 4 to 7 in the high ones; false where the doubles do not
// settle them. Each sum y of the products is within 5 roundings, 2^-50.6,
// of s, the sum of their magnitudes, from the exact combination.
// - Where the coefficients are positive() and each component is +0, -0 or
//   in [2^-100, 2^100), s is y: y is 0 or in [2^-126, 2^102), within 2^-50
//   y, 32 of y's units in the last place. The floats' midpoints there have
//   2^28 in y's 29 low bits, so where those bits are more than 256 units
//   from it, the float nearest to y is the nearest to the exact sum.
// - Elsewhere, much as combineFinite() does: the float that y less and y
//   plus e both round to, where they round to one, for e at least 2^-48 s,
//   the largest coefficient's magnitude times the sum of the components'
//   (or where every component is zero, and the signs of zero combine).
RGBCOLOR_TARGET_AVX2 inline __attribute__((always_inline)) bool settleEight(const Lanes& m, const float* src,
                                                                            __m256 (&f)[3]) noexcept
{
    // To planes, then to doubles, colours 0 to 3 and 4 to 7 apart.
    __m256 v[3];
    loadEight(src, v);
    __m256 planes[3];
    toPlanes(v, planes);
    __m256d x[2][3];
    __m256d y[2][3];
    for (std::size_t h = 0; h < 2; ++h) {
        for (std::size_t j = 0; j < 3; ++j)
            x[h][j] = _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(planes[j])
                                             : _mm256_extractf128_ps(planes[j], 1));
        for (std::size_t k = 0; k < 3; ++k)
            y[h][k] = _mm256_fmadd_pd(m.w[k][2], x[h][2],
                                      _mm256_fmadd_pd(m.w[k][1], x[h][1], _mm256_mul_pd(m.w[k][0], x[h][0])));
    }
    const int inside = m.positive ? inPositiveRange(v) : 0;
    if (inside == -1) {
        // The sums' low halves, two sums to a vector, near a midpoint.
        const __m256i ties = _mm256_or_si256(_mm256_or_si256(nearMidpoint(lowHalves(y[0][0], y[0][1])),
                                                             nearMidpoint(lowHalves(y[1][0], y[1][1]))),
                                             nearMidpoint(lowHalves(y[0][2], y[1][2])));
        if (_mm256_testz_si256(ties, ties) == 0)
            return false;
        for (std::size_t k = 0; k < 3; ++k)
            f[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(y[0][k])),
                                        _mm256_cvtpd_ps(y[1][k]), 1);
        return true;
    }
    // Each four colours apart: by the quicker check where they pass it, by
    // the bracket elsewhere.
    const __m256d sign = _mm256_set1_pd(-0.0);
    __m128 lo[2][3];
    for (std::size_t h = 0; h < 2; ++h) {
        if ((inside >> (16 * h) & 0xFFFF) == 0xFFFF) {
            const __m256i ties = _mm256_or_si256(nearMidpoint(lowHalves(y[h][0], y[h][1])),
                                                 nearMidpoint(lowHalves(y[h][2], y[h][2])));
            if (_mm256_testz_si256(ties, ties) == 0)
                return false;
            for (std::size_t k = 0; k < 3; ++k)
                lo[h][k] = _mm256_cvtpd_ps(y[h][k]);
            continue;
        }
        const __m256d e = _mm256_mul_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_andnot_pd(sign, x[h][0]), _mm256_andnot_pd(sign, x[h][1])),
                          _mm256_andnot_pd(sign, x[h][2])),
            m.bound);
        __m128i same = _mm_set1_epi32(-1);
        for (std::size_t k = 0; k < 3; ++k) {
            lo[h][k] = _mm256_cvtpd_ps(_mm256_sub_pd(y[h][k], e));
            const __m128 hi = _mm256_cvtpd_ps(_mm256_add_pd(y[h][k], e));
            same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_castps_si128(lo[h][k]), _mm_castps_si128(hi)));
        }
        // Settled where the patterns agree or every input is zero, and e
        // is a number below 2^1000: inputs that are not finite make it
        // infinite or NaN.
        const int agree = _mm_movemask_ps(_mm_castsi128_ps(same)) |
                          _mm256_movemask_pd(_mm256_cmp_pd(e, _mm256_setzero_pd(), _CMP_EQ_OQ));
        if ((agree & _mm256_movemask_pd(_mm256_cmp_pd(e, _mm256_set1_pd(0x1p1000), _CMP_LT_OQ))) != 0xF)
            return false;
    }
    for (std::size_t k = 0; k < 3; ++k)
        f[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(lo[0][k]), lo[1][k], 1);
    return true;
}

// Converts the colours eight at a time by settleEight(), up to the first
// eight it cannot settle, and returns how many it did. With no call inside,
// the constants stay in registers.
RGBCOLOR_TARGET_AVX2 std::size_t convertAVX2(const Weights& m, const float* in, std::size_t count,
                                             float* out) noexcept
{
    Lanes lanes;
    broadcast(m, lanes);
    std::size_t i = 0;
    for (__m256 f[3]; i + 8 <= count && settleEight(lanes, in + 3 * i, f); i += 8)
        storeEight(f, out + 3 * i);
    return i;
}
#endif

// Converts `count` colours of three floats each by m, from in to out, which
// may be in.
void convertRow(const Matrix& m, const float* in, std::size_t count, float* out) noexcept
{
    std::size_t i = 0;
#if RGBCOLOR_AVX2
    if (hasAVX2()) {
        // Eight that the AVX2 path leaves go by convertInto().
        const Weights weights = weightsOf(m);
        while (i + 8 <= count) {
            i += convertAVX2(weights, in + 3 * i, count - i, out + 3 * i);
            for (const std::size_t end = std::min(i + 8, count); i < end; ++i)
                convertInto(m, in + 3 * i, out + 3 * i);
        }
    }
#endif
#if RGBCOLOR_SSE2
    // Two colours at a time, one to each half of a vector of doubles: the
    // same steps as combineFinite(), so the same doubles and floats, for the
    // pairs whose every bracket holds one float; the others go one by one.
    __m128d weight[3][3];
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            weight[k][j] = _mm_set1_pd(m.row[k].weight[j]);
    const __m128d absolute = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d scale = _mm_set1_pd(0x1p-48);
    for (; i + 2 <= count; i += 2) {
        const float* c = in + 3 * i;
        const __m128d x[3] = {_mm_set_pd(static_cast<double>(c[3]), static_cast<double>(c[0])),
                              _mm_set_pd(static_cast<double>(c[4]), static_cast<double>(c[1])),
                              _mm_set_pd(static_cast<double>(c[5]), static_cast<double>(c[2]))};
        __m128 result[3];
        int settled = 3;
        for (int k = 0; k < 3; ++k) {
            const __m128d a = _mm_mul_pd(weight[k][0], x[0]);
            const __m128d b = _mm_mul_pd(weight[k][1], x[1]);
            const __m128d c2 = _mm_mul_pd(weight[k][2], x[2]);
            const __m128d y = _mm_add_pd(_mm_add_pd(a, b), c2);
            const __m128d e =
                _mm_mul_pd(_mm_add_pd(_mm_add_pd(_mm_and_pd(a, absolute), _mm_and_pd(b, absolute)),
                                      _mm_and_pd(c2, absolute)),
                           scale);
            const __m128 lo = _mm_cvtpd_ps(_mm_sub_pd(y, e));
            const __m128 hi = _mm_cvtpd_ps(_mm_add_pd(y, e));
            // Equal bits, and an e that is a number: NaNs and infinities
            // among the inputs make it NaN or infinite.
            const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(lo), _mm_castps_si128(hi));
            const __m128d finite = _mm_cmplt_pd(e, _mm_set1_pd(0x1p1000));
            settled &=
                (_mm_movemask_ps(_mm_castsi128_ps(same)) & 3) == 3 && _mm_movemask_pd(finite) == 3 ? 3 : 0;
            result[k] = lo;
        }
        if (settled != 3) {
            convertInto(m, c, out + 3 * i);
            convertInto(m, c + 3, out + 3 * i + 3);
            continue;
        }
        alignas(16) float v[3][4];
        for (int k = 0; k < 3; ++k)
            _mm_store_ps(v[k], result[k]);
        float* o = out + 3 * i;
        o[0] = v[0][0];
        o[1] = v[1][0];
        o[2] = v[2][0];
        o[3] = v[0][1];
        o[4] = v[1][1];
        o[5] = v[2][1];
    }
#endif
    for (; i < count; ++i)
        convertInto(m, in + 3 * i, out + 3 * i);
}

} // namespace

rgbcolor::RGBColor rgbcolor::convert(const RGBColor& color, Primaries from, Primaries to) noexcept
{
    if (!isNamed(from) || !isNamed(to))
        return RGBColor(std::numeric_limits<float>::quiet_NaN());
    if (from == to)
        return color;
    const Matrix& m = matrixOf(from, to);
    return detail::unflushed(color, [&m](const RGBColor& c) {
        RGBColor out(c);
        convertInto(m, componentsOf(&c), componentsOf(&out));
        return out;
    });
}

void rgbcolor::convert(const RGBColor* in, std::size_t count, RGBColor* out, Primaries from,
                       Primaries to) noexcept
{
    if (!isNamed(from) || !isNamed(to)) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = RGBColor(std::numeric_limits<float>::quiet_NaN());
        return;
    }
    if (from == to) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = in[i];
        return;
    }
    const detail::GradualUnderflow mode;
    convertRow(matrixOf(from, to), componentsOf(in), count, componentsOf(out));
}

namespace {

// HDR10's codes.
constexpr rgbcolor::CodeFormat pq10 = {rgbcolor::Transfer::PQ, 10, rgbcolor::Range::full};

// The float nearest to the real p / d, for positive p and d exact in
// double: the quotient rounded once, within nearest()'s bound, and p against
// d m near a midpoint.
float quotient(double p, double d) noexcept
{
    return rgbcolor::detail::nearest(p / d,
                                     [p, d](double m) { return compare(Exact(p), Exact(d) * Exact(m)); });
}

// The float nearest to the real p / 10000, p = x w, which is exact in
// double.
RGBCOLOR_COLD float scaledExactly(double p) noexcept
{
    if (!std::isfinite(p) || p == 0.0)
        return static_cast<float>(p / 10000.0);
    const float f = quotient(std::fabs(p), 10000.0);
    return p < 0.0 ? -f : f;
}

// The float nearest to x w / 10000. Times 10^-4 rounded to double, the
// product is within 2^-52 of the quotient, so a bracket of 2^-45 around it
// settles nearly every float; NaNs, infinities and zeros settle in it too.
inline float scaled(float x, float w) noexcept
{
    const double p = static_cast<double>(x) * static_cast<double>(w);
    const double d = p * 1e-4;
    const float lo = rgbcolor::detail::single(static_cast<float>(d * (1.0 - 0x1p-45)));
    const float hi = rgbcolor::detail::single(static_cast<float>(d * (1.0 + 0x1p-45)));
    if (bitsOf(lo) == bitsOf(hi))
        return lo;
    return scaledExactly(p);
}

// The float nearest to v 10000 / w for a code's float v in [0, 1] and a
// positive finite white w: 10000 v is exact in double.
float scaledBack(float v, float w) noexcept
{
    const double p = static_cast<double>(v) * 10000.0;
    return p == 0.0 ? 0.0f : quotient(p, static_cast<double>(w));
}

#if RGBCOLOR_AVX2
// Whether toHDR10 makes code steps for a white: from 1 to 10,000 cd/m^2.
// Far outside that, the steps would cost many times as much to make.
bool hasSteps(float whiteNits) noexcept
{
    return whiteNits >= 1.0f && whiteNits <= 10000.0f;
}

// HDR10's code of each converted component x at a white: PQ's 10-bit code
// of the float nearest to x whiteNits / 10000, as steps over x's patterns,
// made from that composition itself. Made for a white only when asked, as
// it takes about 1.5 ms.
class HDR10Codes
{
public:
    explicit HDR10Codes(float whiteNits)
        : white(whiteNits),
          steps(1023, 0, limitOf(whiteNits), codeAt(whiteNits), [whiteNits](std::uint32_t m) {
              // A little above where code m + 1's float lies at this white.
              const double x =
                  static_cast<double>(rgbcolor::fromCode(static_cast<std::uint16_t>(m + 1), pq10)) * 10000.0 /
                  static_cast<double>(whiteNits) * (1.0 + 0x1p-20);
              return x < 0x1p127 ? bitsOf(static_cast<float>(x)) : 0u;
          })
    {}

    float white;
    rgbcolor::detail::Steps steps;

private:
    static std::function<std::uint32_t(std::uint32_t)> codeAt(float whiteNits)
    {
        return [whiteNits](std::uint32_t u) {
            return std::uint32_t{rgbcolor::toCode(scaled(floatOf(u), whiteNits), pq10)};
        };
    }

    // The smallest pattern whose code is 1023; infinity's is.
    static std::uint32_t limitOf(float whiteNits)
    {
        const auto code = codeAt(whiteNits);
        std::uint32_t below = 0;
        std::uint32_t above = 0x7F800000u;
        while (above - below > 1) {
            const std::uint32_t mid = below + (above - below) / 2;
            (code(mid) == 1023 ? above : below) = mid;
        }
        return above;
    }
};

// The codes of up to four whites that hasSteps(), made on first use where
// `make` says so: a new white takes the place of the one least recently
// used, which lives on for the rows still using it. Null for a white that
// has none, or where memory runs out.
std::shared_ptr<const HDR10Codes> hdr10CodesOf(float whiteNits, bool make) noexcept
{
    if (!hasSteps(whiteNits))
        return nullptr;
    struct Slot {
        std::shared_ptr<const HDR10Codes> codes;
        std::uint64_t used = 0;
    };
    struct Cache {
        std::mutex lock;
        Slot slots[4];
        std::uint64_t clock = 0;
    };
    // Made in place and never destroyed, so that rows that run while the
    // program ends find it.
    alignas(Cache) static unsigned char storage[sizeof(Cache)];
    static Cache* const cache = ::new (static_cast<void*>(storage)) Cache();
    Slot* const slots = cache->slots;
    std::uint64_t& clock = cache->clock;
    const std::lock_guard<std::mutex> hold(cache->lock);
    Slot* oldest = slots;
    for (Slot* s = slots; s != slots + 4; ++s) {
        if (s->codes != nullptr && bitsOf(s->codes->white) == bitsOf(whiteNits)) {
            s->used = ++clock;
            return s->codes;
        }
        if (s->used < oldest->used)
            oldest = s;
    }
    if (!make)
        return nullptr;
    try {
        oldest->codes = std::make_shared<const HDR10Codes>(whiteNits);
    } catch (...) {
        return nullptr;
    }
    oldest->used = ++clock;
    return oldest->codes;
}
#endif

std::uint32_t wordOf(std::uint32_t r, std::uint32_t g, std::uint32_t b) noexcept
{
    return r | g << 10 | b << 20 | 3u << 30;
}

// toHDR10 on `count` colours at `linear`, in blocks: converted by m (none
// from Rec. 2020) and scaled, then coded by the row function.
void composeHDR10(const float* linear, std::size_t count, std::uint32_t* pixels, const Matrix* m,
                  float whiteNits) noexcept
{
    const std::size_t block = 256;
    float scaledBlock[3 * block];
    std::uint16_t codes[3 * block];
    for (std::size_t start = 0; start < count; start += block) {
        const std::size_t n = std::min(count - start, block);
        const float* in = linear + 3 * start;
        if (m != nullptr)
            convertRow(*m, in, n, scaledBlock);
        for (std::size_t k = 0; k < 3 * n; ++k)
            scaledBlock[k] = scaled(m != nullptr ? scaledBlock[k] : in[k], whiteNits);
        rgbcolor::detail::toCodes(scaledBlock, n, codes, pq10);
        for (std::size_t i = 0; i < n; ++i)
            pixels[start + i] = wordOf(codes[3 * i], codes[3 * i + 1], codes[3 * i + 2]);
    }
}

#if RGBCOLOR_AVX2
// Writes HDR10 words eight colours at a time, where settleEight() settles
// the converted floats, whose codes are then one look each; returns how
// many it wrote.
RGBCOLOR_TARGET_AVX2 std::size_t hdr10AVX2(const Weights& m, const rgbcolor::detail::Steps& steps,
                                           const float* in, std::size_t count, std::uint32_t* pixels) noexcept
{
    Lanes lanes;
    broadcast(m, lanes);
    const __m256i top = _mm256_set1_epi32(static_cast<int>(steps.top()));
    std::size_t i = 0;
    for (__m256 f[3]; i + 8 <= count && settleEight(lanes, in + 3 * i, f); i += 8) {
        __m256i code[3];
        for (std::size_t k = 0; k < 3; ++k) {
            // Negative floats, -0 among them, have pattern 0's code, 0; the
            // patterns past the top step are coded as it is.
            const __m256i bits = _mm256_castps_si256(f[k]);
            code[k] = steps.fineCode8(
                _mm256_min_epu32(_mm256_andnot_si256(_mm256_srai_epi32(bits, 31), bits), top));
        }
        const __m256i word =
            _mm256_or_si256(_mm256_or_si256(code[0], _mm256_slli_epi32(code[1], 10)),
                            _mm256_or_si256(_mm256_slli_epi32(code[2], 20), _mm256_set1_epi32(3 << 30)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), word);
    }
    return i;
}
#endif

// The floats of HDR10's 1,024 codes, made on first use.
const float* pq10Floats() noexcept
{
    static const std::array<float, 1024> floats = [] {
        std::array<float, 1024> f{};
        for (std::size_t k = 0; k < f.size(); ++k)
            f[k] = rgbcolor::fromCode(static_cast<std::uint16_t>(k), pq10);
        return f;
    }();
    return floats.data();
}

} // namespace

void rgbcolor::toHDR10(const RGBColor* linear, std::size_t count, std::uint32_t* pixels, Primaries from,
                       float whiteNits) noexcept
{
    if (!isNamed(from)) {
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = wordOf(0, 0, 0);
        return;
    }
    const detail::GradualUnderflow mode;
    const float* in = componentsOf(linear);
    const Matrix* m = from == Primaries::rec2020 ? nullptr : &matrixOf(from, Primaries::rec2020);
    std::size_t i = 0;
#if RGBCOLOR_AVX2
    // Rows long enough to pay for the codes of a new white, or of a white
    // already made, go eight at a time where the AVX2 path settles them.
    if (count >= 8 && hasAVX2()) {
        const auto codes = hdr10CodesOf(whiteNits, count >= (1u << 16));
        if (codes != nullptr && codes->steps.hasFine()) {
            const double identity[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
            const Weights weights = m == nullptr ? weightsOf(identity) : weightsOf(*m);
            while (i + 8 <= count) {
                i += hdr10AVX2(weights, codes->steps, in + 3 * i, count - i, pixels + i);
                const std::size_t n = std::min<std::size_t>(8, count - i);
                composeHDR10(in + 3 * i, n, pixels + i, m, whiteNits);
                i += n;
            }
        }
    }
#endif
    composeHDR10(in + 3 * i, count - i, pixels + i, m, whiteNits);
}

void rgbcolor::fromHDR10(const std::uint32_t* pixels, std::size_t count, RGBColor* linear, Primaries to,
                         float whiteNits) noexcept
{
    float* out = componentsOf(linear);
    if (!isNamed(to) || !(whiteNits > 0.0f && whiteNits <= std::numeric_limits<float>::max())) {
        for (std::size_t k = 0; k < 3 * count; ++k)
            out[k] = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    if (count == 0)
        return;
    const detail::GradualUnderflow mode;
    const float* decoded = pq10Floats();
    // A row of more components than there are codes scales each code once.
    float values[1024];
    const bool byCode = 3 * count >= 1024;
    if (byCode)
        for (std::size_t k = 0; k < 1024; ++k)
            values[k] = scaledBack(decoded[k], whiteNits);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            const std::uint32_t code = pixels[i] >> (10 * j) & 1023u;
            out[3 * i + j] = byCode ? values[code] : scaledBack(decoded[code], whiteNits);
        }
    }
    if (to != Primaries::rec2020)
        convertRow(matrixOf(Primaries::rec2020, to), out, count, out);
}
