// SPDX-License-Identifier: MIT
/// \file
/// `RGBColor`, its members, and the free operators on it: scalars on the
/// left, negation, difference, `!=`, and stream output and input. Link
/// `rgbcolor::color`; C++11.
#ifndef RGBCOLOR_RGBCOLOR_H
#define RGBCOLOR_RGBCOLOR_H

// MSVC keeps __cplusplus at 199711 unless /Zc:__cplusplus is given;
// _MSVC_LANG holds the standard it compiles.
#if (defined(_MSVC_LANG) && _MSVC_LANG < 201103L) || (!defined(_MSVC_LANG) && __cplusplus < 201103L)
#error "RGBColor.h needs C++11 or later"
#else

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <type_traits>

/// A colour as three single-precision intensities. Components are never
/// clamped or normalised: values above 1, negative values, infinities and NaN
/// are held and passed on unchanged by every operation.
class RGBColor
{
public:
    /// Red intensity.
    float r;
    /// Green intensity.
    float g;
    /// Blue intensity.
    float b;

    // Construction and assignment. Defined out of line; an optimized build
    // with interprocedural optimization inlines them.

    /// Black, (0, 0, 0).
    RGBColor() noexcept;
    /// A grey with all three components equal to `c`.
    RGBColor(float c) noexcept;
    /// The colour (`_r`, `_g`, `_b`).
    RGBColor(float _r, float _g, float _b) noexcept;
    /// A copy of `c`.
    RGBColor(const RGBColor& c) noexcept;
    /// Releases nothing.
    ~RGBColor() noexcept;
    /// Copies `rhs` unless it is this very colour; returns this colour.
    RGBColor& operator=(const RGBColor& rhs) noexcept;

    // Component-wise arithmetic. Each result component is rounded once to
    // single precision, round to nearest with ties to even.

    /// The component-wise sum.
    RGBColor operator+(const RGBColor& c) const noexcept;
    /// Adds `c` to this colour, component by component.
    RGBColor& operator+=(const RGBColor& c) noexcept;
    /// Every component multiplied by `s`.
    RGBColor operator*(float s) const noexcept;
    /// Multiplies every component by `s`.
    RGBColor& operator*=(float s) noexcept;
    /// Every component divided by `s`; a zero `s` gives infinities or NaN.
    RGBColor operator/(float s) const noexcept;
    /// Divides every component by `s`.
    RGBColor& operator/=(float s) noexcept;
    /// The component-wise product.
    RGBColor operator*(const RGBColor& c) const noexcept;

    // Comparison.

    /// True when all three components compare equal as floats: 0 equals -0
    /// and a NaN component equals nothing, itself included.
    bool operator==(const RGBColor& c) const noexcept;

    // Functions of the components.

    /// Each component raised to the power `p` by the double-precision
    /// `std::pow`, then rounded to single precision. Nothing is checked: an
    /// exponent of 0 gives 1 even for NaN, a negative component with a
    /// non-integral exponent gives NaN, and a zero component with a negative
    /// exponent gives an infinity.
    RGBColor powc(float p) const noexcept;
    /// The mean of the three components, summed in double precision so that
    /// large components do not overflow, then rounded once to single.
    float average() const noexcept;
};

/// Writes `c` as "(r,g,b)" followed by `std::endl`, each component through the
/// stream's own float insertion, so the caller's flags and precision apply.
std::ostream& operator<<(std::ostream& os, const RGBColor& c);

/// Reads "(r,g,b)" into `c`, each component through the stream's own float
/// extraction, so that its locale applies and white space is skipped before
/// each part unless `std::noskipws` is set. On anything else it sets
/// `failbit` and leaves `c` as it was; what it has read stays read.
std::istream& operator>>(std::istream& is, RGBColor& c);

inline RGBColor RGBColor::operator+(const RGBColor& c) const noexcept
{
    return RGBColor(r + c.r, g + c.g, b + c.b);
}

// Arithmetic beside the class, as small inline operations.

/// `c` scaled by `s`: the same bits as `c * s`.
inline RGBColor operator*(float s, const RGBColor& c) noexcept
{
    return c * s;
}

/// The grey `s` plus `c`: the same bits as `c + s`, so that a float adds on
/// either side, as it subtracts.
inline RGBColor operator+(float s, const RGBColor& c) noexcept
{
    return c + RGBColor(s);
}

