// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_CUBEROOT_H
#define RGBCOLOR_DETAIL_CUBEROOT_H

// A cube root in double with a proved bound, the same on every processor
// whose double steps round to nearest: plain arithmetic and bit patterns,
// no libm. Internal to the library; not installed.
#include "Simd.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace rgbcolor {
namespace detail {

/// The cube root of x, within 2^-50 of it relatively, for x of magnitude
/// 0 or in [2^-1000, 2^1000]: a polynomial of degree 5 in the significand m
/// in [1, 2) gives m^(1/3) within 1.8e-6 (its Chebyshev interpolant), and
/// one step of Halley's y (y^3 + 2x) / (2y^3 + x) leaves 2/3 of the cube of
/// that, 2^-57.8, and its own roundings: y^3's two, which move the quotient
/// by a third of theirs, then the sum, the difference, the quotient and the
/// product, 4.7 units of 2^-53 in all.
inline double cubeRoot(double x) noexcept
{
    static const double coefficient[6] = {0x1.250be863aaee9p+0,   0x1.047c9f42a3e11p-3,
                                          -0x1.ce537cff08144p-7,  0x1.563396472ea2fp-9,
                                          -0x1.5090d336e46c6p-11, 0x1.4c7608a04b21cp-13};
    static const double rootOfTwo[3] = {1.0, 0x1.428a2f98d728bp+0, 0x1.965fea53d6e3dp+0};
    if (x == 0.0)
        return x;
    const double a = std::fabs(x);
    std::uint64_t u = 0;
    std::memcpy(&u, &a, sizeof u);
    const int e = static_cast<int>(u >> 52) - 1023;
    u = (u & 0x000FFFFFFFFFFFFFu) | 0x3FF0000000000000u;
    double m = 0.0;
    std::memcpy(&m, &u, sizeof m);
    const int q = (e + 3 * 400) / 3 - 400; // e = 3q + r, r in {0, 1, 2}
    const int r = e - 3 * q;
    const double t = 2.0 * m - 3.0;
    double p = coefficient[5];
    for (int k = 4; k >= 0; --k)
        p = p * t + coefficient[k];
    const std::uint64_t scaleBits = static_cast<std::uint64_t>(q + 1023) << 52;
    double scale = 0.0;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    const double y = p * rootOfTwo[r] * scale;
    const double y3 = y * y * y;
    const double root = y * ((y3 + 2.0 * a) / (2.0 * y3 + a));
    return x < 0.0 ? -root : root;
}

#if RGBCOLOR_AVX2
/// The cube roots of four a >= 0, each within 2^-50 of the real root
/// relatively for a in [2^-300, 2^300], and 0 for a = 0, without a
/// division; `inverseSquare` is a^(-2/3) within 2^-50 too. A first z near
/// a^(-1/3) from a's upper 32 bits, 4/3 of the exponent's bias less a
/// third of those bits, is within 3.5 % of it (the constant makes that the
/// least); each step then takes h = 1 - a z^3 and z (1 - h)^(-1/3) as z (1
/// + h/3 + 2h^2/9 + 14h^3/81 + ...), to h^4 in the first, which leaves
/// 2e-6, and to h^3 in the second, which leaves less than 2^-70. Of the
/// second step's roundings z^3's two move h by 2^-52, so z by a third of
/// that, and the final sum adds one: z within 1.7 units of 2^-53; z^2 and a
/// z^2 add one each, 5.4 units in all. An a below 2^-300 other than 0 gives
/// a root of no meaning; callers' bounds must leave it unsettled.
RGBCOLOR_INLINE_AVX2 __m256d cubeRoot4(__m256d a, __m256d& inverseSquare) noexcept
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d least = _mm256_max_pd(a, _mm256_set1_pd(0x1p-300));
    const __m256i high = _mm256_srli_epi64(_mm256_castpd_si256(least), 32);
    const __m256i third = _mm256_srli_epi64(_mm256_mul_epu32(high, _mm256_set1_epi64x(0xAAAAAAABu)), 33);
    __m256d z =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_sub_epi64(_mm256_set1_epi64x(0x553EF0FC), third), 32));
    __m256d h = _mm256_fnmadd_pd(least, _mm256_mul_pd(_mm256_mul_pd(z, z), z), one);
    __m256d p = _mm256_fmadd_pd(_mm256_set1_pd(35.0 / 243.0), h, _mm256_set1_pd(14.0 / 81.0));
    p = _mm256_fmadd_pd(p, h, _mm256_set1_pd(2.0 / 9.0));
    p = _mm256_fmadd_pd(p, h, _mm256_set1_pd(1.0 / 3.0));
    z = _mm256_fmadd_pd(_mm256_mul_pd(z, h), p, z);
    h = _mm256_fnmadd_pd(least, _mm256_mul_pd(_mm256_mul_pd(z, z), z), one);
    p = _mm256_fmadd_pd(_mm256_set1_pd(14.0 / 81.0), h, _mm256_set1_pd(2.0 / 9.0));
    p = _mm256_fmadd_pd(p, h, _mm256_set1_pd(1.0 / 3.0));
    z = _mm256_fmadd_pd(_mm256_mul_pd(z, h), p, z);
    inverseSquare = _mm256_mul_pd(z, z);
    return _mm256_mul_pd(a, inverseSquare);
}
#endif

} // namespace detail
} // namespace rgbcolor

#endif
