#include "SRGB.h"

#include "Precision.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The tables below were made with MPFR, and the library's tests check every
// entry against MPFR again.
#include "SRGBTables.inc"

std::uint32_t bitsOf(float f) noexcept
{
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float floatOf(std::uint32_t u) noexcept
{
    float f = 0.0f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// An exact non-negative number: an integer of up to 4096 bits times a power
// of two. It decides the rare roundings that double precision cannot; the
// largest number it meets has about 1,700 bits.
class Exact
{
public:
    /// The value of `d`, finite and non-negative, exactly.
    explicit Exact(double d) noexcept
    {
        int e = 0;
        const double fraction = std::frexp(d, &e);
        std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
        exponent = e - 53;
        while (m != 0 && (m & 1u) == 0) {
            m >>= 1;
            ++exponent;
        }
        limbs[0] = static_cast<std::uint32_t>(m);
        limbs[1] = static_cast<std::uint32_t>(m >> 32);
        size = limbs[1] != 0 ? 2 : (limbs[0] != 0 ? 1 : 0);
    }

    friend Exact operator*(const Exact& a, const Exact& b) noexcept
    {
        Exact p(0.0);
        p.exponent = a.exponent + b.exponent;
        p.size = a.size + b.size;
        for (int i = 0; i < a.size; ++i) {
            std::uint64_t carry = 0;
            for (int j = 0; j < b.size; ++j) {
                const std::uint64_t t =
                    static_cast<std::uint64_t>(a.limbs[i]) * b.limbs[j] + p.limbs[i + j] + carry;
                p.limbs[i + j] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
            p.limbs[i + b.size] = static_cast<std::uint32_t>(carry);
        }
        p.trim();
        return p;
    }

    friend Exact operator+(Exact a, Exact b) noexcept
    {
        align(a, b);
        std::uint64_t carry = 0;
        const int n = a.size > b.size ? a.size : b.size;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t t = static_cast<std::uint64_t>(a.limbs[i]) + b.limbs[i] + carry;
            a.limbs[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        a.limbs[n] = static_cast<std::uint32_t>(carry);
        a.size = n + 1;
        a.trim();
        return a;
    }

    /// -1, 0 or 1 as `a` is below, equal to or above `b`.
    friend int compare(Exact a, Exact b) noexcept
    {
        align(a, b);
        if (a.size != b.size)
            return a.size < b.size ? -1 : 1;
        for (int i = a.size - 1; i >= 0; --i) {
            if (a.limbs[i] != b.limbs[i])
                return a.limbs[i] < b.limbs[i] ? -1 : 1;
        }
        return 0;
    }

    /// This number to the power `n`, for n >= 1.
    Exact power(int n) const noexcept
    {
        Exact result = *this;
        for (int i = 1; i < n; ++i)
            result = result * *this;
        return result;
    }

private:
    static constexpr int capacity = 128;

    void trim() noexcept
    {
        while (size > 0 && limbs[size - 1] == 0)
            --size;
    }

    // Gives both numbers the smaller exponent, shifting the other's integer.
    static void align(Exact& a, Exact& b) noexcept
    {
        Exact& high = a.exponent > b.exponent ? a : b;
        const int low = a.exponent > b.exponent ? b.exponent : a.exponent;
        const int shift = high.exponent - low;
        if (high.size == 0) {
            high.exponent = low;
            return;
        }
        const int words = shift / 32;
        const int rest = shift % 32;
        std::array<std::uint32_t, capacity> shifted{};
        for (int i = 0; i < high.size; ++i) {
            const std::uint64_t t = static_cast<std::uint64_t>(high.limbs[i]) << rest;
            shifted[i + words] |= static_cast<std::uint32_t>(t);
            shifted[i + words + 1] |= static_cast<std::uint32_t>(t >> 32);
        }
        high.limbs = shifted;
        high.size += words + 1;
        high.exponent = low;
        high.trim();
    }

    std::array<std::uint32_t, capacity> limbs{};
    int size = 0;
    int exponent = 0;
};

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

// A bound on the relative error of the double evaluations below, with room
// to spare: they stay within 2^-46.6 with a pow whose error is within one
// unit in the last place, as C libraries' pow are.
constexpr double relativeError = 0x1p-45;

// The float nearest to a positive real y, given `d`, a double within
// `relativeError` of it, and `where(m)`, which tells exactly whether y is
// below, at or above a midpoint m between two floats. Almost every d settles
// the float alone; near a midpoint the exact comparison decides, so no bit of
// pow reaches the result.
template <class Where>
float nearest(double d, Where where) noexcept
{
    const float lo = static_cast<float>(d * (1.0 - relativeError));
    const float hi = static_cast<float>(d * (1.0 + relativeError));
    if (bitsOf(lo) == bitsOf(hi))
        return floatOf(bitsOf(lo));

    std::uint32_t u = bitsOf(lo);
    const std::uint32_t infinity = 0x7F800000u;
    for (;;) {
        // The midpoints around the float u; the float after the largest
        // finite one is infinity, as rounding to nearest has it.
        const double f = static_cast<double>(floatOf(u));
        if (u < infinity) {
            const double ulp = u + 1 < infinity ? static_cast<double>(floatOf(u + 1)) - f
                                                : f - static_cast<double>(floatOf(u - 1));
            const int c = where(f + ulp / 2.0);
            if (c > 0 || (c == 0 && (u & 1u) != 0)) {
                ++u;
                continue;
            }
        }
        if (u > 0) {
            const double below = static_cast<double>(floatOf(u - 1));
            const double ulp = u < infinity ? f - below : below - static_cast<double>(floatOf(u - 2));
            const int c = where(below + ulp / 2.0);
            if (c < 0 || (c == 0 && (u & 1u) != 0)) {
                --u;
                continue;
            }
        }
        return floatOf(u);
    }
}

// The largest floats at or below 0.0031308 and 0.04045, where the curves
// leave their linear segments.
const float encodeLinearEnd = floatOf(0x3B4D2E1Bu);
const float decodeLinearEnd = floatOf(0x3D25AEE6u);

// e(x) for x >= 0, not NaN. On the linear segment 12.92 x = 323 x / 25: the
// product is exact in double, the quotient is rounded once, and the float
// nearest to it is the float nearest to 323 x / 25, since that value lies
// either at a midpoint, where the quotient is exact, or at least 2^-33 of
// itself away from one.
float encodeMagnitude(float x) noexcept
{
    if (x <= encodeLinearEnd)
        return rgbcolor::detail::single(static_cast<float>(static_cast<double>(x) * 323.0 / 25.0));
    const double t = std::pow(static_cast<double>(x), 5.0 / 12.0);
    return nearest((1055.0 * t - 55.0) / 1000.0, [x](double m) { return compareEncoded(x, m); });
}

// d(v) for v >= 0, not NaN; on the linear segment 25 v / 323, as above.
float decodeMagnitude(float v) noexcept
{
    if (v <= decodeLinearEnd)
        return rgbcolor::detail::single(static_cast<float>(static_cast<double>(v) * 25.0 / 323.0));
    const double base = (1000.0 * static_cast<double>(v) + 55.0) / 1055.0;
    return nearest(std::pow(base, 2.4), [v](double m) { return compareDecoded(v, m); });
}

// The curve is odd: a negative input gives the negated result.
template <float (*magnitude)(float)>
float oddExtension(float x) noexcept
{
    if (std::isnan(x))
        return x;
    return std::signbit(x) ? -magnitude(-x) : magnitude(x);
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
    std::uint32_t bucket = u >> 16;
    bucket = bucket < firstStep ? firstStep : bucket;
    bucket = bucket > lastStep ? lastStep : bucket;
    const std::uint32_t entry = steps[bucket - firstStep];
    return static_cast<std::uint8_t>((entry & 0xFFu) - ((u & 0xFFFFu) < (entry >> 8) ? 1u : 0u));
}

#if defined(__SSE2__)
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

void codes16(const unsigned char* floats, std::uint8_t* bytes) noexcept
{
    const __m128i* in = reinterpret_cast<const __m128i*>(floats);
    const __m128i low = _mm_packs_epi32(codes4(_mm_loadu_si128(in)), codes4(_mm_loadu_si128(in + 1)));
    const __m128i high = _mm_packs_epi32(codes4(_mm_loadu_si128(in + 2)), codes4(_mm_loadu_si128(in + 3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(low, high));
}
#endif

} // namespace

float rgbcolor::encodeSRGB(float linear) noexcept
{
    return oddExtension<encodeMagnitude>(linear);
}

float rgbcolor::decodeSRGB(float encoded) noexcept
{
    return oddExtension<decodeMagnitude>(encoded);
}

RGBColor rgbcolor::encodeSRGB(const RGBColor& linear) noexcept
{
    return RGBColor(encodeSRGB(linear.r), encodeSRGB(linear.g), encodeSRGB(linear.b));
}

RGBColor rgbcolor::decodeSRGB(const RGBColor& encoded) noexcept
{
    return RGBColor(decodeSRGB(encoded.r), decodeSRGB(encoded.g), decodeSRGB(encoded.b));
}

std::uint8_t rgbcolor::toSRGB8(float linear) noexcept
{
    return code(linear);
}

float rgbcolor::fromSRGB8(std::uint8_t code) noexcept
{
    return floatOf(decoded[code]);
}

void rgbcolor::toSRGB8(const RGBColor* colors, std::size_t count, std::uint8_t* bytes) noexcept
{
    std::size_t i = 0;
#if defined(__SSE2__)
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
    for (std::size_t i = 0; i < count; ++i) {
        colors[i].r = floatOf(decoded[bytes[3 * i]]);
        colors[i].g = floatOf(decoded[bytes[3 * i + 1]]);
        colors[i].b = floatOf(decoded[bytes[3 * i + 2]]);
    }
}

// Each product and sum is rounded to double, in this order, then the sum to
// float. A grey v comes out as v: the coefficients sum to 1 within 2^-52, and
// the four roundings in double stay far inside half a float's step.
float rgbcolor::luminance(const RGBColor& linear) noexcept
{
    return detail::inDouble(linear.r, linear.g, linear.b, [](double r, double g, double b) {
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    });
}
