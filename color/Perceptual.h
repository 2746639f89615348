// SPDX-License-Identifier: MIT
/// \file
/// Oklab, CIELAB, their polar forms, HSL, HSV and HWB, colour
/// differences, CSS's mixing and gamut mapping. Link `rgbcolor::color`; C++11.
#ifndef RGBCOLOR_PERCEPTUAL_H
#define RGBCOLOR_PERCEPTUAL_H

#include "Primaries.h"
#include "RGBColor.h"

#include <cstddef>

/// Colours in perceptual coordinates, and the differences between them. The
/// coordinates are plain aggregates of three floats; hues are in degrees,
/// in [0, 360). Most results are the float nearest to the exact value of
/// their definition on the given floats, ties to even; the polar forms' hue,
/// a and b, deltaE2000() and fromHSL() are within an ulp of it, as each
/// says. Every result is the same on every processor and in any
/// flush-to-zero mode.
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

// Oklab and CIELAB of linear colours, and back. Each component either way
// is the float nearest to the exact value of the definition on the given
// floats, ties to even, the same on every processor and in any
// flush-to-zero mode. Back it is a rational, compared exactly; to Oklab and
// CIELAB the cube roots are bracketed until the comparison with a midpoint
// is settled, and a value that may be rational is found out exactly. The
// brackets stop at 2^-1100 of the value, where its middle decides: no
// colour is known that comes that near a midpoint without being one. A
// colour's XYZ is the exact one of Primaries (with the D65 white, ACEScg's,
// ProPhoto's and XYZ D50's adapted by Bradford's), and:
// - Oklab is CSS Color 4's: its XYZ-to-LMS and LMS'-to-Oklab matrices,
//   read as exact decimals, with each row of the first divided by its
//   product with the D65 white (0.3127/0.3290, 1, 0.3583/0.3290), so that
//   the white gives LMS (1, 1, 1), and the rows of the second made to sum
//   to exactly 1, 0 and 0 (the first divided by its sum, a third of the
//   others' sums taken from each of their coefficients). That moves no
//   coefficient by more than 2e-16, and makes white exactly (1, 0, 0) and
//   every grey exactly (L, 0, 0). L, a and b are that matrix of the cube
//   roots of LMS; the inverse is the exact inverse.
// - CIELAB is the CIE's: t = X/Xn, Y/Yn, Z/Zn, f(t) = cbrt(t) where t > ε
//   and (κ t + 16) / 116 elsewhere, ε = 216/24389 and κ = 24389/27
//   exactly; L = 116 f(Y/Yn) - 16, a = 500 (f(X/Xn) - f(Y/Yn)), b = 200
//   (f(Y/Yn) - f(Z/Zn)). Back, as CSS Color 4 has it, f = (L + 16) / 116
//   plus a/500 for X and less b/200 for Z, each cubed where above 6/29 and
//   (116 f - 16) / κ elsewhere. White D50 is CSS Color 4's (CSS lab(),
//   ICC): chromaticity (0.3457, 0.3585), its XYZ (0.96429567..., 1,
//   0.82510460...) exactly, reached from D65 by Bradford's adaptation.
//   ICC's profiles round it to (0.9642, 1, 0.8249), which Little CMS uses,
//   so its CIELAB differs from this in the fifth digit. White D65 takes
//   D65's XYZ from its chromaticity, (0.95046, 1, 1.08906); scikit-image
//   uses (0.95047, 1, 1.08883), so its CIELAB differs a little from this.
//   Greys are exactly (L, 0, 0) under either white.
// Colours beyond a gamut keep working: negative components give negative
// LMS or t, whose real cube roots are taken. A NaN or infinite component,
// or a `from`, `to` or `white` that names none of the choices, gives NaNs.

/// The white of CIELAB.
enum class White { D50, D65 };

