// SPDX-License-Identifier: MIT
// Conversions between primaries and HDR10 pixels at the values a reader
// would check by hand: white, zeros, infinities and NaN, and the packing of
// the words. The matrices against exact rationals are in primaries_test.cpp.
#include <rgbcolor/Primaries.h>
#include <rgbcolor/Transfer.h>

#include "color_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using rgbcolor::Primaries;

constexpr float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// Bit for bit, any NaN for a NaN.
bool same(float a, float b)
{
    return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b));
}

TEST(Convert, SpecialValues)
{
    struct ConvertCase {
        const char* name;
        Primaries from;
        Primaries to;
        RGBColor in;
        RGBColor expected;
    };
    const std::vector<ConvertCase> cases = {
        {"D65 white is white in another D65 space", Primaries::rec709, Primaries::rec2020, RGBColor(1.0f),
         RGBColor(1.0f)},
        {"and back", Primaries::displayP3, Primaries::rec709, RGBColor(1.0f), RGBColor(1.0f)},
        {"zero coefficients take no part: no NaN from 0 inf", Primaries::rec709, Primaries::displayP3,
         RGBColor(0.0f, 0.0f, inf), RGBColor(0.0f, 0.0f, inf)},
        {"nor in the other direction", Primaries::displayP3, Primaries::rec709, RGBColor(0.0f, 0.0f, inf),
         RGBColor(0.0f, 0.0f, inf)},
        {"an infinity takes its term's sign", Primaries::rec2020, Primaries::rec709,
         RGBColor(inf, 0.0f, 0.0f), RGBColor(inf, -inf, -inf)},
        {"infinite terms of both signs give NaN", Primaries::rec2020, Primaries::rec709,
         RGBColor(inf, inf, 0.0f), RGBColor(nan, nan, -inf)},
        {"a NaN reaches only the rows that weigh it", Primaries::rec709, Primaries::displayP3,
         RGBColor(0.0f, 0.0f, nan), RGBColor(0.0f, 0.0f, nan)},
        {"terms that are all -0 give -0", Primaries::rec709, Primaries::rec2020, RGBColor(-0.0f),
         RGBColor(-0.0f)},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RGBColor out = rgbcolor::convert(c.in, c.from, c.to);
        EXPECT_TRUE(same(out.r, c.expected.r) && same(out.g, c.expected.g) && same(out.b, c.expected.b))
            << text(out);
    }
}

TEST(Convert, OwnPrimariesAndRowsInPlace)
{
    const RGBColor odd(fromBits(0x7FC01234u), -0.0f, 3e38f);
    for (int p = 0; p < 5; ++p) {
        const RGBColor back = rgbcolor::convert(odd, static_cast<Primaries>(p), static_cast<Primaries>(p));
        EXPECT_TRUE(bits(back.r) == 0x7FC01234u && bits(back.g) == 0x80000000u && back.b == 3e38f) << p;
    }
    std::vector<RGBColor> row = {RGBColor(0.25f, 0.5f, 0.75f), RGBColor(1.0f, 0.0f, -0.5f)};
    const RGBColor first = rgbcolor::convert(row[0], Primaries::acesCG, Primaries::xyz);
    const RGBColor second = rgbcolor::convert(row[1], Primaries::acesCG, Primaries::xyz);
    rgbcolor::convert(row.data(), row.size(), row.data(), Primaries::acesCG, Primaries::xyz);
    EXPECT_EQ(row[0], first);
    EXPECT_EQ(row[1], second);
}

// The rows take four colours at a time where the coefficients are 0 or
// positive and every component is 0 or within 2^-100 to 2^100: each value
// at and across those edges, in each place of four ordinary colours, gives
// in a row what the one-colour form gives.
TEST(Convert, RowsGiveWhatOneColourGivesAtTheEdgesOfTheirFastPath)
{
    const std::vector<float> edges = {0.0f,
                                      -0.0f,
                                      fromBits(1u),
                                      fromBits(0x0D7FFFFFu),
                                      0x1p-100f,
                                      0x1p-99f,
                                      0.5f,
                                      1.0f,
                                      fromBits(0x717FFFFFu),
                                      0x1p100f,
                                      3e38f,
                                      std::numeric_limits<float>::max(),
                                      inf,
                                      -inf,
                                      nan,
                                      -1.0f};
    std::vector<RGBColor> in;
    for (const float e : edges) {
        for (std::size_t place = 0; place < 12; ++place) {
            float block[12] = {0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.125f, 0.3f, 0.6f, 0.9f, 0.01f, 0.02f, 0.03f};
            block[place] = e;
            for (std::size_t k = 0; k < 12; k += 3)
                in.emplace_back(block[k], block[k + 1], block[k + 2]);
        }
    }
    std::vector<RGBColor> out(in.size());
    for (int from = 0; from < 5; ++from) {
        for (int to = 0; to < 5; ++to) {
            rgbcolor::convert(in.data(), in.size(), out.data(), static_cast<Primaries>(from),
                              static_cast<Primaries>(to));
            for (std::size_t k = 0; k < in.size(); ++k) {
                const RGBColor one =
                    rgbcolor::convert(in[k], static_cast<Primaries>(from), static_cast<Primaries>(to));
                ASSERT_TRUE(bits(out[k].r) == bits(one.r) && bits(out[k].g) == bits(one.g) &&
                            bits(out[k].b) == bits(one.b))
                    << from << " to " << to << ", " << text(in[k]) << ": " << text(out[k]) << " in the row, "
                    << text(one) << " alone";
            }
        }
    }
}

