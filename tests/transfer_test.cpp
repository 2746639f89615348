// SPDX-License-Identifier: MIT
// The transfer curves at the values a reader would check by hand: zeros,
// subnormals, 1, the largest float, infinities and NaN. The proofs over
// every float are in srgb_exhaustive_test.cpp.
#include <rgbcolor/Transfer.h>

#include "curve_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// The values every odd curve shares: signed zeros and infinities are their
// own images, NaN gives NaN.
const std::vector<Case> fixedPoints = {
    {"+0", 0x00000000u, 0x00000000u},   {"-0", 0x80000000u, 0x80000000u},  {"+inf", 0x7F800000u, 0x7F800000u},
    {"-inf", 0xFF800000u, 0xFF800000u}, {"NaN", 0x7FC00000u, 0x7FC00000u}, {"1", 0x3F800000u, 0x3F800000u},
};

// Expected results worked out with 80-digit decimal powers, each rounded to
// the nearest float.
TEST(BT1886, EncodeAtSpecialValues)
{
    // A row is a name, the input's bit pattern and the pattern expected back, so a result one
    // float off fails. The largest subnormal and the smallest normal share an expected value:
    // 2^-126 to the power 1/2.4 is 2^-52.5, or 1.41421 times 2^-53, which is 0x253504F3, and the
    // step between the two inputs is too small to move the rounded result.
    std::vector<Case> cases = {
        {"smallest subnormal", 0x00000001u, 0x2071A1BFu},
        {"largest subnormal", 0x007FFFFFu, 0x253504F3u},
        {"smallest normal", 0x00800000u, 0x253504F3u},
        {"0.01", 0x3C23D70Au, 0x3E164D7Au},
        {"0.18", 0x3E3851ECu, 0x3EFA9780u},
        {"0.5", 0x3F000000u, 0x3F3FC887u},
        // Found by the exhaustive proof: pow's double result rounds to the
        // float below, where the real value lies just above the midpoint.
        {"a near-midpoint input", 0x01A5F988u, 0x25B3B52Bu},
        {"2: the curve goes on above 1", 0x40000000u, 0x3FAADC08u},
        {"-2: the negated result", 0xC0000000u, 0xBFAADC08u},
        {"largest float", 0x7F7FFFFFu, 0x5A214518u},
    };
    // The shared rows hold for a pure power too, since 0, 1 and the infinities are their own
    // powers. The table is left non-const so that they can be appended.
    cases.insert(cases.end(), fixedPoints.begin(), fixedPoints.end());
    // The lambda picks the float overload; the same name also takes an RGBColor, so the bare name
    // would not say which function is meant.
    expectCases(cases, [](float x) { return rgbcolor::encodeBT1886(x); });
}

// The inverse power, 2.4, shrinks small inputs and enlarges big ones, so the edges of the float
// range are reached well inside the inputs: the table has to show results that round to 0, that
// land on a subnormal and that overflow to infinity.
TEST(BT1886, DecodeAtSpecialValues)
{
    // The powers of ten can be followed by hand. 1e-16 gives 10^-38.4, about 3.98e-39, which is
    // under the smallest normal 1.18e-38 and so a subnormal; 1e16 gives 10^38.4, about 2.5e38,
    // still under the largest float 3.4e38.
    std::vector<Case> cases = {
        {"smallest subnormal rounds to 0", 0x00000001u, 0x00000000u},
        {"largest subnormal rounds to 0", 0x007FFFFFu, 0x00000000u},
        {"1e-16: a subnormal", 0x24E69595u, 0x002B599Cu},
        {"0.5", 0x3F000000u, 0x3E420300u},
        {"2", 0x40000000u, 0x40A8E5A3u},
        {"-2: the negated result", 0xC0000000u, 0xC0A8E5A3u},
        {"1e15", 0x58635FA9u, 0x7B4097CEu},
        {"1e16: still a float", 0x5A0E1BCAu, 0x7F3CF92Du},
        {"largest float: beyond the float range", 0x7F7FFFFFu, 0x7F800000u},
    };
    cases.insert(cases.end(), fixedPoints.begin(), fixedPoints.end());
    // Because the shared rows are included, -0 must come back as -0 and not as +0; the two have
    // different bit patterns although they compare equal as floats.
    expectCases(cases, [](float x) { return rgbcolor::decodeBT1886(x); });
}

