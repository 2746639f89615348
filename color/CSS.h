// SPDX-License-Identifier: MIT
/// \file
/// CSS colour text: parsed, serialised, and brought to a screen. Link
/// `rgbcolor::css`; C++17.
#ifndef RGBCOLOR_CSS_H
#define RGBCOLOR_CSS_H

#include "Primaries.h"
#include "RGBColor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// CSS colours as text: every form of a CSS Color 4 `<color>` read, written
/// back as browsers serialise it, and brought to a screen's linear light.
/// Needs C++17; link rgbcolor::css.
namespace rgbcolor {

/// The form a CSS colour is given in: a named colour ("rebeccapurple"),
/// "transparent", "currentcolor", a system colour keyword ("canvastext"),
/// hex ("#0f08"), or one of the functions rgb() (and rgba()), hsl() (and
/// hsla()), hwb(), lab(), lch(), oklab(), oklch() and color(), or
/// light-dark(), which chooses one of two colours by the colour scheme. A
/// hex colour serialises as rgb(), as browsers do; toHex() in
/// <rgbcolor/charconv.h> writes "#rrggbb".
enum class CSSForm {
    named,
    transparent,
    currentColor,
    system,
    hex,
    rgb,
    hsl,
    hwb,
    lab,
    lch,
    oklab,
    oklch,
    color,
    lightDark
};

/// The space of a color() function: srgb, srgb-linear, display-p3, a98-rgb,
/// prophoto-rgb, rec2020, xyz-d50, xyz-d65, which "xyz" names too, and
/// display-p3-linear.
enum class CSSSpace { srgb, srgbLinear, displayP3, a98, proPhoto, rec2020, xyzD50, xyzD65, displayP3Linear };

/// How a component was given where a math function (calc(), min(),
/// round(), sin() and the others) gave it: the type of the function's value,
/// which the specified value keeps as calc(). literal for a component given
/// as a value, or as `none`.
enum class CSSMath : unsigned char { literal, number, percentage, angle };

/// A parsed CSS colour: a plain value, its components as numbers in the
/// reference ranges of its form, percentages resolved against them.
/// - named, transparent and hex: red, green and blue in [0, 255], as rgb();
///   currentcolor and system colours: 0, 0, 0, which CSS leaves to the
///   document.
/// - rgb: red, green and blue, 255 for 100%, as given.
/// - hsl: hue in degrees, saturation and lightness in [0, 100] for 0% to
///   100%; hwb: hue, whiteness and blackness likewise.
/// - lab: L in [0, 100] (clamped), a and b with 125 for 100%; lch: L, C
///   with 150 for 100% (negative C is 0) and hue in degrees.
/// - oklab: L in [0, 1] (clamped), a and b with 0.4 for 100%; oklch: L, C
///   with 0.4 for 100% (negative C is 0) and hue.
/// - color: the space's components, 1 for 100%, as given.
/// Alpha is in [0, 1], clamped. An angle of any unit is in degrees, reduced
/// to [0, 360) from its double, exactly, then rounded to float: 360 where it
/// rounds up to a turn. A component given as `none` is 0 here and marked in
/// `none`.
struct CSSColor {
    /// The form it was given in.
    CSSForm form = CSSForm::rgb;
    /// A color() function's space; srgb for every other form.
    CSSSpace space = CSSSpace::srgb;
    /// The keyword in lower case for the named, transparent, currentColor
    /// and system forms ("rebeccapurple", "canvastext"), a view of the
    /// library's own static text where the library made the colour; empty
    /// for the others.
    std::string_view keyword;
    /// The three components, in the order the form takes them.
    float components[3] = {0.0f, 0.0f, 0.0f};
    /// The alpha, 1 for opaque.
    float alpha = 1.0f;
    /// Which of the three components and alpha, the fourth, were `none`.
    bool none[4] = {false, false, false, false};
    /// How a math function gave each of the three components and alpha, or
    /// literal.
    CSSMath math[4] = {CSSMath::literal, CSSMath::literal, CSSMath::literal, CSSMath::literal};
    /// What those functions gave, before any clamping or reduction of hues,
    /// in their own unit (a percentage as a percentage, an angle in degrees):
    /// NaN and the infinities as they are, and any other value beyond the
    /// float range as the largest float of its sign. 0 for a literal.
    double given[4] = {0.0, 0.0, 0.0, 0.0};
    /// For a colour made of others (lightDark), its specified value as
    /// Chromium serialises it, "light-dark(red, rgb(0, 0, 255))", which
    /// resolve() reads its colours from; its components are 0. Empty for
    /// every other form.
    std::string expression;
};

/// The colour scheme that light-dark() chooses by.
enum class CSSScheme { light, dark };

/// What a document gives the colours that depend on it.
struct CSSContext {
    /// The colour that currentcolor stands for: the element's own color,
    /// black by default, resolved in this context's scheme.
    CSSColor currentColor;
    /// The colour scheme.
    CSSScheme scheme = CSSScheme::light;
};

/// Whether `a` and `b` have the same form, space, keyword, `none` marks,
/// components, compared as floats, math functions' values, a NaN equal to a
/// NaN, and expression.
bool operator==(const CSSColor& a, const CSSColor& b) noexcept;
/// Whether `a` and `b` differ in anything operator== compares.
bool operator!=(const CSSColor& a, const CSSColor& b) noexcept;

/// The colour that `text` is, where the whole text is one CSS `<color>`,
/// with white space (and comments) around it allowed; std::nullopt for
/// anything else. Keywords, function names, units and hex digits are ASCII
/// case-insensitive. The grammar is CSS Color 4's: the modern syntax with
/// components apart by white space, `none`, and `/ alpha`; the legacy comma
/// syntax of rgb(), rgba(), hsl() and hsla(), without `none`, with
/// rgb()'s channels all numbers or all percentages and hsl()'s saturation
/// and lightness percentages; numbers with exponents, percentages, the
/// angles deg, grad, rad and turn; the 148 named colours, and
/// -webkit-link and -webkit-activelink among the system colours; `#rgb`,
/// `#rgba`, `#rrggbb` and `#rrggbbaa`; CSS escapes in names. Math functions
/// work in double on numbers, percentages and angles, with their types
/// multiplied and divided (calc(10deg / 2deg) is 5): calc() with + - * / and
/// brackets, min(), max(), clamp() with `none` bounds, round() with its
/// strategies, mod(), rem(), sin(), cos(), tan(), asin(), acos(), atan(),
/// atan2(), pow(), sqrt(), hypot(), log(), exp(), abs() and sign(), and the
/// constants e, pi, infinity, -infinity and NaN, nested 100 deep at most,
/// as Chromium takes them. A component that comes out NaN is 0, and an
/// infinite one the largest float of its sign, or for a hue 0 (in lch() and
/// oklch(), an infinite number is the largest double's 128); `math` and
/// `given` keep what the function gave, for the specified value. The end of
/// the text closes any function still open, as CSS Syntax has it: "rgb(1 2
/// 3" is a colour. Anything else is not a colour: lengths, var(), relative
/// colours, color-mix(), deeper nesting. light-dark(a, b) of two colours
/// is a colour, nested as deep as math functions.
/// Each component is the float nearest to its value (a number given alone is
/// read as std::from_chars reads a float, however many digits it has), but
/// an rgb() channel given as a number or percentage whose float is a half
/// above its value is the float below, so that its 8 bits are the value's.
/// The time is linear in the length of the text; it never reads outside it
/// and never throws.
std::optional<CSSColor> parseCSSColor(std::string_view text) noexcept;
/// parseCSSColor(text), and in `stop` how far it read: the length of a
/// text that is a colour; for one that is not, the offset at which the
/// parser gave up, past the last part of the text it took in, for a
/// message that points there.
std::optional<CSSColor> parseCSSColor(std::string_view text, std::size_t& stop) noexcept;

/// The specified value as Chromium serialises it. A keyword stays itself,
/// and light-dark() its expression;
/// hex, rgb(), hsl() and hwb() become "rgb(r, g, b)", or "rgba(r, g, b, a)"
/// where alpha is not 1, with channels in [0, 255] rounded to integers, half
/// up (hsl() and hwb() from their exact values), and `none` as 0, alpha's 8
/// bits (its float times 255, rounded to float, then half up) written with
/// the fewest of two or three decimals that keep them. lab(), lch(),
/// oklab(), oklch() and color() keep their form and `none`, with hues in
/// [0, 360] and " / a" only where alpha is not 1, "/ 1" where six digits
/// make it 1. Numbers have six significant digits: from 10^-6 up to below
/// 10^6 without an exponent or trailing zeros, lch(10 20 1.28rad) being
/// "lch(10 20 73.3386)", and otherwise with an exponent and all six digits,
/// "1.00000e-7". In the first four, a component or alpha that a math
/// function gave is "calc(v)", v its value unclamped, as printf's %.6g
/// writes it, with its unit ("calc(150)", "calc(50%)", "calc(-10deg)",
/// "calc(NaN * 1deg)"); color() writes the value, but for NaN and the
/// infinities. A form or space that the enumerations do not name gives "".
std::string toCSS(const CSSColor& color);
/// The computed value: as toCSS(), but a named colour and transparent
/// become rgb() and rgba() too, light-dark() its light colour's, and math functions' values are resolved and
/// clamped, but for the infinities that nothing clamps, which stay
/// "calc(infinity)" and "calc(-infinity)", as Chromium keeps them.
/// currentcolor and system colours stay keywords, which only a document
/// resolves.
std::string toComputedCSS(const CSSColor& color);
/// The computed value in `context`: of resolve(color, context), so that
/// currentcolor and light-dark() are resolved too, as a document resolves
/// them. System colours stay keywords.
std::string toComputedCSS(const CSSColor& color, const CSSContext& context);

/// The colour that `color` stands for in `context`: light-dark()'s colour
/// for the context's scheme, resolved in turn, and currentcolor the
/// context's current colour; every other colour as it is.
CSSColor resolve(const CSSColor& color, const CSSContext& context);

/// The linear colour `linear` (Rec. 709 primaries) in `form`, by the
/// library's own conversions: rgb and hex the sRGB encoding times 255 (hex
/// takes the toSRGB8 codes), hsl and hwb toHSL() and toHWB() with
/// percentages, lab and lch CIELAB with the D50 white, oklab and oklch, and
/// color() in `space`, encoded by that space's curve. The named form gives
/// the named colour of exactly the toSRGB8 codes, the first in alphabetical
/// order, and rgb where there is none; transparent gives transparent, and
/// currentColor, system and lightDark give rgb. Alpha is 1.
CSSColor cssColor(const RGBColor& linear, CSSForm form, CSSSpace space = CSSSpace::srgb) noexcept;

/// The colour in linear light of primaries `to`, `none` as 0 and alpha
/// left out: clamped to the sRGB gamut for the forms that CSS clamps (the
/// keywords, hex, rgb(), hsl() and hwb()), and as it is, perhaps outside
/// `to`'s gamut, for the others, each decoded with its space's curve (sRGB,
/// Adobe RGB, ProPhoto, and BT.1886's 2.4 for rec2020). currentcolor, the
/// system colours, and a form or space the enumerations do not name give
/// NaNs; light-dark() gives its light colour's.
RGBColor toLinear(const CSSColor& color, Primaries to = Primaries::rec709) noexcept;
/// toLinear() of resolve(color, context).
RGBColor toLinear(const CSSColor& color, Primaries to, const CSSContext& context) noexcept;
/// toLinear() brought into `to`'s gamut as CSS Color 4 maps a colour for a
/// screen (toGamut()), so that color(display-p3 1 0 0) shows on an sRGB
/// screen as a browser shows it. The mapping starts from the colour's own
/// OkLCh, as CSS's does: oklab() and oklch() as given, so that a chroma of
/// any size (oklab(0.5 1e30 0)) keeps its lightness and hue; lab() and
/// lch() from their linear light, or where that is beyond 64 times white,
/// from CSS's conversion to Oklab in double steps. In color(), where
/// linear light would overflow the float range, the components are halved
/// until it does not, before the mapping.
RGBColor toDisplay(const CSSColor& color, Primaries to = Primaries::rec709) noexcept;
/// toDisplay() of resolve(color, context).
RGBColor toDisplay(const CSSColor& color, Primaries to, const CSSContext& context) noexcept;

} // namespace rgbcolor

#endif
