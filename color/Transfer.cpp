// SPDX-License-Identifier: MIT
#include "Transfer.h"

#include "detail/Curves.h"
#include "detail/Exact.h"
#include "detail/Precision.h"

#include <cmath>
#include <cstdint>
#include <limits>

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

using rgbcolor::CodeFormat;
using rgbcolor::Range;
using rgbcolor::Transfer;

// A code format's scale S and offset O: a code is S e + O.
struct Scale {
    std::uint32_t s;
    std::uint32_t o;
};

bool scaleOf(CodeFormat format, Scale& out) noexcept
{
    if (format.bits < 8 || format.bits > 16)
        return false;
    const int wide = format.bits - 8;
    out = format.range == Range::full ? Scale{(1u << format.bits) - 1, 0} : Scale{219u << wide, 16u << wide};
    return true;
}

// The curve at x in (0, 1), in double within 2^-46 of itself: for sRGB as in
// SRGB.cpp, for BT.1886 as encodeMagnitude above.
double encodedEstimate(Transfer transfer, float x) noexcept
{
    const auto d = static_cast<double>(x);
    if (transfer == Transfer::BT1886)
        return std::pow(d, 5.0 / 12.0);
    if (x <= rgbcolor::detail::srgbEncodeLinearEnd)
        return d * 12.92;
    return (1055.0 * std::pow(d, 5.0 / 12.0) - 55.0) / 1000.0;
}

// Whether the curve at x reaches h / 2S exactly, for h = 2m + 1, a half
// code: for sRGB's linear segment as 1292 x 2S >= 100 h, whose product has
// at most 52 bits and is exact in double; for its power segment as
// 1055^12 x^5 (2S)^12 >= (1000 h + 110 S)^12; for BT.1886 as
// x^5 (2S)^12 >= h^12.
bool reachesHalf(Transfer transfer, float x, std::uint32_t m, std::uint32_t s) noexcept
{
    const double h = 2.0 * m + 1.0;
    const double twoS = 2.0 * s;
    const auto d = static_cast<double>(x);
    if (transfer == Transfer::BT1886)
        return compare(Exact(d).power(5) * Exact(twoS).power(12), Exact(h).power(12)) >= 0;
    if (x <= rgbcolor::detail::srgbEncodeLinearEnd)
        return 1292.0 * d * twoS >= 100.0 * h;
    return compare(Exact(1055.0).power(12) * Exact(d).power(5) * Exact(twoS).power(12),
                   Exact(1000.0 * h + 110.0 * s).power(12)) >= 0;
}

// The float nearest to the curve's inverse at a / S, a > 0.
float decodedRatio(Transfer transfer, std::uint32_t a, std::uint32_t s) noexcept
{
    const double ad = a;
    const double sd = s;
    if (transfer == Transfer::BT1886) {
        // a / S rounds once; pow adds 2.4 times that and its last bit, and
        // 2.4's rounding moves it by 2^-51.7 |ln(a / S)| <= 2^-48: within
        // nearest()'s 2^-45.
        const double y = std::pow(ad / sd, 2.4);
        return nearest(y, [ad, sd](double m) {
            return compare(Exact(ad).power(12), Exact(sd).power(12) * Exact(m).power(5));
        });
    }
    // a / S <= 0.04045: 100 a / 1292 S, a quotient of integers below 2^23 and
    // 2^27, rounded once in double. It lies at a float's midpoint (25 bits),
    // where the double is exact, or at least 2^-52 of itself from one, beyond
    // the double's rounding: the float nearest to the double is the nearest.
    if (100000.0 * ad <= 4045.0 * sd)
        return rgbcolor::detail::single(static_cast<float>(100.0 * ad / (1292.0 * sd)));
    // ((1000 a + 55 S) / 1055 S)^2.4, the base rounded once: as for sRGB's
    // floats, within 2^-46.6.
    const double top = 1000.0 * ad + 55.0 * sd;
    const double bottom = 1055.0 * sd;
    const double y = std::pow(top / bottom, 2.4);
    return nearest(y, [top, bottom](double m) {
        return compare(Exact(top).power(12), Exact(bottom).power(12) * Exact(m).power(5));
    });
}

} // namespace

float rgbcolor::encodeBT1886(float linear) noexcept
{
    return detail::oddExtension<encodeMagnitude>(linear);
}

float rgbcolor::decodeBT1886(float encoded) noexcept
{
    return detail::oddExtension<decodeMagnitude>(encoded);
}

RGBColor rgbcolor::encodeBT1886(const RGBColor& linear) noexcept
{
    return RGBColor(encodeBT1886(linear.r), encodeBT1886(linear.g), encodeBT1886(linear.b));
}

RGBColor rgbcolor::decodeBT1886(const RGBColor& encoded) noexcept
{
    return RGBColor(decodeBT1886(encoded.r), decodeBT1886(encoded.g), decodeBT1886(encoded.b));
}

// S e, estimated within 2^-45 of itself, settles the code unless it lies
// within that of a half code, m + 1/2; there the exact comparison decides,
// and a half rounds up.
std::uint16_t rgbcolor::toCode(float linear, CodeFormat format) noexcept
{
    Scale scale{};
    if (!scaleOf(format, scale))
        return 0;
    if (!(linear > 0.0f))
        return static_cast<std::uint16_t>(scale.o);
    if (linear >= 1.0f)
        return static_cast<std::uint16_t>(scale.s + scale.o);
    const double y = static_cast<double>(scale.s) * encodedEstimate(format.transfer, linear);
    const double m = std::floor(y);
    const double bound = y * 0x1p-44;
    const double fraction = y - m;
    auto code = static_cast<std::uint32_t>(m);
    if (fraction > 0.5 + bound ||
        (fraction >= 0.5 - bound && reachesHalf(format.transfer, linear, code, scale.s)))
        ++code;
    return static_cast<std::uint16_t>(code + scale.o);
}

float rgbcolor::fromCode(std::uint16_t code, CodeFormat format) noexcept
{
    Scale scale{};
    if (!scaleOf(format, scale))
        return std::numeric_limits<float>::quiet_NaN();
    if (code == scale.o)
        return 0.0f;
    if (code < scale.o)
        return -decodedRatio(format.transfer, scale.o - code, scale.s);
    return decodedRatio(format.transfer, code - scale.o, scale.s);
}

void rgbcolor::toCodes(const RGBColor* colors, std::size_t count, std::uint16_t* codes,
                       CodeFormat format) noexcept
{
    for (std::size_t i = 0; i < count; ++i) {
        codes[3 * i] = toCode(colors[i].r, format);
        codes[3 * i + 1] = toCode(colors[i].g, format);
        codes[3 * i + 2] = toCode(colors[i].b, format);
    }
}

void rgbcolor::fromCodes(const std::uint16_t* codes, std::size_t count, RGBColor* colors,
                         CodeFormat format) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        colors[i] = RGBColor(fromCode(codes[3 * i], format), fromCode(codes[3 * i + 1], format),
                             fromCode(codes[3 * i + 2], format));
}
