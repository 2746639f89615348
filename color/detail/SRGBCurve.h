// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_SRGBCURVE_H
#define RGBCOLOR_DETAIL_SRGBCURVE_H

// Where the sRGB curves leave their linear segments, for the curves on floats
// and for the integer codes of every width. Internal to the library; not
// installed.
namespace rgbcolor {
namespace detail {

/// The largest floats at or below 0.0031308 and 0.04045: 0x3B4D2E1B and
/// 0x3D25AEE6. Literals, so that they hold during another file's static
/// initialisation too.
constexpr float srgbEncodeLinearEnd = 0x1.9A5C36p-9f;
constexpr float srgbDecodeLinearEnd = 0x1.4B5DCCp-5f;

} // namespace detail
} // namespace rgbcolor

#endif
