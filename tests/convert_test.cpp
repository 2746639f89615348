// SPDX-License-Identifier: MIT
// Conversions between primaries and HDR10 pixels at the values a reader
// would check by hand: white, zeros, infinities and NaN, and the packing of
// the words. The matrices against exact rationals are in primaries_test.cpp.
#include <rgbcolor/Primaries.h>
#include <rgbcolor/Transfer.h>

#include "color_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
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

// Whether every component is NaN.
bool allNaN(const RGBColor& c)
{
    return std::isnan(c.r) && std::isnan(c.g) && std::isnan(c.b);
}

// HDR10's codes.
const rgbcolor::CodeFormat pq10 = {rgbcolor::Transfer::PQ, 10, rgbcolor::Range::full};

// The 10-bit PQ code of a Rec. 2020 component at a white, as the values
// here check it: x w / 10000 in double, rounded to float, then toCode.
std::uint32_t hdr10Code(float x, float white)
{
    return rgbcolor::toCode(static_cast<float>(static_cast<double>(x) * white / 10000.0), pq10);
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

// Values that the enumeration does not name have stated results, and no
// undefined behaviour under the sanitizers' preset.
TEST(Convert, SpacesThatAreNotNamedGiveNaN)
{
    const RGBColor c(0.25f, 0.5f, 0.75f);
    for (const int value : {8, -1, 1000}) {
        const auto unnamed = static_cast<Primaries>(value);
        const std::pair<Primaries, Primaries> pairs[] = {
            {unnamed, Primaries::rec709}, {Primaries::rec709, unnamed}, {unnamed, unnamed}};
        for (const auto& [from, to] : pairs) {
            SCOPED_TRACE(value);
            const RGBColor one = rgbcolor::convert(c, from, to);
            EXPECT_TRUE(allNaN(one)) << text(one);
            std::vector<RGBColor> row(9, c);
            rgbcolor::convert(row.data(), row.size(), row.data(), from, to);
            for (const RGBColor& out : row)
                EXPECT_TRUE(allNaN(out)) << text(out);
        }
        std::vector<std::uint32_t> words(9, 0xDEADBEEFu);
        rgbcolor::toHDR10(std::vector<RGBColor>(9, c).data(), words.size(), words.data(), unnamed);
        for (const std::uint32_t w : words)
            EXPECT_EQ(w, 0xC0000000u) << value;
        RGBColor back(1.0f);
        const std::uint32_t word = 594u | 594u << 10 | 594u << 20;
        rgbcolor::fromHDR10(&word, 1, &back, unnamed);
        EXPECT_TRUE(allNaN(back)) << value;
    }
}

TEST(Convert, OwnPrimariesAndRowsInPlace)
{
    const RGBColor odd(fromBits(0x7FC01234u), -0.0f, 3e38f);
    for (int p = 0; p < 8; ++p) {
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

// The rows take eight colours at a time, by a quicker check where the
// coefficients are 0 or positive and every component is +0, -0 or within
// 2^-100 to 2^100, and by a bracket around the double sums elsewhere: each
// value at and across those edges, in each place of four ordinary colours
// followed by four more, gives in a row what the one-colour form gives, and
// so do the eight colours of signed zeros, where only the signs of zero
// decide.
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
            const float ordinary[12] = {0.25f, 0.5f, 0.75f, 1.0f,  0.0f,  0.125f,
                                        0.3f,  0.6f, 0.9f,  0.01f, 0.02f, 0.03f};
            float block[12];
            std::copy(std::begin(ordinary), std::end(ordinary), std::begin(block));
            block[place] = e;
            // Four colours with the edge value, then four ordinary ones, so
            // that the rows' eight take each half its own way.
            for (std::size_t k = 0; k < 12; k += 3)
                in.emplace_back(block[k], block[k + 1], block[k + 2]);
            for (std::size_t k = 0; k < 12; k += 3)
                in.emplace_back(ordinary[k], ordinary[k + 1], ordinary[k + 2]);
        }
    }
    for (std::size_t signs = 0; signs < 8; ++signs)
        in.emplace_back((signs & 1u) != 0 ? -0.0f : 0.0f, (signs & 2u) != 0 ? -0.0f : 0.0f,
                        (signs & 4u) != 0 ? -0.0f : 0.0f);
    std::vector<RGBColor> out(in.size());
    for (int from = 0; from < 8; ++from) {
        for (int to = 0; to < 8; ++to) {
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
        EXPECT_EQ(word, hdr10Code(wide.r, nits) | hdr10Code(wide.g, nits) << 10 |
                            hdr10Code(wide.b, nits) << 20 | 3u << 30)
            << nits;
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
    for (int from = 0; from < 8; ++from) {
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

// The white is any float: the composition stands for each, and the whites
// that are not positive finite numbers give what it gives, black throughout
// but for +inf, which makes positive components white. A subnormal and a
// huge white take the composition too, as they make no code steps.
TEST(HDR10, EveryWhiteGivesTheComposition)
{
    const std::vector<RGBColor> in(16, RGBColor(0.5f, 0.0f, 1.0f));
    const struct {
        float white;
        std::uint32_t expected;
    } stated[] = {{0.0f, 0xC0000000u}, {-0.0f, 0xC0000000u}, {-203.0f, 0xC0000000u},
                  {nan, 0xC0000000u},  {-inf, 0xC0000000u},  {inf, 1023u | 1023u << 20 | 3u << 30}};
    std::vector<std::uint32_t> words(in.size());
    for (const auto& c : stated) {
        rgbcolor::toHDR10(in.data(), in.size(), words.data(), Primaries::rec2020, c.white);
        for (const std::uint32_t w : words)
            EXPECT_EQ(w, c.expected) << c.white;
    }
    for (const float white : {fromBits(1u), 0.5f, 10001.0f, 3e38f}) {
        rgbcolor::toHDR10(in.data(), in.size(), words.data(), Primaries::rec2020, white);
        EXPECT_EQ(words[0], hdr10Code(0.5f, white) | hdr10Code(0.0f, white) << 10 |
                                hdr10Code(1.0f, white) << 20 | 3u << 30)
            << white;
    }
}

// fromHDR10 is the composition of fromCode, the scale and convert: each
// code in each place, with bits 30-31 set or not, in a row long enough to
// scale each code once and one word at a time; and toHDR10 gives each word
// back at the same white, from Rec. 2020. Whites that are not positive
// finite numbers give NaNs.
TEST(HDR10, FromHDR10IsTheCompositionAndComesBack)
{
    std::vector<std::uint32_t> words;
    for (std::uint32_t k = 0; k < 1024; ++k)
        words.push_back(k | (1023u - k) << 10 | (k * 7u % 1024u) << 20 | (k % 4u) << 30);
    std::vector<RGBColor> row(words.size());
    std::vector<std::uint32_t> back(words.size());
    for (const float white : {203.0f, 80.0f, 1000.0f, 10000.0f}) {
        const auto value = [white](std::uint32_t code) {
            const double v = static_cast<double>(rgbcolor::fromCode(static_cast<std::uint16_t>(code), pq10));
            return static_cast<float>(v * 10000.0 / static_cast<double>(white));
        };
        for (const Primaries to : {Primaries::rec2020, Primaries::rec709, Primaries::acesCG}) {
            rgbcolor::fromHDR10(words.data(), words.size(), row.data(), to, white);
            for (std::size_t k = 0; k < words.size(); ++k) {
                const std::uint32_t w = words[k];
                const RGBColor wide(value(w & 1023u), value(w >> 10 & 1023u), value(w >> 20 & 1023u));
                const RGBColor expected = rgbcolor::convert(wide, Primaries::rec2020, to);
                RGBColor alone;
                rgbcolor::fromHDR10(&w, 1, &alone, to, white);
                ASSERT_TRUE(bits(row[k].r) == bits(expected.r) && bits(row[k].g) == bits(expected.g) &&
                            bits(row[k].b) == bits(expected.b))
                    << "word " << w << " at " << white << ": " << text(row[k]) << " for " << text(expected);
                ASSERT_EQ(row[k], alone) << "word " << w << " at " << white;
            }
            if (to == Primaries::rec2020) {
                rgbcolor::toHDR10(row.data(), row.size(), back.data(), to, white);
                for (std::size_t k = 0; k < words.size(); ++k)
                    ASSERT_EQ(back[k] & 0x3FFFFFFFu, words[k] & 0x3FFFFFFFu) << white;
            }
        }
    }
    for (const float white : {0.0f, -203.0f, nan, inf, -inf}) {
        RGBColor c(1.0f);
        rgbcolor::fromHDR10(words.data(), 1, &c, Primaries::rec2020, white);
        EXPECT_TRUE(allNaN(c)) << white;
    }
}

// More whites than are kept, each in rows long enough to make its steps,
// and the first again after the others took its place: every row gives
// what its colours give alone.
TEST(HDR10, WhitesBeyondTheKeptOnesGiveTheirOwnCodes)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> component(-0.1f, 1.5f);
    std::vector<RGBColor> in(1u << 16);
    for (RGBColor& c : in) {
        const float r = component(random);
        const float g = component(random);
        c = RGBColor(r, g, component(random));
    }
    std::vector<std::uint32_t> words(in.size());
    for (const float white : {100.0f, 203.0f, 300.0f, 400.0f, 500.0f, 600.0f, 100.0f}) {
        rgbcolor::toHDR10(in.data(), in.size(), words.data(), Primaries::rec709, white);
        for (std::size_t k = 0; k < in.size(); k += 61) {
            std::uint32_t alone = 0;
            rgbcolor::toHDR10(&in[k], 1, &alone, Primaries::rec709, white);
            ASSERT_EQ(words[k], alone) << white << ", " << text(in[k]);
        }
    }
}

} // namespace
