// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_PERCEPTUALTABLE_H
#define RGBCOLOR_DETAIL_PERCEPTUALTABLE_H

// The linear maps of Oklab and CIELAB as Perceptual.inc holds them, exact
// and rounded to double, for the library and for the test that checks them.
// Internal to the library; not installed.
#include "../RGBColor.h"

namespace rgbcolor {
namespace detail {
namespace perceptual {

/// An integer of up to 336 bits as seven doubles of at most 48 bits each,
/// whose sum is exact: part k holds bits 48k to 48k + 47, all with one sign.
struct Integer {
    /// The parts, lowest first.
    double part[7];
};

/// A linear map of three values to three: row i's coefficients are
/// numerator[i][j] / denominator[i] exactly, and weight[i][j] rounded to
/// double.
struct Map {
    /// The coefficients rounded to double.
    double weight[3][3];
    /// The coefficients' numerators.
    Integer numerator[3][3];
    /// Each row's denominator.
    Integer denominator[3];
};

/// A linear colour to the three values a space takes cube roots of: the map,
/// and its first row less its second and its second less its third, rounded
/// to double, whose cube roots' differences give a and b near grey.
struct Inputs {
    /// The map.
    Map map;
    /// The rows' differences rounded to double.
    // cppcheck-suppress unusedStructMember
    double difference[2][3];
};

#include "Perceptual.inc"

} // namespace perceptual
} // namespace detail
} // namespace rgbcolor

#endif
