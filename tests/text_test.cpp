// SPDX-License-Identifier: MIT
// Colours as text and back: to_chars and from_chars, hex codes, operator>>
// and std::hash. Expected floats are written as bit patterns or as literals
// the compiler rounds; every row names what it checks.
#include <rgbcolor/RGBColor.h>
#include <rgbcolor/charconv.h>

#include "color_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Most tests here run a table of rows through one loop that checks the error code, the position
// where reading or writing stopped, and the colour bit for bit. Reads start from a marker colour,
// so a failed read that stores anything is noticed. The helpers turn a colour into text and
// compare two colours, and the round-trip tests feed the output of one direction into the other.
// Stream extraction and hashing are checked last, against the same kind of literal values.
const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();
// Starting value for the reads. No failing row holds 7, -7 or 77 as a component, so even a single
// component stored before the failure shows up as a change.
const RGBColor untouched(7.0f, -7.0f, 77.0f);

// Bit for bit, but any NaN for a NaN of the same sign.
bool sameBits(const RGBColor& a, const RGBColor& b)
{
    // Comparing bits rather than using == tells -0 from 0. When only y is a NaN, the comparison of
    // bits fails as it should.
    const auto same = [](float x, float y) {
        return std::isnan(x) ? std::isnan(y) && std::signbit(x) == std::signbit(y) : bits(x) == bits(y);
    };
    return same(a.r, b.r) && same(a.g, b.g) && same(a.b, b.b);
}

// Builds the string from the returned end pointer, so it does not depend on a terminating zero.
// The 64 characters leave room to spare, as the longest text takes 49.
std::string written(const RGBColor& c)
{
    char buffer[64];
    const std::to_chars_result r = rgbcolor::to_chars(buffer, buffer + sizeof buffer, c);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buffer, r.ptr);
}

TEST(ToChars, WritesTheShortestTextOfEachComponent)
{
    struct Writing {
        RGBColor c;
        const char* expected;
    };
    const std::vector<Writing> cases = {
        {RGBColor(1.5f, 1.0f, near12), "(1.5,1,1.2)"},
        {RGBColor(0.0f, -0.0f, 0.1f), "(0,-0,0.1)"},
        {RGBColor(1e10f, 1e-5f, std::numeric_limits<float>::max()), "(1e+10,1e-05,3.4028235e+38)"},
        {RGBColor(fromBits(0x00000001u), fromBits(0x3F800001u), 16777216.0f), "(1e-45,1.0000001,16777216)"},
        {RGBColor(inf, -inf, nan), "(inf,-inf,nan)"},
    };
    for (const Writing& w : cases)
        EXPECT_EQ(written(w.c), w.expected);

    // The longest text, 49 characters, fits exactly; one less does not.
    const RGBColor longest(fromBits(0x83AA242Du)); // -1.00000075e-36
    // The length comes from "-1.00000075e-36", which has 15 characters: three of them, two commas
    // and two parentheses make 3 * 15 + 2 + 2 = 49.
    char buffer[49];
    EXPECT_EQ(rgbcolor::to_chars(buffer, buffer + 49, longest).ptr, buffer + 49) << written(longest);
    // When the text does not fit, the returned pointer is the end of the range that was passed, as
    // with std::to_chars, and not the place where writing stopped.
    const std::to_chars_result r = rgbcolor::to_chars(buffer, buffer + 48, longest);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buffer + 48);
    // With an empty range not even the opening parenthesis fits, and that must be reported in the
    // same way.
    EXPECT_EQ(rgbcolor::to_chars(buffer, buffer, longest).ec, std::errc::value_too_large);
}

// A text and the colour it reads as.
struct Reading {
    const char* text;
    RGBColor expected;
};

