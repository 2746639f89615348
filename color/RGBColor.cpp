#include "RGBColor.h"

#include <cfloat>
#include <cmath>
#include <ostream>

// Double arithmetic on the x87 unit, which evaluates it in extended precision.
#if defined(__GNUC__) && defined(__i386__) && FLT_EVAL_METHOD == 2
#define RGBCOLOR_X87 1
#else
#define RGBCOLOR_X87 0
#endif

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
// every processor.
float RGBColor::average() const noexcept
{
#if RGBCOLOR_X87
    // x87 registers keep a double in extended precision, so the sum and the
    // quotient would be rounded once, to single, from the extended value. With
    // the precision control set to double every step rounds to double, as it
    // does elsewhere; a double's exponent range is no concern here, since a
    // sum of three floats cannot overflow it, nor their mean underflow it. The
    // components and the mean pass through the control word's asm statements,
    // so the arithmetic stays between them.
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    const unsigned short doublePrecision = static_cast<unsigned short>((control & ~0x300u) | 0x200u);
    float x = r;
    float y = g;
    float z = b;
    __asm__ volatile("fldcw %3" : "+m"(x), "+m"(y), "+m"(z) : "m"(doublePrecision));
    double mean = (static_cast<double>(x) + static_cast<double>(y) + static_cast<double>(z)) / 3.0;
    __asm__ volatile("fldcw %1" : "+m"(mean) : "m"(control));
    // A float returned in an x87 register may keep more bits than a float.
    const volatile float single = static_cast<float>(mean);
    return single;
#else
    const double sum = static_cast<double>(r) + static_cast<double>(g) + static_cast<double>(b);
    return static_cast<float>(sum / 3.0);
#endif
}

std::ostream& operator<<(std::ostream& os, const RGBColor& c)
{
    os << "(" << c.r << "," << c.g << "," << c.b << ")" << std::endl;
    return os;
}
