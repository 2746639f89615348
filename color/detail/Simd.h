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

/// Whether the processor runs the AVX2 and FMA paths.
inline bool hasAVX2() noexcept
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

} // namespace detail
} // namespace rgbcolor
#endif

#endif
