// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_DETAIL_UNDERFLOW_H
#define RGBCOLOR_DETAIL_UNDERFLOW_H

// The library's exact arithmetic assumes IEEE 754's gradual underflow:
// subnormal inputs read as themselves and subnormal results kept. Programs
// built with -ffast-math, and renderers that ask for speed, set modes that
// flush them to zero instead: FTZ and DAZ in x86's MXCSR, FZ in AArch64's
// FPCR and in 32-bit ARM's FPSCR. The functions below clear those modes for
// their own arithmetic and set them again before they return. Internal to
// the library; not installed.
#include "../RGBColor.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>
#define RGBCOLOR_FLUSH_MXCSR 1
#elif defined(__GNUC__) && defined(__aarch64__)
#define RGBCOLOR_FLUSH_FPCR 1
#elif defined(__GNUC__) && defined(__arm__) && defined(__ARM_FP)
#define RGBCOLOR_FLUSH_FPSCR 1
#endif

namespace rgbcolor {
namespace detail {

/// Gradual underflow for its lifetime: where the environment flushes
/// subnormals to zero, that is cleared on construction and set again on
/// destruction. Where nothing flushes, it costs a read of the control
/// register. pin() orders a value's computation after the construction, or
/// before the destruction.
class GradualUnderflow
{
public:
    GradualUnderflow() noexcept : saved(read())
    {
        // cppcheck-suppress knownConditionTrueFalse ; false only where nothing flushes
        if ((saved & flushing) != 0)
            write(saved & ~flushing);
        fence();
    }
    ~GradualUnderflow()
    {
        fence();
        // cppcheck-suppress knownConditionTrueFalse ; false only where nothing flushes
        if ((saved & flushing) != 0)
            write(saved);
    }
    GradualUnderflow(const GradualUnderflow&) = delete;
    GradualUnderflow& operator=(const GradualUnderflow&) = delete;

