// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_CSSMATH_H
#define RGBCOLOR_DETAIL_CSSMATH_H

// CSS's math functions on the values a CSS colour's components are read
// to: their types, as products and quotients make them, and what each
// function gives of its arguments, as Chromium evaluates it, inline in the
// parser of CSS.cpp, which reads the text. Internal to the library; not
// installed.
#include <cmath>
#include <limits>

namespace rgbcolor {
namespace detail {
namespace css {

// The type of a value: the powers of its angle (in degrees) and of its
// percentage, as products and quotients make them; a number has neither.
struct Type {
    int angle = 0;
    int percentage = 0;
};

inline bool operator==(Type a, Type b) noexcept
{
    return a.angle == b.angle && a.percentage == b.percentage;
}

inline bool operator!=(Type a, Type b) noexcept
{
    return !(a == b);
}

constexpr Type numberType{0, 0};
constexpr Type percentageType{0, 1};
constexpr Type angleType{1, 0};

// A component's value as read, in double, and where it was a number alone,
// the float its text gives directly; `literal` where it was a number,
// percentage or angle alone, not a math function.
struct Value {
    Type type = numberType;
    double value = 0.0;
    bool none = false;
    bool alone = false;
    bool literal = false;
    float single = 0.0f;

    Value() noexcept = default;
    /// A value left unset, for one that the parser writes whole before it
    /// reads it: colour functions' components, which zeroing cost a tenth of
    /// a parse.
    static Value unset() noexcept
    {
        return Value(Unset{});
    }

private:
    struct Unset {
    };
    explicit Value(Unset /* tag */) noexcept {}
};

// The math functions.
enum class Math {
    calc,
    min,
    max,
    clamp,
    round,
    mod,
    rem,
    sin,
    cos,
    tan,
    asin,
    acos,
    atan,
    atan2,
    pow,
    sqrt,
    hypot,
    log,
    exp,
    abs,
    sign
};

// round()'s strategies, in the order of their names.
enum class Rounding { nearest, up, down, toZero };

constexpr double degreesPerRadian = 180.0 / 3.14159265358979323846;
constexpr double notANumberD = std::numeric_limits<double>::quiet_NaN();
constexpr double infinityD = std::numeric_limits<double>::infinity();

// The smaller of a and b, NaN where either is.
inline double minimum(double a, double b) noexcept
{
    return std::isnan(a) || std::isnan(b) ? notANumberD : (b < a ? b : a);
}

inline double maximum(double a, double b) noexcept
{
    return std::isnan(a) || std::isnan(b) ? notANumberD : (b > a ? b : a);
}

// round(strategy, a, b): a multiple of |b|, the nearest one above on a tie.
inline double rounded(Rounding r, double a, double b) noexcept
{
    if (std::isnan(a) || std::isnan(b) || b == 0.0 || (std::isinf(a) && std::isinf(b)))
        return notANumberD;
    if (std::isinf(a))
        return a;
    const double zero = std::copysign(0.0, a);
    if (std::isinf(b)) {
        if (r == Rounding::up && a > 0.0)
            return infinityD;
        if (r == Rounding::down && a < 0.0)
            return -infinityD;
        return zero;
    }
    b = std::fabs(b);
    const double q = a / b;
    const double below = std::floor(q) * b;
    const double above = std::ceil(q) * b;
    switch (r) {
    case Rounding::up:
        return above;
    case Rounding::down:
        return below;
    case Rounding::toZero:
        return a < 0.0 ? above : below;
    default:
        return a - below < above - a ? below : above;
    }
}

// mod(a, b), of b's sign, and rem(a, b), of a's.
inline double modulo(double a, double b, bool remainder) noexcept
{
    if (std::isinf(b) && !remainder && a != 0.0 && (a < 0.0) != (b < 0.0))
        return notANumberD;
    double r = std::fmod(a, b);
    if (!remainder && r != 0.0 && (r < 0.0) != (b < 0.0))
        r += b;
    return remainder ? r : r + 0.0;
}

// sin(), cos() or tan() of an angle or a number of radians, worked in
// degrees: sin() and cos() from the nearest multiple of 90 degrees and the
// rest, so that they are exact at those multiples, and tan() exact at the
// multiples of 45 degrees, infinite at 90 and 270. A zero is +0.
inline double trigonometric(Math m, const Value& v) noexcept
{
    constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;
    const double degrees = v.type == angleType ? v.value : v.value * degreesPerRadian;
    if (m == Math::tan) {
        double turn = std::fmod(degrees, 360.0);
        if (turn < 0.0)
            turn += 360.0;
        if (turn == 0.0 || turn == 180.0)
            return 0.0;
        if (turn == 90.0 || turn == 270.0)
            return turn == 90.0 ? infinityD : -infinityD;
        if (turn == 45.0 || turn == 225.0 || turn == 135.0 || turn == 315.0)
            return turn == 45.0 || turn == 225.0 ? 1.0 : -1.0;
        return std::tan(v.type == angleType ? v.value * radiansPerDegree : v.value) + 0.0;
    }
    if (!std::isfinite(degrees))
        return notANumberD;
    const double quadrants = std::round(degrees / 90.0);
    const double rest = (degrees - 90.0 * quadrants) * radiansPerDegree;
    const double sine = std::sin(rest);
    const double cosine = std::cos(rest);
    double q = std::fmod(quadrants, 4.0);
    if (q < 0.0)
        q += 4.0;
    const int quadrant = static_cast<int>(q);
    const double sines[] = {sine, cosine, -sine, -cosine};
    const double cosines[] = {cosine, -sine, -cosine, sine};
    return (m == Math::sin ? sines[quadrant] : cosines[quadrant]) + 0.0;
}

// How many arguments a math function takes.
struct Arity {
    int fewest;
    int most;
};

// Each function's, in the order of Math; min(), max() and hypot() take any
// number.
inline Arity arityOf(Math m) noexcept
{
    constexpr int any = 1 << 30;
    static constexpr Arity arities[] = {
        {1, 1},   // calc
        {1, any}, // min
        {1, any}, // max
        {3, 3},   // clamp
        {1, 2},   // round
        {2, 2},   // mod
        {2, 2},   // rem
        {1, 1},   // sin
        {1, 1},   // cos
        {1, 1},   // tan
        {1, 1},   // asin
        {1, 1},   // acos
        {1, 1},   // atan
        {2, 2},   // atan2
        {2, 2},   // pow
        {1, 1},   // sqrt
        {1, any}, // hypot
        {1, 2},   // log
        {1, 1},   // exp
        {1, 1},   // abs
        {1, 1},   // sign
    };
    static_assert(sizeof arities / sizeof arities[0] == static_cast<int>(Math::sign) + 1,
                  "one for each function");
    return arities[static_cast<int>(m)];
}

// Takes argument `count`, v, of math function `m` into `args`: min(), max()
// and hypot() fold each into the first as it comes, of the first's type;
// false where the function takes no more, or the type differs.
inline bool fold(Math m, int count, const Value& v, Value (&args)[3]) noexcept
{
    if (count >= arityOf(m).most)
        return false;
    if (count == 0 || (m != Math::min && m != Math::max && m != Math::hypot)) {
        args[count] = v;
        return true;
    }
    if (v.type != args[0].type)
        return false;
    double& a = args[0].value;
    a = m == Math::min ? minimum(a, v.value)
                       : (m == Math::max ? maximum(a, v.value) : std::hypot(a, v.value));
    return true;
}

// The value of math function `m` of `count` arguments, which it checks for
// their types; `bounded` says which of clamp()'s are not `none`, and
// `rounding` is round()'s strategy. False where the arguments do not fit.
inline bool finish(Math m, int count, const Value (&args)[3], const bool (&bounded)[3], Rounding rounding,
                   Value& out) noexcept
{
    if (count < arityOf(m).fewest)
        return false;
    const Value& a = args[0];
    const Value& b = args[1];
    const bool numbers = a.type == numberType && (count < 2 || b.type == numberType);
    const bool same = count < 2 || a.type == b.type;
    out = a;
    out.alone = false;
    out.literal = false;
    switch (m) {
    case Math::calc:
    case Math::min:
    case Math::max:
    case Math::hypot:
        break;
    case Math::clamp: {
        out = b;
        if ((bounded[0] && args[0].type != b.type) || (bounded[2] && args[2].type != b.type))
            return false;
        double v = b.value;
        if (bounded[2])
            v = minimum(v, args[2].value);
        if (bounded[0])
            v = maximum(args[0].value, v);
        out.value = v;
        out.alone = false;
        out.literal = false;
        break;
    }
    case Math::round:
        if (count == 1 ? a.type != numberType : !same)
            return false;
        out.value = rounded(rounding, a.value, count == 1 ? 1.0 : b.value);
        break;
    case Math::mod:
    case Math::rem:
        if (!same)
            return false;
        out.value = modulo(a.value, b.value, m == Math::rem);
        break;
    case Math::sin:
    case Math::cos:
    case Math::tan:
        if (a.type != numberType && a.type != angleType)
            return false;
        out.type = numberType;
        out.value = trigonometric(m, a);
        break;
    case Math::asin:
    case Math::acos:
    case Math::atan:
        if (a.type != numberType)
            return false;
        out.type = angleType;
        out.value = (m == Math::asin ? std::asin(a.value)
                                     : (m == Math::acos ? std::acos(a.value) : std::atan(a.value))) *
                    degreesPerRadian;
        break;
    case Math::atan2:
        if (!same)
            return false;
        out.type = angleType;
        out.value = std::atan2(a.value, b.value) * degreesPerRadian;
        break;
    case Math::pow:
        if (!numbers)
            return false;
        out.value = std::pow(a.value, b.value);
        break;
    case Math::sqrt:
    case Math::exp:
        if (!numbers)
            return false;
        out.value = m == Math::sqrt ? std::sqrt(a.value) : std::exp(a.value);
        break;
    case Math::log:
        if (!numbers)
            return false;
        out.value = count == 1 ? std::log(a.value) : std::log2(a.value) / std::log2(b.value);
        break;
    case Math::abs:
        out.value = std::fabs(a.value);
        break;
    case Math::sign:
        out.type = numberType;
        out.value = a.value > 0.0 ? 1.0 : (a.value < 0.0 ? -1.0 : a.value);
        break;
    }
    return true;
}

} // namespace css
} // namespace detail
} // namespace rgbcolor

#endif
