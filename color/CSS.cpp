// SPDX-License-Identifier: MIT
#include "CSS.h"

#include "Perceptual.h"
#include "SRGB.h"
#include "Transfer.h"
#include "detail/CSSMath.h"
#include "detail/Decimal.h"
#include "detail/Gamut.h"
#include "detail/Polynomial.h"
#include "detail/Precision.h"
#include "detail/Spaces.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <system_error>

namespace {

using rgbcolor::detail::Polynomial;
using Factor = Polynomial::Factor;
using rgbcolor::CSSColor;
using rgbcolor::CSSForm;
using rgbcolor::CSSSpace;
using rgbcolor::Primaries;
using rgbcolor::RGBColor;
using rgbcolor::detail::css::angleType;
using rgbcolor::detail::css::finish;
using rgbcolor::detail::css::fold;
using rgbcolor::detail::css::Math;
using rgbcolor::detail::css::numberType;
using rgbcolor::detail::css::percentageType;
using rgbcolor::detail::css::Rounding;
using rgbcolor::detail::css::Type;
using rgbcolor::detail::css::Value;

// toLinear returns this in all three channels where a colour has no value of its own, as
// currentcolor and the system colours, or where its form or space is outside the enumerations.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
// Values beyond the float range saturate here instead of becoming infinite, so an infinity from
// calc() still ends as a finite component. hueOf also reads this value as the mark of an overflow.
constexpr float largest = std::numeric_limits<float>::max();

// ---------------------------------------------------------------------------
// Keywords.

// A named colour and its sRGB codes as 0xRRGGBB.
struct Named {
    // Lower case, because keyword() lowers the text it looks up and the search then compares
    // bytes. A new entry must go in its sorted place, or the binary search in findNamed can miss
    // it and its neighbours.
    std::string_view name;
    std::uint32_t rgb;
};

// The named colours, in the byte order of their names.
constexpr Named namedColours[] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"grey", 0x808080},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

// The system colours, current and deprecated, and the two of links that
// browsers have kept from WebKit, in the byte order of their names.
constexpr std::string_view systemColours[] = {
    "-webkit-activelink",
    "-webkit-link",
    "accentcolor",
    "accentcolortext",
    "activeborder",
    "activecaption",
    "activetext",
    "appworkspace",
    "background",
    "buttonborder",
    "buttonface",
    "buttonhighlight",
    "buttonshadow",
    "buttontext",
    "canvas",
    "canvastext",
    "captiontext",
    "field",
    "fieldtext",
    "graytext",
    "highlight",
    "highlighttext",
    "inactiveborder",
    "inactivecaption",
    "inactivecaptiontext",
    "infobackground",
    "infotext",
    "linktext",
    "mark",
    "marktext",
    "menu",
    "menutext",
    "scrollbar",
    "selecteditem",
    "selecteditemtext",
    "threeddarkshadow",
    "threedface",
    "threedhighlight",
    "threedlightshadow",
    "threedshadow",
    "visitedtext",
    "window",
    "windowframe",
    "windowtext",
};

// The spaces of color(), in the order of CSSSpace, and "xyz" for xyz-d65.
constexpr std::string_view spaceNames[] = {"srgb",    "srgb-linear",  "display-p3",
                                           "a98-rgb", "prophoto-rgb", "rec2020",
                                           "xyz-d50", "xyz-d65",      "display-p3-linear"};