// Each row must be read to its last character, so the pointer is checked as well as the value: a
// reader that stopped early could still give the right colour.
TEST(FromChars, ReadsEveryFormAFloatTakes)
{
    // Ties are decided by the last bit of the significand. 16777219 lies halfway between 16777218
    // = 2 * 8388609 and 16777220 = 2 * 8388610, and the even 8388610 wins. A zero stays zero
    // whatever its exponent, so 0e999 is in range, and the sign of -0 and of -nan must survive.
    const std::vector<Reading> cases = {
        {"(1.5,1,1.2)", RGBColor(1.5f, 1.0f, near12)},
        {"(2.25,1,1.44)", RGBColor(2.25f, 1.0f, near144)},
        {"(0.215861,0.215861,0.215861)", RGBColor(0.215861f)},
        {"(1e-05,1e+10,-2.5e-38)", RGBColor(1e-5f, 1e10f, -2.5e-38f)},
        {"(.5,5.,1E+2)", RGBColor(0.5f, 5.0f, 100.0f)},
        {"(-0,inf,-inf)", RGBColor(-0.0f, inf, -inf)},
        {"(infinity,INF,-Infinity)", RGBColor(inf, inf, -inf)},
        {"(nan,-nan,NaN(0x1_a))", RGBColor(nan, -nan, nan)},
        {"(0000.0001000,-000,0e999)", RGBColor(0.0001f, -0.0f, 0.0f)},
        // Ties go to even: 2^24 + 1 lies halfway between 2^24 and 2^24 + 2.
        {"(16777217,16777219,16777217.000000000000000000001)",
         RGBColor(16777216.0f, 16777220.0f, 16777218.0f)},
        // 1 + 2^-24 is halfway between 1 and the float after it.
        {"(1.000000059604644775390625,1.0000000596046447753906249,1.0000000596046447753906251)",
         RGBColor(1.0f, 1.0f, fromBits(0x3F800001u))},
        // Exact midpoints of few digits, where only an exact comparison can
        // tell: ties to even, and a digit past the 19 that are estimated.
        {"(8388608.5,8388609.5,8388608.50000000001)", RGBColor(8388608.0f, 8388610.0f, 8388609.0f)},
        // 18 digits, within 10^-17 of 1's midpoint above: further than a double
        // estimate can resolve.
        {"(1.00000005960464477,1.00000005960464478,0)", RGBColor(1.0f, fromBits(0x3F800001u), 0.0f)},
        // A digit far beyond the 120 that decide the rounding still counts.
        {"(1.000000059604644775390625000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000001,0,0)",
         RGBColor(fromBits(0x3F800001u), 0.0f, 0.0f)},
        // The edges of the float range: just below the midpoint above the
        // largest float, and just above half the smallest subnormal.
        {"(3.4028235677973366e38,7.0064923216240853546186479164495806564013097093825788587853414194489554"
         "134293030074331909418106079101563e-46,7.0065e-46)",
         RGBColor(std::numeric_limits<float>::max(), fromBits(0x00000001u), fromBits(0x00000001u))},
    };
    for (const Reading& c : cases) {
        SCOPED_TRACE(c.text);
        RGBColor got = untouched;
        const std::from_chars_result r = rgbcolor::from_chars(c.text, c.text + std::strlen(c.text), got);
        EXPECT_EQ(r.ec, std::errc());
        EXPECT_EQ(r.ptr, c.text + std::strlen(c.text));
        EXPECT_TRUE(sameBits(got, c.expected)) << text(got);
    }
}

