// SPDX-License-Identifier: MIT
#include "SRGB.h"

#include "detail/CurveRows.h"
#include "detail/Curves.h"
#include "detail/Exact.h"
#include "detail/Precision.h"
#include "detail/Simd.h"
#include "detail/Underflow.h"

#include <cmath>

namespace {

using rgbcolor::detail::bitsOf;
using rgbcolor::detail::Exact;
using rgbcolor::detail::floatOf;
using rgbcolor::detail::nearest;

// The tables below were made with MPFR, and the library's tests check every
// entry against MPFR again.
#include "detail/SRGBTables.inc"

// -1, 0 or 1 as e(x) = (1055 x^(5/12) - 55) / 1000 is below, at or above m:
// as 1055^12 x^5 is below, at or above (1000 m + 55)^12.
int compareEncoded(float x, double m) noexcept
{
    const Exact left = Exact(1055.0).power(12) * Exact(static_cast<double>(x)).power(5);
    const Exact right = (Exact(1000.0) * Exact(m) + Exact(55.0)).power(12);
    return compare(left, right);
}

// -1, 0 or 1 as d(v) = ((1000 v + 55) / 1055)^(12/5) is below, at or above m:
// as (1000 v + 55)^12 is below, at or above 1055^12 m^5.
int compareDecoded(float v, double m) noexcept
{
    const Exact left = (Exact(1000.0) * Exact(static_cast<double>(v)) + Exact(55.0)).power(12);
    const Exact right = Exact(1055.0).power(12) * Exact(m).power(5);
    return compare(left, right);
}

using rgbcolor::detail::srgbDecodeLinearEnd;
using rgbcolor::detail::srgbEncodeLinearEnd;

// The double estimates of the power segments below stay within 2^-46.6 of
// the curve, with a pow whose error is within one unit in the last place, as
// C libraries' pow are: inside nearest()'s bound with room to spare.

// e(x) for x >= 0, not NaN. On the linear segment 12.92 x = 323 x / 25: the
// product is exact in double, the quotient is rounded once, and the float
// nearest to it is the float nearest to 323 x / 25, since that value lies
// either at a midpoint, where the quotient is exact, or at least 2^-33 of
// itself away from one.
float encodeMagnitude(float x) noexcept
{
    if (x <= srgbEncodeLinearEnd)
        return rgbcolor::detail::single(static_cast<float>(static_cast<double>(x) * 323.0 / 25.0));
    const double t = std::pow(static_cast<double>(x), 5.0 / 12.0);
    return nearest((1055.0 * t - 55.0) / 1000.0, [x](double m) { return compareEncoded(x, m); });
}

// d(v) for v >= 0, not NaN; on the linear segment 25 v / 323, as above.
float decodeMagnitude(float v) noexcept
{
    if (v <= srgbDecodeLinearEnd)
        return rgbcolor::detail::single(static_cast<float>(static_cast<double>(v) * 25.0 / 323.0));
    const double base = (1000.0 * static_cast<double>(v) + 55.0) / 1055.0;
    return nearest(std::pow(base, 2.4), [v](double m) { return compareDecoded(v, m); });
}

// Each bucket of steps holds the floats whose top 16 bits are its index plus
// firstStep: every float that rounds to the same code shares a bucket with at
// most one step, where the code goes up by one. A bucket's entry holds the
// low 16 bits of its step above the code at the bucket's end; a float below
// the step has the code before it. A bucket without a step has a step at 0.
// Negative floats and NaNs fall into the first bucket, of code 0, and every
// float from 1 to +inf into the last one.
inline std::uint8_t code(float linear) noexcept
{
    std::uint32_t u = bitsOf(linear);
    u = u <= 0x7F800000u ? u : 0u;
    const std::uint32_t bucket = u >> 16;
    const std::uint32_t index =
        bucket <= firstStep ? 0 : (bucket >= lastStep ? lastStep : bucket) - firstStep;
    const std::uint32_t entry = steps[index];
    return static_cast<std::uint8_t>((entry & 0xFFu) - ((u & 0xFFFFu) < (entry >> 8) ? 1u : 0u));
}

#if RGBCOLOR_SSE2
// code() for 16 floats at once, 16 codes out: the same steps, four floats to
// a vector, with the four table entries of a vector loaded one by one.
inline __m128i codes4(__m128i u) noexcept
{
    // NaNs, above +inf as signed integers, become +0. Negative floats are
    // negative integers: their buckets are negative, below the first one.
    u = _mm_andnot_si128(_mm_cmpgt_epi32(u, _mm_set1_epi32(0x7F800000)), u);
    // Buckets fit in 16 bits, so 16-bit minimum and maximum clamp them.
    __m128i bucket = _mm_srai_epi32(u, 16);
    bucket = _mm_max_epi16(bucket, _mm_set1_epi32(static_cast<int>(firstStep)));
    bucket = _mm_min_epi16(bucket, _mm_set1_epi32(static_cast<int>(lastStep)));
    bucket = _mm_sub_epi32(bucket, _mm_set1_epi32(static_cast<int>(firstStep)));
    const __m128i entry = _mm_set_epi32(static_cast<int>(steps[_mm_extract_epi16(bucket, 6)]),
                                        static_cast<int>(steps[_mm_extract_epi16(bucket, 4)]),
                                        static_cast<int>(steps[_mm_extract_epi16(bucket, 2)]),
                                        static_cast<int>(steps[_mm_cvtsi128_si32(bucket)]));
    // The code at the bucket's end, less one where u is below the step.
    const __m128i below = _mm_cmpgt_epi32(_mm_srli_epi32(entry, 8), _mm_and_si128(u, _mm_set1_epi32(0xFFFF)));
    return _mm_add_epi32(_mm_and_si128(entry, _mm_set1_epi32(0xFF)), below);
}

// Four 4-byte pixels of four colours, 12 bytes apart from `floats` on: each
// colour's red, green and blue, read with the next colour's red as one
// vector, whose fourth code gives way to alpha. So it reads 4 bytes past the
// fourth colour. With Swap, red and blue change places: BGRA.
template <bool Swap>
void pixels4(const unsigned char* floats, std::uint8_t* bytes, __m128i alpha) noexcept
{
    const __m128i colour = _mm_set_epi32(0, -1, -1, -1);
    __m128i c[4];
    for (std::size_t k = 0; k < 4; ++k) {
        __m128i x = codes4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(floats + 12 * k)));
        if (Swap)
            x = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 0, 1, 2));
        c[k] = _mm_or_si128(_mm_and_si128(x, colour), alpha);
    }
    const __m128i low = _mm_packs_epi32(c[0], c[1]);
    const __m128i high = _mm_packs_epi32(c[2], c[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(low, high));
}

