// SPDX-License-Identifier: MIT
#include "Transfer.h"

#include "detail/Exact.h"

#include <cmath>

namespace {

using rgbcolor::detail::Exact;
using rgbcolor::detail::nearest;

// -1, 0 or 1 as x^(5/12) is below, at or above m: as x^5 is to m^12.
int compareEncoded(float x, double m) noexcept
{
    return compare(Exact(static_cast<double>(x)).power(5), Exact(m).power(12));
}

// -1, 0 or 1 as v^(12/5) is below, at or above m: as v^12 is to m^5.
int compareDecoded(float v, double m) noexcept
{
    return compare(Exact(static_cast<double>(v)).power(12), Exact(m).power(5));
}

// x^(5/12) for x > 0, finite. The double estimate's error: 5/12 rounded to
// double is off by at most 2^-55 of itself, which moves the result by at
// most |ln x| 5/12 2^-55 <= 2^-49.2 of itself (|ln x| <= 104 for floats),
// and pow's last bit adds 2^-52: within nearest()'s 2^-45.
float encodeMagnitude(float x) noexcept
{
    const double y = std::pow(static_cast<double>(x), 5.0 / 12.0);
    return nearest(y, [x](double m) { return compareEncoded(x, m); });
}

// v^(12/5) for v > 0, finite. 2.4 rounded to double is off by at most
// 2^-51.7 in all, which moves the result by |ln v| times that; where the
// result is a float other than 0 and below infinity, v lies in (2^-62.5,
// 2^53.4), so |ln v| < 43.4 and the error stays below 2^-46.2, pow's last
// bit included. Below that range every estimate rounds to 0, above it to
// infinity, as the real value does.
float decodeMagnitude(float v) noexcept
{
    const double y = std::pow(static_cast<double>(v), 2.4);
    return nearest(y, [v](double m) { return compareDecoded(v, m); });
}

// The curves are odd; zeros and infinities are their own images.
template <float (*magnitude)(float)>
float oddExtension(float x) noexcept
{
    if (std::isnan(x) || x == 0.0f || std::isinf(x))
        return x;
    return std::signbit(x) ? -magnitude(-x) : magnitude(x);
}

} // namespace

float rgbcolor::encodeBT1886(float linear) noexcept
{
    return oddExtension<encodeMagnitude>(linear);
}

float rgbcolor::decodeBT1886(float encoded) noexcept
{
    return oddExtension<decodeMagnitude>(encoded);
}

RGBColor rgbcolor::encodeBT1886(const RGBColor& linear) noexcept
{
    return RGBColor(encodeBT1886(linear.r), encodeBT1886(linear.g), encodeBT1886(linear.b));
}

RGBColor rgbcolor::decodeBT1886(const RGBColor& encoded) noexcept
{
    return RGBColor(decodeBT1886(encoded.r), decodeBT1886(encoded.g), decodeBT1886(encoded.b));
}
