// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_SIMD_H
#define RGBCOLOR_DETAIL_SIMD_H

// Whether the row functions take SSE2's vectors: wherever the compiler
// targets it, which every x86-64 compiler does by default. GCC and Clang
// say so with __SSE2__; MSVC with _M_X64 (but not for ARM64EC), or with
// _M_IX86_FP of 2 for 32-bit code built with /arch:SSE2 or above. Internal
// to the library; not installed.
#if defined(__SSE2__) || (defined(_M_X64) && !defined(_M_ARM64EC)) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define RGBCOLOR_SSE2 1
#include <emmintrin.h>
#else
#define RGBCOLOR_SSE2 0
#endif

// Whether a row function may also take an AVX2 and FMA path, chosen at run
// time where the processor has both: x86-64 with GCC or Clang, whose target
// attributes compile one function for them in a baseline build.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(RGBCOLOR_NO_AVX2)
#define RGBCOLOR_AVX2 1
#include <cstddef>
#include <immintrin.h>
#else
#define RGBCOLOR_AVX2 0
#endif

#if RGBCOLOR_AVX2
// A function compiled for AVX2 and FMA in a baseline build, and one that is
// also always inlined into such functions.
#define RGBCOLOR_TARGET_AVX2 __attribute__((target("avx2,fma")))
#define RGBCOLOR_INLINE_AVX2 RGBCOLOR_TARGET_AVX2 inline __attribute__((always_inline))

namespace rgbcolor {
namespace detail {

/// Four doubles.
using Doubles = __m256d;

/// x in every lane.
RGBCOLOR_INLINE_AVX2 Doubles splat(double x) noexcept
{
    return _mm256_set1_pd(x);
}

/// `yes` in the lanes where `mask` is set, `no` in the others.
RGBCOLOR_INLINE_AVX2 Doubles pick(Doubles mask, Doubles yes, Doubles no) noexcept
{
    return _mm256_blendv_pd(no, yes, mask);
}

/// Whether the processor runs the AVX2 and FMA paths.
inline bool hasAVX2() noexcept
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

/// Eight colours of three floats at `src`, as r0 g0 b0 r1 | g1 b1 r2 g2 | b2
/// r3 g3 b3, colours 4 to 7 in the high halves.
RGBCOLOR_INLINE_AVX2 void loadEight(const float* src, __m256 (&v)[3]) noexcept
{
    for (std::size_t k = 0; k < 3; ++k)
        v[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(src + 4 * k)),
                                    _mm_loadu_ps(src + 12 + 4 * k), 1);
}

/// The colours loadEight() gave as planes of red, green and blue, colours 0
/// to 3 in the low halves and 4 to 7 in the high ones.
RGBCOLOR_INLINE_AVX2 void toPlanes(const __m256 (&v)[3], __m256 (&p)[3]) noexcept
{
    const __m256 rg = _mm256_shuffle_ps(v[1], v[2], _MM_SHUFFLE(2, 1, 3, 2));
    const __m256 gb = _mm256_shuffle_ps(v[0], v[1], _MM_SHUFFLE(1, 0, 2, 1));
    p[0] = _mm256_shuffle_ps(v[0], rg, _MM_SHUFFLE(2, 0, 3, 0));
    p[1] = _mm256_shuffle_ps(gb, rg, _MM_SHUFFLE(3, 1, 2, 0));
    p[2] = _mm256_shuffle_ps(gb, v[2], _MM_SHUFFLE(3, 0, 3, 1));
}

/// Planes as toPlanes() gives them, written to `dst` as eight interleaved
/// colours of three floats.
RGBCOLOR_INLINE_AVX2 void storeEight(const __m256 (&p)[3], float* dst) noexcept
{
    const __m256 rgLow = _mm256_unpacklo_ps(p[0], p[1]);
    const __m256 rgHigh = _mm256_unpackhi_ps(p[0], p[1]);
    const __m256 b0r1 = _mm256_shuffle_ps(p[2], rgLow, _MM_SHUFFLE(2, 2, 0, 0));
    const __m256 g1b1 = _mm256_shuffle_ps(rgLow, p[2], _MM_SHUFFLE(1, 1, 3, 3));
    const __m256 b2r3 = _mm256_shuffle_ps(p[2], rgHigh, _MM_SHUFFLE(2, 2, 2, 2));
    const __m256 g3b3 = _mm256_shuffle_ps(rgHigh, p[2], _MM_SHUFFLE(3, 3, 3, 3));
    const __m256 w[3] = {_mm256_shuffle_ps(rgLow, b0r1, _MM_SHUFFLE(2, 0, 1, 0)),
                         _mm256_shuffle_ps(g1b1, rgHigh, _MM_SHUFFLE(1, 0, 2, 0)),
                         _mm256_shuffle_ps(b2r3, g3b3, _MM_SHUFFLE(2, 0, 2, 0))};
    for (std::size_t k = 0; k < 3; ++k) {
        _mm_storeu_ps(dst + 4 * k, _mm256_castps256_ps128(w[k]));
        _mm_storeu_ps(dst + 12 + 4 * k, _mm256_extractf128_ps(w[k], 1));
    }
}

} // namespace detail
} // namespace rgbcolor
#endif

#endif
