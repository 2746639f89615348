// SPDX-License-Identifier: MIT
#include "Perceptual.h"

#include "detail/Exact.h"
#include "detail/Underflow.h"

#include <cmath>
#include <cstddef>
#include <limits>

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

// The distances of `count` pairs, with gradual underflow set once.
template <class T>
void distances(const T* a, const T* b, std::size_t count, float* out) noexcept
{
    if (count == 0)
        return;
    // cppcheck-suppress unusedVariable ; it holds the mode for the loop
    const rgbcolor::detail::GradualUnderflow mode;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = distanceOf(pairOf(a[i], b[i]));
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
    distances(a, b, count, out);
}

void rgbcolor::deltaEOK(const Oklab* a, const Oklab* b, std::size_t count, float* out) noexcept
{
    distances(a, b, count, out);
}
