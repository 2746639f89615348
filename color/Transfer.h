// SPDX-License-Identifier: MIT
/// \file
/// The transfer curves of video and HDR (PQ, HLG, BT.1886, Adobe RGB,
/// ProPhoto), and integer codes of 8 to 16 bits in any of them. Link
/// `rgbcolor::color`; C++11.
#ifndef RGBCOLOR_TRANSFER_H
#define RGBCOLOR_TRANSFER_H

#include "RGBColor.h"

#include <cstddef>
#include <cstdint>

/// Transfer curves of video and HDR beside sRGB's. Each result is the float
/// nearest to the real value of the curve, ties to even, for every float
/// input, and the same on every processor. A negative input gives the
/// negated result of its magnitude (so -0 stays -0), infinities keep their
/// sign and NaN gives NaN. "Nearest" assumes the floating-point environment's
/// default rounding, to nearest.
namespace rgbcolor {

// BT.1886, the display curve of SDR video on Rec. 709 and Rec. 2020
// screens, with white 1 and black 0: encoded = linear^(1/2.4), and back.
// The curve goes on above 1.

/// The BT.1886-encoded value of a linear intensity, `linear`^(1/2.4).
float encodeBT1886(float linear) noexcept;
/// The linear intensity of a BT.1886-encoded value, `encoded`^2.4: +inf from
/// about 1.13e16 (2^(128/2.4)) on, and 0 below about 1.5e-19.
float decodeBT1886(float encoded) noexcept;
/// `linear` encoded component by component.
RGBColor encodeBT1886(const RGBColor& linear) noexcept;
/// `encoded` decoded component by component.
RGBColor decodeBT1886(const RGBColor& encoded) noexcept;
/// Writes `count` floats to `encoded`, each the encodeBT1886 of its float in
/// `linear`, bit for bit, as SRGB.h's rows of encodeSRGB do.
void encodeBT1886(const float* linear, std::size_t count, float* encoded) noexcept;
/// Writes `count` floats to `linear`, each the decodeBT1886 of its float in
/// `encoded`, bit for bit.
void decodeBT1886(const float* encoded, std::size_t count, float* linear) noexcept;

// Adobe RGB (1998), as CSS Color 4's a98-rgb has it: encoded =
// linear^(256/563), and back with 563/256, a power of about 2.2.

/// The Adobe RGB (1998)-encoded value of a linear intensity,
/// `linear`^(256/563).
float encodeA98(float linear) noexcept;
/// The linear intensity of an Adobe RGB (1998)-encoded value,
/// `encoded`^(563/256): +inf from about 3.4e17 (2^(128 256/563)) on, and 0
/// below about 2.5e-21.
float decodeA98(float encoded) noexcept;
/// `linear` encoded component by component.
RGBColor encodeA98(const RGBColor& linear) noexcept;
/// `encoded` decoded component by component.
RGBColor decodeA98(const RGBColor& encoded) noexcept;
/// Writes `count` floats to `encoded`, each the encodeA98 of its float in
/// `linear`, bit for bit, as SRGB.h's rows of encodeSRGB do.
void encodeA98(const float* linear, std::size_t count, float* encoded) noexcept;
/// Writes `count` floats to `linear`, each the decodeA98 of its float in
/// `encoded`, bit for bit.
void decodeA98(const float* encoded, std::size_t count, float* linear) noexcept;

// ProPhoto RGB (ROMM RGB), as CSS Color 4's prophoto-rgb has it: encoded =
// 16 linear below 1/512, and linear^(1/1.8) from there; back, encoded / 16
// up to 16/512 = 1/32, and encoded^1.8 above. The two pieces meet exactly.

/// The ProPhoto-encoded value of a linear intensity.
float encodeProPhoto(float linear) noexcept;
/// The linear intensity of a ProPhoto-encoded value: +inf from about 2.6e21
/// (2^(128 / 1.8)) on.
float decodeProPhoto(float encoded) noexcept;
/// `linear` encoded component by component.
RGBColor encodeProPhoto(const RGBColor& linear) noexcept;
/// `encoded` decoded component by component.
RGBColor decodeProPhoto(const RGBColor& encoded) noexcept;
/// Writes `count` floats to `encoded`, each the encodeProPhoto of its float in
/// `linear`, bit for bit, as SRGB.h's rows of encodeSRGB do.
void encodeProPhoto(const float* linear, std::size_t count, float* encoded) noexcept;
/// Writes `count` floats to `linear`, each the decodeProPhoto of its float in
/// `encoded`, bit for bit.
void decodeProPhoto(const float* encoded, std::size_t count, float* linear) noexcept;

// SMPTE ST 2084 (PQ), the curve of HDR10, on light normalised so that 1 is
// 10,000 cd/m^2: encoded = ((c1 + c2 t) / (1 + c3 t))^m2 for t =
// linear^m1, with m1 = 2610/16384, m2 = 2523/32, c1 = 3424/4096, c2 =
// 2413/128 and c3 = 2392/128.

/// The PQ-encoded value of a linear light, ST 2084's inverse EOTF. It
/// follows the formula at 0, so encodePQ(0) is c1^m2, about 7.31e-7 (not
/// 0), and -0 gives its negation; +inf gives the curve's limit (c2 /
/// c3)^m2, 1.99206 to the float.
float encodePQ(float linear) noexcept;
/// The linear light of a PQ-encoded value, ST 2084's EOTF: 0 up to c1^m2,
/// where the formula's numerator reaches 0, and +inf at and beyond the pole
/// (c2 / c3)^m2, about 1.99206, where its denominator does; values just
/// below the pole overflow to +inf too.
float decodePQ(float encoded) noexcept;
/// `linear` encoded component by component.
RGBColor encodePQ(const RGBColor& linear) noexcept;
/// `encoded` decoded component by component.
RGBColor decodePQ(const RGBColor& encoded) noexcept;
/// Writes `count` floats to `encoded`, each the encodePQ of its float in
/// `linear`, bit for bit, as SRGB.h's rows of encodeSRGB do.
void encodePQ(const float* linear, std::size_t count, float* encoded) noexcept;
/// Writes `count` floats to `linear`, each the decodePQ of its float in
/// `encoded`, bit for bit.
void decodePQ(const float* encoded, std::size_t count, float* linear) noexcept;

// BT.2100's hybrid log-gamma (HLG) OETF, with its decimal constants a =
// 0.17883277, b = 0.28466892 and c = 0.55991073: encoded = sqrt(3 linear)
// up to linear = 1/12, and a ln(12 linear - b) + c above, where the curve
// goes on beyond 1 (to 16.9 at the largest float).

/// The HLG-encoded value of a linear scene light.
float encodeHLG(float linear) noexcept;
/// The linear scene light of an HLG-encoded value: encoded^2 / 3 up to 1/2,
/// and (e^((encoded - c) / a) + b) / 12 above.
float decodeHLG(float encoded) noexcept;
/// `linear` encoded component by component.
RGBColor encodeHLG(const RGBColor& linear) noexcept;
/// `encoded` decoded component by component.
RGBColor decodeHLG(const RGBColor& encoded) noexcept;
/// Writes `count` floats to `encoded`, each the encodeHLG of its float in
/// `linear`, bit for bit, as SRGB.h's rows of encodeSRGB do.
void encodeHLG(const float* linear, std::size_t count, float* encoded) noexcept;
/// Writes `count` floats to `linear`, each the decodeHLG of its float in
/// `encoded`, bit for bit.
void decodeHLG(const float* encoded, std::size_t count, float* linear) noexcept;

// Integer codes of a curve, 8 to 16 bits, in full range or in BT.2100's
// narrow ("video") range. With n bits, a code is S e + O for the curve's
// value e: S = 2^n - 1 and O = 0 in full range, S = 219 2^(n - 8) and
// O = 16 2^(n - 8) in narrow range, whose black is O and white S + O.

/// The curves that codes follow: sRGB's, BT.1886's, PQ, HLG, Adobe RGB
/// (1998)'s and ProPhoto's, as the functions above have them.
enum class Transfer { sRGB, BT1886, PQ, HLG, A98, ProPhoto };
/// Full range, or the narrow range of video.
enum class Range { full, narrow };
/// A code format: the curve, the number of bits, 8 to 16, and the range.
struct CodeFormat {
    /// The curve.
    Transfer transfer;
    /// The number of bits of a code, 8 to 16.
    int bits;
    /// The range.
    Range range;
};

/// The code of a linear intensity: S e + O rounded to the nearest integer
/// in real arithmetic, an exact half up, where e is the curve at `linear`
/// for `linear` in [0, 1], 0 at and below 0 and for NaN, and 1 at and above
/// 1 (+inf included). So {Transfer::sRGB, 8, Range::full} gives toSRGB8's
/// codes. A format that is not one, with bits outside 8 to 16 or a curve
/// or range that the enumerations do not name, gives 0.
std::uint16_t toCode(float linear, CodeFormat format) noexcept;
/// The float nearest to the curve's inverse at (`code` - O) / S: every code
/// of the nominal range, O to S + O, gives a value in [0, 1], and
/// toCode(fromCode(k)) == k for each; codes below O give the negated
/// inverse of their distance from O, and codes above S + O values above 1.
/// A format that is not one, as for toCode, gives NaN.
float fromCode(std::uint16_t code, CodeFormat format) noexcept;
/// Writes 3 `count` codes, red, green and blue of each colour in turn, each
/// the toCode of its component. A format's first row of one colour or more
/// makes its tables, measured at 0.4 ms for 8-bit sRGB and, at 16 bits,
/// about 60 ms for PQ and 17 ms for HLG. The colours and the codes must not overlap.
void toCodes(const RGBColor* colors, std::size_t count, std::uint16_t* codes, CodeFormat format) noexcept;
/// Reads 3 `count` codes into `count` colours, each component the fromCode
/// of its code, with the tables of toCodes. The codes and the colours must
/// not overlap.
void fromCodes(const std::uint16_t* codes, std::size_t count, RGBColor* colors, CodeFormat format) noexcept;

} // namespace rgbcolor

#endif
