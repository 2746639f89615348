// SPDX-License-Identifier: MIT
/// \file
/// The linear RGB spaces and XYZ, conversions between them, and HDR10's
/// 10-bit words. Link `rgbcolor::color`; C++11.
#ifndef RGBCOLOR_PRIMARIES_H
#define RGBCOLOR_PRIMARIES_H

#include "RGBColor.h"

#include <cstddef>
#include <cstdint>

/// The RGB spaces a renderer targets, and HDR10's pixels. Linear light is
/// converted between them by 3x3 matrices that are exact rationals, derived
/// from each standard's chromaticities; each result is the float nearest to
/// the exact combination, ties to even, and the same on every processor.
/// "Nearest" assumes the floating-point environment's default rounding.
namespace rgbcolor {

/// The primaries, and white, of a linear RGB space: Rec. 709 (and sRGB),
/// Display P3, Rec. 2020, ACEScg (ACES AP1), CIE XYZ, Adobe RGB (1998),
/// ProPhoto RGB (ROMM RGB) and CIE XYZ with the D50 white. ACEScg's white is
/// ACES's; ProPhoto's and XYZ D50's are CSS Color 4's D50, chromaticity
/// (0.3457, 0.3585); the others' is D65. Between two whites, the Bradford
/// adaptation applies, as colour management systems and CSS do.
enum class Primaries { rec709, displayP3, rec2020, acesCG, xyz, a98, proPhoto, xyzD50 };

/// `color` in linear light of primaries `from`, in those of `to`: each
/// component the float nearest to the exact combination of the input's
/// components, ties to even. A colour converted to its own primaries comes
/// back unchanged, NaNs included. An exact zero is +0, except where every
/// term is zero, where the signs of zero combine as in float arithmetic.
/// A component takes no part where its coefficient is 0 (Rec. 709 and
/// Display P3 share their blue), so (0, 0, inf) between those two gives (0,
/// 0, inf), not NaN; elsewhere an infinity gives an infinity of the sign of
/// its term, NaN where terms of both signs are infinite, and a NaN gives NaN.
/// A `from` or `to` that names none of the spaces gives three NaNs.
RGBColor convert(const RGBColor& color, Primaries from, Primaries to) noexcept;
/// Converts `count` colours, as the one-colour form does. `out` may be `in`;
/// rows that overlap otherwise give unspecified colours.
void convert(const RGBColor* in, std::size_t count, RGBColor* out, Primaries from, Primaries to) noexcept;

/// Writes `count` HDR10 pixels: each colour converted from `from` to Rec.
/// 2020, scaled so that 1 is `whiteNits` cd/m^2 (203 is BT.2408's reference
/// white) and PQ-encoded to 10-bit full-range codes, packed red in bits 0-9,
/// green in 10-19, blue in 20-29 and 3 in bits 30-31: the layout of
/// DXGI_FORMAT_R10G10B10A2_UNORM and VK_FORMAT_A2B10G10R10_UNORM_PACK32. Each
/// code is exactly toCode({PQ, 10, full}) of the float nearest to the
/// converted component times `whiteNits` / 10000, for any float white: so a
/// white of 0, below 0 or NaN gives code 0 throughout, and +inf gives 1023
/// for positive components and 0 for the others. A `from` that names none
/// of the spaces gives codes 0, words 0xC0000000. On x86-64 with AVX2, a row
/// of 2^16 colours or more makes its white's code steps on first use, for
/// a white from 1 to 10,000 cd/m^2 (about 1.5 ms and 200 KB at 203), and
/// rows of 8 or more use them; the steps of the four whites last used are
/// kept. The colours and the pixels must not overlap.
void toHDR10(const RGBColor* linear, std::size_t count, std::uint32_t* pixels,
             Primaries from = Primaries::rec709, float whiteNits = 203.0f) noexcept;
/// Reads `count` HDR10 pixels into linear colours of primaries `to`, the
/// inverse of toHDR10: each code of bits 0-9, 10-19 and 20-29 (bits 30-31
/// are ignored) decoded by fromCode({PQ, 10, full}), the float nearest to
/// that value times 10000 / `whiteNits`, and the colour converted from
/// Rec. 2020 to `to`, exactly that composition. A white that is not a
/// positive finite number, or a `to` that names none of the spaces, gives
/// NaNs. The pixels and the colours must not overlap.
void fromHDR10(const std::uint32_t* pixels, std::size_t count, RGBColor* linear,
               Primaries to = Primaries::rec709, float whiteNits = 203.0f) noexcept;

} // namespace rgbcolor

#endif
