// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_PERCEPTUAL_H
#define RGBCOLOR_PERCEPTUAL_H

#include <cstddef>

/// Colours in perceptual coordinates, and the differences between them. The
/// coordinates are plain aggregates of three floats; hues are in degrees,
/// in [0, 360). Each difference is the float nearest to the exact value of
/// its definition on the given floats, ties to even, and the same on every
/// processor and in any flush-to-zero mode.
namespace rgbcolor {

/// Oklab, Björn Ottosson's perceptual space.
struct Oklab {
    /// Lightness: 0 for black, 1 for white.
    float L;
    /// Green (negative) to red (positive).
    float a;
    /// Blue (negative) to yellow (positive).
    float b;
};

/// Oklab in polar form.
struct OkLCh {
    /// Lightness, as Oklab's.
    float L;
    /// Chroma, the distance from grey: the length of (a, b).
    float C;
    /// Hue, the angle of (a, b), in degrees.
    float h;
};

/// CIELAB, the CIE's L*a*b*.
struct Lab {
    /// Lightness: 0 for black, 100 for the white.
    float L;
    /// Green (negative) to red (positive).
    float a;
    /// Blue (negative) to yellow (positive).
    float b;
};

/// CIELAB in polar form.
struct LCh {
    /// Lightness, as CIELAB's.
    float L;
    /// Chroma, the length of (a, b).
    float C;
    /// Hue, the angle of (a, b), in degrees.
    float h;
};

/// Hue, saturation and lightness, of sRGB-encoded components.
struct HSL {
    /// Hue, in degrees.
    float h;
    /// Saturation, a fraction in [0, 1].
    float s;
    /// Lightness, a fraction in [0, 1].
    float l;
};

/// Hue, saturation and value, of sRGB-encoded components.
struct HSV {
    /// Hue, in degrees.
    float h;
    /// Saturation, a fraction in [0, 1].
    float s;
    /// Value, the largest component, a fraction in [0, 1].
    float v;
};

/// Hue, whiteness and blackness, of sRGB-encoded components.
struct HWB {
    /// Hue, in degrees.
    float h;
    /// Whiteness, a fraction in [0, 1].
    float w;
    /// Blackness, a fraction in [0, 1].
    float b;
};

// Equality of the components, as for RGBColor: -0 equals +0 and NaN equals
// nothing.

/// Whether every component of `x` equals the same of `y`.
inline bool operator==(const Oklab& x, const Oklab& y) noexcept
{
    return x.L == y.L && x.a == y.a && x.b == y.b;
}
/// Whether any component differs.
inline bool operator!=(const Oklab& x, const Oklab& y) noexcept
{
    return !(x == y);
}
/// Whether every component of `x` equals the same of `y`.
inline bool operator==(const OkLCh& x, const OkLCh& y) noexcept
{
    return x.L == y.L && x.C == y.C && x.h == y.h;
}
/// Whether any component differs.
inline bool operator!=(const OkLCh& x, const OkLCh& y) noexcept
{
    return !(x == y);
}
/// Whether every component of `x` equals the same of `y`.
inline bool operator==(const Lab& x, const Lab& y) noexcept
{
    return x.L == y.L && x.a == y.a && x.b == y.b;
}
/// Whether any component differs.
inline bool operator!=(const Lab& x, const Lab& y) noexcept
{
    return !(x == y);
}
/// Whether every component of `x` equals the same of `y`.
inline bool operator==(const LCh& x, const LCh& y) noexcept
{
    return x.L == y.L && x.C == y.C && x.h == y.h;
}
/// Whether any component differs.
inline bool operator!=(const LCh& x, const LCh& y) noexcept
{
    return !(x == y);
}
/// Whether every component of `x` equals the same of `y`.
inline bool operator==(const HSL& x, const HSL& y) noexcept
{
    return x.h == y.h && x.s == y.s && x.l == y.l;
}
/// Whether any component differs.
inline bool operator!=(const HSL& x, const HSL& y) noexcept
{
    return !(x == y);
}
/// Whether every component of `x` equals the same of `y`.
inline bool operator==(const HSV& x, const HSV& y) noexcept
{
    return x.h == y.h && x.s == y.s && x.v == y.v;
}
/// Whether any component differs.
inline bool operator!=(const HSV& x, const HSV& y) noexcept
{
    return !(x == y);
}
/// Whether every component of `x` equals the same of `y`.
inline bool operator==(const HWB& x, const HWB& y) noexcept
{
    return x.h == y.h && x.w == y.w && x.b == y.b;
}
/// Whether any component differs.
inline bool operator!=(const HWB& x, const HWB& y) noexcept
{
    return !(x == y);
}

// Colour differences.

/// CIE76's ΔE*ab: the Euclidean distance sqrt(ΔL^2 + Δa^2 + Δb^2), the
/// float nearest to it. NaN where a component is NaN or two infinities of
/// one sign meet; +inf where an infinity remains or the distance is beyond
/// the largest float.
float deltaE76(const Lab& x, const Lab& y) noexcept;
/// CSS Color 4's ΔEOK: the Euclidean distance in Oklab, as deltaE76() in
/// CIELAB. Its just noticeable difference is about 0.02.
float deltaEOK(const Oklab& x, const Oklab& y) noexcept;
/// deltaE76() of `count` pairs a[i], b[i] into out[i], for difference
/// images. `out` must not overlap `a` or `b`.
void deltaE76(const Lab* a, const Lab* b, std::size_t count, float* out) noexcept;
/// deltaEOK() of `count` pairs, as the rows of deltaE76().
void deltaEOK(const Oklab* a, const Oklab* b, std::size_t count, float* out) noexcept;

} // namespace rgbcolor

#endif
