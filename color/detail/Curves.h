// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_CURVES_H
#define RGBCOLOR_DETAIL_CURVES_H

// What the transfer curves share: their odd extension, their colour forms,
// and where sRGB's leave their linear segments, for the curves on floats and
// for the integer codes of every width. Internal to the library; not
// installed.
#include "../RGBColor.h"

#include <cmath>

namespace rgbcolor {
namespace detail {

/// The largest floats at or below 0.0031308 and 0.04045: 0x3B4D2E1B and
/// 0x3D25AEE6. Literals, so that they hold during another file's static
/// initialisation too.
constexpr float srgbEncodeLinearEnd = 0x1.9A5C36p-9f;
constexpr float srgbDecodeLinearEnd = 0x1.4B5DCCp-5f;

/// A curve given on positive finite floats, extended to every float: a
/// negative input gives the negated result of its magnitude, zeros and
/// infinities are their own images, and NaN gives NaN.
template <float (*magnitude)(float)>
float oddExtension(float x) noexcept
{
    if (std::isnan(x) || x == 0.0f || std::isinf(x))
        return x;
    return std::signbit(x) ? -magnitude(-x) : magnitude(x);
}

/// `curve` of each component of `c`.
template <float (*curve)(float)>
RGBColor componentwise(const RGBColor& c) noexcept
{
    return RGBColor(curve(c.r), curve(c.g), curve(c.b));
}

} // namespace detail
} // namespace rgbcolor

#endif