TEST(BT1886, ColoursGoComponentByComponent)
{
    // Three different inputs, one of them negative, have three different results, so a swapped or
    // repeated component would show. The expected patterns are those of the same inputs in the two
    // tables above.
    const RGBColor c(0.5f, -2.0f, 1.0f);
    const RGBColor e = rgbcolor::encodeBT1886(c);
    EXPECT_TRUE(sameFloat(e.r, 0x3F3FC887u));
    EXPECT_TRUE(sameFloat(e.g, 0xBFAADC08u));
    EXPECT_TRUE(sameFloat(e.b, 0x3F800000u));
    // The decoder takes the original colour c and not e, so its check doesn't depend on what the
    // encoder returned.
    const RGBColor d = rgbcolor::decodeBT1886(c);
    EXPECT_TRUE(sameFloat(d.r, 0x3E420300u));
    EXPECT_TRUE(sameFloat(d.g, 0xC0A8E5A3u));
    EXPECT_TRUE(sameFloat(d.b, 0x3F800000u));
}

// Expected results worked out with 90-digit decimal logarithms and
// exponentials, and exact fractions on ProPhoto's linear pieces.
TEST(A98, EncodeAndDecodeAtSpecialValues)
{
    // The exponent is 256/563, the inverse of the 563/256 used for decoding. At 0.5 that is
    // 2^-0.4547, about 0.7297, the value of 0x3F3ACAE4.
    std::vector<Case> encode = {
        {"smallest subnormal", 0x00000001u, 0x1D9813F9u},
        {"largest subnormal", 0x007FFFFFu, 0x22D0EFFBu},
        {"0.01", 0x3C23D70Au, 0x3DFC4CA1u},
        {"0.18", 0x3E3851ECu, 0x3EEAC460u},
        {"0.5", 0x3F000000u, 0x3F3ACAE4u},
        {"2: the curve goes on above 1", 0x40000000u, 0x3FAF6CB0u},
        {"-2: the negated result", 0xC0000000u, 0xBFAF6CB0u},
        {"largest float", 0x7F7FFFFFu, 0x5C93497Bu},
    };
    // 2^-67 decodes to 2^(-67 * 563/256), about 2^-147.35. Counted in the smallest subnormal,
    // 2^-149, that is 3.14 units, which rounds to pattern 3. At the other end, the largest float
    // encodes to 0x5C93497B in the table above, so 0x5C9A0000, a little greater, has to decode to
    // infinity.
    std::vector<Case> decode = {
        {"smallest subnormal rounds to 0", 0x00000001u, 0x00000000u},
        {"2^-67: a subnormal", 0x1E000000u, 0x00000003u},
        {"a larger subnormal", 0x1E3CE508u, 0x00000007u},
        {"0.5", 0x3F000000u, 0x3E5EFB4Eu},
        {"2", 0x40000000u, 0x4092F42Cu},
        {"-2: the negated result", 0xC0000000u, 0xC092F42Cu},
        {"2^57: still a float", 0x5C000000u, 0x7E23C36Bu},
        {"beyond the float range", 0x5C9A0000u, 0x7F800000u},
        {"largest float", 0x7F7FFFFFu, 0x7F800000u},
    };
    // Both tables take the same shared rows: a value that a curve leaves in place is left in place
    // by its inverse as well.
    encode.insert(encode.end(), fixedPoints.begin(), fixedPoints.end());
    decode.insert(decode.end(), fixedPoints.begin(), fixedPoints.end());
    expectCases(encode, [](float x) { return rgbcolor::encodeA98(x); });
    expectCases(decode, [](float x) { return rgbcolor::decodeA98(x); });
}

