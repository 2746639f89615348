// SPDX-License-Identifier: MIT
#include <rgbcolor/RGBColor.h>
#include <rgbcolor/SRGB.h>

#include <iostream>

// Only RGBColor.h is on the include path under its bare name, and no internal
// header at all.
#if __has_include(                                                                                           \
    <SRGB.h>) || __has_include(<Transfer.h>) || __has_include(<Primaries.h>) || __has_include(<charconv.h>) || __has_include(<format.h>) || \
    __has_include(<fmt.h>) || __has_include(<Exact.h>) || __has_include(<Precision.h>) ||     \
    __has_include(<detail/Exact.h>) || __has_include(<rgbcolor/detail/Exact.h>) ||            \
    __has_include(<rgbcolor/Exact.h>) || __has_include(<rgbcolor/detail/SRGBTables.inc>)
#error "a header other than RGBColor.h, or an internal header, is on the include path"
#endif

// A small program built against the installed headers checks the library from outside: main prints
// a colour added up in another source file, compares it and two 8-bit sRGB conversions with known
// values, and returns 0 only if all agree.
RGBColor consumerSum();

int main()
{
    const RGBColor sum = consumerSum();
    std::cout << "consumer: " << sum;
    // Linear 0.5 encodes to about 0.7354, and 0.7354 * 255 = 187.5, which rounds to code 188.
    const bool pixels = rgbcolor::toSRGB8(0.5f) == 188 && rgbcolor::fromSRGB8(255) == 1.0f;
    return sum == RGBColor(1.5f, 1.0f, 1.2f) && pixels ? 0 : 1;
}