// A million digits and an exponent of seven that cancels them: the number is
// 1 either way, as std::from_chars reads it.
TEST(FromChars, ReadsExponentsThatCancelAMillionDigits)
{
    const std::string zeros(1000000, '0');
    // In the second row substr(1) leaves 999999 zeros after the point, which puts the 1 at decimal
    // place 1000000, so that the exponent brings it back to exactly 1. A reader that capped the
    // exponent or dropped digits without counting them would give 0 or a range error.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"1 and 10^6 zeros, times 10^-1000000", "(1" + zeros + "e-1000000,0,0)"},
        {"0.000...1 with 10^6 digits, times 10^1000000", "(0." + zeros.substr(1) + "1e1000000,0,0)"},
    };
    for (const auto& [name, c] : cases) {
        // The trace shows the row's name, because the text itself is about a million characters
        // long.
        SCOPED_TRACE(name);
        RGBColor got = untouched;
        const std::from_chars_result r = rgbcolor::from_chars(c.data(), c.data() + c.size(), got);
        EXPECT_EQ(r.ec, std::errc());
        EXPECT_EQ(r.ptr, c.data() + c.size());
        EXPECT_TRUE(sameBits(got, RGBColor(1.0f, 0.0f, 0.0f))) << text(got);
    }
}

TEST(FromChars, ReportsWhereTheTextStopsFitting)
{
    // `at` is the offset from the start of the text where the returned pointer must stand. Where
    // no number can be read, that is the start of the component. Where a number is followed by
    // something unexpected, it is the first character that does not belong, as in "(1e,2,3)": the
    // 1 is read and the e, having no digits, stops it at 2.
    struct Bad {
        const char* text;
        long at;
        std::errc ec;
    };
    // A value out of range does not end the reading. "(1e39,0,0)" is read through to its closing
    // parenthesis and reported at 10, while in "(1e39,x,0)" the malformed x at 6 takes precedence
    // over the range error before it.
    const std::vector<Bad> cases = {
        {"", 0, std::errc::invalid_argument},
        {"1.5,1,1.2)", 0, std::errc::invalid_argument},
        {" (1.5,1,1.2)", 0, std::errc::invalid_argument},
        {"(", 1, std::errc::invalid_argument},
        {"()", 1, std::errc::invalid_argument},
        {"( 1.5,1,1.2)", 1, std::errc::invalid_argument},
        {"(+1.5,1,1.2)", 1, std::errc::invalid_argument},
        {"(--1,0,0)", 1, std::errc::invalid_argument},
        {"(in,0,0)", 1, std::errc::invalid_argument},
        {"(.,0,0)", 1, std::errc::invalid_argument},
        {"(1e,2,3)", 2, std::errc::invalid_argument},
        {"(0x1p3,0,0)", 2, std::errc::invalid_argument},
        {"(1.5", 4, std::errc::invalid_argument},
        {"(1.5;1,2)", 4, std::errc::invalid_argument},
        {"(nan(,0,0)", 4, std::errc::invalid_argument},
        {"(1.5,", 5, std::errc::invalid_argument},
        {"(1.5,1,1.2", 10, std::errc::invalid_argument},
        {"(1.5,1,1.2,0)", 10, std::errc::invalid_argument},
        {"(1.5,1,1.2]", 10, std::errc::invalid_argument},
        {"(1e39,x,0)", 6, std::errc::invalid_argument},
        {"(1e39,0,0)", 10, std::errc::result_out_of_range},
        {"(0,-3.4028235677973367e38,0)", 28, std::errc::result_out_of_range},
        {"(0,0,1e-46)", 11, std::errc::result_out_of_range},
        // Exactly half the smallest subnormal: the tie goes to 0, even.
        {"(7.0064923216240853546186479164495806564013097093825788587853414194489554134293030074331909418106"
         "0791015625e-46,0,0)",
         116, std::errc::result_out_of_range},
        {"(0,0,1e-99999999999)", 20, std::errc::result_out_of_range},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        RGBColor got = untouched;
        const std::from_chars_result r = rgbcolor::from_chars(c.text, c.text + std::strlen(c.text), got);
        EXPECT_EQ(r.ec, c.ec);
        EXPECT_EQ(r.ptr - c.text, c.at);
        // This holds for rows such as "(1.5,1,1.2" too, where all three numbers were readable: the
        // colour may be stored only once the whole text is accepted.
        EXPECT_TRUE(sameBits(got, untouched)) << "changed to " << text(got);
    }
}

