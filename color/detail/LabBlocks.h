// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_LABBLOCKS_H
#define RGBCOLOR_DETAIL_LABBLOCKS_H

// What Lab.cpp and the AVX2 blocks of its rows (LabAVX2.cpp) share:
// CIELAB's constants, the block size, and the blocks' entry points.
// Internal to the library; not installed.
#include "PerceptualTable.h"
#include "Precision.h"
#include "Simd.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace rgbcolor {
namespace detail {
namespace lab {

// CIELAB's constants: ε = 216/24389, κ = 24389/27, and f's linear branch
// (κ t + 16) / 116 as t κ/116 + 4/29.
constexpr double epsilon = 216.0 / 24389.0;
constexpr double kappa = 24389.0 / 27.0;
constexpr double kappaOver116 = 24389.0 / 3132.0;
constexpr double fourOver29 = 4.0 / 29.0;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

/// The colours of a block of a row.
constexpr std::size_t blockSize = 8;

#if RGBCOLOR_AVX2 && !RGBCOLOR_X87
/// A double in each of four lanes, as the blocks read a row's constants:
/// one load each, which arithmetic takes as its operand.
struct alignas(32) Four {
    double x[4];
};

/// A row's constants for the forward blocks: the map and the differences
/// of its rows, and the factors of M in their bounds, each sum of
/// magnitudes times 2^-50, and twice 4/3 of it and a little over, for a
/// root's doubled bound.
struct ForwardConstants {
    Four map[3][3];
    Four bound[3];
    Four rootBound[3];
    Four difference[2][3];
    Four differenceBound[2];
};

/// A row's constants for the inverse blocks: the map back, and the
/// factors of the values' bounds, or for CIELAB of their magnitudes, in the
/// results' doubled bounds: twice the coefficients' magnitudes, for CIELAB
/// times 1.5 * 2^-49.
struct InverseConstants {
    Four map[3][3];
    Four bound[3][3];
};

/// The forward blocks' constants of a space's inputs.
ForwardConstants forwardConstantsOf(const perceptual::Inputs& in) noexcept;
/// The inverse blocks' constants of a map back; `lab` for CIELAB's.
InverseConstants inverseConstantsOf(const perceptual::Map& map, bool lab) noexcept;

/// A block of eight linear colours at `src` to Oklab, or to CIELAB where
/// `lab`, into `dst`: done[k] 1 for each colour whose floats it settles,
/// which are the nearest to the exact values, 0 for those the one-colour
/// way must take. `white` where the colour's (1, 1, 1) is the space's
/// white, `flushing` where subnormals are read as zero.
void forwardBlockAVX2(bool lab, const ForwardConstants& k, bool white, bool flushing, const float* src,
                      float* dst, std::uint64_t* done) noexcept;
/// A block of eight coordinates of Oklab, or of CIELAB where `lab`, back to
/// linear colours, as forwardBlockAVX2() settles them.
void inverseBlockAVX2(bool lab, const InverseConstants& k, bool flushing, const float* src, float* dst,
                      std::uint64_t* done) noexcept;
#endif

} // namespace lab
} // namespace detail
} // namespace rgbcolor

#endif
