// SPDX-License-Identifier: MIT
// The sRGB functions at the values a reader would
// check by hand: zeros, subnormals, the ends of the curves' linear segments,
// 1, infinities and NaN. The proofs over every float are in
// srgb_exhaustive_test.cpp.
#include <rgbcolor/SRGB.h>

#include "curve_testing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <vector>

namespace {

// An infinity needs no special compare, since it equals itself.
const float inf = std::numeric_limits<float>::infinity();
// NaN compares unequal even to itself, so the tests below look for it with std::isnan or through
// bits, not with a plain EXPECT_EQ on floats.
const float nan = std::numeric_limits<float>::quiet_NaN();

// Computed by this file's own static initialisation, which runs before the
// library's would, as the library is linked after it: every constant the
// curves use must already hold then.
const float encodedBeforeMain = rgbcolor::encodeSRGB(0.001f);
// 0.02 lies below 0.04045 and 0.001 above lies below 0.0031308, so both constants take the linear
// segments.
const float decodedBeforeMain = rgbcolor::decodeSRGB(0.02f);

// The test body runs after all static initialisation, so it can only look at results stored
// earlier. Calling the curves here instead would pass even if one of their constants had still
// been zero when the two globals were set.
TEST(SRGBCurve, HoldsDuringStaticInitialisation)
{
    // 12.92 x and x / 12.92 on the linear segments, rounded to nearest.
    EXPECT_TRUE(sameFloat(encodedBeforeMain, 0x3C53AE69u));
    // 0.02 / 12.92 is about 0.001548.
    EXPECT_TRUE(sameFloat(decodedBeforeMain, 0x3ACAE5D8u));
}

// Expected results worked out with exact rational arithmetic and 80-digit
// decimal powers, each rounded to the nearest float.
TEST(SRGBCurve, EncodeAtSpecialValues)
{
    // Inputs and results are bit patterns, which tell -0 from +0 and one float from its neighbour.
    // At the end of the linear segment the result falls from 0x3D25AED5 to 0x3D25AECE, seven
    // floats lower for a larger input, so nothing here may assume that the curve rises everywhere.
    const std::vector<Case> cases = {
        {"+0", 0x00000000u, 0x00000000u},
        {"-0", 0x80000000u, 0x80000000u},
        {"smallest subnormal: 12.92 steps round to 13", 0x00000001u, 0x0000000Du},
        {"largest subnormal", 0x007FFFFFu, 0x024EB850u},
        {"smallest normal", 0x00800000u, 0x024EB852u},
        {"largest float at or below 0.0031308: linear", 0x3B4D2E1Bu, 0x3D25AED5u},
        // The standard's two pieces do not meet: the curve steps down here.
        {"next float: the power segment", 0x3B4D2E1Cu, 0x3D25AECEu},
        {"0.5", 0x3F000000u, 0x3F3C405Bu},
        {"1", 0x3F800000u, 0x3F800000u},
        {"2: the curve goes on above 1", 0x40000000u, 0x3FAD377Eu},
        {"-2: the negated result", 0xC0000000u, 0xBFAD377Eu},
        {"2^53", 0x5A000000u, 0x4A8F11E5u},
        {"largest float", 0x7F7FFFFFu, 0x5A2A23C6u},
        {"+inf", 0x7F800000u, 0x7F800000u},
        {"-inf", 0xFF800000u, 0xFF800000u},
        {"NaN", 0x7FC00000u, 0x7FC00000u},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as one assertion serves the whole table.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameFloat(rgbcolor::encodeSRGB(fromBits(c.input)), c.expected));
    }
}

