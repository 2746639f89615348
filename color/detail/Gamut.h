// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_GAMUT_H
#define RGBCOLOR_DETAIL_GAMUT_H

// Gamut mapping from perceptual coordinates, for colours given in them, as
// CSS text gives them, whose linear light floats cannot hold closely
// enough. Internal to the library; not installed.
#include "../Perceptual.h"

namespace rgbcolor {
namespace detail {

/// toGamut() of a colour whose OkLCh is `origin` and whose linear light of
/// `to` is `converted`, with the same steps from there: for a colour given
/// in OkLCh or Oklab, whose chroma may be far beyond what its linear light
/// in floats keeps its lightness and hue through. `to` is not an XYZ space.
RGBColor toGamutFrom(const OkLCh& origin, const RGBColor& converted, Primaries to) noexcept;

/// The Oklab of a CIELAB colour (D50), in double steps rounded once to
/// float at the end, as CSS's own conversion takes it: within a few units
/// of 2^-53 of the largest term at each step, and the same on every
/// processor, for a chroma whose linear light no float holds.
Oklab oklabInDouble(const Lab& lab) noexcept;

} // namespace detail
} // namespace rgbcolor

#endif
