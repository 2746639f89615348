// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_CUBEROOT_H
#define RGBCOLOR_DETAIL_CUBEROOT_H

// A cube root in double with a proved bound, the same on every processor
// whose double steps round to nearest: plain arithmetic and bit patterns,
// no libm. Internal to the library; not installed.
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

} // namespace detail
} // namespace rgbcolor

#endif
