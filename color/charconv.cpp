// SPDX-License-Identifier: MIT
#include "charconv.h"

#include "SRGB.h"
#include "detail/Exact.h"
#include "detail/Precision.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using rgbcolor::detail::Exact;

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

// A decimal number's significant digits d, without leading or trailing
// zeros, and its exponent: the number is d times 10^exponent, a little more
// where `sticky` says that a digit beyond the kept ones was not zero. A
// float's midpoints have at most 113 significant digits, so 120 digits
// decide every comparison with one.
struct Decimal {
    static constexpr int kept = 120;

    explicit Decimal(const DecimalText& text) noexcept : exponent(text.exponent)
    {
        bool fraction = false;
        for (const char* p = text.begin; p != text.end; ++p) {
            if (*p == '.') {
                fraction = true;
                continue;
            }
            const auto d = static_cast<std::uint8_t>(*p - '0');
            if (count == 0 && d == 0) {
                exponent -= fraction ? 1 : 0;
            } else if (count < kept) {
                digits[static_cast<std::size_t>(count++)] = d;
                exponent -= fraction ? 1 : 0;
            } else {
                sticky = sticky || d != 0;
                exponent += fraction ? 0 : 1;
            }
        }
        while (count > 0 && digits[static_cast<std::size_t>(count - 1)] == 0) {
            --count;
            ++exponent;
        }
    }

    std::array<std::uint8_t, kept> digits{};
    int count = 0;
    std::int64_t exponent = 0;
    bool sticky = false;
};

// Exact powers of ten in double.
constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// -1, 0 or 1 as the number is below, at or above the midpoint m: as
// d 5^e 2^e is below, at or above m, with 10^-e moved to m's side for e < 0.
int compareDecimal(const DecimalText& text, double m) noexcept
{
    const Decimal n(text);
    Exact d(0.0);
    for (int i = 0; i < n.count; ++i)
        d = d * Exact(10.0) + Exact(static_cast<double>(n.digits[static_cast<std::size_t>(i)]));
    const auto e = static_cast<int>(n.exponent < 0 ? -n.exponent : n.exponent);
    const Exact scale = Exact(5.0).power(static_cast<unsigned>(e)) * Exact(std::ldexp(1.0, e));
    const int c = n.exponent >= 0 ? compare(d * scale, Exact(m)) : compare(d, Exact(m) * scale);
    return c == 0 && n.sticky ? 1 : c;
}

// A float as std::from_chars reads it in its general format.
struct Component {
    const char* end; // past the text read, or where it started if none fits
    bool read;       // whether a number was there
    bool inRange;    // whether it lies in the float range
    float value;
};

// Up to 19 digits w of a decimal number, from its first significant one,
// and the exponent e with which the number is w 10^e, or a little more.
struct Leading {
    std::uint64_t w = 0;
    int digits = 0;
    std::int64_t exponent = 0;
};

// The float nearest to the number, which is not 0, and whether it lies in
// the float range: it does not round to infinity, nor to 0.
bool nearestFloat(const Leading& n, const DecimalText& text, float& out) noexcept
{
    // The number lies in [10^e, 10^(digits + e)).
    if (n.exponent > 39 || n.digits + n.exponent < -45)
        return false;
    // An estimate within 2^-50 of the number: w is exact in 64 bits, the
    // digits after it change the number by less than 10^-18 of itself, and
    // the conversion and at most three multiplications or divisions by exact
    // powers of ten round once each.
    auto d = static_cast<double>(n.w);
    std::int64_t e = n.exponent;
    for (; e > 22; e -= 22)
        d *= 1e22;
    for (; e < -22; e += 22)
        d /= 1e22;
    d = e >= 0 ? d * powersOfTen[static_cast<std::size_t>(e)] : d / powersOfTen[static_cast<std::size_t>(-e)];
    out = rgbcolor::detail::nearest(d, [&text](double m) { return compareDecimal(text, m); });
    return out != 0.0f && out != std::numeric_limits<float>::infinity();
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
    // exactly; a longer one is read again, keeping its first 19 significant
    // digits.
    Leading n;
    DecimalText text{p, p, 0};
    const char* q = p;
    for (; q != last && isDigit(*q); ++q)
        n.w = n.w * 10 + static_cast<unsigned>(*q - '0');
    std::int64_t digits = q - p;
    if (q != last && *q == '.') {
        const char* fractionStart = ++q;
        for (; q != last && isDigit(*q); ++q)
            n.w = n.w * 10 + static_cast<unsigned>(*q - '0');
        n.exponent = -(q - fractionStart);
        digits += q - fractionStart;
    }
    if (digits == 0)
        return {first, false, false, 0.0f};
    if (digits <= 19) {
        n.digits = static_cast<int>(digits);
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

std::to_chars_result rgbcolor::to_chars(char* first, char* last, const RGBColor& c) noexcept
{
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
