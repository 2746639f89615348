// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_ROWS_H
#define RGBCOLOR_DETAIL_ROWS_H

// Row functions on colours held as floats, three to a colour, for the
// library's other rows, which keep their colours in plain float buffers, and
// rows of one-value conversions. Internal to the library; not installed.
#include "../Transfer.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace rgbcolor {
namespace detail {

/// toCodes() of the `count` colours whose components are at `components`.
void toCodes(const float* components, std::size_t count, std::uint16_t* codes, CodeFormat format) noexcept;

/// The floats of a row of colours or coordinates, three a colour in a row:
/// RGBColor holds exactly its three (RGBColor.h asserts it), and so do the
/// coordinates' structs.
template <class T>
const float* componentsOf(const T* c) noexcept
{
    static_assert(sizeof(T) == 3 * sizeof(float) && std::is_standard_layout<T>::value, "three floats");
    return reinterpret_cast<const float*>(c);
}

template <class T>
float* componentsOf(T* c) noexcept
{
    static_assert(sizeof(T) == 3 * sizeof(float) && std::is_standard_layout<T>::value, "three floats");
    return reinterpret_cast<float*>(c);
}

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