// ProPhoto's pieces meet at 1/512 and 1/32, which each side gives exactly.
TEST(ProPhoto, EncodeAndDecodeAtSpecialValues)
{
    // Below 1/512 the curve is a multiplication by 16, which adds 4 to the exponent field and
    // leaves the fraction alone: 0x3AFFFFFF becomes 0x3CFFFFFF. From 1/512 on it is the power
    // 1/1.8, and 2^-9 gives 2^-5 exactly, so there is no jump where the pieces meet.
    std::vector<Case> encode = {
        {"smallest subnormal: 16 times", 0x00000001u, 0x00000010u},
        {"just below 1/512: 16 times", 0x3AFFFFFFu, 0x3CFFFFFFu},
        {"1/512: the power, 1/32", 0x3B000000u, 0x3D000000u},
        {"0.01", 0x3C23D70Au, 0x3D9E91B7u},
        {"0.5", 0x3F000000u, 0x3F2E2E5Eu},
        {"2: the curve goes on above 1", 0x40000000u, 0x3FBC2043u},
        {"-0.5: the negated result", 0xBF000000u, 0xBF2E2E5Eu},
        {"largest float", 0x7F7FFFFFu, 0x630A3F65u},
    };
    // Dividing by 16 can lose bits in the subnormals, and there the rounding shows: 15/16 of a
    // unit goes up to 1, and 24/16 is 1.5, halfway between 1 and 2, and goes to the even 2. One
    // float above 1/32 the power takes over: its slope makes one step of input 1.8 steps of
    // output, which rounds to the 2 in 0x3B000002.
    std::vector<Case> decode = {
        {"smallest subnormal over 16 rounds to 0", 0x00000001u, 0x00000000u},
        {"15 subnormal units over 16 round to 1", 0x0000000Fu, 0x00000001u},
        {"24 subnormal units over 16: a tie, to even", 0x00000018u, 0x00000002u},
        {"just below 1/32: over 16", 0x3CFFFFFFu, 0x3AFFFFFFu},
        {"1/32: over 16, 1/512", 0x3D000000u, 0x3B000000u},
        {"just above 1/32: the power", 0x3D000001u, 0x3B000002u},
        {"0.5", 0x3F000000u, 0x3E93088Cu},
        {"2", 0x40000000u, 0x405EDC67u},
        {"-2: the negated result", 0xC0000000u, 0xC05EDC67u},
        {"2^67: still a float", 0x61000000u, 0x7BC20300u},
        {"largest float: beyond the float range", 0x7F7FFFFFu, 0x7F800000u},
    };
    encode.insert(encode.end(), fixedPoints.begin(), fixedPoints.end());
    decode.insert(decode.end(), fixedPoints.begin(), fixedPoints.end());
    // The shared -0 and +0 rows run through the linear piece here, and the infinities and 1
    // through the power piece, so they test both.
    expectCases(encode, [](float x) { return rgbcolor::encodeProPhoto(x); });
    expectCases(decode, [](float x) { return rgbcolor::decodeProPhoto(x); });
}

// PQ follows its formula at 0 and has a limit at infinity; its own fixed
// points are 1 and NaN. Expected results from 90-digit decimal powers.
TEST(PQ, EncodeAtSpecialValues)
{
    // The shared rows are left out because zero and infinity are not fixed here: +0 gives a small
    // positive number and -0 its negation, so the curve jumps across zero. The rows for 1 and NaN
    // are written out instead. The largest float comes out nine floats below the limit at
    // infinity, 0x3FFEFBCA against 0x3FFEFBD3.
    const std::vector<Case> cases = {
        {"+0 gives c1^m2", 0x00000000u, 0x354436E8u},
        {"-0 gives its negation", 0x80000000u, 0xB54436E8u},
        {"smallest subnormal", 0x00000001u, 0x35443801u},
        {"smallest normal", 0x00800000u, 0x354444CBu},
        {"1e-6", 0x358637BDu, 0x3CB003DBu},
        {"0.01: 100 cd/m2", 0x3C23D70Au, 0x3F02116Du},
        {"0.0203: 203 cd/m2", 0x3CA64C30u, 0x3F14A807u},
        {"0.5", 0x3F000000u, 0x3F6D322Au},
        {"1: 10,000 cd/m2", 0x3F800000u, 0x3F800000u},
        {"2: the curve goes on above 1", 0x40000000u, 0x3F8925A6u},
        {"-2: the negated result", 0xC0000000u, 0xBF8925A6u},
        {"largest float", 0x7F7FFFFFu, 0x3FFEFBCAu},
        {"+inf gives the limit (c2 / c3)^m2", 0x7F800000u, 0x3FFEFBD3u},
        {"-inf gives its negation", 0xFF800000u, 0xBFFEFBD3u},
        {"NaN", 0x7FC00000u, 0x7FC00000u},
    };
    expectCases(cases, [](float x) { return rgbcolor::encodePQ(x); });
}

TEST(PQ, DecodeAtSpecialValues)
{
    // The encoder's results start at c1^m2, so whatever lies between 0 and there has no source
    // value and decodes to 0. At the top the formula has a pole at (c2 / c3)^m2, about 1.992, and
    // inputs near or beyond it give infinity.
    std::vector<Case> cases = {
        {"largest subnormal: below c1^m2", 0x007FFFFFu, 0x00000000u},
        {"1e-6", 0x358637BDu, 0x206D7B42u},
        {"c1^m2's float", 0x354436E8u, 0x00000000u},
        {"the float above c1^m2's: far below the floats", 0x354436E9u, 0x00000000u},
        {"0.5", 0x3F000000u, 0x3C1722A8u},
        {"0.58", 0x3F147AE1u, 0x3CA53479u},
        {"1.5", 0x3FC00000u, 0x439D0A30u},
        {"-1.5: the negated result", 0xBFC00000u, 0xC39D0A30u},
        {"the float below the pole's float: overflows", 0x3FFEFBD2u, 0x7F800000u},
        {"the pole's float, below the pole: overflows", 0x3FFEFBD3u, 0x7F800000u},
        {"2: beyond the pole", 0x40000000u, 0x7F800000u},
        {"largest float", 0x7F7FFFFFu, 0x7F800000u},
    };
    // Unlike the encoder, this direction does keep the shared rows: zeros fall below c1^m2 and
    // give zeros of their own sign, and infinities lie beyond the pole. So +0 is not restored by a
    // trip through the encoder's table and back as a pattern, but as a value rounded to 0 from
    // c1^m2's float.
    cases.insert(cases.end(), fixedPoints.begin(), fixedPoints.end());
    expectCases(cases, [](float x) { return rgbcolor::decodePQ(x); });
}