/// True unless `a == c`: a NaN component makes two colours differ, and 0
/// against -0 does not.
inline bool operator!=(const RGBColor& a, const RGBColor& c) noexcept
{
    return !(a == c);
}

/// The component-wise difference, each component rounded once.
inline RGBColor operator-(const RGBColor& a, const RGBColor& c) noexcept
{
    return RGBColor(a.r - c.r, a.g - c.g, a.b - c.b);
}

/// Every sign bit flipped: 0 becomes -0, and a NaN stays NaN.
inline RGBColor operator-(const RGBColor& c) noexcept
{
    return RGBColor(-c.r, -c.g, -c.b);
}

/// Subtracts `c` from `a`, component by component; `a -= a` gives black.
inline RGBColor& operator-=(RGBColor& a, const RGBColor& c) noexcept
{
    a.r -= c.r;
    a.g -= c.g;
    a.b -= c.b;
    return a;
}

/// Helpers on a colour's components, beside the class.
namespace rgbcolor {

/// The colour type, so that everything can be named through the namespace.
using ::RGBColor;

/// Each component limited to [`lo`, `hi`], for `lo` <= `hi`; a NaN component
/// gives `lo`, so that the result is always in range.
inline RGBColor clamp(const RGBColor& c, float lo = 0.0f, float hi = 1.0f) noexcept
{
    return RGBColor(c.r >= lo ? (c.r <= hi ? c.r : hi) : lo, c.g >= lo ? (c.g <= hi ? c.g : hi) : lo,
                    c.b >= lo ? (c.b <= hi ? c.b : hi) : lo);
}

/// The largest component. NaN components are passed over; only a colour of
/// three NaNs gives NaN. Of 0 and -0, the first in r, g, b order is kept.
inline float maxComponent(const RGBColor& c) noexcept
{
    float m = c.r;
    if (c.g > m || m != m)
        m = c.g;
    if (c.b > m || m != m)
        m = c.b;
    return m;
}

/// The smallest component, with NaN, 0 and -0 as in maxComponent.
inline float minComponent(const RGBColor& c) noexcept
{
    float m = c.r;
    if (c.g < m || m != m)
        m = c.g;
    if (c.b < m || m != m)
        m = c.b;
    return m;
}

/// The point at `t` on the line from `a` to `b`, component by component,
/// each step rounded to float. For finite components it keeps std::lerp's
/// promises: exactly `a` at t = 0, exactly `b` at t = 1, monotone in `t`.
/// Beyond them, where libstdc++ and libc++ differ from each other, it keeps
/// its own rule: a NaN `t` gives NaN, and so does a NaN end, except that
/// t = 1 gives `b`; an infinite end gives NaN wherever the formula meets
/// inf - inf or 0 times inf, so lerp(inf, 1, 0.5) and lerp(1, inf, 0) are
/// NaN while lerp(1, inf, 0.5) is inf and lerp(inf, 1, 1) is 1.
RGBColor lerp(const RGBColor& a, const RGBColor& b, float t) noexcept;

} // namespace rgbcolor

namespace std {
/// Hashes consistent with `==`: 0 and -0 hash alike, as they compare equal,
/// so that `std::unordered_set<RGBColor>` and `std::unordered_map` work. A
/// colour with a NaN equals nothing, so its hash does not matter.
template <>
struct hash<RGBColor> {
    /// The hash of `c`'s three components.
    std::size_t operator()(const RGBColor& c) const noexcept
    {
        const auto word = [](float x) {
            std::uint32_t u = 0;
            if (x != 0.0f)
                std::memcpy(&u, &x, sizeof u);
            return static_cast<std::uint64_t>(u);
        };
        std::uint64_t h = (word(c.r) << 32 | word(c.g)) * 0x9E3779B97F4A7C15u;
        h = (h ^ (h >> 29) ^ word(c.b)) * 0xBF58476D1CE4E5B9u;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};
} // namespace std

// Arrays of colours are handed to code that sees them as packed floats, red
// first.
static_assert(sizeof(RGBColor) == 3 * sizeof(float), "RGBColor must hold exactly three floats");
static_assert(std::is_standard_layout<RGBColor>::value, "RGBColor must be standard layout");
static_assert(offsetof(RGBColor, r) == 0 && offsetof(RGBColor, g) == sizeof(float) &&
                  offsetof(RGBColor, b) == 2 * sizeof(float),
              "RGBColor must hold r, g and b in that order");

#endif
#endif