/// The Oklab of a linear colour of primaries `from`.
Oklab toOklab(const RGBColor& linear, Primaries from = Primaries::rec709) noexcept;
/// The linear colour of primaries `to` of an Oklab colour.
RGBColor fromOklab(const Oklab& lab, Primaries to = Primaries::rec709) noexcept;
/// The polar form of toOklab(linear, from).
OkLCh toOkLCh(const RGBColor& linear, Primaries from = Primaries::rec709) noexcept;
/// fromOklab() of toOklab(lch).
RGBColor fromOkLCh(const OkLCh& lch, Primaries to = Primaries::rec709) noexcept;
/// The CIELAB of a linear colour of primaries `from`, relative to `white`.
Lab toLab(const RGBColor& linear, Primaries from = Primaries::rec709, White white = White::D50) noexcept;
/// The linear colour of primaries `to` of a CIELAB colour relative to
/// `white`.
RGBColor fromLab(const Lab& lab, Primaries to = Primaries::rec709, White white = White::D50) noexcept;
/// The polar form of toLab(linear, from, white).
LCh toLCh(const RGBColor& linear, Primaries from = Primaries::rec709, White white = White::D50) noexcept;
/// fromLab() of toLab(lch).
RGBColor fromLCh(const LCh& lch, Primaries to = Primaries::rec709, White white = White::D50) noexcept;
/// toLab() of a linear Rec. 709 colour, relative to `white`.
inline Lab toLab(const RGBColor& linear, White white) noexcept
{
    return toLab(linear, Primaries::rec709, white);
}
/// fromLab() into Rec. 709, relative to `white`.
inline RGBColor fromLab(const Lab& lab, White white) noexcept
{
    return fromLab(lab, Primaries::rec709, white);
}
/// toLCh() of a linear Rec. 709 colour, relative to `white`.
inline LCh toLCh(const RGBColor& linear, White white) noexcept
{
    return toLCh(linear, Primaries::rec709, white);
}
/// fromLCh() into Rec. 709, relative to `white`.
inline RGBColor fromLCh(const LCh& lch, White white) noexcept
{
    return fromLCh(lch, Primaries::rec709, white);
}

/// toOklab() of `count` colours, as the one-colour form gives it. `out` may
/// be `in`, written over; other overlaps give unspecified values. So for the
/// other rows of the spaces.
void toOklab(const RGBColor* in, std::size_t count, Oklab* out, Primaries from = Primaries::rec709) noexcept;
/// fromOklab() of `count` colours.
void fromOklab(const Oklab* in, std::size_t count, RGBColor* out, Primaries to = Primaries::rec709) noexcept;
/// toOkLCh() of `count` linear colours.
void toOkLCh(const RGBColor* in, std::size_t count, OkLCh* out, Primaries from = Primaries::rec709) noexcept;
/// fromOkLCh() of `count` polar forms.
void fromOkLCh(const OkLCh* in, std::size_t count, RGBColor* out, Primaries to = Primaries::rec709) noexcept;
/// toLab() of `count` colours.
void toLab(const RGBColor* in, std::size_t count, Lab* out, Primaries from = Primaries::rec709,
           White white = White::D50) noexcept;
/// fromLab() of `count` colours.
void fromLab(const Lab* in, std::size_t count, RGBColor* out, Primaries to = Primaries::rec709,
             White white = White::D50) noexcept;
/// toLCh() of `count` linear colours.
void toLCh(const RGBColor* in, std::size_t count, LCh* out, Primaries from = Primaries::rec709,
           White white = White::D50) noexcept;
/// fromLCh() of `count` polar forms.
void fromLCh(const LCh* in, std::size_t count, RGBColor* out, Primaries to = Primaries::rec709,
             White white = White::D50) noexcept;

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
/// toOkLCh() of `count` colours, as the one-colour form gives it. `out` may
/// be `in`; other overlaps give unspecified values. So for the other polar
/// rows.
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

/// toHSL() of `count` colours, as the one-colour form gives it. `out` may be
/// `in`; other overlaps give unspecified values. So for the other rows of
/// the models.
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

// Mixing and gamut mapping.

/// The spaces that mix() interpolates in, as CSS's color-mix() names them:
/// sRGB-encoded and linear sRGB, Oklab and OkLCh, CIELAB and LCh (D50),
/// HSL, HWB, and XYZ with the D65 and the D50 white.
enum class MixSpace { srgb, srgbLinear, oklab, oklch, lab, lch, hsl, hwb, xyzD65, xyzD50 };

/// How mix() goes round the hue circle in a polar space, as in CSS: the
/// shorter or the longer arc, or the way of increasing or decreasing hue.
enum class HueInterpolation { shorter, longer, increasing, decreasing };

