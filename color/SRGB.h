// SPDX-License-Identifier: MIT
/// \file
/// The sRGB curve on floats, 8-bit sRGB codes for one colour and for
/// rows and images of pixels, and luminance. Link `rgbcolor::color`; C++11.
#ifndef RGBCOLOR_SRGB_H
#define RGBCOLOR_SRGB_H

#include "RGBColor.h"

#include <array>
#include <cstddef>
#include <cstdint>

/// The sRGB colour space: its transfer curve on floats, 8-bit codes for
/// pixels, and the luminance of linear sRGB. The curve is the standard's,
/// with its decimal constants:
///   encode e(x) = 12.92 x for x <= 0.0031308, else 1.055 x^(1/2.4) - 0.055
///   decode d(v) = v / 12.92 for v <= 0.04045, else ((v + 0.055) / 1.055)^2.4
/// Every result is the same on every processor. "Nearest" assumes the
/// floating-point environment's default rounding, to nearest: under another
/// mode set with std::fesetround, results may differ in their last bit.
namespace rgbcolor {

// The transfer curve. Each result is the float nearest to the real value of
// the curve, ties to even, for every float input. The curve goes on above 1,
// a negative input gives the negated result of its magnitude (so -0 stays
// -0), infinities keep their sign and NaN gives NaN.

/// The sRGB-encoded value of a linear intensity, e(`linear`).
float encodeSRGB(float linear) noexcept;
/// The linear intensity of an sRGB-encoded value, d(`encoded`).
float decodeSRGB(float encoded) noexcept;
/// `linear` encoded component by component.
RGBColor encodeSRGB(const RGBColor& linear) noexcept;
/// `encoded` decoded component by component.
RGBColor decodeSRGB(const RGBColor& encoded) noexcept;
/// Writes `count` floats to `encoded`, each the encodeSRGB of its float in
/// `linear`, bit for bit: a row of components, or of 3 `count` for `count`
/// colours. `linear` may be `encoded`; other overlaps give unspecified
/// values. On x86-64 with AVX2 and FMA, four floats at a time.
void encodeSRGB(const float* linear, std::size_t count, float* encoded) noexcept;
/// Writes `count` floats to `linear`, each the decodeSRGB of its float in
/// `encoded`, bit for bit, as the row above.
void decodeSRGB(const float* encoded, std::size_t count, float* linear) noexcept;

// 8-bit codes, as PNG, PPM and 8-bit textures hold them.

/// The 8-bit sRGB code of a linear intensity: 255 e(`linear`) rounded to the
/// nearest integer in real arithmetic for `linear` in [0, 1]; 0 at and below
/// 0 (-0 and -inf included) and for NaN; 255 at and above 1 (+inf included).
/// Monotone over all floats.
std::uint8_t toSRGB8(float linear) noexcept;
/// The float nearest to d(`code` / 255), so that toSRGB8(fromSRGB8(k)) == k
/// for every code k.
float fromSRGB8(std::uint8_t code) noexcept;
/// The codes of a linear colour's red, green and blue, each its toSRGB8.
std::array<std::uint8_t, 3> toSRGB8(const RGBColor& linear) noexcept;
/// The linear colour of three codes, red, green and blue, each component
/// the fromSRGB8 of its code.
RGBColor fromSRGB8(const std::array<std::uint8_t, 3>& codes) noexcept;
/// Writes 3 `count` bytes to `bytes`, red, green and blue for each colour in
/// turn, each the toSRGB8 of its component: one row of an RGB8 image. The
/// colours and the bytes must not overlap, here and in the rows and images
/// below.
void toSRGB8(const RGBColor* colors, std::size_t count, std::uint8_t* bytes) noexcept;
/// Reads 3 `count` bytes of an RGB8 row into `count` linear colours, each
/// component the fromSRGB8 of its byte.
void fromSRGB8(const std::uint8_t* bytes, std::size_t count, RGBColor* colors) noexcept;

// Pixels in the byte orders that textures, windowing surfaces and image
// buffers use, in rows and in whole images.

/// The order of a pixel's bytes: 3 bytes for rgb and bgr; 4 for rgba and
/// bgra, whose fourth byte is alpha. A value that names none of these makes
/// the functions below write nothing.
enum class PixelLayout { rgb, bgr, rgba, bgra };

/// Writes `count` pixels in `layout` to `bytes`, each colour code the toSRGB8
/// of its component and, in rgba and bgra, `alpha` as every pixel's fourth
/// byte. With PixelLayout::rgb, the same bytes as the RGB8 row above.
void toSRGB8(const RGBColor* colors, std::size_t count, std::uint8_t* bytes, PixelLayout layout,
             std::uint8_t alpha = 255) noexcept;
/// Reads `count` pixels in `layout` into linear colours, each component the
/// fromSRGB8 of its byte; alpha bytes are read past and ignored.
void fromSRGB8(const std::uint8_t* bytes, std::size_t count, RGBColor* colors, PixelLayout layout) noexcept;
/// An image of `height` rows of `width` pixels, as the row function above
/// writes them: row y of colours starts `y` times `colorPitch` bytes after
/// `colors`, a multiple of 4, and row y of pixels `y` times `bytePitch`
/// bytes after `bytes`. The bytes between one row's end and the next row's
/// start are left as they are.
void toSRGB8(const RGBColor* colors, std::size_t colorPitch, std::uint8_t* bytes, std::size_t bytePitch,
             std::size_t width, std::size_t height, PixelLayout layout, std::uint8_t alpha = 255) noexcept;
/// An image of `height` rows of `width` pixels read as the row function
/// above reads them, with `bytePitch` and `colorPitch` as in the image's
/// toSRGB8.
void fromSRGB8(const std::uint8_t* bytes, std::size_t bytePitch, RGBColor* colors, std::size_t colorPitch,
               std::size_t width, std::size_t height, PixelLayout layout) noexcept;

// Photometry.

/// The relative luminance Y of a linear sRGB colour (Rec. 709 primaries):
/// 0.2126 r + 0.7152 g + 0.0722 b, in double precision and rounded once to
/// float. A grey's luminance is its own value, for every float.
float luminance(const RGBColor& linear) noexcept;

} // namespace rgbcolor

#endif
