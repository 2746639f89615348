// SPDX-License-Identifier: MIT
#include "RGBColor.h"

#include "detail/Precision.h"

#include <cmath>
#include <istream>
#include <ostream>

RGBColor::RGBColor() noexcept : r(0.0f), g(0.0f), b(0.0f) {}

RGBColor::RGBColor(float c) noexcept : r(c), g(c), b(c) {}

RGBColor::RGBColor(float _r, float _g, float _b) noexcept : r(_r), g(_g), b(_b) {}

RGBColor::RGBColor(const RGBColor& c) noexcept : r(c.r), g(c.g), b(c.b) {}

RGBColor::~RGBColor() noexcept = default;

RGBColor& RGBColor::operator=(const RGBColor& rhs) noexcept
{
    if (this == &rhs)
        return *this;
    r = rhs.r;
    g = rhs.g;
    b = rhs.b;
    return *this;
}

RGBColor& RGBColor::operator+=(const RGBColor& c) noexcept
{
    r += c.r;
    g += c.g;
    b += c.b;
    return *this;
}

RGBColor RGBColor::operator*(float s) const noexcept
{
    return RGBColor(r * s, g * s, b * s);
}

RGBColor& RGBColor::operator*=(float s) noexcept
{
    r *= s;
    g *= s;
    b *= s;
    return *this;
}

// A true division, not a multiplication by 1/s: the reciprocal would round
// first and could change the last bit of the result.
RGBColor RGBColor::operator/(float s) const noexcept
{
    return RGBColor(r / s, g / s, b / s);
}

RGBColor& RGBColor::operator/=(float s) noexcept
{
    r /= s;
    g /= s;
    b /= s;
    return *this;
}

RGBColor RGBColor::operator*(const RGBColor& c) const noexcept
{
    return RGBColor(r * c.r, g * c.g, b * c.b);
}

bool RGBColor::operator==(const RGBColor& c) const noexcept
{
    return r == c.r && g == c.g && b == c.b;
}

// Widening to double is exact; the double result is rounded to nearest once.
RGBColor RGBColor::powc(float p) const noexcept
{
    const double e = static_cast<double>(p);
    return RGBColor(static_cast<float>(std::pow(static_cast<double>(r), e)),
                    static_cast<float>(std::pow(static_cast<double>(g), e)),
                    static_cast<float>(std::pow(static_cast<double>(b), e)));
}

// A double sum, a double division, one rounding to single: the same steps on
// every processor. A sum of three floats cannot overflow a double.
float RGBColor::average() const noexcept
{
    return rgbcolor::detail::inDouble(r, g, b,
                                      [](double x, double y, double z) { return (x + y + z) / 3.0; });
}

std::ostream& operator<<(std::ostream& os, const RGBColor& c)
{
    os << "(" << c.r << "," << c.g << "," << c.b << ")" << std::endl;
    return os;
}

std::istream& operator>>(std::istream& is, RGBColor& c)
{
    char open = 0;
    char comma = 0;
    char comma2 = 0;
    char close = 0;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    if (is >> open && open == '(' && is >> r >> comma && comma == ',' && is >> g >> comma2 && comma2 == ',' &&
        is >> b >> close && close == ')')
        c = RGBColor(r, g, b);
    else
        is.setstate(std::ios_base::failbit);
    return is;
}

namespace {

// One component of lerp, each step rounded to float. Where a and b differ in
// sign, or one is zero, t b + (1 - t) a cannot cancel and gives each end
// exactly. Otherwise a + t (b - a) is exact at t = 0, t = 1 is settled apart,
// and no result is let past b on the way there, which keeps it monotone.
float lerpComponent(float a, float b, float t) noexcept
{
    using rgbcolor::detail::single;
    if ((a <= 0.0f && b >= 0.0f) || (a >= 0.0f && b <= 0.0f))
        return single(single(t * b) + single(single(1.0f - t) * a));
    if (t == 1.0f)
        return b;
    const float x = single(a + single(t * single(b - a)));
    // Written so that a NaN x is what comes out.
    if ((t > 1.0f) == (b > a))
        return x < b ? b : x;
    return b < x ? b : x;
}

} // namespace

RGBColor rgbcolor::lerp(const RGBColor& a, const RGBColor& b, float t) noexcept
{
    return RGBColor(lerpComponent(a.r, b.r, t), lerpComponent(a.g, b.g, t), lerpComponent(a.b, b.b, t));
}