TEST(HDR10, WordsPackTheCodesOfTheSteps)
{
    const rgbcolor::CodeFormat pq10 = {rgbcolor::Transfer::PQ, 10, rgbcolor::Range::full};
    // White at 203 cd/m^2 is 0.0203 of PQ's 10,000: code 594 in each place.
    std::vector<RGBColor> in = {RGBColor(0.0f), RGBColor(1.0f), RGBColor(1.0f, 0.0f, 0.0f),
                                RGBColor(0.0f, 0.0f, 1.0f), RGBColor(nan, -1.0f, inf)};
    std::vector<std::uint32_t> words(in.size() + 1, 0xDEADBEEFu);
    rgbcolor::toHDR10(in.data(), in.size(), words.data(), Primaries::rec2020);
    EXPECT_EQ(words[0], 0xC0000000u);
    EXPECT_EQ(words[1], 594u | 594u << 10 | 594u << 20 | 3u << 30);
    EXPECT_EQ(words[2], 594u | 3u << 30) << "red in bits 0-9";
    EXPECT_EQ(words[3], 594u << 20 | 3u << 30) << "blue in bits 20-29";
    EXPECT_EQ(words[4], 1023u << 20 | 3u << 30) << "NaN and negatives black, +inf white";
    EXPECT_EQ(words.back(), 0xDEADBEEFu) << "wrote past count words";
    // From Rec. 709, at 10,000 cd/m^2 and 100: the composition of convert,
    // the scale and toCode.
    const RGBColor c(0.8f, 0.3f, 0.05f);
    for (const float nits : {10000.0f, 100.0f}) {
        std::uint32_t word = 0;
        rgbcolor::toHDR10(&c, 1, &word, Primaries::rec709, nits);
        const RGBColor wide = rgbcolor::convert(c, Primaries::rec709, Primaries::rec2020);
        const auto code = [nits, &pq10](float x) {
            return static_cast<std::uint32_t>(
                rgbcolor::toCode(static_cast<float>(static_cast<double>(x) * nits / 10000.0), pq10));
        };
        EXPECT_EQ(word, code(wide.r) | code(wide.g) << 10 | code(wide.b) << 20 | 3u << 30) << nits;
    }
}

// Rows long enough to take the tables of a white, from each space, give
// the words that each colour gives alone, which is the composition of the
// one-colour steps; a few components are zero, negative or NaN.
TEST(HDR10, LongRowsGiveWhatEachColourGivesAlone)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> component(0.0f, 1.2f);
    std::vector<RGBColor> in(70000);
    for (RGBColor& c : in) {
        const auto pick = [&]() {
            const auto kind = random() % 64;
            return kind == 0 ? 0.0f : kind == 1 ? -0.25f : kind == 2 ? nan : component(random);
        };
        const float r = pick();
        const float g = pick();
        c = RGBColor(r, g, pick());
    }
    std::vector<std::uint32_t> words(in.size());
    for (int from = 0; from < 5; ++from) {
        for (const float nits : {203.0f, 1000.0f}) {
            rgbcolor::toHDR10(in.data(), in.size(), words.data(), static_cast<Primaries>(from), nits);
            for (std::size_t k = 0; k < in.size(); ++k) {
                std::uint32_t alone = 0;
                rgbcolor::toHDR10(&in[k], 1, &alone, static_cast<Primaries>(from), nits);
                ASSERT_EQ(words[k], alone) << "from " << from << " at " << nits << ", " << text(in[k]);
            }
        }
    }
}

} // namespace
