// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_ROWS_H
#define RGBCOLOR_DETAIL_ROWS_H

// Row functions on colours held as floats, three to a colour, for the
// library's other rows, which keep their colours in plain float buffers.
// Internal to the library; not installed.
#include "../Transfer.h"

#include <cstddef>
#include <cstdint>

namespace rgbcolor {
namespace detail {

/// toCodes() of the `count` colours whose components are at `components`.
void toCodes(const float* components, std::size_t count, std::uint16_t* codes, CodeFormat format) noexcept;

} // namespace detail
} // namespace rgbcolor

#endif