void codes16(const unsigned char* floats, std::uint8_t* bytes) noexcept
{
    const __m128i* in = reinterpret_cast<const __m128i*>(floats);
    const __m128i low = _mm_packs_epi32(codes4(_mm_loadu_si128(in)), codes4(_mm_loadu_si128(in + 1)));
    const __m128i high = _mm_packs_epi32(codes4(_mm_loadu_si128(in + 2)), codes4(_mm_loadu_si128(in + 3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(low, high));
}
#endif

#if RGBCOLOR_AVX2 && !RGBCOLOR_X87

using rgbcolor::detail::Doubles;
using rgbcolor::detail::Estimate;
using rgbcolor::detail::reduceAt;
using rgbcolor::detail::splat;

// The linear segments' products by 12.92 and 1 / 12.92 rounded to double
// are within 2^-52 of the real ones, and the power segments' estimates
// within 2^-42 (below), so the bounds hold with room.
constexpr double linearBound = 0x1p-51;
constexpr double powerBound = 0x1p-40;

// e(x): past the linear segment, (1055 t - 55) / 1000 for t = x^(5/12)
// within 2^-43.4, where 1055 t is at least 2.36 times the difference, so
// that the difference is within 2.36 2^-43.4 + 2^-52 of its value, and the
// quotient within 2^-42.
struct Encoding {
    RGBCOLOR_INLINE_AVX2 static void passes(rgbcolor::detail::Chunk& c, int size) noexcept
    {
        rgbcolor::detail::exponentPasses(c, size, c.x, 5.0 / 12.0);
    }
    RGBCOLOR_INLINE_AVX2 static Estimate estimate(const rgbcolor::detail::Chunk& c, int b) noexcept
    {
        const Doubles x = _mm256_load_pd(c.x + b);
        const Doubles w = _mm256_load_pd(c.u + b);
        const Doubles t = rgbcolor::detail::exp2Of(w);
        const Doubles linear = _mm256_cmp_pd(x, splat(static_cast<double>(srgbEncodeLinearEnd)), _CMP_LE_OQ);
        const Doubles power = _mm256_mul_pd(_mm256_fmsub_pd(splat(1055.0), t, splat(55.0)), splat(0.001));
        return {_mm256_blendv_pd(power, _mm256_mul_pd(x, splat(12.92)), linear),
                _mm256_blendv_pd(splat(powerBound), splat(linearBound), linear),
                _mm256_cmp_pd(x, splat(HUGE_VAL), _CMP_LT_OQ)};
    }
};

// d(v): past the linear segment, b^2.4 for b = (1000 v + 55) / 1055 within
// 2^-52, which moves the power by 2.4 times that, and the power's 2^-43.4, as
// exponentPasses() has it.
struct Decoding {
    RGBCOLOR_INLINE_AVX2 static void passes(rgbcolor::detail::Chunk& c, int size) noexcept
    {
        for (int b = 0; b < size; b += 4) {
            const Doubles v = _mm256_load_pd(c.x + b);
            reduceAt(c, b,
                     _mm256_mul_pd(_mm256_fmadd_pd(splat(1000.0), v, splat(55.0)), splat(1.0 / 1055.0)));
        }
        rgbcolor::detail::logPass(c, size, 2.4);
    }
    RGBCOLOR_INLINE_AVX2 static Estimate estimate(const rgbcolor::detail::Chunk& c, int b) noexcept
    {
        const Doubles v = _mm256_load_pd(c.x + b);
        const Doubles w = _mm256_load_pd(c.u + b);
        const Doubles t = rgbcolor::detail::exp2Of(w);
        const Doubles linear = _mm256_cmp_pd(v, splat(static_cast<double>(srgbDecodeLinearEnd)), _CMP_LE_OQ);
        return {_mm256_blendv_pd(t, _mm256_mul_pd(v, splat(25.0 / 323.0)), linear),
                _mm256_blendv_pd(splat(powerBound), splat(linearBound), linear),
                _mm256_cmp_pd(v, splat(HUGE_VAL), _CMP_LT_OQ)};
    }
};

#else

struct Encoding {
};
struct Decoding {
};

#endif

} // namespace

float rgbcolor::encodeSRGB(float linear) noexcept
{
    return detail::unflushed(linear, detail::oddExtension<encodeMagnitude>);
}

float rgbcolor::decodeSRGB(float encoded) noexcept
{
    return detail::unflushed(encoded, detail::oddExtension<decodeMagnitude>);
}

RGBColor rgbcolor::encodeSRGB(const RGBColor& linear) noexcept
{
    return detail::componentwise<encodeSRGB>(linear);
}

RGBColor rgbcolor::decodeSRGB(const RGBColor& encoded) noexcept
{
    return detail::componentwise<decodeSRGB>(encoded);
}

void rgbcolor::encodeSRGB(const float* linear, std::size_t count, float* encoded) noexcept
{
    detail::curveRow<Encoding>(linear, count, encoded, encodeSRGB);
}

void rgbcolor::decodeSRGB(const float* encoded, std::size_t count, float* linear) noexcept
{
    detail::curveRow<Decoding>(encoded, count, linear, decodeSRGB);
}

std::uint8_t rgbcolor::toSRGB8(float linear) noexcept
{
    return code(linear);
}

float rgbcolor::fromSRGB8(std::uint8_t code) noexcept
{
    return floatOf(decoded[code]);
}

std::array<std::uint8_t, 3> rgbcolor::toSRGB8(const RGBColor& linear) noexcept
{
    return {{code(linear.r), code(linear.g), code(linear.b)}};
}

RGBColor rgbcolor::fromSRGB8(const std::array<std::uint8_t, 3>& codes) noexcept
{
    return RGBColor(fromSRGB8(codes[0]), fromSRGB8(codes[1]), fromSRGB8(codes[2]));
}

void rgbcolor::toSRGB8(const RGBColor* colors, std::size_t count, std::uint8_t* bytes) noexcept
{
    std::size_t i = 0;
#if RGBCOLOR_SSE2
    // Sixteen colours are 48 floats, three times 16, in and out.
    const unsigned char* floats = reinterpret_cast<const unsigned char*>(colors);
    for (; i + 16 <= count; i += 16) {
        codes16(floats + 12 * i, bytes + 3 * i);
        codes16(floats + 12 * i + 64, bytes + 3 * i + 16);
        codes16(floats + 12 * i + 128, bytes + 3 * i + 32);
    }
#endif
    for (; i < count; ++i) {
        bytes[3 * i] = code(colors[i].r);
        bytes[3 * i + 1] = code(colors[i].g);
        bytes[3 * i + 2] = code(colors[i].b);
    }
}

void rgbcolor::fromSRGB8(const std::uint8_t* bytes, std::size_t count, RGBColor* colors) noexcept
{
    fromSRGB8(bytes, count, colors, PixelLayout::rgb);
}

namespace {

using rgbcolor::PixelLayout;

// One pixel of `Size` bytes from a colour's codes in RGB order: red and blue
// swapped where `Swap`, `alpha` fourth where Size is 4.
template <bool Swap, std::size_t Size>
void layOut(const std::uint8_t* rgb, std::size_t count, std::uint8_t* bytes, std::uint8_t alpha) noexcept
{
    for (std::size_t i = 0; i < count; ++i, rgb += 3, bytes += Size) {
        bytes[0] = rgb[Swap ? 2 : 0];
        bytes[1] = rgb[1];
        bytes[2] = rgb[Swap ? 0 : 2];
        if (Size == 4)
            bytes[3] = alpha;
    }
}

// The codes of a row sixteen colours at a time, through the RGB8 row, then
// laid out. With SSE2, 4-byte pixels go four at a time as long as a colour
// follows them, then the rest that way.
template <bool Swap, std::size_t Size>
void toPixels(const RGBColor* colors, std::size_t count, std::uint8_t* bytes, std::uint8_t alpha) noexcept
{
    std::size_t i = 0;
#if RGBCOLOR_SSE2
    if (Size == 4) {
        const unsigned char* floats = reinterpret_cast<const unsigned char*>(colors);
        const __m128i alphas = _mm_set_epi32(alpha, 0, 0, 0);
        for (; i + 5 <= count; i += 4)
            pixels4<Swap>(floats + 12 * i, bytes + 4 * i, alphas);
    }
#endif
    std::uint8_t rgb[48];
    for (; i < count; i += 16) {
        const std::size_t n = count - i < 16 ? count - i : 16;
        rgbcolor::toSRGB8(colors + i, n, rgb);
        layOut<Swap, Size>(rgb, n, bytes + Size * i, alpha);
    }
}

template <bool Swap, std::size_t Size>
void fromPixels(const std::uint8_t* bytes, std::size_t count, RGBColor* colors) noexcept
{
    for (std::size_t i = 0; i < count; ++i, bytes += Size) {
        colors[i].r = floatOf(decoded[bytes[Swap ? 2 : 0]]);
        colors[i].g = floatOf(decoded[bytes[1]]);
        colors[i].b = floatOf(decoded[bytes[Swap ? 0 : 2]]);
    }
}

} // namespace

void rgbcolor::toSRGB8(const RGBColor* colors, std::size_t count, std::uint8_t* bytes, PixelLayout layout,
                       std::uint8_t alpha) noexcept
{
    switch (layout) {
    case PixelLayout::rgb:
        return toSRGB8(colors, count, bytes);
    case PixelLayout::bgr:
        return toPixels<true, 3>(colors, count, bytes, alpha);
    case PixelLayout::rgba:
        return toPixels<false, 4>(colors, count, bytes, alpha);
    case PixelLayout::bgra:
        return toPixels<true, 4>(colors, count, bytes, alpha);
    }
}

void rgbcolor::fromSRGB8(const std::uint8_t* bytes, std::size_t count, RGBColor* colors,
                         PixelLayout layout) noexcept
{
    switch (layout) {
    case PixelLayout::rgb:
        return fromPixels<false, 3>(bytes, count, colors);
    case PixelLayout::bgr:
        return fromPixels<true, 3>(bytes, count, colors);
    case PixelLayout::rgba:
        return fromPixels<false, 4>(bytes, count, colors);
    case PixelLayout::bgra:
        return fromPixels<true, 4>(bytes, count, colors);
    }
}

// Rows are found by their pitch in bytes, so the colours' side goes through
// a byte pointer; the pitch keeps every row's colours aligned.
void rgbcolor::toSRGB8(const RGBColor* colors, std::size_t colorPitch, std::uint8_t* bytes,
                       std::size_t bytePitch, std::size_t width, std::size_t height, PixelLayout layout,
                       std::uint8_t alpha) noexcept
{
    const unsigned char* rows = reinterpret_cast<const unsigned char*>(colors);
    for (std::size_t y = 0; y < height; ++y)
        toSRGB8(reinterpret_cast<const RGBColor*>(rows + y * colorPitch), width, bytes + y * bytePitch,
                layout, alpha);
}

void rgbcolor::fromSRGB8(const std::uint8_t* bytes, std::size_t bytePitch, RGBColor* colors,
                         std::size_t colorPitch, std::size_t width, std::size_t height,
                         PixelLayout layout) noexcept
{
    unsigned char* rows = reinterpret_cast<unsigned char*>(colors);
    for (std::size_t y = 0; y < height; ++y)
        fromSRGB8(bytes + y * bytePitch, width, reinterpret_cast<RGBColor*>(rows + y * colorPitch), layout);
}

// Each product and sum is rounded to double, in this order, then the sum to
// float. A grey v comes out as v: the coefficients sum to 1 within 2^-52, and
// the four roundings in double stay far inside half a float's step.
float rgbcolor::luminance(const RGBColor& linear) noexcept
{
    const auto weigh = [](const RGBColor& c) {
        return detail::inDouble(
            c.r, c.g, c.b, [](double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; });
    };
    return detail::unflushed(linear, weigh);
}