// Decoding differs from encoding at both ends of the range: small inputs shrink towards 0 and
// large ones can overflow. At 0.04045 its two pieces do not meet either, but here the result steps
// up, by eleven floats.
TEST(SRGBCurve, DecodeAtSpecialValues)
{
    // The two inputs around 2^-126 share one result: 8388607 and 8388608 subnormal steps divided
    // by 12.92 give about 649272.99 and 649273.06, and both round to 649273, which is 0x9E839.
    const std::vector<Case> cases = {
        {"+0", 0x00000000u, 0x00000000u},
        {"-0", 0x80000000u, 0x80000000u},
        {"smallest subnormal rounds to 0", 0x00000001u, 0x00000000u},
        {"largest subnormal", 0x007FFFFFu, 0x0009E839u},
        {"smallest normal", 0x00800000u, 0x0009E839u},
        {"largest float at or below 0.04045: linear", 0x3D25AEE6u, 0x3B4D2E31u},
        {"next float: the power segment", 0x3D25AEE7u, 0x3B4D2E3Cu},
        {"0.5", 0x3F000000u, 0x3E5B2D9Au},
        {"1", 0x3F800000u, 0x3F800000u},
        {"2", 0x40000000u, 0x409E85E8u},
        {"-0.5: the negated result", 0xBF000000u, 0xBE5B2D9Au},
        {"2^53: near the top of the float range", 0x5A000000u, 0x7F014DAEu},
        {"largest float overflows to +inf", 0x7F7FFFFFu, 0x7F800000u},
        {"-inf", 0xFF800000u, 0xFF800000u},
        {"NaN", 0xFFC00000u, 0x7FC00000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Negative inputs expect the positive result with its sign bit set, so -0.5 gives
        // 0xBE5B2D9A where 0.5 gives 0x3E5B2D9A.
        EXPECT_TRUE(sameFloat(rgbcolor::decodeSRGB(fromBits(c.input)), c.expected));
    }
}

TEST(SRGBCurve, ColoursGoComponentByComponent)
{
    // The three components differ in kind, so a swapped component, or one result copied to all
    // three, would fail. The expected bits are those of the single-value tables above.
    const RGBColor linear(0.5f, -2.0f, nan);
    const RGBColor encoded = rgbcolor::encodeSRGB(linear);
    EXPECT_TRUE(sameFloat(encoded.r, 0x3F3C405Bu));
    EXPECT_TRUE(sameFloat(encoded.g, 0xBFAD377Eu));
    EXPECT_TRUE(std::isnan(encoded.b));
    // 1 is a fixed point of the curve, and -inf must pass through without turning into NaN or
    // disturbing its neighbours.
    const RGBColor decoded = rgbcolor::decodeSRGB(RGBColor(0.5f, 1.0f, -inf));
    EXPECT_TRUE(sameFloat(decoded.r, 0x3E5B2D9Au));
    EXPECT_TRUE(sameFloat(decoded.g, 0x3F800000u));
    EXPECT_TRUE(sameFloat(decoded.b, 0xFF800000u));
}

TEST(SRGB8, CodesAtSpecialValues)
{
    // Unlike Case, the expected value here is the code itself, from 0 to 255, while the input is
    // still a float's bit pattern.
    struct Code {
        const char* name;
        std::uint32_t input;
        unsigned expected;
    };
    // Anything at or below zero, and NaN of either sign, gives 0; 1 and above gives 255. Between
    // them the code is 255 e(x) rounded to nearest: 0.5 encodes to about 0.73536, times 255 is
    // about 187.52, hence 188.
    const std::vector<Code> cases = {
        {"-inf", 0xFF800000u, 0},
        {"-1", 0xBF800000u, 0},
        {"-0", 0x80000000u, 0},
        {"+0", 0x00000000u, 0},
        {"NaN", 0x7FC00000u, 0},
        {"negative NaN", 0xFFC00000u, 0},
        {"smallest subnormal", 0x00000001u, 0},
        {"the float below the first step", 0x391F22B3u, 0},
        {"the first step: 255 x 12.92 x reaches 0.5", 0x391F22B4u, 1},
        {"0.5", 0x3F000000u, 188},
        {"the largest float below 1", 0x3F7FFFFFu, 255},
        {"1", 0x3F800000u, 255},
        {"2", 0x40000000u, 255},
        {"largest float", 0x7F7FFFFFu, 255},
        {"+inf", 0x7F800000u, 255},
    };
    for (const Code& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rgbcolor::toSRGB8(fromBits(c.input)), c.expected);
    }
}

