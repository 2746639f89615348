// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_CURVEROWS_H
#define RGBCOLOR_DETAIL_CURVEROWS_H

// Rows of a transfer curve on floats. On AVX2 and FMA, four floats at a time
// get a double estimate of the curve with a relative bound; where the
// bracket [e (1 - bound), e (1 + bound)] rounds to one float, that float is
// the curve's, since rounding to float is monotone and the real value lies
// in the bracket. Every other float, and every float elsewhere, goes to the
// curve's one-value function, so a row gives that function's bits. Internal
// to the library; not installed.
#include "Precision.h"
#include "Simd.h"
#include "Underflow.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rgbcolor {
namespace detail {

#if RGBCOLOR_AVX2 && !RGBCOLOR_X87

/// A base-2 logarithm of a positive normal double x, as k + l: k the integer
/// with x / 2^k = m in [sqrt(1/2), sqrt(2)), and l = log2(m) as 2/ln(2)
/// atanh(s) for s = (m - 1) / (m + 1), |s| <= 0.1716: s times a polynomial
/// in s^2 that is within 2^-46.1 of it (measured with MPFR on 2,000 points,
/// its coefficients as rounded). s is within 2^-52 of itself (m - 1 is
/// exact, m + 1 and the quotient round once), and the sum's roundings add a
/// few units of 2^-53 of |l| <= 1/2, so that |l - log2(m)| < 2^-45.5. k is
/// exact.
struct Logarithm {
    /// The integer part.
    Doubles k;
    /// log2 of the reduced significand.
    Doubles l;
};

/// x reduced: k, and s in place of l.
RGBCOLOR_INLINE_AVX2 Logarithm reducedOf(Doubles x) noexcept
{
    const __m256i bits = _mm256_castpd_si256(x);
    // The field of k + 1024, from bits - bits(sqrt(1/2)), made positive.
    const __m256i shifted = _mm256_add_epi64(_mm256_sub_epi64(bits, _mm256_set1_epi64x(0x3FE6A09E667F3BCDll)),
                                             _mm256_set1_epi64x(1024ll << 52));
    const __m256i field = _mm256_srli_epi64(shifted, 52);
    const __m256i scale = _mm256_slli_epi64(_mm256_sub_epi64(field, _mm256_set1_epi64x(1024)), 52);
    const Doubles m = _mm256_castsi256_pd(_mm256_sub_epi64(bits, scale));
    // field as a double: 2^52 + field, less 2^52 + 1024.
    const Doubles k =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(field, _mm256_set1_epi64x(0x4330000000000000ll))),
                      splat(0x1p52 + 1024.0));
    return {k, _mm256_div_pd(_mm256_sub_pd(m, splat(1.0)), _mm256_add_pd(m, splat(1.0)))};
}

/// l from s.
RGBCOLOR_INLINE_AVX2 Doubles logOfReduced(Doubles s) noexcept
{
    const Doubles z = _mm256_mul_pd(s, s);
    // 2 atanh(s) / (s ln 2) as a polynomial of degree 5 in z, its Chebyshev
    // interpolant on [0, 0.02944], by Estrin's scheme, whose steps overlap.
    const Doubles z2 = _mm256_mul_pd(z, z);
    const Doubles p01 = _mm256_fmadd_pd(splat(0x1.ec709dc539e76p-1), z, splat(0x1.71547652b8253p+1));
    const Doubles p23 = _mm256_fmadd_pd(splat(0x1.a61a2cc1ced3bp-2), z, splat(0x1.2776c295f01cfp-1));
    const Doubles p45 = _mm256_fmadd_pd(splat(0x1.21ac9c9040d9ep-2), z, splat(0x1.4795a63079ddfp-2));
    const Doubles p = _mm256_fmadd_pd(p45, _mm256_mul_pd(z2, z2), _mm256_fmadd_pd(p23, z2, p01));
    return _mm256_mul_pd(s, p);
}