TEST(HLG, EncodeAtSpecialValues)
{
    // Up to 1/12 the curve is the square root of 3x, so 0.01 gives the root of 0.03, about 0.1732.
    // 1/12 is not a float, so the two rows around it are its neighbours, and they show that the
    // pieces join within one float of 0.5.
    std::vector<Case> cases = {
        {"smallest subnormal", 0x00000001u, 0x1A9CC471u},
        {"smallest normal", 0x00800000u, 0x205DB3D7u},
        {"0.01", 0x3C23D70Au, 0x3E315CACu},
        {"the largest float at or below 1/12: square root", 0x3DAAAAAAu, 0x3EFFFFFFu},
        {"the float above it: logarithm", 0x3DAAAAABu, 0x3F000000u},
        {"0.5", 0x3F000000u, 0x3F5F2407u},
        {"2: the curve goes on above 1", 0x40000000u, 0x3F90249Au},
        {"-2: the negated result", 0xC0000000u, 0xBF90249Au},
        {"largest float", 0x7F7FFFFFu, 0x4186F77Du},
    };
    // The shared row for 1 holds because of rounding: the exact curve at 1 is slightly below 1,
    // and the nearest float is 1.
    cases.insert(cases.end(), fixedPoints.begin(), fixedPoints.end());
    expectCases(cases, [](float x) { return rgbcolor::encodeHLG(x); });
}

TEST(HLG, DecodeAtSpecialValues)
{
    // Up to 0.5 the inverse is y squared over 3: 0.25 gives 0.0625 / 3, about 0.020833, and 0.5
    // gives 1/12. Above that it is an exponential, which grows so fast that the range runs out
    // early: the largest float encodes to about 16.87, so 16.5 still has a finite result and 16.9
    // does not.
    std::vector<Case> cases = {
        {"smallest subnormal rounds to 0", 0x00000001u, 0x00000000u},
        {"largest subnormal rounds to 0", 0x007FFFFFu, 0x00000000u},
        {"0.25", 0x3E800000u, 0x3CAAAAABu},
        {"0.5: the square's segment end", 0x3F000000u, 0x3DAAAAABu},
        {"the float above 0.5: exponential", 0x3F000001u, 0x3DAAAAADu},
        {"0.75", 0x3F400000u, 0x3E87A92Cu},
        {"16.5", 0x41840000u, 0x7E00BCDCu},
        {"16.9: beyond the float range", 0x41873333u, 0x7F800000u},
        {"-16.9", 0xC1873333u, 0xFF800000u},
    };
    cases.insert(cases.end(), fixedPoints.begin(), fixedPoints.end());
    expectCases(cases, [](float x) { return rgbcolor::decodeHLG(x); });
}

TEST(HDRCurves, ColoursGoComponentByComponent)
{
    // These are the inputs of the BT1886 colour test again, and the PQ and HLG tables above hold
    // the results for all three.
    const RGBColor c(0.5f, -2.0f, 1.0f);
    const RGBColor pq = rgbcolor::encodePQ(c);
    EXPECT_TRUE(sameFloat(pq.r, 0x3F6D322Au) && sameFloat(pq.g, 0xBF8925A6u) && sameFloat(pq.b, 0x3F800000u));
    const RGBColor hlg = rgbcolor::encodeHLG(c);
    EXPECT_TRUE(sameFloat(hlg.r, 0x3F5F2407u) && sameFloat(hlg.g, 0xBF90249Au) &&
                sameFloat(hlg.b, 0x3F800000u));
    // The PQ table has results for 0.5 and -1.5, the HLG table for 0.5 and 0.75. Each decoder is
    // therefore checked on the two components whose expected value is known.
    const RGBColor v(0.5f, -1.5f, 0.75f);
    const RGBColor pqLinear = rgbcolor::decodePQ(v);
    EXPECT_TRUE(sameFloat(pqLinear.r, 0x3C1722A8u) && sameFloat(pqLinear.g, 0xC39D0A30u));
    const RGBColor hlgLinear = rgbcolor::decodeHLG(v);
    EXPECT_TRUE(sameFloat(hlgLinear.r, 0x3DAAAAABu) && sameFloat(hlgLinear.b, 0x3E87A92Cu));
}

