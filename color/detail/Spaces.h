// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_SPACES_H
#define RGBCOLOR_DETAIL_SPACES_H

// What the conversions ask of a Primaries value. Internal to the library;
// not installed.
#include "../Primaries.h"

#include <cstddef>

namespace rgbcolor {
namespace detail {

/// The number of spaces that Primaries names.
constexpr std::size_t primariesCount = 8;

/// Whether `p` names one of the spaces.
inline bool isNamed(Primaries p) noexcept
{
    return static_cast<unsigned>(p) < primariesCount;
}

/// Whether `p` is one of the XYZ spaces, which have no gamut and whose (1,
/// 1, 1) is not white.
inline bool isXYZ(Primaries p) noexcept
{
    return p == Primaries::xyz || p == Primaries::xyzD50;
}

} // namespace detail
} // namespace rgbcolor

#endif