/// 2^w for |w| < 1000: w = n + f with n an integer and |f| <= 1/2 exact,
/// 2^f by a polynomial within 2^-45.6 of it relatively (measured as the
/// logarithm's), and 2^n exactly in the exponent's bits. Within 2^-45.3 of
/// 2^w, the polynomial's roundings included.
RGBCOLOR_INLINE_AVX2 Doubles exp2Of(Doubles w) noexcept
{
    const Doubles n = _mm256_round_pd(w, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const Doubles f = _mm256_sub_pd(w, n);
    // 2^f as a polynomial of degree 9, its Chebyshev interpolant on [-1/2,
    // 1/2], by Estrin's scheme.
    const Doubles f2 = _mm256_mul_pd(f, f);
    const Doubles f4 = _mm256_mul_pd(f2, f2);
    const Doubles q01 = _mm256_fmadd_pd(splat(0x1.62e42fefa39f7p-1), f, splat(0x1.000000000003dp+0));
    const Doubles q23 = _mm256_fmadd_pd(splat(0x1.c6b08d7044119p-5), f, splat(0x1.ebfbdff8149f2p-3));
    const Doubles q45 = _mm256_fmadd_pd(splat(0x1.5d87fe908f88ap-10), f, splat(0x1.3b2ab72b175eep-7));
    const Doubles q67 = _mm256_fmadd_pd(splat(0x1.ffcb76789860fp-17), f, splat(0x1.43088e257f341p-13));
    const Doubles q89 = _mm256_fmadd_pd(splat(0x1.b6571de2f2351p-24), f, splat(0x1.63ef969a64d3cp-20));
    const Doubles q07 = _mm256_fmadd_pd(_mm256_fmadd_pd(q67, f2, q45), f4, _mm256_fmadd_pd(q23, f2, q01));
    const Doubles q = _mm256_fmadd_pd(q89, _mm256_mul_pd(f4, f4), q07);
    // 2^n from n's integer, read off n + 1.5 2^52.
    const __m256i integer = _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(n, splat(0x1.8p52))),
                                             _mm256_castpd_si256(splat(0x1.8p52)));
    const __m256i power = _mm256_slli_epi64(_mm256_add_epi64(integer, _mm256_set1_epi64x(1023)), 52);
    return _mm256_mul_pd(q, _mm256_castsi256_pd(power));
}

/// A row is worked in chunks of 64 floats, each in passes over the whole
/// chunk: one pass's blocks are independent of each other, and short, so
/// that the processor overlaps many of them, where one long chain per block
/// would keep it waiting.
constexpr int chunkSize = 64;

/// A chunk of a row: its floats, their magnitudes as doubles, and two
/// doubles a float for the passes, the estimates in `u` at the end.
struct Chunk {
    /// The floats, held so that the row may be worked in place.
    alignas(32) float v[chunkSize];
    /// Their magnitudes.
    alignas(32) double x[chunkSize];
    /// A value a float.
    alignas(32) double u[chunkSize];
    /// Another.
    alignas(32) double k[chunkSize];
    /// A third.
    alignas(32) double e[chunkSize];
};

/// u = reducedOf(x)'s s, and k its k, for the block at `b`.
RGBCOLOR_INLINE_AVX2 void reduceAt(Chunk& c, int b, Doubles x) noexcept
{
    const Logarithm lg = reducedOf(x);
    _mm256_store_pd(c.u + b, lg.l);
    _mm256_store_pd(c.k + b, lg.k);
}

/// reduceAt() of every block of `from`, the first pass of a power.
RGBCOLOR_INLINE_AVX2 void reducePass(Chunk& c, int size, const double* from) noexcept
{
    for (int b = 0; b < size; b += 4)
        reduceAt(c, b, _mm256_load_pd(from + b));
}

/// u = y log2 of what reducePass() reduced, as y k + y l with the product
/// and the sum fused.
RGBCOLOR_INLINE_AVX2 void logPass(Chunk& c, int size, double y) noexcept
{
    for (int b = 0; b < size; b += 4) {
        const Doubles l = logOfReduced(_mm256_load_pd(c.u + b));
        _mm256_store_pd(c.u + b,
                        _mm256_fmadd_pd(splat(y), _mm256_load_pd(c.k + b), _mm256_mul_pd(splat(y), l)));
    }
}