// Works on ASCII alone and asks no locale, so bytes of 0x80 and above pass through unchanged and a
// keyword matches the same way on every system.
char lower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` is `word`, a lower-case ASCII word, in either case.
bool is(std::string_view text, std::string_view word) noexcept
{
    // Only `text` is folded below, so a capital letter in `word` could never match. Comparing the
    // sizes first also keeps both indexes in range.
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[i]) != word[i])
            return false;
    return true;
}

// `text` in lower case into `buffer`, or empty where it does not fit.
std::string_view lowered(std::string_view text, char (&buffer)[32]) noexcept
{
    // Text of exactly 32 characters still fits, as no terminator is written. The view returned
    // points into the caller's buffer and is valid only as long as that buffer is.
    if (text.size() > sizeof buffer)
        return {};
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = lower(text[i]);
    return {buffer, text.size()};
}

const Named* findNamed(std::string_view name) noexcept
{
    const Named* end = std::end(namedColours);
    // A binary search, which holds only while the table stays sorted by bytes. It stops at the
    // first name not less than the key, which may be a different name or the end, so the line
    // after it still tests for equality.
    const Named* it = std::lower_bound(std::begin(namedColours), end, name,
                                       [](const Named& n, std::string_view key) { return n.name < key; });
    return it != end && it->name == name ? it : nullptr;
}

const std::string_view* findSystem(std::string_view name) noexcept
{
    const std::string_view* end = std::end(systemColours);
    // Needs the sorted order of systemColours just as findNamed needs that of its table. The
    // pointer returned is into that static table, so keyword() can keep a view of the text.
    const std::string_view* it = std::lower_bound(std::begin(systemColours), end, name);
    return it != end && *it == name ? it : nullptr;
}

// ---------------------------------------------------------------------------
// Reading.

// Nesting of brackets and math functions that a text may have, as many as
// Chromium takes.
constexpr int depthLimit = 100;

// The math function a name gives; false for one that is none.
bool mathOf(std::string_view word, Math& m) noexcept
{
    static constexpr std::string_view names[] = {"calc", "min",  "max",   "clamp", "round", "mod",  "rem",
                                                 "sin",  "cos",  "tan",   "asin",  "acos",  "atan", "atan2",
                                                 "pow",  "sqrt", "hypot", "log",   "exp",   "abs",  "sign"};
    const auto* n =
        std::find_if(std::begin(names), std::end(names), [word](std::string_view w) { return is(word, w); });
    if (n == std::end(names))
        return false;
    m = static_cast<Math>(n - std::begin(names));
    return true;
}

bool isSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// Whether c may start a name: a letter, '_' or a byte of a non-ASCII code
// point.
bool startsName(char c) noexcept
{
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and fail
    // the comparison with 0x80.
    return (lower(c) >= 'a' && lower(c) <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool inName(char c) noexcept
{
    return startsName(c) || isDigit(c) || c == '-';
}

// A number's text, sign and digits apart: up to 19 significant digits as
// w, their count, and the power of ten e with which the number is w 10^e,
// less than one unit of w more where digits were dropped.
struct Digits {
    // Kept apart from w so that a negative zero keeps its sign in the float or double made from
    // it.
    bool negative = false;
    const char* first = nullptr; // past the sign
    std::uint64_t w = 0;
    int count = 0;
    std::int64_t e = 0;
};

// Expects text that literal() has already checked: an optional sign, digits with at most one
// point, then perhaps an exponent with digits. For "0.00120" the two zeros after the point take e
// to -2, and the digits 1, 2, 0 make w 120 and e -5, which is 0.0012.
Digits digitsOf(const char* first, const char* last) noexcept
{
    Digits d;
    d.negative = *first == '-';
    if (*first == '+' || *first == '-')
        ++first;
    d.first = first;
    bool fraction = false;
    const char* p = first;
    for (; p != last && (isDigit(*p) || *p == '.'); ++p) {
        if (*p == '.') {
            fraction = true;
        } else if (d.count == 0 && *p == '0') {
            // Leading zeros do not use up any of the 19 digits, but those after the point still
            // move the power of ten.
            d.e -= fraction ? 1 : 0;
        } else if (d.count < 19) {
            // Nineteen digits are at most 10^19 - 1, which fits in 64 unsigned bits; a twentieth
            // could overflow.
            d.w = d.w * 10 + static_cast<unsigned>(*p - '0');
            ++d.count;
            d.e -= fraction ? 1 : 0;
        } else {
            // A dropped digit before the point makes the number ten times larger than w shows, so
            // e grows; one dropped after the point changes nothing but the last part of the value.
            d.e += fraction ? 0 : 1;
        }
    }
    if (p != last) {
        // The exponent, saturated far beyond any count of digits.
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        // Digits are added only while x is below 10^17, so x stays below about 10^18 and neither
        // it nor its sum with e overflows, however long the exponent is written.
        std::int64_t x = 0;
        for (; p != last; ++p)
            x = x < 100000000000000000 ? x * 10 + (*p - '0') : x;
        d.e += negative ? -x : x;
    }
    return d;
}

// The double of a number's text, within a few roundings, 2^-50, of it:
// w and at most a few exact powers of ten, one rounding each. Beyond the
// double range it is an infinity or 0.
double doubleOf(const char* first, const char* last) noexcept
{
    const Digits d = digitsOf(first, last);
    double v = 0.0;
    // w has `count` digits, so the number is at least 10^(e + count - 1). Above 310 that is 10^310
    // or more, past the largest double, and the loops below can be skipped.
    if (d.w != 0 && d.e + d.count > 310) {
        v = std::numeric_limits<double>::infinity();
    } else if (d.w != 0 && d.e + d.count > -330) {
        // Powers of ten up to 10^22 are exact in double, since 5^22 is less than 2^53. The loops
        // bring e into -22 to 22 first, which also keeps the index inside the table.
        static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        v = static_cast<double>(d.w);
        std::int64_t e = d.e;
        for (; e > 22; e -= 22)
            v *= 1e22;
        for (; e < -22; e += 22)
            v /= 1e22;
        v = e >= 0 ? v * powers[static_cast<std::size_t>(e)] : v / powers[static_cast<std::size_t>(-e)];
    }
    return d.negative ? -v : v;
}

// The float nearest to a number's text, ties to even, however long; beyond
// the float range the largest float of its sign, or 0.
float floatOfText(const char* first, const char* last) noexcept
{
    const Digits d = digitsOf(first, last);
    float v = 0.0f;
    // A false return from decimalToFloat is taken as out of range, and the size of the number
    // picks the side: "1e50" has e + count = 51 and gives the largest float, "1e-60" has -59 and
    // gives 0. A zero w skips the call.
    if (d.w != 0 && !rgbcolor::detail::decimalToFloat(d.first, last, v))
        v = d.e + d.count > 0 ? largest : 0.0f;
    return d.negative ? -v : v;
}

// A component value's float: NaN as 0, beyond the float range the largest
// float of its sign.
float floatOf(double v) noexcept
{
    if (std::isnan(v))
        return 0.0f;
    if (v >= static_cast<double>(largest))
        return largest;
    if (v <= -static_cast<double>(largest))
        return -largest;
    return static_cast<float>(v);
}

#if defined(__GNUC__)
#define RGBCOLOR_COLD __attribute__((noinline, cold))
#else
#define RGBCOLOR_COLD
#endif

// A hex digit's value, or -1.
int hexValue(char c) noexcept
{
    if (isDigit(c))
        return c - '0';
    const char l = lower(c);
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

class Parser
{
public:
    Parser(const char* first, const char* last) noexcept : p(first), end(last) {}

    // How far reading has come from `first`.
    std::size_t offsetFrom(const char* first) const noexcept
    {
        return static_cast<std::size_t>(p - first);
    }

    // Skips white space and comments; whether there was white space.
    bool skip() noexcept
    {
        // A comment alone does not count as white space. sum() depends on this, as '+' and '-'
        // need real white space before them.
        bool space = false;
        while (p != end) {
            if (isSpace(*p)) {
                space = true;
                ++p;
            } else if (*p == '/' && end - p >= 2 && p[1] == '*') {
                const char* q = p + 2;
                // A comment with no closing mark runs to the end of the text. A '/' not followed
                // by '*' is left in place for the alpha separator or a division.
                while (q != end && !(*q == '*' && end - q >= 2 && q[1] == '/'))
                    ++q;
                p = q == end ? end : q + 2;
            } else {
                break;
            }
        }
        return space;
    }

    bool atEnd() const noexcept
    {
        return p == end;
    }

    // Reads the ')' that closes a function or bracket; the end of the text
    // closes every one still open, as CSS Syntax has it.
    bool close() noexcept
    {
        return p == end || take(')');
    }

    // Reads `c` where it is next.
    bool take(char c) noexcept
    {
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }

    // Whether an escape starts at q: a backslash and anything but a line's
    // end.
    bool escapeAt(const char* q) const noexcept
    {
        return q != end && *q == '\\' && (end - q < 2 || (q[1] != '\n' && q[1] != '\r' && q[1] != '\f'));
    }

    // Whether a name starts at q: a name character or an escape, or '-' and
    // one of them or another '-' after it.
    bool nameAt(const char* q) const noexcept
    {
        if (q == end)
            return false;
        if (*q == '-')
            return end - q >= 2 && (startsName(q[1]) || q[1] == '-' || escapeAt(q + 1));
        return startsName(*q) || escapeAt(q);
    }

    // Reads the escape at p: up to six hex digits and one white space after
    // them, or one other byte. Its code point as a byte where it is ASCII,
    // and otherwise (beyond ASCII, 0, a surrogate, beyond Unicode) 0x80,
    // which is in no word of CSS's.
    char escape() noexcept
    {
        ++p;
        if (p == end)
            return '\x80';
        if (hexValue(*p) < 0)
            return *p++;
        std::uint32_t code = 0;
        for (int n = 0; n < 6 && p != end && hexValue(*p) >= 0; ++n, ++p)
            code = code * 16 + static_cast<std::uint32_t>(hexValue(*p));
        if (p != end && isSpace(*p)) {
            const bool pair = *p == '\r' && end - p >= 2 && p[1] == '\n';
            p += pair ? 2 : 1;
        }
        return code != 0 && code < 0x80 ? static_cast<char>(code) : '\x80';
    }

    // Reads a name where one starts, its escapes resolved: into `decoded`
    // where it has any, so that the name is good until the next one is
    // read. A code point beyond ASCII, or a name too long for the buffer,
    // becomes one that no word of CSS's is.
    bool name(std::string_view& out) noexcept
    {
        if (!nameAt(p))
            return false;
        const char* first = p;
        while (p != end && inName(*p))
            ++p;
        if (escapeAt(p))
            return escapedName(first, out);
        out = std::string_view(first, static_cast<std::size_t>(p - first));
        return true;
    }

    // The rest of a name from `first` whose first escape is at p: rare, and
    // kept out of name(), which is inlined where it is read.
    RGBCOLOR_COLD bool escapedName(const char* first, std::string_view& out) noexcept
    {
        std::size_t size = static_cast<std::size_t>(p - first);
        std::memcpy(decoded, first, std::min(size, sizeof decoded));
        while (p != end) {
            char c = *p;
            if (inName(c))
                ++p;
            else if (escapeAt(p))
                c = escape();
            else
                break;
            if (size < sizeof decoded)
                decoded[size] = c;
            ++size;
        }
        out = size <= sizeof decoded ? std::string_view(decoded, size) : std::string_view("\x80", 1);
        return true;
    }

    // Reads a hash's name, the hex digits of "#rrggbb", its escapes
    // resolved as a name's.
    std::string_view hashName() noexcept
    {
        const char* first = p;
        while (p != end && inName(*p))
            ++p;
        std::string_view out(first, static_cast<std::size_t>(p - first));
        if (escapeAt(p))
            escapedName(first, out);
        return out;
    }

    // Reads a number, percentage or angle literal where one is next; a
    // dimension of another unit fails. A number alone, or in degrees, gets
    // its double value only where `inDouble`, and its float only where it is
    // a component `alone`, not a term of a math function.
    bool literal(Value& out, bool& failed, bool inDouble, bool alone) noexcept
    {
        const char* q = p;
        const bool negative = q != end && *q == '-';
        if (q != end && (*q == '+' || *q == '-'))
            ++q;
        // The digits as an integer m and the places after the point, kept
        // while there are at most 15 of them and no exponent.
        std::uint64_t m = 0;
        int count = 0;
        int places = 0;
        const char* digits = q;
        for (; q != end && isDigit(*q); ++q, ++count)
            m = count < 15 ? m * 10 + static_cast<unsigned>(*q - '0') : m;
        bool any = q != digits;
        if (q != end && *q == '.' && end - q >= 2 && isDigit(q[1])) {
            for (++q; q != end && isDigit(*q); ++q, ++count, ++places)
                m = count < 15 ? m * 10 + static_cast<unsigned>(*q - '0') : m;
            any = true;
        }
        if (!any)
            return false;
        bool exponent = false;
        if (q != end && (*q == 'e' || *q == 'E')) {
            const char* e = q + 1;
            if (e != end && (*e == '+' || *e == '-'))
                ++e;
            if (e != end && isDigit(*e)) {
                while (e != end && isDigit(*e))
                    ++e;
                q = e;
                exponent = true;
            }
        }
        const char* first = p;
        const char* last = q;
        p = q;
        out = Value();
        out.literal = true;
        // Up to 15 digits, m and 10^places are exact in double, and below
        // 2^24 and 10^10 in float: one division rounds each correctly.
        const bool small = count <= 15 && !exponent;
        static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double sign = negative ? -1.0 : 1.0;
        const auto value = [&] {
            return small ? sign * (static_cast<double>(m) / powers[places]) : doubleOf(first, last);
        };
        const auto single = [&] {
            if (small && m < (1u << 24) && places <= 10)
                return static_cast<float>(sign) *
                       (static_cast<float>(m) / static_cast<float>(powers[places]));
            return floatOfText(first, last);
        };
        if (take('%')) {
            out.type = percentageType;
            out.value = value();
            return true;
        }
        std::string_view unit;
        const bool dimension = name(unit);
        if (!dimension || is(unit, "deg")) {
            out.type = dimension ? angleType : numberType;
            out.alone = alone;
            if (alone)
                out.single = single();
            if (inDouble)
                out.value = value();
            return true;
        }
        out.type = angleType;
        out.value = value();
        if (is(unit, "grad")) {
            out.value = out.value * 0.9;
        } else if (is(unit, "rad")) {
            out.value = out.value * (180.0 / 3.14159265358979323846);
        } else if (is(unit, "turn")) {
            out.value = out.value * 360.0;
        } else {
            failed = true;
        }
        return !failed;
    }

    // A component: `none` where `noneAllowed`, a literal, or a math function
    // resolved as a top-level calculation. A literal has its double as well
    // as its float, which hues and channels are rounded from.
    bool component(Value& out, bool noneAllowed, bool inDouble) noexcept
    {
        bool failed = false;
        if (literal(out, failed, inDouble, true))
            return true;
        if (failed)
            return false;
        std::string_view word;
        if (!name(word))
            return false;
        if (!take('(')) {
            if (!noneAllowed || !is(word, "none"))
                return false;
            out = Value();
            out.none = true;
            return true;
        }
        Math m;
        return mathOf(word, m) && function(m, out, 1);
    }

private:
    // A math function after its '(', through its ')': each argument a sum,
    // apart by commas, `none` for clamp()'s bounds, and round()'s strategy
    // first.
    bool function(Math m, Value& out, int depth) noexcept
    {
        if (depth > depthLimit)
            return false;
        Rounding rounding = Rounding::nearest;
        skip();
        if (m == Math::round) {
            static constexpr std::string_view strategies[] = {"nearest", "up", "down", "to-zero"};
            const char* saved = p;
            std::string_view word;
            if (name(word)) {
                const auto* w = std::find_if(std::begin(strategies), std::end(strategies),
                                             [word](std::string_view n) { return is(word, n); });
                skip();
                if (w != std::end(strategies) && take(',')) {
                    rounding = static_cast<Rounding>(w - std::begin(strategies));
                    skip();
                } else {
                    p = saved;
                }
            }
        }
        Value args[3];
        bool bounded[3] = {true, true, true};
        int count = 0;
        for (;;) {
            Value v;
            const char* saved = p;
            std::string_view word;
            if (m == Math::clamp && count != 1 && name(word) && is(word, "none")) {
                if (count < 3)
                    bounded[count] = false;
            } else {
                p = saved;
                if (!sum(v, depth))
                    return false;
            }
            skip();
            if (!fold(m, count, v, args))
                return false;
            ++count;
            if (close())
                break;
            if (!take(','))
                return false;
            skip();
        }
        return finish(m, count, args, bounded, rounding, out);
    }

    // A sum of products, '+' and '-' with white space on both sides, as the
    // tokens have it: comments beside the white space count for nothing.
    // The terms have one type.
    bool sum(Value& out, int depth) noexcept
    {
        if (!product(out, depth))
            return false;
        for (;;) {
            const char* saved = p;
            const bool before = skip();
            if (!before || p == end || (*p != '+' && *p != '-')) {
                p = saved;
                return true;
            }
            const char op = *p++;
            if (!skip()) {
                p = saved;
                return true;
            }
            Value rhs;
            if (!product(rhs, depth) || rhs.type != out.type)
                return false;
            out.value = op == '+' ? out.value + rhs.value : out.value - rhs.value;
        }
    }

    // A product of terms with '*' and '/', whose types multiply and divide.
    bool product(Value& out, int depth) noexcept
    {
        if (!term(out, depth))
            return false;
        for (;;) {
            const char* saved = p;
            skip();
            if (p == end || (*p != '*' && *p != '/')) {
                p = saved;
                return true;
            }
            const char op = *p++;
            skip();
            Value rhs;
            if (!term(rhs, depth))
                return false;
            const int sign = op == '*' ? 1 : -1;
            out.type.angle += sign * rhs.type.angle;
            out.type.percentage += sign * rhs.type.percentage;
            out.value = op == '*' ? out.value * rhs.value : out.value / rhs.value;
        }
    }

    // A literal, a constant, a bracketed sum or a math function.
    bool term(Value& out, int depth) noexcept
    {
        bool failed = false;
        if (literal(out, failed, true, false))
            return true;
        if (failed)
            return false;
        if (take('(')) {
            if (depth + 1 > depthLimit)
                return false;
            skip();
            if (!sum(out, depth + 1))
                return false;
            skip();
            return close();
        }
        std::string_view word;
        if (!name(word))
            return false;
        if (take('(')) {
            Math m;
            return mathOf(word, m) && function(m, out, depth + 1);
        }
        out = Value();
        if (is(word, "e"))
            out.value = 2.71828182845904523536;
        else if (is(word, "pi"))
            out.value = 3.14159265358979323846;
        else if (is(word, "infinity"))
            out.value = std::numeric_limits<double>::infinity();
        else if (is(word, "-infinity"))
            out.value = -std::numeric_limits<double>::infinity();
        else if (is(word, "nan"))
            out.value = std::numeric_limits<double>::quiet_NaN();
        else
            return false;
        return true;
    }

    const char* p;
    const char* end;
    // The last name read that had escapes, resolved.
    char decoded[32] = {};
};

// Which types a component takes.
struct Accepts {
    bool number;
    bool percentage;
    bool angle;
};

bool accepts(const Accepts& a, const Value& v) noexcept
{
    return v.none || (v.type == numberType && a.number) || (v.type == percentageType && a.percentage) ||
           (v.type == angleType && a.angle);
}

// A component's float, a percentage p being p / 100 of `full`: a number
// alone as its text gives it, anything else rounded from double.
float resolved(const Value& v, double full) noexcept
{
    if (v.none)
        return 0.0f;
    if (v.type == percentageType)
        return floatOf(v.value * full / 100.0);
    if (v.alone)
        return v.single;
    return floatOf(v.value);
}

// A hue's float, reduced to [0, 360) from its double, exactly, as Chromium
// reduces it, then rounded: 360 where that rounds up to it. NaN and values
// beyond the float range are 0, and so are the infinities, but for a math
// function's number in lch() and oklch(), which is the largest double of its
// sign, as Chromium has it there: 128 for infinity.
float hueOf(const Value& v, bool polar) noexcept
{
    double x = v.value;
    if (std::isinf(x) && polar && !v.literal && v.type == numberType)
        x = std::copysign(std::numeric_limits<double>::max(), x);
    else if (v.none || !std::isfinite(x) || std::fabs(x) >= static_cast<double>(largest))
        return 0.0f;
    double h = std::fmod(x, 360.0);
    if (h < 0.0)
        h += 360.0;
    return static_cast<float>(h) + 0.0f;
}

// How a math function's value is kept, by its type.
rgbcolor::CSSMath mathKind(const Value& v) noexcept
{
    if (v.literal || v.none)
        return rgbcolor::CSSMath::literal;
    if (v.type == percentageType)
        return rgbcolor::CSSMath::percentage;
    return v.type == angleType ? rgbcolor::CSSMath::angle : rgbcolor::CSSMath::number;
}

// A math function's value as CSSColor keeps it: beyond the float range but
// finite, the largest float of its sign.
double givenOf(const Value& v) noexcept
{
    if (mathKind(v) == rgbcolor::CSSMath::literal)
        return 0.0;
    if (std::isfinite(v.value) && std::fabs(v.value) > static_cast<double>(largest))
        return std::copysign(static_cast<double>(largest), v.value);
    return v.value;
}

// An rgb() channel's float where it was a literal, whose 8 bits come from
// its double, as Chromium rounds them: a value just below a half whose
// float is the half is the float below. From a math function, the float
// itself, as Chromium rounds that.
float channelFloat(const Value& v, float f) noexcept
{
    if (!v.literal || !(f > 0.0f) || f - std::floor(f) != 0.5f)
        return f;
    const double exact = v.type == percentageType ? v.value * 255.0 / 100.0 : v.value;
    return exact < static_cast<double>(f) ? std::nextafter(f, 0.0f) : f;
}

float clamped(float x, float low, float high) noexcept
{
    // NaN fails both comparisons and comes back as NaN, so callers that may hold one must deal
    // with it themselves.
    return x < low ? low : (x > high ? high : x);
}

// The reference ranges of a function's components: the value of 100% for
// each, and which is a hue.
struct Shape {
    CSSForm form;
    // For rgb(), 100% is 255, so 20% and 51 give the same channel. The entry for a hue is 0 and is
    // not used, because a hue does not accept a percentage.
    double full[3];
    int hue; // the hue's place, or -1
};

// The function a name gives, and its shape; false for one that is not a
// colour function.
bool shapeOf(std::string_view word, Shape& s) noexcept
{
    struct Entry {
        std::string_view name;
        Shape shape;
    };
    static constexpr Entry entries[] = {
        {"rgb", {CSSForm::rgb, {255.0, 255.0, 255.0}, -1}},
        {"rgba", {CSSForm::rgb, {255.0, 255.0, 255.0}, -1}},
        {"hsl", {CSSForm::hsl, {0.0, 100.0, 100.0}, 0}},
        {"hsla", {CSSForm::hsl, {0.0, 100.0, 100.0}, 0}},
        {"hwb", {CSSForm::hwb, {0.0, 100.0, 100.0}, 0}},
        {"lab", {CSSForm::lab, {100.0, 125.0, 125.0}, -1}},
        {"lch", {CSSForm::lch, {100.0, 150.0, 0.0}, 2}},
        {"oklab", {CSSForm::oklab, {1.0, 0.4, 0.4}, -1}},
        {"oklch", {CSSForm::oklch, {1.0, 0.4, 0.0}, 2}},
        {"color", {CSSForm::color, {1.0, 1.0, 1.0}, -1}},
    };
    // The scan compares without regard to case. "rgba" and "hsla" lead to the same shapes as "rgb"
    // and "hsl", so alpha is optional under both names.
    const Entry* e = std::find_if(std::begin(entries), std::end(entries),
                                  [word](const Entry& entry) { return is(word, entry.name); });
    if (e == std::end(entries))
        return false;
    s = e->shape;
    return true;
}

// The three components of a function in its legacy comma syntax, the first
// read already: rgb()'s all numbers or all percentages, hsl()'s hue and two
// percentages; then an optional alpha, and ')'.
bool legacy(Parser& in, CSSForm form, Value (&v)[4]) noexcept
{
    if (v[0].none)
        return false;
    const bool hsl = form == CSSForm::hsl;
    if (hsl ? v[0].type == percentageType : v[0].type == angleType)
        return false;
    for (int k = 1; k < 3; ++k) {
        in.skip();
        if (k > 1 && !in.take(','))
            return false;
        in.skip();
        if (!in.component(v[k], false, !hsl))
            return false;
        const Type wanted = hsl ? percentageType : v[0].type;
        if (v[k].type != wanted)
            return false;
    }
    in.skip();
    if (in.take(',')) {
        in.skip();
        if (!in.component(v[3], false, false) || v[3].type == angleType)
            return false;
        in.skip();
    }
    return in.close();
}

// A colour function's components after its '(' (and color()'s space),
// through its ')'.
bool arguments(Parser& in, const Shape& shape, CSSColor& out) noexcept
{
    // component() writes each of the three whole before anything reads it.
    Value v[4] = {Value::unset(), Value::unset(), Value::unset(), Value()};
    v[3].value = 1.0;
    v[3].alone = true;
    v[3].literal = true;
    v[3].single = 1.0f;
    const Accepts plain = {true, true, false};
    const Accepts hue = {true, false, true};
    in.skip();
    // The double of a literal is needed for a hue, reduced from it, and for
    // an rgb() channel, whose 8 bits come from it.
    const bool rgb = shape.form == CSSForm::rgb;
    if (!in.component(v[0], true, rgb || shape.hue == 0) || !accepts(shape.hue == 0 ? hue : plain, v[0]))
        return false;
    in.skip();
    const bool commas = shape.form == CSSForm::rgb || shape.form == CSSForm::hsl;
    if (commas && in.take(',')) {
        if (!legacy(in, shape.form, v))
            return false;
    } else {
        for (int k = 1; k < 3; ++k) {
            in.skip();
            if (!in.component(v[k], true, rgb || shape.hue == k) ||
                !accepts(shape.hue == k ? hue : plain, v[k]))
                return false;
        }
        in.skip();
        if (in.take('/')) {
            in.skip();
            if (!in.component(v[3], true, false) || !accepts(plain, v[3]))
                return false;
            in.skip();
        }
        if (!in.close())
            return false;
    }
    out.form = shape.form;
    const bool polar = shape.form == CSSForm::lch || shape.form == CSSForm::oklch;
    for (int k = 0; k < 4; ++k) {
        if (!v[k].literal && !v[k].none) {
            out.math[k] = mathKind(v[k]);
            out.given[k] = givenOf(v[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        out.none[k] = v[k].none;
        out.components[k] = k == shape.hue ? hueOf(v[k], polar) : resolved(v[k], shape.full[k]);
        if (shape.form == CSSForm::rgb)
            out.components[k] = channelFloat(v[k], out.components[k]);
    }
    out.none[3] = v[3].none;
    out.alpha = v[3].none ? 0.0f : clamped(resolved(v[3], 1.0), 0.0f, 1.0f);
    // Lightness and chroma clamp as the colour is read.
    switch (shape.form) {
    case CSSForm::lab:
    case CSSForm::lch:
        out.components[0] = clamped(out.components[0], 0.0f, 100.0f);
        break;
    case CSSForm::oklab:
    case CSSForm::oklch:
        out.components[0] = clamped(out.components[0], 0.0f, 1.0f);
        break;
    default:
        break;
    }
    if (shape.form == CSSForm::lch || shape.form == CSSForm::oklch)
        out.components[1] = std::max(out.components[1], 0.0f);
    // -0 is 0.
    out.components[0] += 0.0f;
    out.components[1] += 0.0f;
    out.components[2] += 0.0f;
    return true;
}

bool hex(std::string_view digits, CSSColor& out) noexcept
{
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return false;
    int values[8] = {};
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = hexValue(digits[i]);
        if (values[i] < 0)
            return false;
    }
    const bool shortForm = n <= 4;
    int channels[4] = {0, 0, 0, 255};
    for (std::size_t k = 0; k < n / (shortForm ? 1 : 2); ++k)
        channels[k] = shortForm ? values[k] * 17 : values[2 * k] * 16 + values[2 * k + 1];
    out.form = CSSForm::hex;
    for (int k = 0; k < 3; ++k)
        out.components[k] = static_cast<float>(channels[k]);
    out.alpha = static_cast<float>(static_cast<double>(channels[3]) / 255.0);
    return true;
}

// Splits 0xRRGGBB into whole codes from 0 to 255, so coral's 0xFF7F50 gives 255, 127 and 80. Form
// and alpha are left to the caller.
void setCodes(CSSColor& c, std::uint32_t rgb) noexcept
{
    c.components[0] = static_cast<float>(rgb >> 16 & 0xFFu);
    c.components[1] = static_cast<float>(rgb >> 8 & 0xFFu);
    c.components[2] = static_cast<float>(rgb & 0xFFu);
}

bool keyword(std::string_view word, CSSColor& out) noexcept
{
    char buffer[32];
    const std::string_view name = lowered(word, buffer);
    // A word too long for the buffer is longer than any keyword, so it can be refused without a
    // search.
    if (name.empty())
        return false;
    if (const Named* n = findNamed(name)) {
        out.form = CSSForm::named;
        // Taken from the table and not from `name`, which points into the local buffer and would
        // dangle after the return.
        out.keyword = n->name;
        setCodes(out, n->rgb);
        return true;
    }
    if (name == "transparent") {
        out.form = CSSForm::transparent;
        out.keyword = "transparent";
        out.alpha = 0.0f;
        return true;
    }
    if (name == "currentcolor") {
        out.form = CSSForm::currentColor;
        out.keyword = "currentcolor";
        return true;
    }
    if (const std::string_view* s = findSystem(name)) {
        out.form = CSSForm::system;
        out.keyword = *s;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Writing.

// A number with six significant digits, as Chromium writes one: without
// an exponent and trailing zeros from 10^-6 up to below 10^6 ("73.3386",
// "0.000001", "-12", "0"), and otherwise with all six digits and an
// exponent ("1.23457e+8", "1.00000e-7").
void appendNumber(std::string& out, double v)
{
    if (std::isnan(v))
        v = 0.0;
    if (std::isinf(v))
        v = std::copysign(static_cast<double>(largest), v);
    if (v == 0.0) {
        out += '0';
        return;
    }
    char buffer[32];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific, 5);
    // "d.ddddde+XX": six digits and the exponent.
    char digits[6] = {};
    std::size_t count = 0;
    const char* q = buffer;
    for (; q != r.ptr && *q != 'e'; ++q)
        if (isDigit(*q))
            digits[count++] = *q;
    int exponent = 0;
    std::from_chars(q + 1 + (q[1] == '+' ? 1 : 0), r.ptr, exponent);
    if (v < 0.0)
        out += '-';
    if (exponent < -6 || exponent >= 6) {
        out += digits[0];
        out += '.';
        out.append(digits + 1, 5);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(exponent < 0 ? -exponent : exponent);
        return;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits, count);
        return;
    }
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    for (std::size_t i = 0; i < whole; ++i)
        out += i < count ? digits[i] : '0';
    if (count > whole) {
        out += '.';
        out.append(digits + whole, count - whole);
    }
}

// A math function's value as Chromium keeps it in a specified value:
// "calc(v)" with v as printf's %.6g writes it and the unit of its type
// ("calc(1e-07)", "calc(50%)", "calc(-10deg)"), and NaN and the infinities
// by name ("calc(infinity)", "calc(NaN * 1deg)").
void appendCalc(std::string& out, double v, rgbcolor::CSSMath type)
{
    const char* unit =
        type == rgbcolor::CSSMath::percentage ? "%" : (type == rgbcolor::CSSMath::angle ? "deg" : "");
    out += "calc(";
    if (std::isfinite(v)) {
        char buffer[32];
        const std::to_chars_result r =
            std::to_chars(buffer, buffer + sizeof buffer, v + 0.0, std::chars_format::general, 6);
        out.append(buffer, r.ptr);
        out += unit;
    } else {
        out += std::isnan(v) ? "NaN" : (v > 0.0 ? "infinity" : "-infinity");
        if (*unit != '\0') {
            out += " * 1";
            out += unit;
        }
    }
    out += ')';
}

// A hue, as written: one in [0, 360], as the parser leaves it, as it is;
// any other reduced to [0, 360) in double first.
void appendHue(std::string& out, float h)
{
    double d = static_cast<double>(h);
    if (!(d >= 0.0 && d <= 360.0)) {
        d = std::fmod(d, 360.0);
        if (d < 0.0)
            d += 360.0;
    }
    appendNumber(out, d);
}

// An 8-bit channel of a value in [0, 255], rounded half up.
int channelOf(double v) noexcept
{
    // Written as a negated comparison so that NaN also gives 0 and does not reach the conversion
    // to int.
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    const double whole = std::floor(v);
    // The fraction is compared instead of adding 0.5 before the floor, because that sum can itself
    // round up: the double just below 0.5 would become 1.
    return static_cast<int>(whole) + (v - whole >= 0.5 ? 1 : 0);
}

// An alpha's 8 bits as Chromium makes them: the float alpha times 255,
// rounded to float, then to the nearest integer, half up. The product is
// exact in double, so one rounding to float gives float arithmetic's on
// every processor: 0.9, whose float 229.499994 rounds to 229.5, gives 230.
int eightBits(double alpha) noexcept
{
    // single() rounds to float on x87 too, whose casts may keep extended
    // precision.
    const float a = rgbcolor::detail::single(static_cast<float>(alpha));
    return channelOf(
        static_cast<double>(rgbcolor::detail::single(static_cast<float>(static_cast<double>(a) * 255.0))));
}

// rgb() or rgba(), channels in [0, 255], with alpha at 8 bits in the fewest
// of two or three decimals that keep it.
std::string legacyText(const double (&rgb)[3], double alpha)
{
    const int a = eightBits(alpha);
    std::string out = a == 255 ? "rgb(" : "rgba(";
    for (int k = 0; k < 3; ++k) {
        out += std::to_string(channelOf(rgb[k]));
        if (k < 2)
            out += ", ";
    }
    if (a != 255) {
        double text = std::round(a / 255.0 * 100.0) / 100.0;
        // Two decimals serve if reading them back to float gives the same 8 bits. For a = 128, 0.5
        // does. For a = 127, 0.5 would return 128, so three decimals give 0.498, and 0.498 times
        // 255 rounds to 127.
        if (eightBits(static_cast<double>(static_cast<float>(text))) != a)
            text = std::round(a / 255.0 * 1000.0) / 1000.0;
        out += ", ";
        appendNumber(out, text);
    }
    out += ')';
    return out;
}

double percent(double v) noexcept
{
    return v < 0.0 ? 0.0 : (v > 100.0 ? 100.0 : v);
}

// The hue of a legacy form in [0, 360) exactly, from its float: d + t for
// d = fmod(h, 360), which is exact, and a turn t where d is negative.
struct Hue {
    double d;
    double t;
};

Hue hueFrom(float h) noexcept
{
    const double d = std::fmod(static_cast<double>(h), 360.0);
    return {d, d < 0.0 ? 360.0 : 0.0};
}

// CSS's hsl curve for channel n (0 red, 8 green, 4 blue) of hue h: f =
// max(-1, min(k - 3, 9 - k, 1)) for k = (n + h / 30) mod 12, as 30 f, an
// exact sum of d and a whole number: with K = 30 k = (30 n + h) mod 360,
// -30 below 60 and from 300, K - 90 up to 120, 30 up to 240, 270 - K up to
// 300. Each piece is chosen by exact comparisons of d.
Factor hslCurve(const Hue& h, int n) noexcept
{
    double base = 30.0 * n + h.t;
    if (h.d >= 360.0 - base)
        base -= 360.0;
    const auto below = [&h, base](double k) { return h.d < k - base; };
    if (below(60.0) || !below(300.0))
        return {-30.0, 0.0, 0.0};
    if (below(120.0))
        return {h.d, base - 90.0, 0.0};
    if (below(240.0))
        return {30.0, 0.0, 0.0};
    return {-h.d, 270.0 - base, 0.0};
}

// The 8-bit channel of p / q, for q > 0, exactly, rounded half up and
// clamped to [0, 255]: from the double estimate, then by the exact signs of
// p less q times the halves beside it, so that a value exactly halfway, as
// hsl(2 100% 50%)'s green 8.5, rounds up.
int channelOfRatio(const Polynomial& p, const Factor& q) noexcept
{
    int c = channelOf(p.evaluate().value / (q.a + q.b + q.c));
    // Whether p / q is below k + 1/2.
    const auto under = [&p, &q](int k) {
        Polynomial d = p;
        d.add(-(k + 0.5), q);
        return d.sign() < 0;
    };
    while (c < 255 && !under(c))
        ++c;
    while (c > 0 && under(c - 1))
        --c;
    return c;
}

// CSS's hsl to sRGB, saturation and lightness in percent, the 8-bit
// channels of the exact values: each (l - s m f / 100) 2.55, m = min(l, 100
// - l), as (765000 l - 255 s m 30f) / 300000.
void hslToRGB(const Hue& h, double s, double l, int (&rgb)[3]) noexcept
{
    const int n[3] = {0, 8, 4};
    const Factor m = l <= 50.0 ? Factor{l, 0.0, 0.0} : Factor{100.0, -l, 0.0};
    for (int k = 0; k < 3; ++k) {
        Polynomial p;
        p.add(765000.0, Factor{l, 0.0, 0.0}).add(-255.0, Factor{s, 0.0, 0.0}, m, hslCurve(h, n[k]));
        rgb[k] = channelOfRatio(p, Factor{300000.0, 0.0, 0.0});
    }
}

// CSS's hwb to sRGB, whiteness and blackness in percent, at least 0, adding
// to less than 100: each hsl(h, 100%, 50%) channel c times (100 - w - b)
// plus w, times 2.55; with c = (150 - 5 (30f)) / 300, (255 (150 - 5 (30f))
// (100 - w - b) + 76500 w) / 30000, 5 (30f) exact as 5 d is.
void hwbToRGB(const Hue& h, double w, double b, int (&rgb)[3]) noexcept
{
    const int n[3] = {0, 8, 4};
    for (int k = 0; k < 3; ++k) {
        const Factor f = hslCurve(h, n[k]);
        const Factor c = {-5.0 * f.a, 150.0 - 5.0 * f.b, 0.0};
        Polynomial p;
        p.add(255.0, c, Factor{100.0, -w, -b}).add(76500.0, Factor{w, 0.0, 0.0});
        rgb[k] = channelOfRatio(p, Factor{30000.0, 0.0, 0.0});
    }
}

// The sRGB channels, 0 to 255, of a colour in one of the legacy forms, as
// whole codes where the form's are made exactly (hsl(), hwb()), and as
// values in [0, 255] otherwise, which the writer rounds.
void legacyChannels(const CSSColor& c, double (&rgb)[3]) noexcept
{
    double v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = c.none[k] ? 0.0 : static_cast<double>(c.components[k]);
    int codes[3] = {0, 0, 0};
    if (c.form == CSSForm::hsl) {
        hslToRGB(hueFrom(static_cast<float>(v[0])), percent(v[1]), percent(v[2]), codes);
    } else if (c.form == CSSForm::hwb) {
        // Whiteness and blackness of at least 0, as Chromium clamps them,
        // but not at most 100 before CSS normalises them by their sum,
        // which is compared with 100 exactly.
        const double w = std::max(v[1], 0.0);
        const double b = std::max(v[2], 0.0);
        if (Polynomial().add(1.0, Factor{w, b, -100.0}).sign() >= 0) {
            Polynomial p;
            p.add(255.0, Factor{w, 0.0, 0.0});
            codes[0] = codes[1] = codes[2] = channelOfRatio(p, Factor{w, b, 0.0});
        } else {
            hwbToRGB(hueFrom(static_cast<float>(v[0])), w, b, codes);
        }
    } else {
        for (int k = 0; k < 3; ++k)
            rgb[k] = v[k];
        return;
    }
    for (int k = 0; k < 3; ++k)
        rgb[k] = codes[k];
}

// Whether the form and space are ones the enumerations name.
bool isNamed(const CSSColor& c) noexcept
{
    return static_cast<unsigned>(c.form) <= static_cast<unsigned>(CSSForm::lightDark) &&
           static_cast<unsigned>(c.space) <= static_cast<unsigned>(CSSSpace::displayP3Linear);
}

bool isKeyword(CSSForm f) noexcept
{
    return f == CSSForm::named || f == CSSForm::transparent || f == CSSForm::currentColor ||
           f == CSSForm::system;
}

// lab(), lch(), oklab(), oklch() or color(), specified or computed. The
// specified value of the first four keeps a math function's value as
// calc(), unclamped and unreduced; color() writes its value, but for NaN and
// the infinities. Both keep the infinities where nothing clamps them.
std::string modernText(const CSSColor& c, bool specified)
{
    std::string out;
    const char* const names[] = {"lab(", "lch(", "oklab(", "oklch("};
    float v[3] = {c.components[0], c.components[1], c.components[2]};
    switch (c.form) {
    case CSSForm::lab:
    case CSSForm::lch:
        v[0] = clamped(v[0], 0.0f, 100.0f);
        break;
    case CSSForm::oklab:
    case CSSForm::oklch:
        v[0] = clamped(v[0], 0.0f, 1.0f);
        break;
    default:
        break;
    }
    const bool polar = c.form == CSSForm::lch || c.form == CSSForm::oklch;
    if (polar)
        v[1] = std::max(v[1], 0.0f);
    const bool color = c.form == CSSForm::color;
    if (color) {
        out = "color(";
        const auto s = static_cast<std::size_t>(c.space);
        out += spaceNames[s];
        out += ' ';
    } else {
        out = names[static_cast<int>(c.form) - static_cast<int>(CSSForm::lab)];
    }
    // Whether component k, a math function's, is written as calc().
    const auto kept = [&](int k) {
        if (c.math[k] == rgbcolor::CSSMath::literal)
            return false;
        const double g = c.given[k];
        if (specified)
            return !color || !std::isfinite(g);
        // Infinities that no clamp or hue reduction takes.
        const bool clamps = k == 0 ? !color : (polar && (k == 2 || g < 0.0));
        return std::isinf(g) && !clamps;
    };
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            out += ' ';
        if (c.none[k])
            out += "none";
        else if (kept(k))
            appendCalc(out, c.given[k], color ? rgbcolor::CSSMath::number : c.math[k]);
        else if (polar && k == 2)
            appendHue(out, v[k]);
        else
            appendNumber(out, static_cast<double>(v[k]));
    }
    const float alpha = clamped(c.alpha, 0.0f, 1.0f);
    if (c.none[3]) {
        out += " / none";
    } else if (specified && !color && c.math[3] != rgbcolor::CSSMath::literal) {
        out += " / ";
        appendCalc(out, c.given[3], c.math[3]);
    } else if (!(alpha == 1.0f)) {
        out += " / ";
        appendNumber(out, static_cast<double>(alpha));
    }
    out += ')';
    return out;
}

// The primaries and curve of a color() space.
Primaries primariesOf(CSSSpace s) noexcept
{
    switch (s) {
    case CSSSpace::srgb:
    case CSSSpace::srgbLinear:
        return Primaries::rec709;
    case CSSSpace::displayP3:
    case CSSSpace::displayP3Linear:
        return Primaries::displayP3;
    case CSSSpace::a98:
        return Primaries::a98;
    case CSSSpace::proPhoto:
        return Primaries::proPhoto;
    case CSSSpace::rec2020:
        return Primaries::rec2020;
    case CSSSpace::xyzD50:
        return Primaries::xyzD50;
    case CSSSpace::xyzD65:
    default:
        return Primaries::xyz;
    }
}

// A color() space's curve both ways; none for the linear spaces.
struct Curve {
    // Null together with `decode` for a space that is already linear, which encodeIn and decodeIn
    // take as leaving the colour as it is.
    RGBColor (*encode)(const RGBColor&) noexcept;
    RGBColor (*decode)(const RGBColor&) noexcept;
};

Curve curveOf(CSSSpace s) noexcept
{
    switch (s) {
    case CSSSpace::srgb:
    case CSSSpace::displayP3:
        return {rgbcolor::encodeSRGB, rgbcolor::decodeSRGB};
    case CSSSpace::a98:
        return {rgbcolor::encodeA98, rgbcolor::decodeA98};
    case CSSSpace::proPhoto:
        return {rgbcolor::encodeProPhoto, rgbcolor::decodeProPhoto};
    case CSSSpace::rec2020:
        return {rgbcolor::encodeBT1886, rgbcolor::decodeBT1886};
    default:
        return {nullptr, nullptr};
    }
}

RGBColor decodeIn(CSSSpace s, const RGBColor& c) noexcept
{
    const Curve curve = curveOf(s);
    return curve.decode != nullptr ? curve.decode(c) : c;
}

RGBColor encodeIn(CSSSpace s, const RGBColor& c) noexcept
{
    const Curve curve = curveOf(s);
    return curve.encode != nullptr ? curve.encode(c) : c;
}

// The linear sRGB of a channel value in [0, 255]: fromSRGB8 for a whole
// code, else the decoding of the float nearest to v / 255.
float linearChannel(float v) noexcept
{
    const float c = clamped(v, 0.0f, 255.0f);
    // The clamp keeps the cast to 8 bits in range. NaN survives the clamp but is not equal to its
    // floor, so it goes to the decoding below and never to the cast.
    if (c == std::floor(c))
        return rgbcolor::fromSRGB8(static_cast<std::uint8_t>(c));
    return rgbcolor::decodeSRGB(static_cast<float>(static_cast<double>(c) / 255.0));
}

float fractionOf(const CSSColor& c, int k) noexcept
{
    // Turns saturation, lightness, whiteness or blackness from percent into the 0 to 1 that
    // fromHSL and fromHWB are given, cutting what parsing let through.
    return clamped(c.components[k] / 100.0f, 0.0f, 1.0f);
}

} // namespace

bool rgbcolor::operator==(const CSSColor& a, const CSSColor& b) noexcept
{
    for (int k = 0; k < 4; ++k)
        if (a.none[k] != b.none[k] || a.math[k] != b.math[k] ||
            !(a.given[k] == b.given[k] || (std::isnan(a.given[k]) && std::isnan(b.given[k]))))
            return false;
    return a.form == b.form && a.space == b.space && a.keyword == b.keyword && a.expression == b.expression &&
           a.components[0] == b.components[0] && a.components[1] == b.components[1] &&
           a.components[2] == b.components[2] && a.alpha == b.alpha;
}

bool rgbcolor::operator!=(const CSSColor& a, const CSSColor& b) noexcept
{
    return !(a == b);
}

namespace {

std::string textOf(const CSSColor& color, bool specified);

bool colourAt(Parser& in, CSSColor& c, int depth) noexcept;

// light-dark()'s two colours after its '(', through its ')'.
bool lightDarkAt(Parser& in, CSSColor& light, CSSColor& dark, int depth) noexcept
{
    if (depth >= depthLimit)
        return false;
    in.skip();
    if (!colourAt(in, light, depth + 1))
        return false;
    in.skip();
    if (!in.take(','))
        return false;
    in.skip();
    if (!colourAt(in, dark, depth + 1))
        return false;
    in.skip();
    return in.close();
}

// light-dark(), after its '(', into `c`.
RGBCOLOR_COLD bool lightDark(Parser& in, CSSColor& c, int depth) noexcept
{
    CSSColor light;
    CSSColor dark;
    if (!lightDarkAt(in, light, dark, depth))
        return false;
    c.form = CSSForm::lightDark;
    // The specified values of both, which resolve() reads again: a bounded
    // nesting, so that the text stays linear in the input's.
    try {
        c.expression = "light-dark(" + textOf(light, true) + ", " + textOf(dark, true) + ")";
    } catch (...) {
        return false;
    }
    return true;
}

// The colour at the parser, of `depth` colours around it.
inline bool colourAt(Parser& in, CSSColor& c, int depth) noexcept
{
    std::string_view word;
    if (in.take('#'))
        return hex(in.hashName(), c);
    if (!in.name(word))
        return false;
    if (!in.take('('))
        return keyword(word, c);
    if (is(word, "light-dark"))
        return lightDark(in, c, depth);
    Shape shape{};
    if (!shapeOf(word, shape))
        return false;
    if (shape.form == CSSForm::color) {
        in.skip();
        std::string_view space;
        if (!in.name(space))
            return false;
        const auto* name = std::find_if(std::begin(spaceNames), std::end(spaceNames),
                                        [space](std::string_view n) { return is(space, n); });
        if (name == std::end(spaceNames) && !is(space, "xyz"))
            return false;
        c.space = name == std::end(spaceNames) ? CSSSpace::xyzD65
                                               : static_cast<CSSSpace>(name - std::begin(spaceNames));
    }
    return arguments(in, shape, c);
}

// The colour that the whole of `in` is, read from its start.
std::optional<CSSColor> colourOf(Parser& in) noexcept
{
    in.skip();
    CSSColor c;
    if (!colourAt(in, c, 0))
        return std::nullopt;
    in.skip();
    if (!in.atEnd())
        return std::nullopt;
    return c;
}

// light-dark()'s two colours, read again from its expression.
void branchesOf(const CSSColor& c, CSSColor& light, CSSColor& dark) noexcept
{
    Parser in(c.expression.data(), c.expression.data() + c.expression.size());
    std::string_view word;
    if (!(in.name(word) && in.take('(') && lightDarkAt(in, light, dark, 0))) {
        light = CSSColor();
        dark = CSSColor();
    }
}

// light-dark()'s light colour, which it is without a context.
CSSColor lightOf(const CSSColor& c) noexcept
{
    CSSColor light;
    CSSColor dark;
    branchesOf(c, light, dark);
    return light;
}

} // namespace

std::optional<CSSColor> rgbcolor::parseCSSColor(std::string_view text) noexcept
{
    Parser in(text.data(), text.data() + text.size());
    return colourOf(in);
}

std::optional<CSSColor> rgbcolor::parseCSSColor(std::string_view text, std::size_t& stop) noexcept
{
    Parser in(text.data(), text.data() + text.size());
    std::optional<CSSColor> c = colourOf(in);
    stop = c ? text.size() : in.offsetFrom(text.data());
    return c;
}

namespace {

// The specified value or the computed one.
std::string textOf(const CSSColor& color, bool specified)
{
    if (!isNamed(color))
        return std::string();
    if (color.form == CSSForm::lightDark) {
        if (specified)
            return color.expression;
        return textOf(lightOf(color), false);
    }
    if (isKeyword(color.form) &&
        (specified || color.form == CSSForm::currentColor || color.form == CSSForm::system))
        return std::string(color.keyword);
    if (isKeyword(color.form) || color.form == CSSForm::hex || color.form == CSSForm::rgb ||
        color.form == CSSForm::hsl || color.form == CSSForm::hwb) {
        double rgb[3];
        legacyChannels(color, rgb);
        return legacyText(rgb, color.none[3] ? 0.0 : static_cast<double>(color.alpha));
    }
    return modernText(color, specified);
}

} // namespace

std::string rgbcolor::toCSS(const CSSColor& color)
{
    return textOf(color, true);
}

std::string rgbcolor::toComputedCSS(const CSSColor& color)
{
    return textOf(color, false);
}

std::string rgbcolor::toComputedCSS(const CSSColor& color, const CSSContext& context)
{
    return textOf(resolve(color, context), false);
}

CSSColor rgbcolor::resolve(const CSSColor& color, const CSSContext& context)
{
    if (color.form == CSSForm::currentColor) {
        // The element's own colour, in this scheme, which has no current
        // colour but black.
        CSSContext own;
        own.scheme = context.scheme;
        return resolve(context.currentColor, own);
    }
    if (color.form != CSSForm::lightDark)
        return color;
    CSSColor light;
    CSSColor dark;
    branchesOf(color, light, dark);
    return resolve(context.scheme == CSSScheme::light ? light : dark, context);
}

CSSColor rgbcolor::cssColor(const RGBColor& linear, CSSForm form, CSSSpace space) noexcept
{
    CSSColor c;
    // The 8-bit codes are computed once for the two forms that use them, named and hex; the others
    // work from the unrounded linear colour.
    const std::uint32_t codes = static_cast<std::uint32_t>(toSRGB8(linear.r)) << 16 |
                                static_cast<std::uint32_t>(toSRGB8(linear.g)) << 8 | toSRGB8(linear.b);
    // Works on `c` by reference but returns a copy, so anything else the result needs must be set
    // before the call, as `space` is in the color() case.
    const auto in = [&c, form](float x, float y, float z) {
        c.form = form;
        c.components[0] = x;
        c.components[1] = y;
        c.components[2] = z;
        return c;
    };
    switch (form) {
    case CSSForm::transparent:
        keyword("transparent", c);
        return c;
    case CSSForm::named: {
        // A linear search, as the table is sorted by name and not by code. Where two names share a
        // code the first wins: 0x00FFFF gives "aqua", not "cyan". With no exact match the colour
        // falls through to rgb() at the end.
        const Named* n = std::find_if(std::begin(namedColours), std::end(namedColours),
                                      [codes](const Named& named) { return named.rgb == codes; });
        if (n != std::end(namedColours)) {
            keyword(n->name, c);
            return c;
        }
        break;
    }
    case CSSForm::hex:
        c.form = CSSForm::hex;
        setCodes(c, codes);
        return c;
    case CSSForm::hsl: {
        const HSL h = toHSL(linear);
        return in(h.h, h.s * 100.0f, h.l * 100.0f);
    }
    case CSSForm::hwb: {
        const HWB h = toHWB(linear);
        return in(h.h, h.w * 100.0f, h.b * 100.0f);
    }
    case CSSForm::lab: {
        // D50 is the reference white of CSS's lab() and lch(). toLinear passes the same white, and
        // the two must agree for a colour to come back unchanged.
        const Lab l = toLab(linear, Primaries::rec709, White::D50);
        return in(l.L, l.a, l.b);
    }
    case CSSForm::lch: {
        const LCh l = toLCh(linear, Primaries::rec709, White::D50);
        return in(l.L, l.C, l.h);
    }
    case CSSForm::oklab: {
        const Oklab l = toOklab(linear);
        return in(l.L, l.a, l.b);
    }
    case CSSForm::oklch: {
        const OkLCh l = toOkLCh(linear);
        return in(l.L, l.C, l.h);
    }
    case CSSForm::color: {
        // Primaries are converted in linear light and the curve is applied afterwards, because a
        // matrix on encoded values would give a different colour. toLinear undoes the two in
        // reverse order.
        const RGBColor e = encodeIn(space, convert(linear, Primaries::rec709, primariesOf(space)));
        c.space = space;
        return in(e.r, e.g, e.b);
    }
    default:
        break;
    }
    // Reached for the rgb form, for a named colour without a match, and for currentcolor and
    // system, which no given colour can be turned into.
    const RGBColor e = encodeSRGB(linear);
    c.form = CSSForm::rgb;
    c.components[0] = e.r * 255.0f;
    c.components[1] = e.g * 255.0f;
    c.components[2] = e.b * 255.0f;
    return c;
}

RGBColor rgbcolor::toLinear(const CSSColor& color, Primaries to) noexcept
{
    if (!isNamed(color))
        return RGBColor(notANumber, notANumber, notANumber);
    if (color.form == CSSForm::lightDark) {
        return toLinear(lightOf(color), to);
    }
    CSSColor c = color;
    for (int k = 0; k < 3; ++k)
        if (c.none[k])
            c.components[k] = 0.0f;
    RGBColor linear;
    Primaries from = Primaries::rec709;
    switch (c.form) {
    case CSSForm::currentColor:
    case CSSForm::system:
        return RGBColor(notANumber, notANumber, notANumber);
    case CSSForm::hsl:
        linear = fromHSL({c.components[0], fractionOf(c, 1), fractionOf(c, 2)});
        break;
    case CSSForm::hwb:
        // At least 0, and normalised by their sum where it is 1 or more.
        linear = fromHWB({c.components[0], std::max(c.components[1], 0.0f) / 100.0f,
                          std::max(c.components[2], 0.0f) / 100.0f});
        break;
    case CSSForm::lab:
        return fromLab({c.components[0], c.components[1], c.components[2]}, to, White::D50);
    case CSSForm::lch:
        return fromLCh({c.components[0], c.components[1], c.components[2]}, to, White::D50);
    case CSSForm::oklab:
        return fromOklab({c.components[0], c.components[1], c.components[2]}, to);
    case CSSForm::oklch:
        return fromOkLCh({c.components[0], c.components[1], c.components[2]}, to);
    case CSSForm::color:
        linear = decodeIn(c.space, RGBColor(c.components[0], c.components[1], c.components[2]));
        from = primariesOf(c.space);
        break;
    default:
        linear = RGBColor(linearChannel(c.components[0]), linearChannel(c.components[1]),
                          linearChannel(c.components[2]));
        break;
    }
    return from == to ? linear : convert(linear, from, to);
}

RGBColor rgbcolor::toLinear(const CSSColor& color, Primaries to, const CSSContext& context) noexcept
{
    try {
        return toLinear(resolve(color, context), to);
    } catch (...) {
        return RGBColor(notANumber, notANumber, notANumber);
    }
}

RGBColor rgbcolor::toDisplay(const CSSColor& color, Primaries to, const CSSContext& context) noexcept
{
    try {
        return toDisplay(resolve(color, context), to);
    } catch (...) {
        return RGBColor(notANumber, notANumber, notANumber);
    }
}

RGBColor rgbcolor::toDisplay(const CSSColor& color, Primaries to) noexcept
{
    if (color.form == CSSForm::lightDark) {
        return toDisplay(lightOf(color), to);
    }
    CSSColor c = color;
    RGBColor linear = toLinear(c, to);
    const bool perceptual = c.form == CSSForm::lab || c.form == CSSForm::lch || c.form == CSSForm::oklab ||
                            c.form == CSSForm::oklch;
    if (perceptual && detail::isNamed(to) && !detail::isXYZ(to)) {
        // The mapping starts from the colour's own OkLCh, as CSS's does,
        // not from its linear light in floats, which for a large chroma
        // keeps neither its lightness nor its hue: Oklab and OkLCh as
        // given, and CIELAB's in double steps where its linear light is
        // beyond 64 times white's, so far that its floats' roundings
        // reach 2^-18 of white.
        for (int k = 0; k < 3; ++k)
            if (c.none[k])
                c.components[k] = 0.0f;
        const float* x = c.components;
        OkLCh origin{x[0], x[1], x[2]};
        if (c.form == CSSForm::oklab) {
            origin = toOkLCh(Oklab{x[0], x[1], x[2]});
        } else if (c.form == CSSForm::lab || c.form == CSSForm::lch) {
            const auto near = [](float v) { return std::fabs(v) <= 64.0f; };
            const Lab lab = c.form == CSSForm::lab ? Lab{x[0], x[1], x[2]} : toLab(LCh{x[0], x[1], x[2]});
            origin = near(linear.r) && near(linear.g) && near(linear.b) ? toOkLCh(linear, to)
                                                                        : toOkLCh(detail::oklabInDouble(lab));
        }
        // A chroma beyond the float range, of a and b near the largest
        // floats, is the largest float, which the search halves from.
        if (!std::isfinite(origin.C))
            origin.C = std::numeric_limits<float>::max();
        return detail::toGamutFrom(origin, linear, to);
    }
    // In color(), components so large that linear light overflows the float
    // range are halved, exactly, until it does not.
    for (int halvings = 0; c.form == CSSForm::color && halvings < 256 &&
                           !(std::isfinite(linear.r) && std::isfinite(linear.g) && std::isfinite(linear.b));
         ++halvings) {
        for (int k = 0; k < 3; ++k)
            c.components[k] *= 0.5f;
        linear = toLinear(c, to);
    }
    return toGamut(linear, to, to);
}