// Each component of a colour as the one-value curve gives it.
TEST(A98AndProPhoto, ColoursGoComponentByComponent)
{
    // The blue component, 1/1024, lies below both 1/512 and 1/32, so ProPhoto takes its linear
    // piece for blue in both directions while red and green take the power.
    const RGBColor c(0.5f, -2.0f, 0x1p-10f);
    // The two pointer types choose between the overloads that share a name. As noexcept is part of
    // a function's type in C++17, the table also stops compiling if one of these overloads loses
    // it.
    const struct {
        RGBColor (*colour)(const RGBColor&) noexcept;
        float (*value)(float) noexcept;
    } curves[] = {{rgbcolor::encodeA98, rgbcolor::encodeA98},
                  {rgbcolor::decodeA98, rgbcolor::decodeA98},
                  {rgbcolor::encodeProPhoto, rgbcolor::encodeProPhoto},
                  {rgbcolor::decodeProPhoto, rgbcolor::decodeProPhoto}};
    for (const auto& curve : curves) {
        // The expected bits come from the float overload, so this shows that the two agree; that
        // the values are right rests on the A98 and ProPhoto tables above.
        const RGBColor y = curve.colour(c);
        EXPECT_TRUE(sameFloat(y.r, bits(curve.value(c.r))) && sameFloat(y.g, bits(curve.value(c.g))) &&
                    sameFloat(y.b, bits(curve.value(c.b))));
    }
}

using rgbcolor::CodeFormat;
using rgbcolor::Range;
using rgbcolor::Transfer;

// Codes at the values a reader would check by hand; the proofs over every
// float and every code are in srgb_exhaustive_test.cpp.
TEST(Codes, ToCodeAtSpecialValues)
{
    // Case has no place for a format, so these rows have their own type. The input is a float's
    // bit pattern and the expected value is an integer code.
    struct CodeCase {
        const char* name;
        CodeFormat format;
        std::uint32_t input;
        unsigned expected;
    };
    // A full range of n bits scales by 2^n - 1. A narrow one scales by 876 and adds 64 at 10 bits,
    // so it runs from 64 to 940; at 12 bits both numbers are four times as large, 3504 and 256.
    const CodeFormat srgb8 = {Transfer::sRGB, 8, Range::full};
    const CodeFormat srgb10narrow = {Transfer::sRGB, 10, Range::narrow};
    const CodeFormat video12 = {Transfer::BT1886, 12, Range::narrow};
    // Inputs outside 0 to 1 are clamped to black or white, and NaN counts as black: code 0 in full
    // range and 64 in 10-bit narrow range. A format with an unsupported width, curve or range
    // gives 0. Those rows use 0.5, which has a nonzero code in a supported format, so the 0 can't
    // be mistaken for the code of a black input.
    const std::vector<CodeCase> cases = {
        {"0.5 in 8-bit sRGB, as toSRGB8", srgb8, 0x3F000000u, 188},
        {"NaN gives 0", srgb8, 0x7FC00000u, 0},
        {"a negative gives 0", srgb8, 0xBF800000u, 0},
        {"above 1 gives 255", srgb8, 0x40000000u, 255},
        {"narrow black", srgb10narrow, 0x00000000u, 64},
        {"narrow white", srgb10narrow, 0x3F800000u, 940},
        {"narrow NaN is black", srgb10narrow, 0x7FC00000u, 64},
        {"narrow -inf is black", srgb10narrow, 0xFF800000u, 64},
        {"narrow +inf is white", srgb10narrow, 0x7F800000u, 940},
        // 2^-12 encodes to 1/32 exactly: 3504 / 32 + 256 = 365.5, which
        // rounds up; the float below it gives 365.49999...
        {"an exact half rounds up", video12, 0x39800000u, 366},
        {"the float below the half", video12, 0x397FFFFFu, 365},
        {"16-bit white", {Transfer::BT1886, 16, Range::full}, 0x3F800000u, 65535},
        {"PQ 10-bit at 100 cd/m2: 519.76", {Transfer::PQ, 10, Range::full}, 0x3C23D70Au, 520},
        {"PQ 10-bit at 203 cd/m2: 594.04", {Transfer::PQ, 10, Range::full}, 0x3CA64C30u, 594},
        {"PQ 10-bit narrow at 100 cd/m2: 445.08 + 64", {Transfer::PQ, 10, Range::narrow}, 0x3C23D70Au, 509},
        {"PQ at 0 is 0: c1^m2 S is below 1/2", {Transfer::PQ, 16, Range::full}, 0x00000000u, 0},
        {"HLG 10-bit at 0.5: 891.69", {Transfer::HLG, 10, Range::full}, 0x3F000000u, 892},
        {"HLG 12-bit narrow at 0.5: 3054.24 + 256", {Transfer::HLG, 12, Range::narrow}, 0x3F000000u, 3310},
        {"HLG white, though its curve at 1 is below 1", {Transfer::HLG, 16, Range::full}, 0x3F800000u, 65535},
        // 3 / 2^18 encodes to 3 / 2^9 exactly: 56064 3 / 512 = 328.5, which
        // rounds up, plus 4096.
        {"an HLG exact half rounds up", {Transfer::HLG, 16, Range::narrow}, 0x37400000u, 4425},
        {"the float below it", {Transfer::HLG, 16, Range::narrow}, 0x373FFFFFu, 4424},
        // Adobe RGB and ProPhoto by 60-digit decimal powers.
        {"Adobe RGB 8-bit at 0.5: 186.06", {Transfer::A98, 8, Range::full}, 0x3F000000u, 186},
        {"Adobe RGB 10-bit at 0.25: 544.65", {Transfer::A98, 10, Range::full}, 0x3E800000u, 545},
        {"ProPhoto 8-bit at 0.5: 173.5007", {Transfer::ProPhoto, 8, Range::full}, 0x3F000000u, 174},
        {"ProPhoto's linear foot: 65535 / 64", {Transfer::ProPhoto, 16, Range::full}, 0x3A800000u, 1024},
        // 2^-9 encodes to 1/32 exactly on the power piece: 3504 / 32 =
        // 109.5, which rounds up, plus 256; the float below it, on the linear
        // piece, gives 109.49999...
        {"a ProPhoto exact half rounds up", {Transfer::ProPhoto, 12, Range::narrow}, 0x3B000000u, 366},
        {"the float below it, on the foot", {Transfer::ProPhoto, 12, Range::narrow}, 0x3AFFFFFFu, 365},
        {"7 bits are out of range", {Transfer::sRGB, 7, Range::full}, 0x3F000000u, 0},
        {"17 bits are out of range", {Transfer::sRGB, 17, Range::full}, 0x3F000000u, 0},
        {"a curve the enumeration does not name",
         {static_cast<Transfer>(9), 10, Range::full},
         0x3F000000u,
         0},
        {"nor below it", {static_cast<Transfer>(-1), 10, Range::full}, 0x3F000000u, 0},
        {"a range it does not name", {Transfer::PQ, 10, static_cast<Range>(5)}, 0x3F000000u, 0},
    };
    // The trace puts the row's name in the failure message, since the codes alone would not tell
    // which row failed.
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rgbcolor::toCode(fromBits(c.input), c.format), c.expected);
    }
}