TEST(SRGB8, DecodedCodesAreNearestFloatsAndComeBack)
{
    // The input column holds the code, not float bits. The linear segment ends between codes 10
    // and 11, as 10 / 255 is about 0.0392 and 11 / 255 about 0.0431, on either side of 0.04045.
    const std::vector<Case> cases = {
        {"0", 0, 0x00000000u},
        {"1: linear, 1 / (255 x 12.92)", 1, 0x399F22B4u},
        {"10: the last linear code", 10, 0x3B46EB61u},
        {"11: the first power code", 11, 0x3B5B518Eu},
        {"128", 128, 0x3E5D0A89u},
        {"188", 188, 0x3F00BD2Bu},
        {"254", 254, 0x3F7DB8DEu},
        {"255", 255, 0x3F800000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameFloat(rgbcolor::fromSRGB8(static_cast<std::uint8_t>(c.input)), c.expected));
    }
    // The round trip holds from code to float to code, not from float to float: 0.5 becomes 188,
    // which decodes to about 0.5029. The counter is unsigned because an 8-bit one would wrap after
    // 255 and never end the loop.
    for (unsigned k = 0; k < 256; ++k)
        EXPECT_EQ(rgbcolor::toSRGB8(rgbcolor::fromSRGB8(static_cast<std::uint8_t>(k))), k);
}

TEST(SRGB8, RowsGiveTheOneValueResults)
{
    // Twenty colours: rows go sixteen colours at a time where they can, and
    // one by one after that.
    std::vector<RGBColor> colors;
    // Five rounds of four colours leave four over after a block of sixteen, so both paths meet the
    // negative, NaN, infinite and above-1 components.
    for (int i = 0; i < 5; ++i) {
        colors.insert(colors.end(), {RGBColor(0.0f, 0.5f, 1.0f), RGBColor(-1.0f, nan, inf),
                                     RGBColor(0.2158605f, 2.0f, 0.001f), RGBColor(-0.0f, 0.999f, 0.04f)});
    }
    // One byte more than the 60 that the row needs; the filler in it shows a write past the end.
    std::vector<std::uint8_t> row(3 * colors.size() + 1, 0xAB);
    rgbcolor::toSRGB8(colors.data(), colors.size(), row.data());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        SCOPED_TRACE(text(colors[i]));
        EXPECT_EQ(row[3 * i], rgbcolor::toSRGB8(colors[i].r));
        EXPECT_EQ(row[3 * i + 1], rgbcolor::toSRGB8(colors[i].g));
        EXPECT_EQ(row[3 * i + 2], rgbcolor::toSRGB8(colors[i].b));
    }
    // Fixed codes as well, because the loop above compares two library functions and would miss an
    // error that they share.
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 188);
    EXPECT_EQ(row[2], 255);
    EXPECT_EQ(row[4], 0) << "NaN";
    EXPECT_EQ(row[6], 128);
    EXPECT_EQ(row.back(), 0xAB) << "wrote past 3 count bytes";

    // The spare last colour is the guard. Decoded codes stay between 0 and 1, so 7 cannot be
    // mistaken for a result.
    std::vector<RGBColor> back(colors.size() + 1, RGBColor(7.0f));
    rgbcolor::fromSRGB8(row.data(), colors.size(), back.data());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // The input is the row written above, so this half depends on the encoding having run
        // first.
        EXPECT_EQ(bits(back[i].r), bits(rgbcolor::fromSRGB8(row[3 * i])));
        EXPECT_EQ(bits(back[i].g), bits(rgbcolor::fromSRGB8(row[3 * i + 1])));
        EXPECT_EQ(bits(back[i].b), bits(rgbcolor::fromSRGB8(row[3 * i + 2])));
    }
    EXPECT_EQ(back.back(), RGBColor(7.0f)) << "wrote past count colours";

    // No colours: nothing is written.
    rgbcolor::toSRGB8(colors.data(), 0, row.data() + 1);
    // The start is shifted by one byte on purpose: the first colour's first code is 0, which
    // row[0] already holds, so a stray write there would go unnoticed. At row[1] it would replace
    // 188.
    EXPECT_EQ(row[1], 188);
}