/// u = y log2(from), for positive normal doubles with |y log2(from)| < 1000,
/// so that the last pass's exp2Of(u) is from^y. Where |y| <= 2.4 and `from`
/// is within [2^-150, 2^140], the fused sum rounds by at most 2^-53 336 =
/// 2^-44.6, y's own rounding moves it as much, and l's error adds 2.4
/// 2^-45.5: within 2^-43.3 of y log2(from), which moves 2^u by 2^-43.8 of
/// itself, and exp2Of adds 2^-45.3: within 2^-43.4 of from^y.
RGBCOLOR_INLINE_AVX2 void exponentPasses(Chunk& c, int size, const double* from, double y) noexcept
{
    reducePass(c, size, from);
    logPass(c, size, y);
}

/// What a curve gives for four magnitudes in its last pass: an estimate of
/// the curve at each, the relative bound that holds for it, and which lanes
/// it holds for (all bits set); the others go to the one-value function.
struct Estimate {
    /// The estimates.
    Doubles value;
    /// Their relative bounds; 0 where the estimate rounds to the curve's
    /// float itself.
    Doubles bound;
    /// The lanes whose estimate holds.
    Doubles holds;
};

/// `size` floats of the row of `Curve` from `from` to `to`, which may be the
/// same, `size` a multiple of 4 up to chunkSize: Curve::passes(chunk, size)
/// works its passes on the magnitudes, and Curve::estimate(chunk, b) gives
/// the Estimate of the four at `b` from what the passes left. `one` is the one-value
/// function, odd, whose bits the row gives.
template <class Curve>
RGBCOLOR_INLINE_AVX2 void curveChunkAVX2(Chunk& c, int size, const float* from, float* to,
                                         float (*one)(float)) noexcept
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    for (int b = 0; b < size; b += 4) {
        const __m128 v = _mm_loadu_ps(from + b);
        _mm_store_ps(c.v + b, v);
        _mm256_store_pd(c.x + b, _mm256_cvtps_pd(_mm_andnot_ps(sign, v)));
    }
    Curve::passes(c, size);
    std::uint64_t settled = 0;
    for (int b = 0; b < size; b += 4) {
        const Estimate e = Curve::estimate(c, b);
        const __m128 lo = _mm256_cvtpd_ps(_mm256_fnmadd_pd(e.value, e.bound, e.value));
        const __m128 hi = _mm256_cvtpd_ps(_mm256_fmadd_pd(e.value, e.bound, e.value));
        const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(lo), _mm_castps_si128(hi));
        settled |=
            static_cast<std::uint64_t>(_mm256_movemask_pd(e.holds) & _mm_movemask_ps(_mm_castsi128_ps(same)))
            << b;
        _mm_storeu_ps(to + b, _mm_or_ps(lo, _mm_and_ps(_mm_load_ps(c.v + b), sign)));
    }
    const std::uint64_t all = size == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
    if ((settled & all) != all) {
        for (int j = 0; j < size; ++j)
            if ((settled >> j & 1) == 0)
                to[j] = one(c.v[j]);
    }
}

/// The float row of `Curve`, a chunk at a time; `in` may be `out`.
template <class Curve>
RGBCOLOR_TARGET_AVX2 void curveRowAVX2(const float* in, std::size_t count, float* out,
                                       float (*one)(float)) noexcept
{
    const GradualUnderflow mode;
    Chunk c;
    std::size_t i = 0;
    for (; i + chunkSize <= count; i += chunkSize)
        curveChunkAVX2<Curve>(c, chunkSize, in + i, out + i, one);
    if (i < count) {
        float rest[chunkSize] = {};
        std::memcpy(rest, in + i, (count - i) * sizeof(float));
        curveChunkAVX2<Curve>(c, static_cast<int>((count - i + 3) & ~std::size_t{3}), rest, rest, one);
        std::memcpy(out + i, rest, (count - i) * sizeof(float));
    }
}

#endif

/// The float row of `Curve`, as curveRowAVX2() gives it where the processor
/// runs AVX2 and FMA, and one float at a time elsewhere.
template <class Curve>
void curveRow(const float* in, std::size_t count, float* out, float (*one)(float)) noexcept
{
#if RGBCOLOR_AVX2 && !RGBCOLOR_X87
    if (hasAVX2())
        return curveRowAVX2<Curve>(in, count, out, one);
#endif
    for (std::size_t i = 0; i < count; ++i)
        out[i] = one(in[i]);
}

} // namespace detail
} // namespace rgbcolor

#endif