TEST(Codes, FromCodeAtSpecialValues)
{
    const CodeFormat video10 = {Transfer::BT1886, 10, Range::narrow};
    // Here Case's input holds an integer code and not a float's bits; the expected value is still
    // a pattern. Decoding does not clamp as toCode does: code 0 stands for -64 / 876, about
    // -0.073, and decodes to about -0.00187, and codes above 940 decode to more than 1.
    const std::vector<Case> cases = {
        {"black", 64, 0x00000000u},
        {"white", 940, 0x3F800000u},
        // (64 / 876)^2.4 and (959 / 876)^2.4, by 80-digit decimal powers.
        {"code 0, below black: negative", 0, 0xBAF5A89Bu},
        {"code 1023, above white", 1023, 0x3F9F0FB7u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Case's input is wider than a code. The rows stop at 1023, so the narrowing cast loses
        // nothing.
        EXPECT_TRUE(sameFloat(rgbcolor::fromCode(static_cast<std::uint16_t>(c.input), video10), c.expected));
    }
    EXPECT_TRUE(sameFloat(rgbcolor::fromCode(128, {Transfer::sRGB, 8, Range::full}), 0x3E5D0A89u));
    // The curves' inverses at 520 / 1023, -64 / 876 and 3839 / 3504, by
    // 90-digit decimal powers.
    EXPECT_TRUE(sameFloat(rgbcolor::fromCode(520, {Transfer::PQ, 10, Range::full}), 0x3C243776u));
    // Narrow code 0 is below black, so PQ gets the negative signal -64 / 876 and returns the
    // negation of its result for 64 / 876.
    EXPECT_TRUE(sameFloat(rgbcolor::fromCode(0, {Transfer::PQ, 10, Range::narrow}), 0xB775C1F0u));
    EXPECT_TRUE(sameFloat(rgbcolor::fromCode(4095, {Transfer::HLG, 12, Range::narrow}), 0x3FD85235u));
    // (128 / 255)^(563/256), (1000 / 1023)^(563/256), 7 / (16 255) on
    // ProPhoto's foot and (8 / 255)^1.8 above it, by 80-digit decimals.
    EXPECT_TRUE(sameFloat(rgbcolor::fromCode(128, {Transfer::A98, 8, Range::full}), 0x3E60E8C6u));
    EXPECT_TRUE(sameFloat(rgbcolor::fromCode(1000, {Transfer::A98, 10, Range::full}), 0x3F738334u));
    // Codes 7 and 8 are neighbours on either side of ProPhoto's junction at 1/32 = 0.03125: 7 /
    // 255 is about 0.02745 and is divided by 16, while 8 / 255 is about 0.03137 and is raised to
    // the power 1.8.
    EXPECT_TRUE(sameFloat(rgbcolor::fromCode(7, {Transfer::ProPhoto, 8, Range::full}), 0x3AE0E0E1u));
    EXPECT_TRUE(sameFloat(rgbcolor::fromCode(8, {Transfer::ProPhoto, 8, Range::full}), 0x3B00E7ABu));
    // A format that is not supported decodes to NaN, where toCode gives 0, because an integer code
    // has no NaN. The checks use isnan, so they don't fix which NaN pattern comes back.
    EXPECT_TRUE(std::isnan(rgbcolor::fromCode(0, {Transfer::sRGB, 17, Range::full})));
    EXPECT_TRUE(std::isnan(rgbcolor::fromCode(512, {static_cast<Transfer>(9), 10, Range::full})));
    EXPECT_TRUE(std::isnan(rgbcolor::fromCode(512, {Transfer::PQ, 10, static_cast<Range>(5)})));
}

TEST(Codes, RowsGiveTheOneValueCodes)
{
    const CodeFormat format = {Transfer::sRGB, 10, Range::narrow};
    // The second colour has components below 0 and above 1, so the rows must clamp as toCode does.
    const std::vector<RGBColor> colors = {RGBColor(0.0f, 0.5f, 1.0f), RGBColor(-1.0f, 2.0f, 0.2158605f)};
    // One element more than needed serves as a guard. A 10-bit code is at most 1023, so 0xABCD
    // can't be a code written there by toCodes.
    std::vector<std::uint16_t> codes(3 * colors.size() + 1, 0xABCD);
    rgbcolor::toCodes(colors.data(), colors.size(), codes.data(), format);
    // The guard colour is 7 in its components, which no code of this format decodes to: white is 1
    // and code 1023 lies only a little above it.
    std::vector<RGBColor> back(colors.size() + 1, RGBColor(7.0f));
    // The codes just written are the input, so this call has to follow toCodes.
    rgbcolor::fromCodes(codes.data(), colors.size(), back.data(), format);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const float components[3] = {colors[i].r, colors[i].g, colors[i].b};
        const float decoded[3] = {back[i].r, back[i].g, back[i].b};
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(codes[3 * i + j], rgbcolor::toCode(components[j], format)) << i << ", " << j;
            EXPECT_EQ(bits(decoded[j]), bits(rgbcolor::fromCode(codes[3 * i + j], format))) << i << ", " << j;
        }
    }
    EXPECT_EQ(codes.back(), 0xABCD) << "wrote past 3 count codes";
    EXPECT_EQ(back.back(), RGBColor(7.0f)) << "wrote past count colours";
}

