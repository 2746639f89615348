// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_TESTS_COLOR_TESTING_H
#define RGBCOLOR_TESTS_COLOR_TESTING_H

// Helpers shared by the colour type's test files.
#include <rgbcolor/RGBColor.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

/// The float whose bit pattern is `u`.
inline float fromBits(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

/// The bit pattern of `f`.
inline std::uint32_t bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

/// A float of any finite bit pattern, every exponent alike, from `random`,
/// a generator of 32-bit words.
template <class Random>
float anyFinite(Random& random)
{
    for (;;) {
        const float f = fromBits(static_cast<std::uint32_t>(random()));
        if (std::isfinite(f))
            return f;
    }
}

/// The nearest singles to 0.7, 1.2 and 1.44.
inline const float near07 = fromBits(0x3F333333u);
inline const float near12 = fromBits(0x3F99999Au);
inline const float near144 = fromBits(0x3FB851ECu);

/// `c` in its text form, as a default-formatted stream writes it.
inline std::string text(const RGBColor& c)
{
    std::ostringstream os;
    os << c;
    return os.str();
}

#endif