TEST(SRGB8, OneColourTakesEachComponentsCode)
{
    for (const RGBColor& c :
         {RGBColor(0.0f, 0.5f, 1.0f), RGBColor(-1.0f, nan, inf), RGBColor(0.2158605f, 2.0f, 0.001f)}) {
        SCOPED_TRACE(text(c));
        const std::array<std::uint8_t, 3> codes = rgbcolor::toSRGB8(c);
        EXPECT_EQ(codes[0], rgbcolor::toSRGB8(c.r));
        EXPECT_EQ(codes[1], rgbcolor::toSRGB8(c.g));
        EXPECT_EQ(codes[2], rgbcolor::toSRGB8(c.b));
        const RGBColor back = rgbcolor::fromSRGB8(codes);
        EXPECT_EQ(bits(back.r), bits(rgbcolor::fromSRGB8(codes[0])));
        EXPECT_EQ(bits(back.g), bits(rgbcolor::fromSRGB8(codes[1])));
        EXPECT_EQ(bits(back.b), bits(rgbcolor::fromSRGB8(codes[2])));
    }
}

// Each layout's byte offsets of red, green, blue and alpha, and its size.
struct Layout {
    const char* name;
    rgbcolor::PixelLayout layout;
    // The offsets count bytes from the start of a pixel. For the three-byte layouts alpha is only
    // a placeholder 0, which is also a colour's offset, so test size == 4 before using it.
    std::size_t r, g, b, alpha, size;
};

// The layout and image tests both loop over this table, so a row added here is covered by both.
const std::vector<Layout> layouts = {
    {"rgb", rgbcolor::PixelLayout::rgb, 0, 1, 2, 0, 3},
    {"bgr", rgbcolor::PixelLayout::bgr, 2, 1, 0, 0, 3},
    {"rgba", rgbcolor::PixelLayout::rgba, 0, 1, 2, 3, 4},
    {"bgra", rgbcolor::PixelLayout::bgra, 2, 1, 0, 3, 4},
};

// Twenty colours: rows go sixteen colours at a time where they can, and one
// by one after that.
std::vector<RGBColor> twentyColours()
{
    std::vector<RGBColor> colors;
    for (int i = 0; i < 5; ++i) {
        colors.insert(colors.end(), {RGBColor(0.0f, 0.5f, 1.0f), RGBColor(-1.0f, nan, inf),
                                     RGBColor(0.2158605f, 2.0f, 0.001f), RGBColor(-0.0f, 0.999f, 0.04f)});
    }
    return colors;
}