TEST(FromChars, ReadsNoFurtherThanTheEnd)
{
    // The text goes on past `last`; only [first, last) counts.
    const char* sum = "(1.5,1,1.2)";
    RGBColor got = untouched;
    // Ten characters leave out the closing parenthesis, which does stand in memory right after the
    // range.
    EXPECT_EQ(rgbcolor::from_chars(sum, sum + 10, got).ec, std::errc::invalid_argument);
    const char* number = "(1,2,34)";
    // The range ends between the 3 and the 4 of 34, so the number must stop there and the missing
    // parenthesis is reported at the end of the range.
    EXPECT_EQ(rgbcolor::from_chars(number, number + 6, got).ptr, number + 6);
    EXPECT_TRUE(sameBits(got, untouched));
}

// The shortest text must bring back each component bit for bit, including subnormals, infinities,
// the largest float and the sign of a NaN.
TEST(FromChars, GivesBackWhatToCharsAndTheStreamWrite)
{
    const std::vector<RGBColor> colours = {
        RGBColor(1.5f, 1.0f, near12), RGBColor(-0.0f, inf, -inf), RGBColor(nan, -nan, 0.0f),
        RGBColor(fromBits(0x00000001u), fromBits(0x807FFFFFu), fromBits(0x7F7FFFFFu)),
        RGBColor(fromBits(0x3F800001u), fromBits(0x3EAAAAABu), 1e-30f)};
    for (const RGBColor& c : colours) {
        const std::string s = written(c);
        RGBColor got = untouched;
        EXPECT_EQ(rgbcolor::from_chars(s.data(), s.data() + s.size(), got).ec, std::errc()) << s;
        EXPECT_TRUE(sameBits(got, c)) << s << " came back as " << text(got);

        // What operator<< writes, six digits, reads as those six digits.
        std::string streamed = text(c);
        // The inserted text ends with a newline, while from_chars stops after the closing
        // parenthesis. Only the position is checked here, since six digits may not identify the
        // float: the one just above 1 is written as 1.
        streamed.pop_back();
        EXPECT_EQ(rgbcolor::from_chars(streamed.data(), streamed.data() + streamed.size(), got).ptr,
                  streamed.data() + streamed.size())
            << streamed;
    }
}

TEST(Hex, ReadsBothFormsAsSRGB)
{
    const float grey128 = fromBits(0x3E5D0A89u); // the nearest float to the linear value of code 128
    // A three-digit code doubles each digit, so #F80 means ff8800 and must equal that row. #ff8000
    // differs from it in green, 80 against 88.
    const std::vector<Reading> cases = {
        {"#808080", RGBColor(grey128)},
        {"#000000", RGBColor(0.0f)},
        {"#FFFFFF", RGBColor(1.0f)},
        {"#ff8000", RGBColor(1.0f, grey128, 0.0f)},
        {"#ff8800", RGBColor(1.0f, fromBits(0x3E7C1C33u), 0.0f)},
        {"#F80", RGBColor(1.0f, fromBits(0x3E7C1C33u), 0.0f)},
    };
    for (const Reading& c : cases) {
        SCOPED_TRACE(c.text);
        RGBColor got = untouched;
        const std::from_chars_result r = rgbcolor::fromHex(c.text, c.text + std::strlen(c.text), got);
        EXPECT_EQ(r.ec, std::errc());
        EXPECT_EQ(r.ptr, c.text + std::strlen(c.text));
        EXPECT_TRUE(sameBits(got, c.expected)) << text(got);
    }

    // `at` is the number of characters used on success, or the first place where a '#' or a hex
    // digit was needed and not found. The longest form that the digits can fill is taken, and the
    // rest is left for the caller.
    struct Partial {
        const char* text;
        long at;
        std::errc ec;
    };
    const std::vector<Partial> partial = {
        {"#12345", 4, std::errc()},   // three of five digits: #112233
        {"#1234567", 7, std::errc()}, // six of seven
        {"#abc;", 4, std::errc()},
        {"#12", 3, std::errc::invalid_argument},
        {"#", 1, std::errc::invalid_argument},
        {"#gg0000", 1, std::errc::invalid_argument},
        {"808080", 0, std::errc::invalid_argument},
        {"", 0, std::errc::invalid_argument},
    };
    for (const Partial& c : partial) {
        SCOPED_TRACE(c.text);
        RGBColor got = untouched;
        const std::from_chars_result r = rgbcolor::fromHex(c.text, c.text + std::strlen(c.text), got);
        EXPECT_EQ(r.ec, c.ec);
        EXPECT_EQ(r.ptr - c.text, c.at);
        // Only a failure has to leave the colour alone. The rows that succeed check how far the
        // reading went, not the colour.
        if (c.ec != std::errc()) {
            EXPECT_TRUE(sameBits(got, untouched));
        }
    }
}

