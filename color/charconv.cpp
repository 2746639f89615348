// SPDX-License-Identifier: MIT
#include "charconv.h"

#include "SRGB.h"
#include "detail/Decimal.h"
#include "detail/Exact.h"
#include "detail/Precision.h"
#include "detail/Underflow.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

bool isDigit(char ch) noexcept
{
    return ch >= '0' && ch <= '9';
}

char lower(char ch) noexcept
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Whether [p, last) starts with `word`, in either case.
bool startsWith(const char* p, const char* last, const char* word) noexcept
{
    for (; *word != '\0'; ++p, ++word) {
        if (p == last || lower(*p) != *word)
            return false;
    }
    return true;
}

// The text of a decimal number: its digits with their '.', and the value of
// its exponent part.
struct DecimalText {
    const char* begin;
    const char* end;
    std::int64_t exponent;
};

// A non-negative integer of up to 640 bits, with the few steps in place that
// compareDecimal needs. Its numbers stay below 2^420: the decimal's 120
// digits are below 2^399, and each side of a comparison is within a factor
// of two of the other, the larger at most the midpoint's 25-bit significand
// times 5^166 (a number at least 10^-46 with 120 digits), below 2^411.
class Big
{
public:
    explicit Big(std::uint64_t v) noexcept
    {
        limbs[0] = static_cast<std::uint32_t>(v);
        limbs[1] = static_cast<std::uint32_t>(v >> 32);
        size = limbs[1] != 0 ? 2 : (limbs[0] != 0 ? 1 : 0);
    }

    /// This number times `m`, plus `a`.
    void multiplyAdd(std::uint32_t m, std::uint32_t a) noexcept
    {
        std::uint64_t carry = a;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t t = std::uint64_t{limbs[i]} * m + carry;
            limbs[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0)
            limbs[size++] = static_cast<std::uint32_t>(carry);
    }

    /// This number times 5^n.
    void multiplyByPowerOfFive(std::int64_t n) noexcept
    {
        constexpr std::uint32_t small[] = {1,     5,      25,      125,     625,      3125,     15625,
                                           78125, 390625, 1953125, 9765625, 48828125, 244140625};
        for (; n >= 13; n -= 13)
            multiplyAdd(1220703125u, 0);
        multiplyAdd(small[static_cast<std::size_t>(n)], 0);
    }

    /// This number times 2^n.
    void shiftLeft(std::int64_t n) noexcept
    {
        if (size == 0)
            return;
        const auto words = static_cast<std::size_t>(n / 32);
        const auto bits = static_cast<unsigned>(n % 32);
        limbs[size] = 0;
        for (std::size_t i = size + 1; i-- > 0;) {
            const std::uint32_t below = i > 0 && bits != 0 ? limbs[i - 1] >> (32 - bits) : 0;
            limbs[i + words] = (limbs[i] << bits) | below;
        }
        for (std::size_t i = 0; i < words; ++i)
            limbs[i] = 0;
        size += words + 1;
        while (size > 0 && limbs[size - 1] == 0)
            --size;
    }

    /// -1, 0 or 1 as `a` is below, equal to or above `b`.
    friend int compare(const Big& a, const Big& b) noexcept
    {
        if (a.size != b.size)
            return a.size < b.size ? -1 : 1;
        for (std::size_t i = a.size; i-- > 0;) {
            if (a.limbs[i] != b.limbs[i])
                return a.limbs[i] < b.limbs[i] ? -1 : 1;
        }
        return 0;
    }

private:
    std::uint32_t limbs[20] = {};
    std::size_t size = 0;
};

// -1, 0 or 1 as the number is below, at or above the midpoint M 2^k.
// The number is d 10^e, a little more where `sticky` says that a digit
// after d's first 120 significant ones was not zero: a float's midpoints
// have at most 113 significant digits, so 120 digits decide every
// comparison with one. d 10^e is to M 2^k as d 5^e is to M 2^(k - e) for e >= 0,
// and as d is to M 5^-e 2^(k - e) for e < 0, each power of two moved to the
// side where it is a whole number.
int compareDecimal(const DecimalText& text, std::uint64_t significand, int k) noexcept
{
    constexpr int kept = 120;
    Big d(0);
    std::int64_t e = text.exponent;
    int count = 0;
    bool sticky = false;
    bool fraction = false;
    std::uint32_t chunk = 0;
    std::uint32_t scale = 1;
    for (const char* p = text.begin; p != text.end; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        const auto digit = static_cast<std::uint32_t>(*p - '0');
        if (count == 0 && digit == 0) {
            e -= fraction ? 1 : 0;
        } else if (count < kept) {
            chunk = chunk * 10 + digit;
            scale *= 10;
            if (++count % 9 == 0) {
                d.multiplyAdd(scale, chunk);
                chunk = 0;
                scale = 1;
            }
            e -= fraction ? 1 : 0;
        } else {
            sticky = sticky || digit != 0;
            e += fraction ? 0 : 1;
        }
    }
    d.multiplyAdd(scale, chunk);
    Big midpoint(significand);
    if (e >= 0)
        d.multiplyByPowerOfFive(e);
    else
        midpoint.multiplyByPowerOfFive(-e);
    const std::int64_t shift = k - e;
    if (shift >= 0)
        midpoint.shiftLeft(shift);
    else
        d.shiftLeft(-shift);
    const int c = compare(d, midpoint);
    return c == 0 && sticky ? 1 : c;
}