// The rows take eight colours at a time: each value that has no code of
// its own, in each of the 24 places of eight ordinary colours, gives the
// one-value code in each format, as does every format the enumerations do
// not name; a row of no colours writes nothing.
TEST(Codes, RowsOfEightGiveTheOneValueCodesWhateverTheirValues)
{
    // The patterns are both zeros, the smallest subnormal, the float below 1, 1, 2, the largest
    // float, both infinities, quiet NaNs of both signs, a signalling NaN, -1 and about -1e-4. They
    // are kept as integers so that the exact NaN patterns are written down.
    const std::vector<std::uint32_t> edges = {0x00000000u, 0x80000000u, 0x00000001u, 0x3F7FFFFFu, 0x3F800000u,
                                              0x40000000u, 0x7F7FFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u,
                                              0xFFC00000u, 0x7F800001u, 0xBF800000u, 0xB8D1B717u};
    std::vector<float> components;
    // This makes 14 patterns times 24 places, or 336 groups of 24 components. The other components
    // are 0.01 + 0.04 k, from 0.01 to 0.93, so just one value in a group is out of the ordinary
    // and a wrong result beside it shows that it leaked into its neighbours.
    for (const std::uint32_t e : edges) {
        for (std::size_t place = 0; place < 24; ++place) {
            for (std::size_t k = 0; k < 24; ++k)
                components.push_back(k == place ? fromBits(e) : 0.01f + 0.04f * static_cast<float>(k));
        }
    }
    std::vector<RGBColor> colors;
    // 24 components are eight colours, so the groups stay aligned with the rows' steps of eight
    // from the start of the array, and a pattern's place in its group is its place in the step.
    for (std::size_t k = 0; k < components.size(); k += 3)
        colors.emplace_back(components[k], components[k + 1], components[k + 2]);
    // The first six formats take each curve once, with widths from 8 to 16 bits and both ranges.
    // In the last two a curve or a range is not named, and the rows must then store the 0 that
    // toCode returns.
    const CodeFormat formats[] = {{Transfer::sRGB, 8, Range::full},
                                  {Transfer::PQ, 10, Range::full},
                                  {Transfer::HLG, 12, Range::narrow},
                                  {Transfer::BT1886, 16, Range::full},
                                  {Transfer::A98, 10, Range::narrow},
                                  {Transfer::ProPhoto, 12, Range::narrow},
                                  {static_cast<Transfer>(9), 10, Range::full},
                                  {Transfer::sRGB, 10, static_cast<Range>(2)}};
    std::vector<std::uint16_t> codes(components.size() + 1);
    for (const CodeFormat& f : formats) {
        // The buffer is shared by all formats, so the guard is set again before each call.
        codes.back() = 0xABCD;
        rgbcolor::toCodes(colors.data(), colors.size(), codes.data(), f);
        // An ASSERT ends the test at the first mismatch; with 8064 components for each format, one
        // mistake could otherwise print thousands of lines.
        for (std::size_t k = 0; k < components.size(); ++k)
            ASSERT_EQ(codes[k], rgbcolor::toCode(components[k], f))
                << "format " << static_cast<int>(f.transfer) << "/" << f.bits << ", pattern "
                << bits(components[k]) << " in place " << k % 24;
        EXPECT_EQ(codes.back(), 0xABCD) << "wrote past 3 count codes";
    }
    // This slot still holds a code from the last format, so it is marked first. The format used is
    // 8 bits wide, and a code of it could not equal the mark.
    codes[0] = 0xABCD;
    rgbcolor::toCodes(colors.data(), 0, codes.data(), formats[0]);
    EXPECT_EQ(codes[0], 0xABCD);
}

