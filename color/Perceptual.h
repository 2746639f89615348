// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_PERCEPTUAL_H
#define RGBCOLOR_PERCEPTUAL_H

#include "RGBColor.h"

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

// The polar forms of Oklab and CIELAB: C = sqrt(a^2 + b^2), the float
// nearest to it, and h the angle of (a, b) in degrees; back, a = C cos h and
// b = C sin h. The angles are worked in double-double, within 2^-99 of
// their real values, so each hue, a and b is faithful, within an ulp of its
// real value, and the nearest float wherever that real value is not within
// 2^-99 of itself of a midpoint. The angles with rational values are exact:
// a hue on an axis or a diagonal (0, 45, 90, ... degrees), and a and b at
// hues of whole multiples of 30 and 90 degrees. Where a and b are 0, the
// hue is 0; a hue that rounds to 360 is 0. L passes through as it is. A NaN
// gives NaN; an infinite a or b gives C = +inf and the hue of its
// direction; an infinite C gives infinities, and NaN where cos h or sin h is
// exactly 0, as float arithmetic does; an infinite hue gives NaNs.

/// The polar form of an Oklab colour.
OkLCh toOkLCh(const Oklab& lab) noexcept;
/// The Oklab colour of a polar form.
Oklab toOklab(const OkLCh& lch) noexcept;
/// The polar form of a CIELAB colour.
LCh toLCh(const Lab& lab) noexcept;
/// The CIELAB colour of a polar form.
Lab toLab(const LCh& lch) noexcept;
/// toOkLCh() of `count` colours, as the one-colour form gives it. `out`
/// must not overlap `in`; so for the other polar rows.
void toOkLCh(const Oklab* in, std::size_t count, OkLCh* out) noexcept;
/// toOklab() of `count` polar forms.
void toOklab(const OkLCh* in, std::size_t count, Oklab* out) noexcept;
/// toLCh() of `count` colours.
void toLCh(const Lab* in, std::size_t count, LCh* out) noexcept;
/// toLab() of `count` polar forms.
void toLab(const LCh* in, std::size_t count, Lab* out) noexcept;

// HSL, HSV and HWB, as CSS Color 4 and the usual HSV define them, of the
// sRGB-encoded components: toHSL(c) is the HSL of encodeSRGB() of each of
// c's linear components, and fromHSL(hsl) the decodeSRGB() of each encoded
// component that HSL gives. Every component either way is the float nearest
// to the exact value of its definition on the floats it is made from, ties
// to even. A grey has hue 0 and saturation 0; a hue that rounds to 360 is 0.
// The inverses take any float hue, as a whole number of turns from [0,
// 360). Out-of-range colours keep working: components beyond [0, 1] give
// saturations beyond [0, 1], and back. A NaN or infinite component gives
// NaNs throughout.

/// The HSL of a linear sRGB colour. For largest and smallest encoded
/// components M and N: l = (M + N) / 2, s = (M - l) / min(l, 1 - l), or 0
/// where that divides by 0, and the hue of M's sector, red's first on a tie:
/// 60 (g - b) / (M - N), plus 360 where g < b, for red; 120 + 60 (b - r) /
/// (M - N) for green; 240 + 60 (r - g) / (M - N) for blue. As in CSS, where
/// l is beyond [0, 1], s would be negative: it is its magnitude, and the hue
/// turns by 180 degrees.
HSL toHSL(const RGBColor& linear) noexcept;
/// The linear sRGB colour of an HSL colour: each encoded component l - s
/// min(l, 1 - l) max(-1, min(k - 3, 9 - k, 1)), k = (n + h / 30) mod 12, for
/// n = 0, 8 and 4 for red, green and blue.
RGBColor fromHSL(const HSL& hsl) noexcept;
/// The HSV of a linear sRGB colour: v = M, s = (M - N) / M, or 0 where M is
/// 0, and toHSL()'s hue before any turn.
HSV toHSV(const RGBColor& linear) noexcept;
/// The linear sRGB colour of an HSV colour: each encoded component v - v s
/// max(0, min(k, 4 - k, 1)), k = (n + h / 60) mod 6, for n = 5, 3 and 1.
RGBColor fromHSV(const HSV& hsv) noexcept;
/// The HWB of a linear sRGB colour: w = N, b = 1 - M, and toHSV()'s hue.
HWB toHWB(const RGBColor& linear) noexcept;
/// The linear sRGB colour of an HWB colour: the encoded grey w / (w + b)
/// where w + b >= 1; else each encoded component c (1 - w - b) + w, with c
/// that of fromHSL({h, 1, 0.5}) before decoding.
RGBColor fromHWB(const HWB& hwb) noexcept;

/// toHSL() of `count` colours, as the one-colour form gives it. `out` must
/// not overlap `in`; so for the other rows of the models.
void toHSL(const RGBColor* in, std::size_t count, HSL* out) noexcept;
/// fromHSL() of `count` colours.
void fromHSL(const HSL* in, std::size_t count, RGBColor* out) noexcept;
/// toHSV() of `count` colours.
void toHSV(const RGBColor* in, std::size_t count, HSV* out) noexcept;
/// fromHSV() of `count` colours.
void fromHSV(const HSV* in, std::size_t count, RGBColor* out) noexcept;
/// toHWB() of `count` colours.
void toHWB(const RGBColor* in, std::size_t count, HWB* out) noexcept;
/// fromHWB() of `count` colours.
void fromHWB(const HWB* in, std::size_t count, RGBColor* out) noexcept;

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
