// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_DECIMAL_H
#define RGBCOLOR_DETAIL_DECIMAL_H

// Decimal text to float, exactly, for the library's readers beside
// from_chars. Internal to the library; not installed.
namespace rgbcolor {
namespace detail {

/// The float nearest to the decimal number in [`first`, `last`), digits
/// with an optional '.' and fraction and an optional exponent, no sign,
/// ties to even, in any flush-to-zero mode: as std::from_chars reads a
/// float, however many digits there are. False where the number lies
/// beyond the float range: it would round to infinity, or a value other
/// than 0 to 0; `out` is then unspecified.
bool decimalToFloat(const char* first, const char* last, float& out) noexcept;

} // namespace detail
} // namespace rgbcolor

#endif
