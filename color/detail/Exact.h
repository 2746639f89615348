// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_EXACT_H
#define RGBCOLOR_DETAIL_EXACT_H

// Correct rounding to float: exact arithmetic on dyadic numbers, and the
// rounding that asks it only where a double estimate cannot settle the float.
// Internal to the library; not installed.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rgbcolor {
namespace detail {

/// The bit pattern of `f`.
inline std::uint32_t bitsOf(float f) noexcept
{
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

/// The float whose bit pattern is `u`.
inline float floatOf(std::uint32_t u) noexcept
{
    float f = 0.0f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

/// An exact non-negative number: an integer of up to 4096 bits times a power
/// of two. Its users stay below 2,000 bits.
class Exact
{
public:
    /// The value of `d`, finite and non-negative, exactly.
    explicit Exact(double d) noexcept
    {
        int e = 0;
        const double fraction = std::frexp(d, &e);
        auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
        exponent = e - 53;
        while (m != 0 && (m & 1u) == 0) {
            m >>= 1;
            ++exponent;
        }
        limbs[0] = static_cast<std::uint32_t>(m);
        limbs[1] = static_cast<std::uint32_t>(m >> 32);
        size = limbs[1] != 0 ? 2 : (limbs[0] != 0 ? 1 : 0);
    }

    /// The product.
    friend Exact operator*(const Exact& a, const Exact& b) noexcept
    {
        Exact p(0.0);
        p.exponent = a.exponent + b.exponent;
        p.size = a.size + b.size;
        for (std::size_t i = 0; i < a.size; ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.size; ++j) {
                const std::uint64_t t =
                    static_cast<std::uint64_t>(a.limbs[i]) * b.limbs[j] + p.limbs[i + j] + carry;
                p.limbs[i + j] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
            p.limbs[i + b.size] = static_cast<std::uint32_t>(carry);
        }
        p.trim();
        return p;
    }

    /// The sum.
    friend Exact operator+(Exact a, Exact b) noexcept
    {
        align(a, b);
        std::uint64_t carry = 0;
        const std::size_t n = a.size > b.size ? a.size : b.size;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t t = static_cast<std::uint64_t>(a.limbs[i]) + b.limbs[i] + carry;
            a.limbs[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        a.limbs[n] = static_cast<std::uint32_t>(carry);
        a.size = n + 1;
        a.trim();
        return a;
    }

    /// The difference a - b, for a >= b.
    friend Exact operator-(Exact a, Exact b) noexcept
    {
        align(a, b);
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < a.size; ++i) {
            const std::uint64_t t = static_cast<std::uint64_t>(a.limbs[i]) - b.limbs[i] - borrow;
            a.limbs[i] = static_cast<std::uint32_t>(t);
            borrow = (t >> 32) != 0 ? 1 : 0;
        }
        a.trim();
        return a;
    }

    /// The nearest double, or nearly: its top 96 bits, within 2^-52 of it
    /// relatively; +inf beyond double's range.
    double approximate() const noexcept
    {
        double d = 0.0;
        const std::size_t first = size > 3 ? size - 3 : 0;
        for (std::size_t i = size; i-- > first;)
            d += std::ldexp(static_cast<double>(limbs[i]), exponent + static_cast<int>(32 * i));
        return d;
    }

    /// -1, 0 or 1 as `a` is below, equal to or above `b`.
    friend int compare(Exact a, Exact b) noexcept
    {
        align(a, b);
        if (a.size != b.size)
            return a.size < b.size ? -1 : 1;
        for (std::size_t i = a.size; i-- > 0;) {
            if (a.limbs[i] != b.limbs[i])
                return a.limbs[i] < b.limbs[i] ? -1 : 1;
        }
        return 0;
    }

    /// Whether the number is 0.
    bool isZero() const noexcept
    {
        return size == 0;
    }

    /// The exponent of the lowest bit set, for a number other than 0: k
    /// where the number is an odd integer times 2^k.
    int lowestBit() const noexcept
    {
        std::size_t i = 0;
        while (limbs[i] == 0)
            ++i;
        int k = exponent + static_cast<int>(32 * i);
        for (std::uint32_t l = limbs[i]; (l & 1u) == 0; l >>= 1)
            ++k;
        return k;
    }

    /// The exponent of the highest bit set, for a number other than 0: k
    /// where the number is in [2^k, 2^(k+1)).
    int highestBit() const noexcept
    {
        int k = exponent + static_cast<int>(32 * (size - 1));
        for (std::uint32_t l = limbs[size - 1]; l > 1; l >>= 1)
            ++k;
        return k;
    }

    /// This number to the power `n`; 1 for n = 0.
    Exact power(unsigned n) const noexcept
    {
        Exact result(1.0);
        for (unsigned i = 0; i < n; ++i)
            result = result * *this;
        return result;
    }

private:
    static constexpr std::size_t capacity = 128;

    void trim() noexcept
    {
        while (size > 0 && limbs[size - 1] == 0)
            --size;
    }

    // Gives both numbers the smaller exponent, shifting the other's integer.
    static void align(Exact& a, Exact& b) noexcept
    {
        Exact& high = a.exponent > b.exponent ? a : b;
        const int low = a.exponent > b.exponent ? b.exponent : a.exponent;
        const auto shift = static_cast<std::size_t>(high.exponent - low);
        high.exponent = low;
        if (high.size == 0 || shift == 0)
            return;
        const std::size_t words = shift / 32;
        const std::size_t rest = shift % 32;
        std::array<std::uint32_t, capacity> shifted{};
        for (std::size_t i = 0; i < high.size; ++i) {
            const std::uint64_t t = static_cast<std::uint64_t>(high.limbs[i]) << rest;
            shifted[i + words] |= static_cast<std::uint32_t>(t);
            shifted[i + words + 1] |= static_cast<std::uint32_t>(t >> 32);
        }
        high.limbs = shifted;
        high.size += words + 1;
        high.trim();
    }

    std::array<std::uint32_t, capacity> limbs{};
    std::size_t size = 0;
    int exponent = 0;
};

/// The float of sign `sign` (1 or -1) whose magnitude has the smallest
/// pattern u in [low, high] for which `roundsTo(u)` holds, for a `roundsTo`
/// false below some pattern and true from it on, and true at `high`: by
/// bisection. Where roundsTo(u) tells whether a magnitude stays below the
/// midpoint above the float u, or at it with u even, that is the float
/// nearest to it.
template <class RoundsTo>
float bisectPatterns(int sign, std::uint32_t low, std::uint32_t high, RoundsTo roundsTo) noexcept
{
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        if (roundsTo(mid))
            high = mid;
        else
            low = mid + 1;
    }
    const float f = floatOf(low);
    return sign > 0 ? f : -f;
}

/// A bound on the relative error of every double estimate handed to
/// nearest(), with room to spare for each of them.
constexpr double relativeError = 0x1p-45;

/// The float nearest to a non-negative real y, ties to even, given `d`, a
/// double within `bound` of y relatively (at most 2^-30), and `where(m)`,
/// which tells whether y is below, at or above (-1, 0, 1) a midpoint m
/// between two floats. Almost every d settles the float alone; near a
/// midpoint `where` decides, so no bit of the estimate beyond its bound
/// reaches the result.
template <class Where>
float nearestWithin(double d, double bound, Where where) noexcept
{
    // 2^-52 more than the bound keeps the products' own roundings, 2^-53
    // each, outside the bracket.
    const auto lo = static_cast<float>(d * (1.0 - bound - 0x1p-52));
    const auto hi = static_cast<float>(d * (1.0 + bound + 0x1p-52));
    if (bitsOf(lo) == bitsOf(hi))
        return floatOf(bitsOf(lo));

    std::uint32_t u = bitsOf(lo);
    const std::uint32_t infinity = 0x7F800000u;
    for (;;) {
        // The midpoints around the float u; the float after the largest
        // finite one is infinity, as rounding to nearest has it.
        const auto f = static_cast<double>(floatOf(u));
        if (u < infinity) {
            const double ulp = u + 1 < infinity ? static_cast<double>(floatOf(u + 1)) - f
                                                : f - static_cast<double>(floatOf(u - 1));
            const int c = where(f + ulp / 2.0);
            if (c > 0 || (c == 0 && (u & 1u) != 0)) {
                ++u;
                continue;
            }
        }
        if (u > 0) {
            const auto below = static_cast<double>(floatOf(u - 1));
            const double ulp = u < infinity ? f - below : below - static_cast<double>(floatOf(u - 2));
            const int c = where(below + ulp / 2.0);
            if (c < 0 || (c == 0 && (u & 1u) != 0)) {
                --u;
                continue;
            }
        }
        return floatOf(u);
    }
}

/// nearestWithin() for an estimate within `relativeError`, where `where`
/// compares exactly.
template <class Where>
float nearest(double d, Where where) noexcept
{
    return nearestWithin(d, relativeError, where);
}

} // namespace detail
} // namespace rgbcolor

#endif