TEST(SRGB8, PixelLayoutsPlaceEachCode)
{
    const std::vector<RGBColor> colors = twentyColours();
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        std::vector<std::uint8_t> row(l.size * colors.size() + 1, 0xAB);
        // 0x5A differs from the filler 0xAB and from the default alpha 255, so an alpha byte left
        // unwritten or given the default fails below.
        rgbcolor::toSRGB8(colors.data(), colors.size(), row.data(), l.layout, 0x5A);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const std::uint8_t* pixel = row.data() + l.size * i;
            EXPECT_EQ(pixel[l.r], rgbcolor::toSRGB8(colors[i].r)) << "pixel " << i;
            EXPECT_EQ(pixel[l.g], rgbcolor::toSRGB8(colors[i].g)) << "pixel " << i;
            EXPECT_EQ(pixel[l.b], rgbcolor::toSRGB8(colors[i].b)) << "pixel " << i;
            if (l.size == 4) {
                EXPECT_EQ(pixel[l.alpha], 0x5A) << "pixel " << i;
            }
        }
        EXPECT_EQ(row.back(), 0xAB) << "wrote past the row";
        // Opaque unless told otherwise.
        rgbcolor::toSRGB8(colors.data(), 1, row.data(), l.layout);
        // Only the first pixel was written again, and its alpha must have changed from 0x5A to
        // 255.
        if (l.size == 4) {
            EXPECT_EQ(row[l.alpha], 255);
        }

        // And back, with alpha bytes that must not matter.
        for (std::size_t i = 0; l.size == 4 && i < colors.size(); ++i)
            row[l.size * i + l.alpha] = static_cast<std::uint8_t>(i);
        // The colour codes in the row are still those encoded above; only the alpha bytes have
        // changed, to 0 up to 19.
        std::vector<RGBColor> back(colors.size() + 1, RGBColor(7.0f));
        rgbcolor::fromSRGB8(row.data(), colors.size(), back.data(), l.layout);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const std::uint8_t* pixel = row.data() + l.size * i;
            EXPECT_TRUE(sameFloat(back[i].r, bits(rgbcolor::fromSRGB8(pixel[l.r])))) << "pixel " << i;
            EXPECT_TRUE(sameFloat(back[i].g, bits(rgbcolor::fromSRGB8(pixel[l.g])))) << "pixel " << i;
            EXPECT_TRUE(sameFloat(back[i].b, bits(rgbcolor::fromSRGB8(pixel[l.b])))) << "pixel " << i;
        }
        EXPECT_EQ(back.back(), RGBColor(7.0f)) << "wrote past count colours";
    }
    // The RGB layout is the RGB8 row.
    std::vector<std::uint8_t> plain(3 * colors.size());
    std::vector<std::uint8_t> laid(3 * colors.size());
    rgbcolor::toSRGB8(colors.data(), colors.size(), plain.data());
    rgbcolor::toSRGB8(colors.data(), colors.size(), laid.data(), rgbcolor::PixelLayout::rgb);
    EXPECT_EQ(plain, laid);
    // A layout that the enumeration does not name writes nothing, in rows
    // and in images.
    for (const int value : {4, -1}) {
        const auto unnamed = static_cast<rgbcolor::PixelLayout>(value);
        // Four bytes for each colour is the largest layout's size, so a write in any of the named
        // layouts would land inside the buffer and show.
        std::vector<std::uint8_t> untouched(4 * colors.size(), 0xAB);
        rgbcolor::toSRGB8(colors.data(), colors.size(), untouched.data(), unnamed);
        // Two rows of two pixels: the colour rows start four colours apart, and 8 bytes hold two
        // pixels of four bytes.
        rgbcolor::toSRGB8(colors.data(), 4 * sizeof(RGBColor), untouched.data(), 8, 2, 2, unnamed);
        EXPECT_EQ(untouched, std::vector<std::uint8_t>(4 * colors.size(), 0xAB)) << value;
        std::vector<RGBColor> kept(colors.size(), RGBColor(7.0f));
        rgbcolor::fromSRGB8(plain.data(), colors.size(), kept.data(), unnamed);
        // Here 6 bytes hold two pixels of three bytes, and the colour rows follow each other
        // without padding.
        rgbcolor::fromSRGB8(plain.data(), 6, kept.data(), 2 * sizeof(RGBColor), 2, 2, unnamed);
        EXPECT_EQ(kept, std::vector<RGBColor>(colors.size(), RGBColor(7.0f))) << value;
    }
}