TEST(Hex, ReadsAndWritesAlphaWhereAsked)
{
    const float grey128 = fromBits(0x3E5D0A89u);
    const float orange = fromBits(0x3E7C1C33u); // the linear value of code 0x88
    // `alpha` holds the bits of the expected float, so the comparison is exact. With alpha
    // allowed, the forms have 8, 6, 4 or 3 digits and the longest that fits wins: #ff88001 has
    // seven digits and is read as six with alpha 1, while #f80c1 has five and is read as four,
    // with alpha cc = 204 / 255 = 0.8.
    struct AlphaReading {
        const char* text;
        long at;
        RGBColor c;
        std::uint32_t alpha; // the float nearest to code / 255
    };
    const std::vector<AlphaReading> cases = {
        {"#80808080", 9, RGBColor(grey128), 0x3F008081u},
        {"#ff8800cc", 9, RGBColor(1.0f, orange, 0.0f), 0x3F4CCCCDu},
        {"#F80C", 5, RGBColor(1.0f, orange, 0.0f), 0x3F4CCCCDu},
        {"#ff880001", 9, RGBColor(1.0f, orange, 0.0f), 0x3B808081u},
        {"#ff8800ff", 9, RGBColor(1.0f, orange, 0.0f), 0x3F800000u},
        // Without alpha digits, alpha is 1.
        {"#ff8800", 7, RGBColor(1.0f, orange, 0.0f), 0x3F800000u},
        {"#ff88001", 7, RGBColor(1.0f, orange, 0.0f), 0x3F800000u},
        {"#f80", 4, RGBColor(1.0f, orange, 0.0f), 0x3F800000u},
        {"#f80c1", 5, RGBColor(1.0f, orange, 0.0f), 0x3F4CCCCDu},
    };
    for (const AlphaReading& c : cases) {
        SCOPED_TRACE(c.text);
        RGBColor got = untouched;
        // 7 is no alpha that a code can give, so the rows without alpha digits show that fromHex
        // stores the 1 itself.
        float alpha = 7.0f;
        const std::from_chars_result r = rgbcolor::fromHex(c.text, c.text + std::strlen(c.text), got, alpha);
        EXPECT_EQ(r.ec, std::errc());
        EXPECT_EQ(r.ptr - c.text, c.at);
        EXPECT_TRUE(sameBits(got, c.c)) << text(got);
        EXPECT_EQ(bits(alpha), c.alpha) << alpha;
    }
    RGBColor got = untouched;
    float alpha = 7.0f;
    const char bad[] = "#12";
    EXPECT_EQ(rgbcolor::fromHex(bad, bad + 3, got, alpha).ec, std::errc::invalid_argument);
    EXPECT_TRUE(sameBits(got, untouched));
    // A failed read must leave alpha alone as well as the colour.
    EXPECT_EQ(alpha, 7.0f);
    // Without the alpha argument, alpha digits are not read.
    const char eight[] = "#ff8800cc";
    EXPECT_EQ(rgbcolor::fromHex(eight, eight + 9, got).ptr, eight + 7);

    // Writing: 255 alpha rounded, limited to [0, 255]; NaN gives 0.
    const std::vector<std::pair<float, const char*>> writes = {
        {1.0f, "#bc00ffff"},          {0.0f, "#bc00ff00"},
        {0.5f, "#bc00ff80"},          {fromBits(0x3F008081u), "#bc00ff80"},
        {0.8f, "#bc00ffcc"},          {2.0f, "#bc00ffff"},
        {-0.5f, "#bc00ff00"},         {nan, "#bc00ff00"},
        {1.5f / 255.0f, "#bc00ff02"}, {1.49f / 255.0f, "#bc00ff01"},
    };
    // Nine characters for the code and one more that is never passed to toHex, so the zero there
    // ends the string for EXPECT_STREQ below.
    char buffer[10] = {};
    for (const auto& [a, expected] : writes) {
        SCOPED_TRACE(expected);
        // The colour part is bc00ff in every row: 0.5 encodes to bc, NaN gives 00 and 2 is limited
        // to ff. Alpha is scaled linearly and does not pass through the sRGB curve, so the same
        // 0.5 gives 127.5, rounded up to 128 = 80.
        const std::to_chars_result r = rgbcolor::toHex(buffer, buffer + 9, RGBColor(0.5f, nan, 2.0f), a);
        EXPECT_EQ(r.ec, std::errc());
        EXPECT_EQ(std::string(buffer, r.ptr), expected);
    }
    // Eight characters would hold a code without alpha, but the form with alpha needs nine and
    // must not be shortened to fit.
    EXPECT_EQ(rgbcolor::toHex(buffer, buffer + 8, RGBColor(0.5f), 1.0f).ec, std::errc::value_too_large);
    // Every alpha code comes back.
    for (unsigned k = 0; k < 256; ++k) {
        const char digits[] = "0123456789abcdef";
        // The colour digits stay ff8800 while k supplies the alpha digits, high one first: k = 204
        // gives "#ff8800cc".
        const char code[10] = {'#', 'f', 'f', '8', '8', '0', '0', digits[k >> 4], digits[k & 15], 0};
        RGBColor c;
        float a = 0.0f;
        rgbcolor::fromHex(code, code + 9, c, a);
        rgbcolor::toHex(buffer, buffer + 9, c, a);
        EXPECT_STREQ(buffer, code);
    }
}

