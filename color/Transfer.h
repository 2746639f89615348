// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_TRANSFER_H
#define RGBCOLOR_TRANSFER_H

#include "RGBColor.h"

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

} // namespace rgbcolor

#endif
