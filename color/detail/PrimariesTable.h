// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_PRIMARIESTABLE_H
#define RGBCOLOR_DETAIL_PRIMARIESTABLE_H

// The conversions' matrices as Primaries.inc holds them, exact and rounded to
// double, for the library and for the test that checks them. Internal to the
// library; not installed.
namespace rgbcolor {
namespace detail {
namespace primaries {

/// An integer of up to 192 bits as four doubles of at most 48 bits each,
/// whose sum is exact: part k holds bits 48k to 48k + 47, all with one sign.
struct Integer {
    /// The parts, lowest first.
    double part[4];
};

/// One row of a conversion: the coefficients as rationals numerator[j] /
/// denominator, with a denominator common to the row, and each rounded to
/// double.
struct Row {
    /// The coefficients rounded to double.
    double weight[3];
    /// The coefficients' numerators.
    Integer numerator[3];
    /// The row's denominator.
    Integer denominator;
};

/// A conversion's three rows.
struct Matrix {
    /// The rows, red's first.
    // cppcheck-suppress unusedStructMember
    Row row[3];
};

// matrices[from][to], the diagonal, a space to itself, unused.
#include "Primaries.inc"

} // namespace primaries
} // namespace detail
} // namespace rgbcolor

#endif
