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
//
// `tiny` tells whether the distance is below 2^-100 and not zero, where a
// flush-to-zero mode would change the float it rounds to.
float distanceOf(const Pair& p, bool& tiny) noexcept
{
    double squares = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        const double d = static_cast<double>(p.x[k]) - static_cast<double>(p.y[k]);
        squares += d * d;
    }
    const double root = std::sqrt(squares);
    tiny = root != 0.0 && root < 0x1p-100;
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

// distanceOf() as with gradual underflow in any mode. Where every input is
// zero or at least 2^-100 in magnitude, a mode could change only the last
// rounding, of a distance below 2^-126: otherwise the distance is run again
// with gradual underflow.
float unflushedDistance(const Pair& p) noexcept
{
    bool settled = true;
    bool zeros = false;
    for (std::size_t k = 0; k < 3; ++k) {
        settled = rgbcolor::detail::settles(p.x[k], zeros) && settled;
        settled = rgbcolor::detail::settles(p.y[k], zeros) && settled;
    }
    if (settled) {
        bool tiny = false;
        const float d = distanceOf(p, tiny);
        if (!tiny)
            return d;
    }
    return rgbcolor::detail::withGradualUnderflow(p, [](const Pair& q) {
        bool tiny = false;
        return distanceOf(q, tiny);
    });
}

Pair pairOf(const rgbcolor::Lab& x, const rgbcolor::Lab& y) noexcept
{
    return Pair{{x.L, x.a, x.b}, {y.L, y.a, y.b}};
}

Pair pairOf(const rgbcolor::Oklab& x, const rgbcolor::Oklab& y) noexcept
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
    for (std::size_t i = 0; i < count; ++i) {
        bool tiny = false;
        out[i] = distanceOf(pairOf(a[i], b[i]), tiny);
    }
}

} // namespace

float rgbcolor::deltaE76(const Lab& x, const Lab& y) noexcept
{
    return unflushedDistance(pairOf(x, y));
}

float rgbcolor::deltaEOK(const Oklab& x, const Oklab& y) noexcept
{
    return unflushedDistance(pairOf(x, y));
}

void rgbcolor::deltaE76(const Lab* a, const Lab* b, std::size_t count, float* out) noexcept
{
    distances(a, b, count, out);
}

void rgbcolor::deltaEOK(const Oklab* a, const Oklab* b, std::size_t count, float* out) noexcept
{
    distances(a, b, count, out);
}
