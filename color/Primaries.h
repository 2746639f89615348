// SPDX-License-Identifier: MIT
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
/// Display P3, Rec. 2020, ACEScg (ACES AP1) and CIE XYZ. All have the D65
/// white but ACEScg, whose white is ACES's; between the two, the Bradford
/// adaptation applies, as colour management systems do.
enum class Primaries { rec709, displayP3, rec2020, acesCG, xyz };

/// `color` in linear light of primaries `from`, in those of `to`: each
/// component the float nearest to the exact combination of the input's
/// components, ties to even. A colour converted to its own primaries comes
/// back unchanged, NaNs included. An exact zero is +0, except where every
/// term is zero, where the signs of zero combine as in float arithmetic.
/// A component takes no part where its coefficient is 0 (Rec. 709 and
/// Display P3 share their blue), so (0, 0, inf) between those two gives (0,
/// 0, inf), not NaN; elsewhere an infinity gives an infinity of the sign of
/// its term, NaN where terms of both signs are infinite, and a NaN gives NaN.
RGBColor convert(const RGBColor& color, Primaries from, Primaries to) noexcept;
/// Converts `count` colours, as the one-colour form does; `out` may be `in`.
void convert(const RGBColor* in, std::size_t count, RGBColor* out, Primaries from, Primaries to) noexcept;

/// Writes `count` HDR10 pixels: each colour converted from `from` to Rec.
/// 2020, scaled so that 1 is `whiteNits` cd/m^2 (203 is BT.2408's reference
/// white) and PQ-encoded to 10-bit full-range codes, packed red in bits 0-9,
/// green in 10-19, blue in 20-29 and 3 in bits 30-31: the layout of
/// DXGI_FORMAT_R10G10B10A2_UNORM and VK_FORMAT_A2B10G10R10_UNORM_PACK32. Each
/// code is exactly toCode({PQ, 10, full}) of the float nearest to the
/// converted component times `whiteNits` / 10000. On x86-64 with AVX2, a
/// row of 2^16 colours or more makes that white's code steps on first use
/// (about 1.5 ms and 200 KB at 203 cd/m^2, kept for up to four whites).
void toHDR10(const RGBColor* linear, std::size_t count, std::uint32_t* pixels,
             Primaries from = Primaries::rec709, float whiteNits = 203.0f) noexcept;

} // namespace rgbcolor

#endif