// The values that docs/hdr.md states, read from its table of calls, so that
// the page cannot drift from the code: each row `f(0x...)` gives `0x...`.
TEST(HDRCurves, ValuesTheDocsStateAreTheResults)
{
    // The map's value type selects the float overloads. A function that the page's table names
    // must have an entry here, or the lookup below fails.
    const std::map<std::string, float (*)(float)> curves = {
        {"encodeBT1886", rgbcolor::encodeBT1886}, {"decodeBT1886", rgbcolor::decodeBT1886},
        {"encodePQ", rgbcolor::encodePQ},         {"decodePQ", rgbcolor::decodePQ},
        {"encodeHLG", rgbcolor::encodeHLG},       {"decodeHLG", rgbcolor::decodeHLG}};
    std::ifstream page(RGBCOLOR_DOCS_DIR "/hdr.md");
    ASSERT_TRUE(page.is_open()) << RGBCOLOR_DOCS_DIR "/hdr.md";
    // A row counts if it starts with a call in backquotes with exactly eight upper-case hex digits
    // and has a result in the same form in a later cell. The middle part is greedy, so with
    // several such cells the last is taken.
    const std::regex call("^\\| `(\\w+)\\((0x[0-9A-F]{8})\\)`.*\\| `(0x[0-9A-F]{8})`");
    std::size_t rows = 0;
    for (std::string line; std::getline(page, line);) {
        std::smatch m;
        // Prose, headings and the table's rule don't match and are passed over. So would a row in
        // another notation, such as lower-case digits, which is why the matches are counted.
        if (!std::regex_search(line, m, call))
            continue;
        ++rows;
        const auto f = curves.find(m[1].str());
        ASSERT_NE(f, curves.end()) << "an unknown function: " << line;
        // With base 16, stoul accepts the 0x prefix, and eight digits fit, as unsigned long has at
        // least 32 bits.
        const auto input = static_cast<std::uint32_t>(std::stoul(m[2].str(), nullptr, 16));
        const auto stated = static_cast<std::uint32_t>(std::stoul(m[3].str(), nullptr, 16));
        EXPECT_EQ(bits(f->second(fromBits(input))), stated) << line;
    }
    // Without this the test would pass on a page where nothing matched, since the loop would then
    // have compared nothing.
    EXPECT_GE(rows, 5u) << "the table of calls is gone from docs/hdr.md";
}

} // namespace