/// The colour `t` of the way from `a` to `b` in `space`, as CSS's
/// color-mix() with two colours and weight t for b: each coordinate of a
/// and b in the space, the float nearest to (1 - t) x + t y exactly, and
/// the colour of those coordinates, unclipped. a, b and the result are
/// linear Rec. 709 (sRGB) colours. In a polar space a hue that is
/// powerless, as CSS Color 4 has it, takes the other colour's: where the
/// chroma or saturation, the float of the coordinate, is at most the
/// space's epsilon, compared exactly with the decimal (OkLCh 0.000004, LCh
/// 0.0015, HSL 0.001 %), and in HWB where the exact whiteness and blackness
/// add to 1 or more, which is where the colour is a grey. The hues are
/// first moved by a turn as `hue` says, by the exact difference (shorter:
/// where they lie more than 180 degrees apart); the hue is then reduced to
/// [0, 360) exactly, for any finite t. t beyond [0, 1] extrapolates. A NaN
/// or infinite input, or a space or hue rule that is not one of the
/// choices, gives NaNs.
RGBColor mix(const RGBColor& a, const RGBColor& b, float t, MixSpace space = MixSpace::oklab,
             HueInterpolation hue = HueInterpolation::shorter) noexcept;

/// A linear colour of primaries `from` brought into the gamut of `to`, by
/// CSS Color 4's gamut mapping: the colour converted where it is in gamut
/// (every component in [0, 1]); white or black where its OkLCh lightness is
/// at least 1 or at most 0; otherwise a binary search on its OkLCh chroma,
/// down to a chroma step of 0.0001, for the clipped colour within a just
/// noticeable ΔEOK of 0.02 (those floats) of the unclipped one. The result
/// is linear light of `to` with every component in [0, 1]; XYZ has no
/// gamut, so to XYZ the colour is only converted. Each step is this
/// library's exact conversion, so the result is the same on every
/// processor. A NaN or infinite component, or a `from` or `to` that names
/// none of the spaces, gives NaNs.
RGBColor toGamut(const RGBColor& linear, Primaries from, Primaries to) noexcept;
/// toGamut() of `count` colours, as the one-colour form gives it. `out` may
/// be `in`; other overlaps give unspecified values.
void toGamut(const RGBColor* in, std::size_t count, RGBColor* out, Primaries from, Primaries to) noexcept;

// Colour differences.

/// CIE76's ΔE*ab: the Euclidean distance sqrt(ΔL^2 + Δa^2 + Δb^2), the
/// float nearest to it. NaN where a component is NaN or two infinities of
/// one sign meet; +inf where an infinity remains or the distance is beyond
/// the largest float.
float deltaE76(const Lab& x, const Lab& y) noexcept;
/// CSS Color 4's ΔEOK: the Euclidean distance in Oklab, as deltaE76() in
/// CIELAB. Its just noticeable difference is about 0.02.
float deltaEOK(const Oklab& x, const Oklab& y) noexcept;
/// CIEDE2000's ΔE00, as Sharma, Wu and Dalal state it, with weights kL = kC
/// = kH = 1: where a chroma is 0 the hue difference is 0 and the mean hue
/// the other's, and hues more than 180 degrees apart are brought within 180
/// of each other, their mean by half a turn. The hue rules are decided
/// exactly; the rest is worked in double, and beside a midpoint in
/// double-double, with no libm beyond the square root: the result is
/// faithful, within an ulp of the real value, and the nearest float
/// wherever the real value is not within 2^-80 of itself of a midpoint.
/// 0 for equal colours; NaN where a component is not finite.
float deltaE2000(const Lab& x, const Lab& y) noexcept;
/// deltaE76() of `count` pairs a[i], b[i] into out[i], for difference
/// images. `out` must not overlap `a` or `b`.
void deltaE76(const Lab* a, const Lab* b, std::size_t count, float* out) noexcept;
/// deltaEOK() of `count` pairs, as the rows of deltaE76().
void deltaEOK(const Oklab* a, const Oklab* b, std::size_t count, float* out) noexcept;
/// deltaE2000() of `count` pairs, as the rows of deltaE76().
void deltaE2000(const Lab* a, const Lab* b, std::size_t count, float* out) noexcept;

} // namespace rgbcolor

#endif
