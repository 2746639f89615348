// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_ROWS_H
#define RGBCOLOR_DETAIL_ROWS_H

// Row functions on colours held as floats, three to a colour, for the
// library's other rows, which keep their colours in plain float buffers, and
// rows of one-value conversions. Internal to the library; not installed.
#include "../Transfer.h"

#include <cstddef>
#include <cstdint>

namespace rgbcolor {
namespace detail {

/// toCodes() of the `count` colours whose components are at `components`.
void toCodes(const float* components, std::size_t count, std::uint16_t* codes, CodeFormat format) noexcept;

/// A row of one-value conversions: out[i] = convert(in[i]).
template <class In, class Out>
void eachOf(const In* in, std::size_t count, Out* out, Out (*convert)(const In&) noexcept) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = convert(in[i]);
}

} // namespace detail
} // namespace rgbcolor

#endif