TEST(Hex, WritesLowerCaseCodes)
{
    // As above, the last character stays outside the range given to toHex and keeps the string
    // terminated.
    char buffer[8] = {};
    const std::to_chars_result r = rgbcolor::toHex(buffer, buffer + 7, RGBColor(0.5f, nan, 2.0f));
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(std::string(buffer, r.ptr), "#bc00ff");
    EXPECT_EQ(rgbcolor::toHex(buffer, buffer + 6, RGBColor(0.5f)).ec, std::errc::value_too_large);

    // Every code comes back through a hex code.
    for (unsigned k = 0; k < 256; ++k) {
        const char digits[] = "0123456789abcdef";
        // Red runs through all 256 codes, and so does blue in another order, because its high
        // digit is mirrored: k = 0x3a gives "#3a00ca". The high digits h and 15 - h are never
        // equal, so swapping red and blue would show in every row.
        const char code[8] = {'#', digits[k >> 4],        digits[k & 15], '0',
                              '0', digits[15 - (k >> 4)], digits[k & 15], 0};
        RGBColor c;
        rgbcolor::fromHex(code, code + 7, c);
        rgbcolor::toHex(buffer, buffer + 7, c);
        EXPECT_STREQ(buffer, code);
    }
}

TEST(StreamExtraction, ReadsWhatInsertionWrites)
{
    // Extraction is more lenient than from_chars. It skips white space before the colour and
    // around a component, and the next colour may follow a closing parenthesis directly.
    std::istringstream in(" (1.5,1,1.2)\n\n(2.25, 1 ,1.44)(1e-05,-0,3)");
    RGBColor a;
    RGBColor b;
    RGBColor c;
    in >> a >> b >> c;
    EXPECT_FALSE(in.fail());
    EXPECT_TRUE(sameBits(a, RGBColor(1.5f, 1.0f, near12)));
    EXPECT_TRUE(sameBits(b, RGBColor(2.25f, 1.0f, near144)));
    EXPECT_TRUE(sameBits(c, RGBColor(1e-5f, -0.0f, 3.0f)));

    std::ostringstream out;
    out << a << b;
    // Each inserted colour ends with a newline, which the next extraction has to skip. These
    // values survive the six digits of the default format, so they can be compared bit for bit.
    std::istringstream back(out.str());
    RGBColor a2;
    RGBColor b2;
    back >> a2 >> b2;
    EXPECT_TRUE(sameBits(a2, a) && sameBits(b2, b)) << out.str();
}

