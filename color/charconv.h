// SPDX-License-Identifier: MIT
/// \file
/// Colours as text and back, and 8-bit hex codes, without streams or
/// allocation. Link `rgbcolor::charconv`; C++17.
#ifndef RGBCOLOR_CHARCONV_H
#define RGBCOLOR_CHARCONV_H

#if (defined(_MSVC_LANG) && _MSVC_LANG < 201703L) || (!defined(_MSVC_LANG) && __cplusplus < 201703L)
#error "rgbcolor/charconv.h needs C++17 or later"
#else

#include "RGBColor.h"

#include <charconv>

/// Colours as text and back without streams, locales or allocation, named
/// after the standard functions they extend and giving their result types.
/// Reading rounds to nearest in the floating-point environment's default
/// rounding mode; under another mode set with std::fesetround, a component
/// may differ in its last bit.
namespace rgbcolor {

// The text form "(r,g,b)", without spaces and without a line end.

/// Writes `c` as "(r,g,b)", each component as std::to_chars writes a float
/// alone: the shortest text that reads back as the same float, such as
/// "(1.5,1,1.2)", or inf, -inf, nan and -nan. At most 49 characters. Gives
/// the end of the text, or `last` and std::errc::value_too_large where the
/// text does not fit.
std::to_chars_result to_chars(char* first, char* last, const RGBColor& c) noexcept;

/// Reads "(r,g,b)" from the start of [`first`, `last`) into `c`: what
/// to_chars writes, and what operator<< writes in a stream's default state
/// without its line end. Each component is read as std::from_chars reads a
/// float in its general format ("1.5", "-0", "1e-05", "inf", "infinity",
/// "nan", "nan(...)", in either case; no '+', no white space), and rounded to
/// the nearest float, ties to even, whatever the locale. On success `ptr` is
/// past the ')'. Where the text does not fit, `ec` is
/// std::errc::invalid_argument and `ptr` the first character that does not;
/// where it fits but a component is beyond the float range (it would round to
/// infinity, or a value other than 0 to 0), `ec` is
/// std::errc::result_out_of_range and `ptr` is past the ')'. Either way `c`
/// is left as it was.
std::from_chars_result from_chars(const char* first, const char* last, RGBColor& c) noexcept;

// Hex codes, as colour pickers, CSS and design tools give them: 8-bit sRGB.

/// Writes "#rrggbb" in lower case: the toSRGB8 codes of `c`'s components, a
/// linear colour. Gives the end of the text, or `last` and
/// std::errc::value_too_large where its 7 characters do not fit.
std::to_chars_result toHex(char* first, char* last, const RGBColor& c) noexcept;

/// Reads "#rrggbb" or "#rgb" ("#f80" is "#ff8800"), in either case, from the
/// start of [`first`, `last`) as sRGB codes, and gives `c` their linear
/// components, the fromSRGB8 of each code. Six hex digits are read where
/// there are six; else three, where there are three to five. Otherwise `ec` is
/// std::errc::invalid_argument, `ptr` the first character that does not fit
/// and `c` is left as it was.
std::from_chars_result fromHex(const char* first, const char* last, RGBColor& c) noexcept;

// Hex codes with alpha, where the caller asks for it: "#rrggbbaa", whose
// last code is alpha, linear (not sRGB), 255 times alpha in [0, 1].

/// Writes "#rrggbbaa": toHex's "#rrggbb", then the code of `alpha`, 255
/// `alpha` rounded to the nearest integer for `alpha` in [0, 1], 0 below and
/// for NaN, 255 above. Gives the end of the text, or `last` and
/// std::errc::value_too_large where its 9 characters do not fit.
std::to_chars_result toHex(char* first, char* last, const RGBColor& c, float alpha) noexcept;

/// Reads "#rrggbbaa" or "#rgba" ("#f80c" is "#ff8800cc"), in either case, or
/// a code without alpha as fromHex above reads it: eight hex digits are read
/// where there are eight, six where there are six or seven, four where there
/// are four or five, else three. `c` gets the linear colour and `alpha` the
/// float nearest to the alpha code over 255, or 1 where the text has none.
/// Otherwise `ec` is std::errc::invalid_argument, `ptr` the first character
/// that does not fit, and `c` and `alpha` are left as they were.
std::from_chars_result fromHex(const char* first, const char* last, RGBColor& c, float& alpha) noexcept;

} // namespace rgbcolor

#endif
#endif