    /// Makes `v` seem to change here, so that nothing that uses it moves
    /// before this point and nothing that makes it moves after.
    template <class T>
    static void pin(T& v) noexcept
    {
#if defined(__GNUC__)
        __asm__ volatile("" : "+m"(v));
#else
        static_cast<void>(v);
#endif
    }

private:
    // No memory access moves across it.
    static void fence() noexcept
    {
#if defined(__GNUC__)
        __asm__ volatile("" ::: "memory");
#endif
    }

#if defined(RGBCOLOR_FLUSH_MXCSR)
    // FTZ and DAZ.
    static constexpr std::uint32_t flushing = 0x8040u;
    static std::uint32_t read() noexcept
    {
        return _mm_getcsr();
    }
    static void write(std::uint32_t v) noexcept
    {
        _mm_setcsr(v);
    }
#elif defined(RGBCOLOR_FLUSH_FPCR)
    // FZ.
    static constexpr std::uint64_t flushing = std::uint64_t{1} << 24;
    static std::uint64_t read() noexcept
    {
        std::uint64_t v = 0;
        __asm__ volatile("mrs %0, fpcr" : "=r"(v));
        return v;
    }
    static void write(std::uint64_t v) noexcept
    {
        __asm__ volatile("msr fpcr, %0" : : "r"(v));
    }
#elif defined(RGBCOLOR_FLUSH_FPSCR)
    // FZ.
    static constexpr std::uint32_t flushing = std::uint32_t{1} << 24;
    static std::uint32_t read() noexcept
    {
        std::uint32_t v = 0;
        __asm__ volatile("vmrs %0, fpscr" : "=r"(v));
        return v;
    }
    static void write(std::uint32_t v) noexcept
    {
        __asm__ volatile("vmsr fpscr, %0" : : "r"(v));
    }
#else
    // Nothing flushes.
    static constexpr std::uint32_t flushing = 0;
    static std::uint32_t read() noexcept
    {
        return 0;
    }
    static void write(std::uint32_t /*v*/) noexcept {}
#endif

#if defined(RGBCOLOR_FLUSH_FPCR)
    std::uint64_t saved;
#else
    std::uint32_t saved;
#endif
};

/// Whether the mode reads subnormal inputs as 0 (x86's DAZ), which changes
/// their conversion from float to double; elsewhere false, as the blocks
/// that ask it run on x86 alone.
inline bool readsSubnormalsAsZero() noexcept
{
#if defined(RGBCOLOR_FLUSH_MXCSR)
    return (_mm_getcsr() & 0x0040u) != 0;
#else
    return false;
#endif
}

/// f(x) with gradual underflow, x read after the mode is set and the result
/// made before it is put back.
template <class T, class F>
auto withGradualUnderflow(T x, F f) noexcept -> decltype(f(x))
{
    const GradualUnderflow mode;
    GradualUnderflow::pin(x);
    auto result = f(x);
    GradualUnderflow::pin(result);
    return result;
}

/// The bits of `v` without its sign, where no compiler can turn a test on
/// them back into a float comparison, which would read a subnormal as 0
/// where the mode says so (clang 19 does, for a test against 0).
inline std::uint32_t magnitudeBits(float v) noexcept
{
    std::uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
#if defined(__GNUC__)
    __asm__("" : "+r"(u));
#endif
    return u & 0x7FFFFFFFu;
}

/// Whether `v` is far from the subnormals, where no mode changes the steps
/// that the library takes on it: at least 2^-100 in magnitude, infinite or
/// NaN.
inline bool farFromSubnormals(float v) noexcept
{
    return magnitudeBits(v) >= 0x0D800000u;
}

/// Whether `v` is +0 or -0.
inline bool isZero(float v) noexcept
{
    return magnitudeBits(v) == 0;
}

// What unflushed() asks of its input: that it settles, far from the
// subnormals or zero, and whether it is all zero.

inline bool settles(float x, bool& zeros) noexcept
{
    zeros = isZero(x);
    return zeros || farFromSubnormals(x);
}

/// A code takes no subnormal in, and where its float is zero, it is the
/// code's black, which takes no arithmetic.
inline bool settles(std::uint16_t /*code*/, bool& zeros) noexcept
{
    zeros = true;
    return true;
}

/// A colour settles where each component does.
inline bool settles(const RGBColor& c, bool& zeros) noexcept
{
    bool r = false;
    bool g = false;
    bool b = false;
    // All three components tested before they combine.
    const bool red = settles(c.r, r);
    const bool green = settles(c.g, g);
    const bool blue = settles(c.b, b);
    zeros = r && g && b;
    return red && green && blue;
}

// And of its result: that it stands, far from the subnormals, or a zero
// from zeros.

inline bool stands(float y, bool zeros) noexcept
{
    return farFromSubnormals(y) || (zeros && isZero(y));
}

/// A code takes no subnormal out.
inline bool stands(std::uint16_t /*code*/, bool /*zeros*/) noexcept
{
    return true;
}

inline bool stands(const RGBColor& y, bool zeros) noexcept
{
    return stands(y.r, zeros) && stands(y.g, zeros) && stands(y.b, zeros);
}

/// f(x), for a float, code or colour x, as with gradual underflow in any
/// mode. Where x settles and the result stands, every step the library
/// takes between them is far from the subnormals, or there is none, so
/// f(x) runs as it is, without the cost of the control register; elsewhere
/// it runs again with gradual underflow.
template <class T, class F>
auto unflushed(const T& x, F f) noexcept -> decltype(f(x))
{
    bool zeros = false;
    if (settles(x, zeros)) {
        const auto y = f(x);
        if (stands(y, zeros))
            return y;
    }
    return withGradualUnderflow(x, f);
}

/// f(t) for a value of three floats in t.v, with gradual underflow where a
/// component is subnormal or near it. Elsewhere f runs as it is: for callers
/// whose double steps then stay far from double's subnormals and whose small
/// results are made from bit patterns, so that the mode changes nothing.
template <class T, class F>
T unflushedComponents(const T& t, F f) noexcept
{
    bool zero = false;
    if (settles(t.v[0], zero) && settles(t.v[1], zero) && settles(t.v[2], zero))
        return f(t);
    return withGradualUnderflow(t, f);
}

} // namespace detail
} // namespace rgbcolor

#endif
