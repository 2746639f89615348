#include "RGBColor.h"

#include <cmath>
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

float RGBColor::average() const noexcept
{
    const double sum = static_cast<double>(r) + static_cast<double>(g) + static_cast<double>(b);
    return static_cast<float>(sum / 3.0);
}

std::ostream& operator<<(std::ostream& os, const RGBColor& c)
{
    os << "(" << c.r << "," << c.g << "," << c.b << ")" << std::endl;
    return os;
}