// A float as std::from_chars reads it in its general format.
struct Component {
    const char* end; // past the text read, or where it started if none fits
    bool read;       // whether a number was there
    bool inRange;    // whether it lies in the float range
    float value;
};

// Up to 19 digits w of a decimal number, from its first significant one,
// and the exponent e with which the number is w 10^e, or, where `truncated`
// says that a digit after those 19 was not zero, in (w 10^e, (w + 1) 10^e).
struct Leading {
    std::uint64_t w = 0;
    int digits = 0;
    std::int64_t exponent = 0;
    bool truncated = false;
};

// 10^e for e in [firstPowerOfTen, lastPowerOfTen] as a 128-bit P, high and
// low word, and a binary exponent q: 10^e lies in [P 2^q, (P + 1) 2^q).
struct PowerOfTen {
    std::uint64_t high;
    std::uint64_t low;
    int exponent;
};

// Made with GMP's exact integers; the library's tests check every entry.
#include "detail/PowersOfTen.inc"

// An unsigned 128-bit number.
struct U128 {
    std::uint64_t high;
    std::uint64_t low;
};

bool operator<=(const U128& a, const U128& b) noexcept
{
    return a.high < b.high || (a.high == b.high && a.low <= b.low);
}

U128 operator-(const U128& a, const U128& b) noexcept
{
    return {a.high - b.high - (a.low < b.low ? 1u : 0u), a.low - b.low};
}

