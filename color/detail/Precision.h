// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_PRECISION_H
#define RGBCOLOR_DETAIL_PRECISION_H

// Floating-point steps that round the same way on every processor. Internal
// to the library; not installed.
//
// The x87 unit of 32-bit x86 keeps floats and doubles in extended precision
// between steps: a float expression is rounded once at its end rather than at
// every step, and a double step is rounded to 64 bits, then to 53. The
// helpers below give x87 the rounding that every other processor does. The
// library is built without floating-point contraction, so no step is fused
// into another.
#include <cfloat>

#if defined(__GNUC__) && defined(__i386__) && FLT_EVAL_METHOD == 2
#define RGBCOLOR_X87 1
#else
#define RGBCOLOR_X87 0
#endif

namespace rgbcolor {
namespace detail {

/// `x` rounded to float. Elsewhere a no-op; on x87 a store to memory, which
/// rounds a value held in extended precision.
inline float single(float x) noexcept
{
#if RGBCOLOR_X87
    const volatile float stored = x;
    return stored;
#else
    return x;
#endif
}

/// f(x, y, z) for three floats widened to double, where `f` is double
/// arithmetic, rounded once to float. On x87 the precision control is set to
/// double around the arithmetic, so that each step rounds to double directly;
/// the exponent range stays extended, which no function of three floats here
/// reaches. The operands and the result pass through the control word's asm
/// statements, so that the arithmetic stays between them.
template <class F>
float inDouble(float x, float y, float z, F f) noexcept
{
#if RGBCOLOR_X87
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    const unsigned short doublePrecision = static_cast<unsigned short>((control & ~0x300u) | 0x200u);
    __asm__ volatile("fldcw %3" : "+m"(x), "+m"(y), "+m"(z) : "m"(doublePrecision));
    double result = f(static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
    __asm__ volatile("fldcw %1" : "+m"(result) : "m"(control));
    return single(static_cast<float>(result));
#else
    return static_cast<float>(f(static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)));
#endif
}

/// f(operands) for a plain object of floats or doubles, where `f` is double
/// or double-double arithmetic whose every step must round to double, as
/// double-double's exact sums and products need. On x87 the precision
/// control is set to double around it, as in inDouble(); the whole object
/// and the result pass through the control word's asm statements, so that
/// no step on them leaves them.
template <class T, class F>
auto withDoubleStepsOn(T operands, F f) noexcept -> decltype(f(operands))
{
#if RGBCOLOR_X87
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    const unsigned short doublePrecision = static_cast<unsigned short>((control & ~0x300u) | 0x200u);
    __asm__ volatile("fldcw %1" : "+m"(operands) : "m"(doublePrecision));
    auto result = f(operands);
    __asm__ volatile("fldcw %1" : "+m"(result) : "m"(control));
    return result;
#else
    return f(operands);
#endif
}

/// Two doubles, the operands of withDoubleSteps().
struct DoubleOperands {
    double x;
    double y;
};

/// f(x, y) for two doubles, as withDoubleStepsOn() runs it.
template <class Result, class F>
Result withDoubleSteps(double x, double y, F f) noexcept
{
    return withDoubleStepsOn(DoubleOperands{x, y},
                             [&f](const DoubleOperands& o) -> Result { return f(o.x, o.y); });
}

} // namespace detail
} // namespace rgbcolor

#endif