TEST(StreamExtraction, FailsAndLeavesTheColourOnBadInput)
{
    // "(inf,0,0)" is refused here although from_chars accepts it, so the two readers do not take
    // the same set of texts. "(1e99,0,0)" is well formed but too large for a float.
    const std::vector<std::string> bad = {"",           "1.5,1,1.2)",  "[1.5,1,1.2)", "(1.5;1,1.2)",
                                          "(1.5,1,1.2", "(1.5,1,1.2]", "(x,1,1.2)",   "(1.5,1,",
                                          "(inf,0,0)",  "(1e99,0,0)"};
    for (const std::string& s : bad) {
        SCOPED_TRACE(s);
        std::istringstream in(s);
        RGBColor c = untouched;
        in >> c;
        EXPECT_TRUE(in.fail());
        EXPECT_TRUE(sameBits(c, untouched)) << text(c);
    }
    // With skipws off, a text that has no white space must still be read.
    std::istringstream in("(1,2,3)");
    RGBColor c = untouched;
    in >> std::noskipws >> c;
    EXPECT_FALSE(in.fail()) << "no white space to skip";
}

TEST(Hash, EqualColoursHashAlike)
{
    const std::hash<RGBColor> hash;
    // 0 and -0 compare equal, so a hash taken from their differing bits would break the rule that
    // equal keys hash alike, and lookups in unordered containers could miss.
    EXPECT_EQ(hash(RGBColor(0.0f)), hash(RGBColor(-0.0f)));
    EXPECT_EQ(hash(RGBColor(0.0f, -0.0f, 1.0f)), hash(RGBColor(-0.0f, 0.0f, 1.0f)));
    // The components' order counts.
    EXPECT_NE(hash(RGBColor(1.0f, 2.0f, 3.0f)), hash(RGBColor(3.0f, 2.0f, 1.0f)));
    // Unequal colours may in general share a hash. These checks hold for the chosen values and
    // would catch a combination that ignores order, such as a plain sum.
    EXPECT_NE(hash(RGBColor(1.0f, 2.0f, 3.0f)), hash(RGBColor(2.0f, 1.0f, 3.0f)));

    // The lookups need hash and equality to agree: -0 finds the entry stored as 0, while 0.7000001
    // is a different float from near07 and finds nothing.
    std::unordered_set<RGBColor> set = {RGBColor(0.0f), RGBColor(0.5f), RGBColor(1.0f, 0.5f, near07)};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.count(RGBColor(-0.0f)), 1u);
    EXPECT_EQ(set.count(RGBColor(1.0f, 0.5f, near07)), 1u);
    EXPECT_EQ(set.count(RGBColor(1.0f, 0.5f, 0.7000001f)), 0u);
}

} // namespace