// The 128-bit product of two 64-bit numbers, from 32-bit halves: the same
// steps on every processor.
U128 multiply(std::uint64_t a, std::uint64_t b) noexcept
{
    const std::uint64_t a0 = a & 0xFFFFFFFFu;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0;
    const std::uint64_t p01 = a0 * b1;
    const std::uint64_t p10 = a1 * b0;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {a1 * b1 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

// What the estimate below settles, and where it cannot: the float below the
// number's rounding midpoint, as bits, the next float up being the one
// above, and the midpoint itself, M 2^k.
struct Estimate {
    enum { inRange, outOfRange, unsettled } state;
    std::uint32_t below;
    std::uint64_t midpoint;
    int exponent;
};

// The float nearest to w 10^e, w > 0, from the top 128 bits A of w 2^z P,
// where z puts w's top bit at bit 63: the number lies in [A, A + eps) units
// of 2^s, s = 64 + q - z, with eps = 2 (P's truncation and the product's) and,
// for truncated digits, 2^(64 + z) + 1 more ((w + 1) adds 2^z P). A has 127
// or 128 bits; the float keeps its top 24 (fewer for a subnormal), and the
// rest R decides: R + eps at most half a unit of the kept bits rounds down,
// R above half rounds up, and in between, within eps of the midpoint, the
// estimate cannot tell. The float of a mantissa M kept from A is
// M 2^(t + s), whose bits are (t + s + 149) 2^23 + M: a subnormal's are its
// mantissa, t + s being -149, and a normal float's mantissa carries its
// hidden bit 23 into the exponent field, t + s + 150. Rounding up to 2^24
// carries on into the exponent as it should.
Estimate estimate(const Leading& n, float& out) noexcept
{
    const PowerOfTen& p = powersOfTen[n.exponent - firstPowerOfTen];
    int z = 0;
    std::uint64_t w = n.w;
    for (int step = 32; step > 0; step /= 2) {
        if ((w >> (64 - step)) == 0) {
            w <<= step;
            z += step;
        }
    }
    const U128 low = multiply(w, p.low);
    const U128 high = multiply(w, p.high);
    const std::uint64_t aLow = high.low + low.high;
    const U128 a = {high.high + (aLow < high.low ? 1u : 0u), aLow};
    const int s = 64 + p.exponent - z;
    const int length = (a.high >> 63) != 0 ? 128 : 127;
    const int top = length - 1 + s; // the number is at least 2^top
    if (top > 127)
        return {Estimate::outOfRange, 0, 0, 0};
    const U128 eps = n.truncated ? U128{std::uint64_t{1} << z, 3} : U128{0, 2};
    const int keep = top >= -126 ? 24 : top + 150;
    if (keep < 0) {
        // Below 2^-150, which rounds to 0, unless the number may reach it.
        const U128 ceiling = {length == 128 ? ~std::uint64_t{0} : (std::uint64_t{1} << 63) - 1,
                              ~std::uint64_t{0}};
        if (keep == -1 && !(a <= ceiling - eps))
            return {Estimate::unsettled, 0, 1, -150};
        return {Estimate::outOfRange, 0, 0, 0};
    }
    const int t = length - keep; // from 103 to 128
    // K, the kept bits, R below them, and half a unit of K.
    const std::uint64_t k = t == 128 ? 0 : a.high >> (t - 64);
    const U128 r = {t == 128 ? a.high : a.high & ((std::uint64_t{1} << (t - 64)) - 1), a.low};
    const U128 half = {std::uint64_t{1} << (t - 65), 0};
    const auto bitsOf = [t, s](std::uint64_t mantissa) {
        return (static_cast<std::uint64_t>(t + s + 149) << 23) + mantissa;
    };
    std::uint64_t bits = 0;
    if (r <= half - eps) {
        bits = bitsOf(k);
    } else if (!(r <= half)) {
        bits = bitsOf(k + 1);
    } else {
        return {Estimate::unsettled, static_cast<std::uint32_t>(bitsOf(k)), 2 * k + 1, t + s - 1};
    }
    if ((bits & 0x7FFFFFFFu) == 0 || bits >= 0x7F800000u)
        return {Estimate::outOfRange, 0, 0, 0};
    out = rgbcolor::detail::floatOf(static_cast<std::uint32_t>(bits));
    return {Estimate::inRange, 0, 0, 0};
}

// Exact powers of ten in double.
constexpr double doublePowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The float nearest to the number, which is not 0, and whether it lies in
// the float range: it does not round to infinity, nor to 0. Three steps, each
// for the few numbers that the one before leaves open: a double estimate,
// which settles all but those within 2^-50 of themselves of a midpoint
// between two floats; the 128-bit estimate, which settles all but those
// within 2^-125 of one, or 10^-18 where digits were dropped; and the exact
// comparison with the midpoint that the 128-bit estimate found.
bool nearestFloat(const Leading& n, const DecimalText& text, float& out) noexcept
{
    // The number lies in [10^e, 10^(digits + e)).
    if (n.exponent > 39 || n.digits + n.exponent < -45)
        return false;
    // Within 2^-50.9 of the number: w is exact in 64 bits, the digits after
    // it change the number by less than 10^-18 of itself, and the conversion
    // and at most three multiplications or divisions by exact powers of ten
    // round once each. Where both ends of the bound round to one float, so
    // does the number.
    auto d = static_cast<double>(n.w);
    std::int64_t e = n.exponent;
    for (; e > 22; e -= 22)
        d *= 1e22;
    for (; e < -22; e += 22)
        d /= 1e22;
    d = e >= 0 ? d * doublePowersOfTen[static_cast<std::size_t>(e)]
               : d / doublePowersOfTen[static_cast<std::size_t>(-e)];
    const auto lo = static_cast<float>(d * (1.0 - 0x1p-50));
    const auto hi = static_cast<float>(d * (1.0 + 0x1p-50));
    if (lo == hi) {
        out = lo;
        return out != 0.0f && out != std::numeric_limits<float>::infinity();
    }
    const Estimate guess = estimate(n, out);
    if (guess.state != Estimate::unsettled)
        return guess.state == Estimate::inRange;
    // The exact comparison with the midpoint; a tie goes to the even float.
    const int c = compareDecimal(text, guess.midpoint, guess.exponent);
    const std::uint32_t bits = guess.below + (c > 0 || (c == 0 && (guess.below & 1u) != 0) ? 1u : 0u);
    if (bits == 0 || bits >= 0x7F800000u)
        return false;
    out = rgbcolor::detail::floatOf(bits);
    return true;
}

Component readComponent(const char* first, const char* last) noexcept
{
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative)
        ++p;
    const float sign = negative ? -1.0f : 1.0f;
    if (p != last && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N')) {
        if (startsWith(p, last, "inf")) {
            p += startsWith(p, last, "infinity") ? 8 : 3;
            return {p, true, true, sign * std::numeric_limits<float>::infinity()};
        }
        if (startsWith(p, last, "nan")) {
            p += 3;
            // "nan(" letters, digits and underscores ")"; without its ')',
            // the '(' is not part of the number.
            if (p != last && *p == '(') {
                const char* q = p + 1;
                while (q != last && (isDigit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_'))
                    ++q;
                if (q != last && *q == ')')
                    p = q + 1;
            }
            const float nan = std::numeric_limits<float>::quiet_NaN();
            return {p, true, true, negative ? -nan : nan};
        }
        return {first, false, false, 0.0f};
    }

    // Most numbers have at most 19 digits, which one tight pass adds up
    // exactly; a longer one is read again once the pass has seen 20 digits,
    // keeping its first 19 significant digits.
    Leading n;
    DecimalText text{p, p, 0};
    const char* q = p;
    int digits = 0;
    for (; q != last && isDigit(*q) && digits <= 19; ++q, ++digits)
        n.w = n.w * 10 + static_cast<unsigned>(*q - '0');
    if (q != last && *q == '.' && digits <= 19) {
        const char* fractionStart = ++q;
        for (; q != last && isDigit(*q) && digits <= 19; ++q, ++digits)
            n.w = n.w * 10 + static_cast<unsigned>(*q - '0');
        n.exponent = -(q - fractionStart);
    }
    if (digits == 0)
        return {first, false, false, 0.0f};
    if (digits <= 19) {
        n.digits = digits;
        p = q;
    } else {
        n = Leading();
        bool fraction = false;
        for (; p != last; ++p) {
            if (*p == '.' && !fraction) {
                fraction = true;
                continue;
            }
            if (!isDigit(*p))
                break;
            const auto d = static_cast<unsigned>(*p - '0');
            if (n.digits == 0 && d == 0) {
                n.exponent -= fraction ? 1 : 0;
            } else if (n.digits < 19) {
                n.w = n.w * 10 + d;
                ++n.digits;
                n.exponent -= fraction ? 1 : 0;
            } else {
                n.exponent += fraction ? 0 : 1;
                n.truncated = n.truncated || d != 0;
            }
        }
    }
    text.end = p;
    // An exponent counts only with a digit.
    if (p != last && lower(*p) == 'e') {
        const char* e = p + 1;
        const bool negativeExponent = e != last && *e == '-';
        if (e != last && (*e == '-' || *e == '+'))
            ++e;
        if (e != last && isDigit(*e)) {
            // Saturated far above any count of digits that a text in memory
            // can hold, so that digits and exponent still cancel exactly.
            std::int64_t x = 0;
            for (; e != last && isDigit(*e); ++e)
                x = x < 100000000000000000 ? x * 10 + (*e - '0') : x;
            text.exponent = negativeExponent ? -x : x;
            n.exponent += text.exponent;
            p = e;
        }
    }
    if (n.w == 0)
        return {p, true, true, sign * 0.0f};
    float magnitude = 0.0f;
    const bool inRange = nearestFloat(n, text, magnitude);
    return {p, true, inRange, sign * magnitude};
}

int hexValue(char ch) noexcept
{
    if (isDigit(ch))
        return ch - '0';
    const char l = lower(ch);
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

} // namespace

bool rgbcolor::detail::decimalToFloat(const char* first, const char* last, float& out) noexcept
{
    const GradualUnderflow mode;
    const Component c = readComponent(first, last);
    out = c.value;
    return c.read && c.inRange && c.end == last;
}

std::to_chars_result rgbcolor::to_chars(char* first, char* last, const RGBColor& c) noexcept
{
    const detail::GradualUnderflow mode;
    const std::to_chars_result tooLarge{last, std::errc::value_too_large};
    const float components[3] = {c.r, c.g, c.b};
    char* p = first;
    for (int i = 0; i < 3; ++i) {
        if (p == last)
            return tooLarge;
        *p++ = i == 0 ? '(' : ',';
        const std::to_chars_result r = std::to_chars(p, last, components[i]);
        if (r.ec != std::errc())
            return tooLarge;
        p = r.ptr;
    }
    if (p == last)
        return tooLarge;
    *p++ = ')';
    return {p, std::errc()};
}

std::from_chars_result rgbcolor::from_chars(const char* first, const char* last, RGBColor& c) noexcept
{
    const detail::GradualUnderflow mode;
    float components[3] = {};
    bool inRange = true;
    const char* p = first;
    for (int i = 0; i < 3; ++i) {
        if (p == last || *p != (i == 0 ? '(' : ','))
            return {p, std::errc::invalid_argument};
        const Component component = readComponent(p + 1, last);
        if (!component.read)
            return {p + 1, std::errc::invalid_argument};
        components[i] = component.value;
        inRange = inRange && component.inRange;
        p = component.end;
    }
    if (p == last || *p != ')')
        return {p, std::errc::invalid_argument};
    if (!inRange)
        return {p + 1, std::errc::result_out_of_range};
    c = RGBColor(components[0], components[1], components[2]);
    return {p + 1, std::errc()};
}

namespace {

const char* const hexDigits = "0123456789abcdef";

// Writes "#" and the two hex digits of each code.
std::to_chars_result writeHex(char* first, char* last, const std::uint8_t* codes, std::size_t count) noexcept
{
    if (last - first < static_cast<std::ptrdiff_t>(1 + 2 * count))
        return {last, std::errc::value_too_large};
    first[0] = '#';
    for (std::size_t i = 0; i < count; ++i) {
        first[1 + 2 * i] = hexDigits[codes[i] >> 4];
        first[2 + 2 * i] = hexDigits[codes[i] & 0xF];
    }
    return {first + 1 + 2 * count, std::errc()};
}

// The codes of a hex colour, `count` of them (0 where the text does not fit)
// and the end of their text.
struct HexRead {
    std::uint8_t codes[4];
    std::size_t count;
    const char* end;
};

// Reads "#" and the longest form that fits: 8, 6, 4 or 3 digits with alpha,
// 6 or 3 without, where a short form's digits stand for two each.
HexRead readHex(const char* first, const char* last, bool withAlpha) noexcept
{
    HexRead read{{}, 0, first};
    if (first == last || *first != '#')
        return read;
    int digits[8] = {};
    std::ptrdiff_t count = 0;
    const std::ptrdiff_t most = withAlpha ? 8 : 6;
    for (const char* p = first + 1; count < most && p != last && hexValue(*p) >= 0; ++p)
        digits[count++] = hexValue(*p);
    read.end = first + 1 + count;
    if (count < 3)
        return read;
    const std::ptrdiff_t used = count >= 8 ? 8 : count >= 6 ? 6 : (withAlpha && count >= 4) ? 4 : 3;
    const bool shortForm = used < 6;
    read.count = shortForm ? static_cast<std::size_t>(used) : static_cast<std::size_t>(used / 2);
    for (std::size_t i = 0; i < read.count; ++i) {
        const int high = shortForm ? digits[i] : digits[2 * i];
        const int low = shortForm ? digits[i] : digits[2 * i + 1];
        read.codes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    read.end = first + 1 + used;
    return read;
}

} // namespace

std::to_chars_result rgbcolor::toHex(char* first, char* last, const RGBColor& c) noexcept
{
    const std::uint8_t codes[3] = {toSRGB8(c.r), toSRGB8(c.g), toSRGB8(c.b)};
    return writeHex(first, last, codes, 3);
}

// 255 alpha is exact in double, and never an exact half: a float is a
// dyadic fraction, and (2k + 1) / 510 is not one.
std::to_chars_result rgbcolor::toHex(char* first, char* last, const RGBColor& c, float alpha) noexcept
{
    const double scaled = 255.0 * static_cast<double>(alpha);
    const std::uint8_t a =
        scaled >= 0.0 ? (scaled < 255.0 ? static_cast<std::uint8_t>(std::lround(scaled)) : 255) : 0;
    const std::uint8_t codes[4] = {toSRGB8(c.r), toSRGB8(c.g), toSRGB8(c.b), a};
    return writeHex(first, last, codes, 4);
}

std::from_chars_result rgbcolor::fromHex(const char* first, const char* last, RGBColor& c) noexcept
{
    const HexRead read = readHex(first, last, false);
    if (read.count == 0)
        return {read.end, std::errc::invalid_argument};
    c = RGBColor(fromSRGB8(read.codes[0]), fromSRGB8(read.codes[1]), fromSRGB8(read.codes[2]));
    return {read.end, std::errc()};
}

// k / 255 is rounded once, in float division of two exact floats.
std::from_chars_result rgbcolor::fromHex(const char* first, const char* last, RGBColor& c,
                                         float& alpha) noexcept
{
    const HexRead read = readHex(first, last, true);
    if (read.count == 0)
        return {read.end, std::errc::invalid_argument};
    c = RGBColor(fromSRGB8(read.codes[0]), fromSRGB8(read.codes[1]), fromSRGB8(read.codes[2]));
    alpha = read.count == 4 ? detail::single(static_cast<float>(read.codes[3]) / 255.0f) : 1.0f;
    return {read.end, std::errc()};
}