// A 3 by 2 image, each side with rows wider than its pixels: the padding
// stays as it was.
TEST(SRGB8, ImagesFollowEachSidesPitch)
{
    const std::size_t width = 3;
    const std::size_t height = 2;
    const std::size_t colorPitch = 4 * sizeof(RGBColor); // one colour of padding
    // Each row is three colours and one of padding, so the 9s at indices 3 and 7 belong to no
    // pixel. If the pitch were ignored, the second row would start at the first 9.
    const std::vector<RGBColor> image = {RGBColor(0.0f), RGBColor(0.5f), RGBColor(1.0f),
                                         RGBColor(9.0f), RGBColor(0.2f), RGBColor(1.0f, 0.0f, 0.5f),
                                         RGBColor(nan),  RGBColor(9.0f)};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        // 14 or 17 bytes, not a multiple of the pixel size, so a pitch counted in pixels could not
        // reach the second row's start.
        const std::size_t bytePitch = l.size * width + 5;
        std::vector<std::uint8_t> pixels(bytePitch * height, 0xAB);
        rgbcolor::toSRGB8(image.data(), colorPitch, pixels.data(), bytePitch, width, height, l.layout, 0x5A);
        for (std::size_t y = 0; y < height; ++y) {
            std::vector<std::uint8_t> row(l.size * width);
            // The row function, checked in the tests above, supplies the expected bytes; the image
            // must equal its rows converted one by one.
            rgbcolor::toSRGB8(image.data() + 4 * y, width, row.data(), l.layout, 0x5A);
            EXPECT_TRUE(std::equal(row.begin(), row.end(), pixels.begin() + static_cast<long>(y * bytePitch)))
                << "row " << y;
            // Covers the five bytes after each row, the last row's included, as the buffer holds
            // full pitches.
            for (std::size_t x = row.size(); x < bytePitch; ++x)
                EXPECT_EQ(pixels[y * bytePitch + x], 0xAB) << "padding of row " << y;
        }

        std::vector<RGBColor> back(4 * height, RGBColor(9.0f));
        // Each pitch follows its own pointer, so the byte pitch now comes first, the reverse of
        // the encoding call.
        rgbcolor::fromSRGB8(pixels.data(), bytePitch, back.data(), colorPitch, width, height, l.layout);
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                const RGBColor& c = back[4 * y + x];
                const std::uint8_t* pixel = pixels.data() + y * bytePitch + l.size * x;
                EXPECT_TRUE(sameFloat(c.r, bits(rgbcolor::fromSRGB8(pixel[l.r])))) << x << ", " << y;
                EXPECT_TRUE(sameFloat(c.b, bits(rgbcolor::fromSRGB8(pixel[l.b])))) << x << ", " << y;
            }
            // The fourth colour of each row still holds the 9 it was filled with.
            EXPECT_EQ(back[4 * y + 3], RGBColor(9.0f)) << "padding of row " << y;
        }
    }
}

TEST(Luminance, WeighsTheLinearComponents)
{
    struct Weighing {
        const char* name;
        RGBColor linear;
        float expected;
    };
    const float fmax = std::numeric_limits<float>::max();
    // The weights 0.2126, 0.7152 and 0.0722 add up to 1, which is why a grey keeps its value. The
    // mixed case is 0.1063 + 0.1788 + 0.0722 = 0.3573, and negative red subtracts: 0.7152 - 0.2126
    // = 0.5026. Components are neither clamped nor made positive.
    const std::vector<Weighing> cases = {
        {"red", RGBColor(1.0f, 0.0f, 0.0f), 0.2126f},
        {"green", RGBColor(0.0f, 1.0f, 0.0f), 0.7152f},
        {"blue", RGBColor(0.0f, 0.0f, 1.0f), 0.0722f},
        {"mixed", RGBColor(0.5f, 0.25f, 1.0f), 0.3573f},
        {"negative red", RGBColor(-1.0f, 1.0f, 0.0f), 0.5026f},
        {"a grey is its value", RGBColor(0.2158605f), 0.2158605f},
        {"the largest grey does not overflow", RGBColor(fmax), fmax},
        {"-0 grey", RGBColor(-0.0f), -0.0f},
        {"+inf", RGBColor(inf, 0.0f, 0.0f), inf},
    };
    for (const Weighing& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing bits makes the -0 case count, since -0.0f == 0.0f would hold as floats. The
        // streamed value makes a failure readable beside the raw bits.
        EXPECT_EQ(bits(rgbcolor::luminance(c.linear)), bits(c.expected)) << rgbcolor::luminance(c.linear);
    }
    EXPECT_TRUE(std::isnan(rgbcolor::luminance(RGBColor(0.0f, nan, 0.0f))));
    // Weighted infinities of opposite sign have no sum, so NaN is the expected answer here, not an
    // infinity.
    EXPECT_TRUE(std::isnan(rgbcolor::luminance(RGBColor(inf, -inf, 0.0f))));
}

} // namespace
