// SPDX-License-Identifier: MIT
// Proofs over every float: each sRGB and transfer function is run on all 2^32
// bit patterns and compared with the MPFR reference. The work is spread over every core.
//
// Run with --print-tables, the program prints the library's sRGB tables, made
// from the same reference, instead of testing; with --print-powers-of-ten,
// the powers of ten that from_chars estimates with, made with GMP's integers.
#include <rgbcolor/Perceptual.h>
#include <rgbcolor/Primaries.h>
#include <rgbcolor/SRGB.h>
#include <rgbcolor/Transfer.h>

#include "color_testing.h"
#include "srgb_reference.h"
#include "transfer_reference.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A finding of a proof: the input, what the library gave, what it should give.
struct Mismatch {
    std::uint32_t input;
    std::uint32_t actual;
    std::uint32_t expected;
};

// What a proof saw: how many inputs disagreed, the first few of them, and how
// many inputs the reference had to hand to MPFR.
class Findings
{
public:
    void add(const Mismatch& m)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (++count <= 10)
            first.push_back(m);
    }
    void addCalls(std::uint64_t calls, double closest)
    {
        mpfrCalls += calls;
        const std::lock_guard<std::mutex> lock(mutex);
        nearest = std::min(nearest, closest);
    }
    // The nearest that a real result MPFR settled came to its rounding
    // boundary, as log2 of the distance relative to the result.
    double closest() const
    {
        return nearest;
    }
    std::uint64_t mismatches() const
    {
        return count;
    }
    std::uint64_t calls() const
    {
        return mpfrCalls;
    }
    std::string report() const
    {
        std::string s;
        char line[96];
        for (const Mismatch& m : first) {
            std::snprintf(line, sizeof line,
                          "input 0x%08" PRIX32 " gave 0x%08" PRIX32 ", expected 0x%08" PRIX32 "\n", m.input,
                          m.actual, m.expected);
            s += line;
        }
        return s;
    }

private:
    std::mutex mutex;
    std::uint64_t count = 0;
    std::vector<Mismatch> first;
    std::atomic<std::uint64_t> mpfrCalls{0};
    double nearest = 0.0;
};

// Runs check(from, to) on every chunk of 2^20 bit patterns in [begin, end),
// spread over every core; each thread reports its MPFR calls.
template <class Check>
void forEachChunk(std::uint64_t begin, std::uint64_t end, Findings& findings, Check check)
{
    const unsigned threads =
        std::thread::hardware_concurrency() > 0 ? std::thread::hardware_concurrency() : 2;
    std::atomic<std::uint64_t> next{begin};
    const std::uint64_t chunk = 1u << 20;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            reference::mpfrCalls = 0;
            reference::closest = 0.0;
            for (std::uint64_t from = next.fetch_add(chunk); from < end; from = next.fetch_add(chunk))
                check(from, from + chunk < end ? from + chunk : end);
            findings.addCalls(reference::mpfrCalls, reference::closest);
        });
    }
    for (std::thread& t : pool)
        t.join();
}

// Runs check(u) for every u in [begin, end).
template <class Check>
void forEachPattern(std::uint64_t begin, std::uint64_t end, Findings& findings, Check check)
{
    forEachChunk(begin, end, findings, [&check](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t u = from; u < to; ++u)
            check(static_cast<std::uint32_t>(u));
    });
}

// The n patterns from `from` on, in turn as the components of a row.
std::vector<RGBColor> rowOfPatterns(std::uint64_t from, std::size_t n)
{
    std::vector<RGBColor> row((n + 2) / 3, RGBColor(0.0f));
    for (std::size_t i = 0; i < n; ++i) {
        float* component = i % 3 == 0 ? &row[i / 3].r : i % 3 == 1 ? &row[i / 3].g : &row[i / 3].b;
        *component = fromBits(static_cast<std::uint32_t>(from + i));
    }
    return row;
}

// The 255 floats where the 8-bit code steps up, from the reference.
const std::vector<float>& steps()
{
    static const std::vector<float> s = [] {
        std::vector<float> v;
        for (unsigned k = 1; k <= 255; ++k)
            v.push_back(reference::step(k));
        return v;
    }();
    return s;
}

// The number of steps, the rising bit patterns `patterns`, at or below each
// of a rising run of patterns: a search for the first, then counted on.
class StepCount
{
public:
    StepCount(const std::vector<std::uint32_t>& patterns, std::uint32_t first)
        : steps_(patterns), below_(static_cast<std::size_t>(
                                std::upper_bound(patterns.begin(), patterns.end(), first) - patterns.begin()))
    {}
    std::uint32_t at(std::uint32_t u)
    {
        while (below_ < steps_.size() && steps_[below_] <= u)
            ++below_;
        return static_cast<std::uint32_t>(below_);
    }

private:
    const std::vector<std::uint32_t>& steps_;
    std::size_t below_;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(SRGBExhaustive, ToSRGB8StepsAtTheReferenceFloats)
{
    const std::vector<float>& t = steps();
    for (std::size_t k = 1; k < t.size(); ++k)
        ASSERT_LT(t[k - 1], t[k]) << "the reference's steps must rise, at code " << k;

    // The expected code of a float below 1 is the number of steps at or below
    // it. Within a chunk the patterns rise, and so do the codes of the
    // positive ones: each chunk's first is found by a search in the steps'
    // bit patterns, and the rest are counted on from it.
    std::vector<std::uint32_t> stepBits(t.size());
    std::transform(t.begin(), t.end(), stepBits.begin(), bits);
    const std::uint32_t one = bits(1.0f);
    const auto expectedCodes = [&stepBits, one](std::uint64_t from, std::size_t n,
                                                std::vector<std::uint8_t>& codes) {
        codes.resize(n);
        StepCount count(stepBits, static_cast<std::uint32_t>(from));
        for (std::size_t i = 0; i < n; ++i) {
            const auto u = static_cast<std::uint32_t>(from + i);
            if (u >= one) {
                // 1 and above, +inf included, give 255; NaNs and negatives 0.
                codes[i] = u <= 0x7F800000u ? 255 : 0;
                continue;
            }
            codes[i] = static_cast<std::uint8_t>(count.at(u));
        }
    };

    // The one-float form, and the row functions on every pattern too: a
    // chunk's patterns in turn as the components of a row, padded with
    // zeros, in the RGB8 row and in every pixel layout. Where a layout has
    // alpha, a wrong alpha byte counts as a wrong code of the pattern before
    // it. All in one pass, which counts each chunk's expected codes once.
    struct Layout {
        const char* name;
        rgbcolor::PixelLayout layout;
        std::size_t offsets[3];
        std::size_t size;
    };
    const Layout layouts[] = {
        {"RGB8 row", rgbcolor::PixelLayout::rgb, {0, 1, 2}, 0},
        {"rgb", rgbcolor::PixelLayout::rgb, {0, 1, 2}, 3},
        {"bgr", rgbcolor::PixelLayout::bgr, {2, 1, 0}, 3},
        {"rgba", rgbcolor::PixelLayout::rgba, {0, 1, 2}, 4},
        {"bgra", rgbcolor::PixelLayout::bgra, {2, 1, 0}, 4},
    };
    constexpr std::size_t layoutCount = sizeof layouts / sizeof layouts[0];
    const std::uint8_t alpha = 0x5A;
    const auto start = std::chrono::steady_clock::now();
    Findings scalar;
    Findings rows[layoutCount];
    forEachChunk(0, 1ull << 32, scalar, [&](std::uint64_t from, std::uint64_t to) {
        const auto n = static_cast<std::size_t>(to - from);
        std::vector<std::uint8_t> expected;
        expectedCodes(from, n, expected);
        for (std::size_t i = 0; i < n; ++i) {
            const auto u = static_cast<std::uint32_t>(from + i);
            const std::uint32_t actual = rgbcolor::toSRGB8(fromBits(u));
            if (actual != expected[i])
                scalar.add({u, actual, expected[i]});
        }
        const std::vector<RGBColor> row = rowOfPatterns(from, n);
        std::vector<std::uint8_t> bytes(4 * row.size());
        for (std::size_t l = 0; l < layoutCount; ++l) {
            const Layout& layout = layouts[l];
            const std::size_t size = layout.size == 0 ? 3 : layout.size;
            if (layout.size == 0)
                rgbcolor::toSRGB8(row.data(), row.size(), bytes.data());
            else
                rgbcolor::toSRGB8(row.data(), row.size(), bytes.data(), layout.layout, alpha);
            for (std::size_t i = 0; i < n; ++i) {
                const auto u = static_cast<std::uint32_t>(from + i);
                const std::uint8_t code = bytes[size * (i / 3) + layout.offsets[i % 3]];
                if (code != expected[i])
                    rows[l].add({u, code, expected[i]});
                if (size == 4 && i % 3 == 2 && bytes[size * (i / 3) + 3] != alpha)
                    rows[l].add({u, bytes[size * (i / 3) + 3], alpha});
            }
        }
    });
    std::cout << "toSRGB8 of a float: 2^32 inputs, " << scalar.mismatches() << " wrong, and its rows, in "
              << secondsSince(start) << " s\n";
    EXPECT_EQ(scalar.mismatches(), 0u) << scalar.report();
    for (std::size_t l = 0; l < layoutCount; ++l) {
        std::cout << "toSRGB8, " << layouts[l].name << ": 2^32 inputs, " << rows[l].mismatches()
                  << " wrong\n";
        EXPECT_EQ(rows[l].mismatches(), 0u) << layouts[l].name << ": " << rows[l].report();
    }
}

TEST(SRGBExhaustive, FromSRGB8IsTheNearestFloat)
{
    for (unsigned k = 0; k < 256; ++k) {
        const float f = rgbcolor::fromSRGB8(static_cast<std::uint8_t>(k));
        EXPECT_EQ(bits(f), bits(reference::decode8(k))) << "code " << k;
        EXPECT_EQ(rgbcolor::toSRGB8(f), k) << "code " << k << " does not come back";
    }
    // Every code in every place of every layout's pixels: pixel k holds k in
    // each of its bytes, alpha included.
    const rgbcolor::PixelLayout layouts[] = {rgbcolor::PixelLayout::rgb, rgbcolor::PixelLayout::bgr,
                                             rgbcolor::PixelLayout::rgba, rgbcolor::PixelLayout::bgra};
    for (const rgbcolor::PixelLayout layout : layouts) {
        const std::size_t size =
            layout == rgbcolor::PixelLayout::rgba || layout == rgbcolor::PixelLayout::bgra ? 4 : 3;
        std::vector<std::uint8_t> pixels(size * 256);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i / size);
        std::vector<RGBColor> colors(256);
        rgbcolor::fromSRGB8(pixels.data(), colors.size(), colors.data(), layout);
        for (unsigned k = 0; k < 256; ++k) {
            const std::uint32_t expected = bits(reference::decode8(k));
            EXPECT_TRUE(bits(colors[k].r) == expected && bits(colors[k].g) == expected &&
                        bits(colors[k].b) == expected)
                << "code " << k << " in layout " << static_cast<int>(layout);
        }
    }
}

// A curve's row function.
using Row = void (*)(const float*, std::size_t, float*) noexcept;

// `f` over every bit pattern: NaN gives NaN, a negative input the negated
// result of its magnitude, and a positive one the reference's float; zeros
// and infinities give themselves unless `zeroAndInfinity` says what +0 and
// +inf give. `closest` is the log2 of the relative distance from a midpoint
// that a method not exact would need, if one is asked for. `row` gives f's
// bits for every pattern too.
template <class F, class Reference>
void proveCurve(const char* name, Row row, F f, Reference ref, const float* zeroAndInfinity = nullptr,
                double closest = 0.0)
{
    const auto start = std::chrono::steady_clock::now();
    Findings findings;
    // Each positive pattern with its negation, whose expected result is the
    // positive one's negated; the row of each chunk's patterns, negations
    // after them, gives the same bits as the curve one at a time.
    const auto check = [&](std::uint32_t u, float x, float actual, float negated) {
        const std::uint32_t n = u | 0x80000000u;
        if (std::isnan(x)) {
            if (!std::isnan(actual))
                findings.add({u, bits(actual), 0x7FC00000u});
            if (!std::isnan(negated))
                findings.add({n, bits(negated), 0x7FC00000u});
            return;
        }
        std::uint32_t expected = 0;
        if (x == 0.0f || std::isinf(x))
            expected = zeroAndInfinity == nullptr ? u : bits(zeroAndInfinity[x == 0.0f ? 0 : 1]);
        else
            expected = bits(ref(x));
        if (bits(actual) != expected)
            findings.add({u, bits(actual), expected});
        if (bits(negated) != (bits(actual) ^ 0x80000000u))
            findings.add({n, bits(negated), bits(actual) ^ 0x80000000u});
    };
    forEachChunk(0, 1ull << 31, findings, [&](std::uint64_t from, std::uint64_t to) {
        const auto n = static_cast<std::size_t>(to - from);
        std::vector<float> rowOf(2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            rowOf[i] = fromBits(static_cast<std::uint32_t>(from + i));
            rowOf[n + i] = -rowOf[i];
        }
        row(rowOf.data(), rowOf.size(), rowOf.data());
        for (std::size_t i = 0; i < n; ++i) {
            const auto u = static_cast<std::uint32_t>(from + i);
            const float x = fromBits(u);
            const float actual = f(x);
            const float negated = f(-x);
            if (bits(rowOf[i]) != bits(actual))
                findings.add({u, bits(rowOf[i]), bits(actual)});
            if (bits(rowOf[n + i]) != bits(negated))
                findings.add({u | 0x80000000u, bits(rowOf[n + i]), bits(negated)});
            check(u, x, actual, negated);
        }
    });
    std::cout << name << ": 2^32 inputs, " << findings.mismatches() << " wrong, " << findings.calls()
              << " settled by MPFR, the nearest 2^" << findings.closest() << " from a midpoint, in "
              << secondsSince(start) << " s\n";
    EXPECT_EQ(findings.mismatches(), 0u) << findings.report();
    if (closest != 0.0) {
        EXPECT_GT(findings.closest(), closest)
            << name << " comes nearer to a midpoint than its method allows";
    }
}

// The 8-bit colours from index `from` to `to`, red's code in bits 16-23.
std::vector<RGBColor> eightBitColours(std::uint64_t from, std::uint64_t to)
{
    std::vector<RGBColor> colours;
    for (std::uint64_t i = from; i < to; ++i)
        colours.emplace_back(rgbcolor::fromSRGB8(static_cast<std::uint8_t>(i >> 16)),
                             rgbcolor::fromSRGB8(static_cast<std::uint8_t>(i >> 8)),
                             rgbcolor::fromSRGB8(static_cast<std::uint8_t>(i)));
    return colours;
}

// How many colours of `back` are not at the codes of `colours`'.
std::uint64_t notBackToCodes(const std::vector<RGBColor>& colours, const std::vector<RGBColor>& back)
{
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const RGBColor& c = colours[i];
        const RGBColor& d = back[i];
        n += rgbcolor::toSRGB8(c.r) != rgbcolor::toSRGB8(d.r) ||
                     rgbcolor::toSRGB8(c.g) != rgbcolor::toSRGB8(d.g) ||
                     rgbcolor::toSRGB8(c.b) != rgbcolor::toSRGB8(d.b)
                 ? 1
                 : 0;
    }
    return n;
}

// Every 8-bit colour goes to HSL, HSV and HWB and back to its codes, each
// row of 2^16 colours one red code's, and the rows both ways give the
// one-colour functions' bits.
TEST(SRGBExhaustive, EveryColourComesBackThroughTheHueModels)
{
    Findings findings;
    std::atomic<std::uint64_t> wrong[3] = {{0}, {0}, {0}};
    std::atomic<std::uint64_t> notOneColour[6] = {{0}, {0}, {0}, {0}, {0}, {0}};
    forEachChunk(0, 256u << 16, findings, [&](std::uint64_t from, std::uint64_t to) {
        const std::vector<RGBColor> colours = eightBitColours(from, to);
        std::vector<RGBColor> back(colours.size());
        std::vector<rgbcolor::HSL> hsl(colours.size());
        std::vector<rgbcolor::HSV> hsv(colours.size());
        std::vector<rgbcolor::HWB> hwb(colours.size());
        const auto count = [&](std::atomic<std::uint64_t>& into) { into += notBackToCodes(colours, back); };
        // The rows against the one-colour functions, bit for bit.
        const auto differ = [&](std::atomic<std::uint64_t>& into, const auto& row, auto one) {
            for (std::size_t i = 0; i < colours.size(); ++i) {
                const auto expected = one(colours[i]);
                float a[3];
                float b[3];
                std::memcpy(a, &expected, sizeof a);
                std::memcpy(b, &row[i], sizeof b);
                into +=
                    bits(a[0]) != bits(b[0]) || bits(a[1]) != bits(b[1]) || bits(a[2]) != bits(b[2]) ? 1 : 0;
            }
        };
        const auto differBack = [&](std::atomic<std::uint64_t>& into, const auto& model, auto one) {
            for (std::size_t i = 0; i < back.size(); ++i) {
                const RGBColor expected = one(model[i]);
                into += bits(expected.r) != bits(back[i].r) || bits(expected.g) != bits(back[i].g) ||
                                bits(expected.b) != bits(back[i].b)
                            ? 1
                            : 0;
            }
        };
        rgbcolor::toHSL(colours.data(), colours.size(), hsl.data());
        differ(notOneColour[0], hsl, [](const RGBColor& c) { return rgbcolor::toHSL(c); });
        rgbcolor::fromHSL(hsl.data(), hsl.size(), back.data());
        count(wrong[0]);
        differBack(notOneColour[3], hsl, [](const rgbcolor::HSL& c) { return rgbcolor::fromHSL(c); });
        rgbcolor::toHSV(colours.data(), colours.size(), hsv.data());
        differ(notOneColour[1], hsv, [](const RGBColor& c) { return rgbcolor::toHSV(c); });
        rgbcolor::fromHSV(hsv.data(), hsv.size(), back.data());
        count(wrong[1]);
        differBack(notOneColour[4], hsv, [](const rgbcolor::HSV& c) { return rgbcolor::fromHSV(c); });
        rgbcolor::toHWB(colours.data(), colours.size(), hwb.data());
        differ(notOneColour[2], hwb, [](const RGBColor& c) { return rgbcolor::toHWB(c); });
        rgbcolor::fromHWB(hwb.data(), hwb.size(), back.data());
        count(wrong[2]);
        differBack(notOneColour[5], hwb, [](const rgbcolor::HWB& c) { return rgbcolor::fromHWB(c); });
    });
    EXPECT_EQ(wrong[0].load(), 0u) << "HSL";
    EXPECT_EQ(wrong[1].load(), 0u) << "HSV";
    EXPECT_EQ(wrong[2].load(), 0u) << "HWB";
    EXPECT_EQ(notOneColour[0].load(), 0u) << "HSL's row";
    EXPECT_EQ(notOneColour[1].load(), 0u) << "HSV's row";
    EXPECT_EQ(notOneColour[2].load(), 0u) << "HWB's row";
    EXPECT_EQ(notOneColour[3].load(), 0u) << "fromHSL's row";
    EXPECT_EQ(notOneColour[4].load(), 0u) << "fromHSV's row";
    EXPECT_EQ(notOneColour[5].load(), 0u) << "fromHWB's row";
}

// Every 8-bit colour goes to Oklab, OkLCh, CIELAB and LCh (D50) and back to
// its codes, and every grey among them has a and b exactly 0.
TEST(SRGBExhaustive, EveryColourComesBackThroughThePerceptualSpaces)
{
    Findings findings;
    std::atomic<std::uint64_t> wrong[4] = {{0}, {0}, {0}, {0}};
    std::atomic<std::uint64_t> chromaticGreys{0};
    forEachChunk(0, 256u << 16, findings, [&](std::uint64_t from, std::uint64_t to) {
        const std::vector<RGBColor> colours = eightBitColours(from, to);
        std::vector<RGBColor> back(colours.size());
        std::vector<rgbcolor::Oklab> ok(colours.size());
        std::vector<rgbcolor::OkLCh> okPolar(colours.size());
        std::vector<rgbcolor::Lab> lab(colours.size());
        std::vector<rgbcolor::LCh> polar(colours.size());
        const auto count = [&](std::atomic<std::uint64_t>& into) { into += notBackToCodes(colours, back); };
        rgbcolor::toOklab(colours.data(), colours.size(), ok.data());
        rgbcolor::fromOklab(ok.data(), ok.size(), back.data());
        count(wrong[0]);
        rgbcolor::toOkLCh(colours.data(), colours.size(), okPolar.data());
        rgbcolor::fromOkLCh(okPolar.data(), okPolar.size(), back.data());
        count(wrong[1]);
        rgbcolor::toLab(colours.data(), colours.size(), lab.data());
        rgbcolor::fromLab(lab.data(), lab.size(), back.data());
        count(wrong[2]);
        rgbcolor::toLCh(colours.data(), colours.size(), polar.data());
        rgbcolor::fromLCh(polar.data(), polar.size(), back.data());
        count(wrong[3]);
        std::uint64_t n = 0;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const RGBColor& c = colours[i];
            if (c.r == c.g && c.g == c.b)
                n += ok[i].a != 0.0f || ok[i].b != 0.0f || lab[i].a != 0.0f || lab[i].b != 0.0f ? 1 : 0;
        }
        chromaticGreys += n;
    });
    EXPECT_EQ(wrong[0].load(), 0u) << "Oklab";
    EXPECT_EQ(wrong[1].load(), 0u) << "OkLCh";
    EXPECT_EQ(wrong[2].load(), 0u) << "CIELAB";
    EXPECT_EQ(wrong[3].load(), 0u) << "LCh";
    EXPECT_EQ(chromaticGreys.load(), 0u);
}

TEST(SRGBExhaustive, EncodeIsCorrectlyRounded)
{
    proveCurve(
        "encodeSRGB", rgbcolor::encodeSRGB, [](float x) { return rgbcolor::encodeSRGB(x); },
        reference::encode);
}

TEST(SRGBExhaustive, DecodeIsCorrectlyRounded)
{
    proveCurve(
        "decodeSRGB", rgbcolor::decodeSRGB, [](float x) { return rgbcolor::decodeSRGB(x); },
        reference::decode);
}

TEST(TransferExhaustive, EncodeBT1886IsCorrectlyRounded)
{
    proveCurve(
        "encodeBT1886", rgbcolor::encodeBT1886, [](float x) { return rgbcolor::encodeBT1886(x); },
        [](float x) { return reference::power(x, 5, 12); });
}

TEST(TransferExhaustive, DecodeBT1886IsCorrectlyRounded)
{
    proveCurve(
        "decodeBT1886", rgbcolor::decodeBT1886, [](float x) { return rgbcolor::decodeBT1886(x); },
        [](float x) { return reference::power(x, 12, 5); });
}

// The curves that settle their hard cases in double-double, within 2^-60.
constexpr double doubleDoubleBound = -60.0;

TEST(TransferExhaustive, EncodePQIsCorrectlyRounded)
{
    const float zeroAndInfinity[2] = {reference::pqEncode(0.0f), reference::pqEncodeLimit()};
    proveCurve(
        "encodePQ", rgbcolor::encodePQ, [](float x) { return rgbcolor::encodePQ(x); }, reference::pqEncode,
        zeroAndInfinity, doubleDoubleBound);
}

TEST(TransferExhaustive, DecodePQIsCorrectlyRounded)
{
    proveCurve(
        "decodePQ", rgbcolor::decodePQ, [](float x) { return rgbcolor::decodePQ(x); }, reference::pqDecode,
        nullptr, doubleDoubleBound);
}

TEST(TransferExhaustive, EncodeHLGIsCorrectlyRounded)
{
    proveCurve(
        "encodeHLG", rgbcolor::encodeHLG, [](float x) { return rgbcolor::encodeHLG(x); },
        reference::hlgEncode, nullptr, doubleDoubleBound);
}

TEST(TransferExhaustive, DecodeHLGIsCorrectlyRounded)
{
    proveCurve(
        "decodeHLG", rgbcolor::decodeHLG, [](float x) { return rgbcolor::decodeHLG(x); },
        reference::hlgDecode, nullptr, doubleDoubleBound);
}

TEST(TransferExhaustive, EncodeA98IsCorrectlyRounded)
{
    proveCurve(
        "encodeA98", rgbcolor::encodeA98, [](float x) { return rgbcolor::encodeA98(x); },
        [](float x) { return reference::power(x, 256, 563); }, nullptr, doubleDoubleBound);
}

TEST(TransferExhaustive, DecodeA98IsCorrectlyRounded)
{
    proveCurve(
        "decodeA98", rgbcolor::decodeA98, [](float x) { return rgbcolor::decodeA98(x); },
        [](float x) { return reference::power(x, 563, 256); }, nullptr, doubleDoubleBound);
}

// ProPhoto's linear pieces: 16 x and v / 16, rounded once by MPFR.
TEST(TransferExhaustive, EncodeProPhotoIsCorrectlyRounded)
{
    proveCurve(
        "encodeProPhoto", rgbcolor::encodeProPhoto, [](float x) { return rgbcolor::encodeProPhoto(x); },
        [](float x) { return x < 0x1p-9f ? reference::timesPowerOfTwo(x, 4) : reference::power(x, 5, 9); });
}

TEST(TransferExhaustive, DecodeProPhotoIsCorrectlyRounded)
{
    proveCurve(
        "decodeProPhoto", rgbcolor::decodeProPhoto, [](float x) { return rgbcolor::decodeProPhoto(x); },
        [](float x) { return x <= 0x1p-5f ? reference::timesPowerOfTwo(x, -4) : reference::power(x, 9, 5); });
}

// The code formats the proofs cover: sRGB, BT.1886, PQ and HLG at 10, 12
// and 16 bits in both ranges, sRGB at 8 too, and Adobe RGB and ProPhoto at
// 10 full, 12 narrow and 16 full, each with the reference's step
// (where the code passes m + O) and decoded code (the inverse at a / S).
struct Format {
    rgbcolor::CodeFormat format;
    std::function<float(unsigned long m, unsigned long s)> step;
    std::function<float(unsigned long a, unsigned long s)> decoded;
    std::string name;
};

const std::vector<Format>& codeFormats()
{
    using rgbcolor::Range;
    using rgbcolor::Transfer;
    static const std::vector<Format> formats = [] {
        struct Curve {
            Transfer transfer;
            const char* name;
            std::function<float(unsigned long, unsigned long)> step;
            std::function<float(unsigned long, unsigned long)> decoded;
        };
        using reference::HDRCurve;
        const auto exact = [](reference::Curve c) {
            const bool srgb = c == reference::Curve::sRGB;
            const bool proPhoto = c == reference::Curve::ProPhoto;
            return Curve{srgb ? Transfer::sRGB : (proPhoto ? Transfer::ProPhoto : Transfer::BT1886),
                         srgb ? "sRGB" : (proPhoto ? "ProPhoto" : "BT.1886"),
                         [c](unsigned long m, unsigned long s) { return reference::codeStep(c, m, s); },
                         [c](unsigned long a, unsigned long s) { return reference::decodedCode(c, a, s); }};
        };
        const auto hdr = [](HDRCurve c) {
            const Transfer t =
                c == HDRCurve::PQ ? Transfer::PQ : (c == HDRCurve::HLG ? Transfer::HLG : Transfer::A98);
            return Curve{
                t, c == HDRCurve::PQ ? "PQ" : (c == HDRCurve::HLG ? "HLG" : "Adobe RGB"),
                [c](unsigned long m, unsigned long s) { return reference::hdrCodeStep(c, m, s); },
                [c](unsigned long a, unsigned long s) { return reference::hdrDecodedCode(c, a, s); }};
        };
        const Curve curves[] = {exact(reference::Curve::sRGB),
                                exact(reference::Curve::BT1886),
                                hdr(HDRCurve::PQ),
                                hdr(HDRCurve::HLG),
                                hdr(HDRCurve::A98),
                                exact(reference::Curve::ProPhoto)};
        std::vector<Format> f;
        for (const Curve& c : curves) {
            // Adobe RGB and ProPhoto, of still images, at 10 bits full, 12
            // narrow (ProPhoto's exact half code) and 16 full.
            const bool still = c.transfer == Transfer::A98 || c.transfer == Transfer::ProPhoto;
            for (const int b : {8, 10, 12, 16}) {
                if (b == 8 && c.transfer != Transfer::sRGB)
                    continue;
                for (const Range r : {Range::full, Range::narrow})
                    if (!still || (r == Range::narrow) == (b == 12))
                        // cppcheck-suppress useStlAlgorithm
                        f.push_back({{c.transfer, b, r},
                                     c.step,
                                     c.decoded,
                                     std::string(c.name) + " " + std::to_string(b) +
                                         (r == Range::full ? " full" : " narrow")});
            }
        }
        return f;
    }();
    return formats;
}

// S and O of a format: a code is S e + O.
void scaleOf(const rgbcolor::CodeFormat& f, unsigned long& s, unsigned long& o)
{
    const int wide = f.bits - 8;
    s = f.range == rgbcolor::Range::full ? (1ul << f.bits) - 1 : 219ul << wide;
    o = f.range == rgbcolor::Range::full ? 0 : 16ul << wide;
}

// Every float against the steps of its format, which the reference places
// exactly, spread over every core: a float in (0, 1) has O plus the number of
// steps at or below it; every other float O (NaN, zeros and negatives) or
// S + O (1 and above).
TEST(TransferExhaustive, CodesStepAtTheReferenceFloats)
{
    for (const Format& f : codeFormats()) {
        unsigned long s = 0;
        unsigned long o = 0;
        scaleOf(f.format, s, o);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::uint32_t> codeSteps(s);
        std::atomic<unsigned long> next{0};
        std::vector<std::thread> pool;
        std::mutex mutex;
        double closest = 0.0;
        for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t) {
            pool.emplace_back([&] {
                reference::closest = 0.0;
                for (unsigned long m = next++; m < s; m = next++)
                    codeSteps[m] = bits(f.step(m, s));
                const std::lock_guard<std::mutex> lock(mutex);
                closest = std::min(closest, reference::closest);
            });
        }
        for (std::thread& t : pool)
            t.join();
        // PQ, HLG's logarithm and Adobe RGB settle their half codes in
        // double-double.
        if (f.format.transfer == rgbcolor::Transfer::PQ || f.format.transfer == rgbcolor::Transfer::HLG ||
            f.format.transfer == rgbcolor::Transfer::A98) {
            EXPECT_GT(closest, doubleDoubleBound) << f.name << ": a float comes nearer to a half code";
        }
        for (std::size_t k = 1; k < codeSteps.size(); ++k)
            ASSERT_LE(codeSteps[k - 1], codeSteps[k])
                << f.name << ": the reference's steps must not fall, at " << k;
        // toCode and the rows, from their tables, in one pass: a chunk's
        // patterns in turn as the components of a row, each against the
        // steps at or below it, counted as the patterns rise.
        const auto tablesStart = std::chrono::steady_clock::now();
        std::uint16_t probeCodes[3] = {0, 0, 0};
        const RGBColor probe(0.5f);
        rgbcolor::toCodes(&probe, 1, probeCodes, f.format); // makes the tables
        const double tablesSeconds = secondsSince(tablesStart);
        Findings findings;
        Findings rows;
        forEachChunk(0, 1ull << 32, findings, [&](std::uint64_t from, std::uint64_t to) {
            const std::size_t n = static_cast<std::size_t>(to - from);
            const std::vector<RGBColor> row = rowOfPatterns(from, n);
            std::vector<std::uint16_t> codes(3 * row.size());
            rgbcolor::toCodes(row.data(), row.size(), codes.data(), f.format);
            StepCount below(codeSteps, static_cast<std::uint32_t>(from));
            for (std::size_t i = 0; i < n; ++i) {
                const auto u = static_cast<std::uint32_t>(from + i);
                const float x = fromBits(u);
                std::uint32_t expected = static_cast<std::uint32_t>(o);
                if (x >= 1.0f) {
                    expected = static_cast<std::uint32_t>(s + o);
                } else if (x > 0.0f) {
                    expected += below.at(u);
                }
                const std::uint32_t actual = rgbcolor::toCode(x, f.format);
                if (actual != expected)
                    findings.add({u, actual, expected});
                if (codes[i] != expected)
                    rows.add({u, codes[i], expected});
            }
        });
        EXPECT_EQ(rows.mismatches(), 0u) << f.name << ", toCodes: " << rows.report();
        std::cout << "toCode, " << f.name << ": 2^32 inputs, " << findings.mismatches() << " wrong, toCodes "
                  << rows.mismatches() << " wrong (tables made in " << tablesSeconds << " s), ";
        if (closest < 0.0)
            std::cout << "the nearest 2^" << closest << " from a half code, ";
        std::cout << "in " << secondsSince(start) << " s\n";
        EXPECT_EQ(findings.mismatches(), 0u) << f.name << ": " << findings.report();
    }
}

// The float nearest to p / d, for p >= 0 and d > 0 where d c is exact in
// double for every float c near the quotient, as is its difference from p,
// the two lying within a factor of 2: of the floats around the double
// quotient the nearest wins, a tie going to the even one.
float nearestQuotient(double p, double d)
{
    const auto c = static_cast<float>(p / d);
    float best = c;
    double gap = std::fabs(p - d * static_cast<double>(c));
    for (const float other :
         {std::nextafter(c, 0.0f), std::nextafter(c, std::numeric_limits<float>::infinity())}) {
        const double g = std::fabs(p - d * static_cast<double>(other));
        if (g < gap || (g == gap && bits(other) % 2 == 0)) {
            best = other;
            gap = g;
        }
    }
    return best;
}

// The float nearest to x w / 10000 for x >= 0 finite: x w is exact in
// double, and so is 10000 c. Only below 2, where a code can depend on it; 2
// above.
float scaledReference(float x, float w)
{
    const double p = static_cast<double>(x) * static_cast<double>(w);
    return p / 10000.0 >= 2.0 ? 2.0f : nearestQuotient(p, 10000.0);
}

// toHDR10 from Rec. 2020, where the conversion changes nothing, of every
// float as each component of a row, at three whites: each code against
// the reference's 10-bit PQ steps of the reference's scaled float.
TEST(TransferExhaustive, HDR10CodesEveryFloatAtThreeWhites)
{
    const Format& pq10 = *std::find_if(codeFormats().begin(), codeFormats().end(), [](const Format& f) {
        return f.format.transfer == rgbcolor::Transfer::PQ && f.format.bits == 10 &&
               f.format.range == rgbcolor::Range::full;
    });
    std::vector<std::uint32_t> codeSteps;
    for (unsigned long m = 0; m < 1023; ++m)
        codeSteps.push_back(bits(pq10.step(m, 1023)));
    for (const float white : {203.0f, 80.0f, 10000.0f}) {
        const auto start = std::chrono::steady_clock::now();
        Findings findings;
        forEachChunk(0, 1ull << 32, findings, [&](std::uint64_t from, std::uint64_t to) {
            const std::size_t n = static_cast<std::size_t>(to - from);
            const std::vector<RGBColor> row = rowOfPatterns(from, n);
            std::vector<std::uint32_t> words(row.size());
            rgbcolor::toHDR10(row.data(), row.size(), words.data(), rgbcolor::Primaries::rec2020, white);
            // The scaled reference rises with the positive patterns, and so
            // does the code, the number of steps at or below it: it is
            // counted on from the chunk's start. Were the reference ever to
            // fall, the count would run ahead and the codes would differ.
            StepCount below(codeSteps, 0);
            for (std::size_t i = 0; i < n; ++i) {
                const auto u = static_cast<std::uint32_t>(from + i);
                const float x = fromBits(u);
                std::uint32_t expected = 0;
                if (x > 0.0f && std::isinf(x)) {
                    expected = 1023;
                } else if (x > 0.0f) {
                    const float s = scaledReference(x, white);
                    if (s >= 1.0f) {
                        expected = 1023;
                    } else {
                        expected = below.at(bits(s));
                    }
                }
                const std::uint32_t code = words[i / 3] >> (10 * (i % 3)) & 1023u;
                if (code != expected)
                    findings.add({u, code, expected});
            }
        });
        std::cout << "toHDR10 at " << white << " cd/m^2: 2^32 inputs, " << findings.mismatches()
                  << " wrong, in " << secondsSince(start) << " s\n";
        EXPECT_EQ(findings.mismatches(), 0u) << white << " cd/m^2: " << findings.report();
    }
}

// The float nearest to v 10000 / w: 10000 v is exact in double, and so is
// w c.
float scaledBackReference(float v, float w)
{
    return nearestQuotient(static_cast<double>(v) * 10000.0, static_cast<double>(w));
}

// fromHDR10 of every one of the 2^30 words at 203 cd/m^2, to Rec. 709:
// each colour against the composition of MPFR's PQ floats, the exact scale
// and the one-colour convert, which the primaries' tests check. And back:
// from Rec. 2020, toHDR10 gives every word back; from Rec. 709 it gives
// back all but the words that the conversion's roundings move, which are
// counted.
TEST(TransferExhaustive, FromHDR10DecodesEveryWord)
{
    const Format& pq10 = *std::find_if(codeFormats().begin(), codeFormats().end(), [](const Format& f) {
        return f.format.transfer == rgbcolor::Transfer::PQ && f.format.bits == 10 &&
               f.format.range == rgbcolor::Range::full;
    });
    const float white = 203.0f;
    std::vector<float> value(1024, 0.0f);
    for (unsigned long k = 1; k < 1024; ++k)
        value[k] = scaledBackReference(pq10.decoded(k, 1023), white);
    const auto start = std::chrono::steady_clock::now();
    Findings findings;
    Findings roundTrip;
    std::atomic<std::uint64_t> movedBy709{0};
    forEachChunk(0, 1ull << 30, findings, [&](std::uint64_t from, std::uint64_t to) {
        const std::size_t n = static_cast<std::size_t>(to - from);
        std::vector<std::uint32_t> words(n);
        for (std::size_t i = 0; i < n; ++i)
            words[i] = static_cast<std::uint32_t>(from + i);
        std::vector<RGBColor> row(n);
        std::vector<std::uint32_t> back(n);
        rgbcolor::fromHDR10(words.data(), n, row.data(), rgbcolor::Primaries::rec709, white);
        rgbcolor::toHDR10(row.data(), n, back.data(), rgbcolor::Primaries::rec709, white);
        std::uint64_t moved = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t w = words[i];
            const RGBColor expected =
                rgbcolor::convert(RGBColor(value[w & 1023u], value[w >> 10 & 1023u], value[w >> 20 & 1023u]),
                                  rgbcolor::Primaries::rec2020, rgbcolor::Primaries::rec709);
            const float got[3] = {row[i].r, row[i].g, row[i].b};
            const float want[3] = {expected.r, expected.g, expected.b};
            for (std::size_t j = 0; j < 3; ++j)
                if (bits(got[j]) != bits(want[j]))
                    findings.add({w, bits(got[j]), bits(want[j])});
            moved += (back[i] & 0x3FFFFFFFu) != w ? 1 : 0;
        }
        movedBy709 += moved;
        rgbcolor::fromHDR10(words.data(), n, row.data(), rgbcolor::Primaries::rec2020, white);
        rgbcolor::toHDR10(row.data(), n, back.data(), rgbcolor::Primaries::rec2020, white);
        for (std::size_t i = 0; i < n; ++i)
            if ((back[i] & 0x3FFFFFFFu) != words[i])
                roundTrip.add({words[i], back[i], words[i]});
    });
    std::cout << "fromHDR10 at 203 cd/m^2: 2^30 words, " << findings.mismatches() << " wrong components, "
              << roundTrip.mismatches() << " words not given back from Rec. 2020, " << movedBy709
              << " not given back from Rec. 709, in " << secondsSince(start) << " s\n";
    EXPECT_EQ(findings.mismatches(), 0u) << findings.report();
    EXPECT_EQ(roundTrip.mismatches(), 0u) << roundTrip.report();
}

// Every code of every format, the nominal range's and those outside it,
// against MPFR, and back.
TEST(TransferExhaustive, CodesDecodeToTheNearestFloat)
{
    for (const Format& f : codeFormats()) {
        unsigned long s = 0;
        unsigned long o = 0;
        scaleOf(f.format, s, o);
        std::size_t wrong = 0;
        for (unsigned long k = 0; k < (1ul << f.format.bits); ++k) {
            const float actual = rgbcolor::fromCode(static_cast<std::uint16_t>(k), f.format);
            float expected = 0.0f;
            if (k > o)
                expected = f.decoded(k - o, s);
            else if (k < o)
                expected = -f.decoded(o - k, s);
            if (bits(actual) != bits(expected) && ++wrong <= 5)
                ADD_FAILURE() << f.name << ": code " << k << " gave " << actual << ", expected " << expected;
            if (k >= o && k <= s + o && rgbcolor::toCode(actual, f.format) != k && ++wrong <= 5)
                ADD_FAILURE() << f.name << ": code " << k << " does not come back";
        }
        // The rows, from their tables, on every code in each place.
        std::vector<std::uint16_t> codes(3u << f.format.bits);
        for (std::size_t i = 0; i < codes.size(); ++i)
            codes[i] = static_cast<std::uint16_t>(i / 3);
        std::vector<RGBColor> colors(1u << f.format.bits);
        rgbcolor::fromCodes(codes.data(), colors.size(), colors.data(), f.format);
        for (std::size_t k = 0; k < colors.size(); ++k) {
            const std::uint32_t one = bits(rgbcolor::fromCode(static_cast<std::uint16_t>(k), f.format));
            if ((bits(colors[k].r) != one || bits(colors[k].g) != one || bits(colors[k].b) != one) &&
                ++wrong <= 5)
                ADD_FAILURE() << f.name << ": fromCodes differs from fromCode at code " << k;
        }
        EXPECT_EQ(wrong, 0u) << f.name;
    }
}

TEST(SRGBExhaustive, LuminanceOfAGreyIsTheGrey)
{
    Findings findings;
    forEachPattern(0, 1ull << 32, findings, [&](std::uint32_t u) {
        const float v = fromBits(u);
        const float y = rgbcolor::luminance(RGBColor(v));
        if (bits(y) != u && !(std::isnan(v) && std::isnan(y)))
            findings.add({u, bits(y), u});
    });
    EXPECT_EQ(findings.mismatches(), 0u) << findings.report();
}

// The library's tables, printed as its source holds them.
void printTables()
{
    std::printf(
        "// SPDX-License-Identifier: MIT\n// Made by rgbcolor_srgb_exhaustive_test --print-tables.\n\n");
    std::printf("// fromSRGB8: the float nearest to d(k / 255), as bit patterns.\n");
    std::printf("const std::uint32_t decoded[256] = {\n");
    for (unsigned k = 0; k < 256; ++k)
        std::printf("%s0x%08" PRIX32 "u,%s", k % 8 == 0 ? "    " : " ", bits(reference::decode8(k)),
                    k % 8 == 7 ? "\n" : "");
    std::printf("};\n\n");

    const std::vector<float>& t = steps();
    const std::uint32_t first = (bits(t[0]) >> 16) - 1;
    const std::uint32_t last = 0x3F80u;
    std::printf("// toSRGB8: the buckets of steps, from firstStep to lastStep.\n");
    std::printf("constexpr std::uint32_t firstStep = 0x%04" PRIX32 "u;\n", first);
    std::printf("constexpr std::uint32_t lastStep = 0x%04" PRIX32 "u;\n", last);
    std::printf("const std::uint32_t steps[lastStep - firstStep + 1] = {\n");
    std::size_t k = 0; // steps below the bucket
    for (std::uint32_t b = first; b <= last; ++b) {
        std::uint32_t low = 0;
        if (k < t.size() && bits(t[k]) >> 16 == b) {
            low = bits(t[k]) & 0xFFFFu;
            ++k;
            if (k < t.size() && bits(t[k]) >> 16 == b) {
                std::fprintf(stderr, "two steps in bucket 0x%04" PRIX32 "\n", b);
                std::exit(1);
            }
        }
        const auto end = static_cast<std::uint32_t>(k);
        const std::uint32_t i = b - first;
        std::printf("%s0x%06" PRIX32 "u,%s", i % 8 == 0 ? "    " : " ", low << 8 | end,
                    i % 8 == 7 || b == last ? "\n" : "");
    }
    std::printf("};\n");
}

} // namespace

// A power of ten as from_chars holds it, and the library's table of them.
struct PowerOfTen {
    std::uint64_t high;
    std::uint64_t low;
    int exponent;
};
#include "../color/detail/PowersOfTen.inc"

// 10^e as the 128-bit P = floor(10^e 2^-q) with 2^127 <= P < 2^128, exactly:
// for e >= 0, 10^e shifted; for e < 0, 2^-q divided by 10^-e, q chosen so
// that the quotient has 128 bits (it is never exact).
PowerOfTen exactPowerOfTen(int e)
{
    mpz_t ten;
    mpz_t p;
    mpz_init(ten);
    mpz_init(p);
    mpz_ui_pow_ui(ten, 10, static_cast<unsigned long>(e < 0 ? -e : e));
    const auto length = static_cast<int>(mpz_sizeinbase(ten, 2));
    int q = 0;
    if (e >= 0) {
        q = length - 128;
        if (q >= 0)
            mpz_fdiv_q_2exp(p, ten, static_cast<mp_bitcnt_t>(q));
        else
            mpz_mul_2exp(p, ten, static_cast<mp_bitcnt_t>(-q));
    } else {
        q = -(127 + length);
        mpz_set_ui(p, 1);
        mpz_mul_2exp(p, p, static_cast<mp_bitcnt_t>(-q));
        mpz_fdiv_q(p, p, ten);
    }
    EXPECT_EQ(mpz_sizeinbase(p, 2), 128u) << "10^" << e;
    mpz_t word;
    mpz_init(word);
    mpz_fdiv_r_2exp(word, p, 64);
    std::uint64_t low = 0;
    mpz_export(&low, nullptr, -1, sizeof low, 0, 0, word);
    mpz_fdiv_q_2exp(word, p, 64);
    std::uint64_t high = 0;
    mpz_export(&high, nullptr, -1, sizeof high, 0, 0, word);
    mpz_clear(word);
    mpz_clear(p);
    mpz_clear(ten);
    return {high, low, q};
}

TEST(PowersOfTen, AreTheExactOnesTruncated)
{
    ASSERT_EQ(sizeof powersOfTen / sizeof powersOfTen[0],
              static_cast<std::size_t>(lastPowerOfTen - firstPowerOfTen + 1));
    for (int e = firstPowerOfTen; e <= lastPowerOfTen; ++e) {
        const PowerOfTen expected = exactPowerOfTen(e);
        const PowerOfTen& actual = powersOfTen[e - firstPowerOfTen];
        EXPECT_TRUE(actual.high == expected.high && actual.low == expected.low &&
                    actual.exponent == expected.exponent)
            << "10^" << e;
    }
}

// The table as the library's source holds it: 10^-64 to 10^39, the powers
// that a number in the float range with up to 19 significant digits needs.
void printPowersOfTen()
{
    std::printf("// SPDX-License-Identifier: MIT\n// Made by rgbcolor_srgb_exhaustive_test "
                "--print-powers-of-ten.\n\n");
    std::printf("// 10^e for e from firstPowerOfTen to lastPowerOfTen: the 128 bits\n"
                "// P = floor(10^e 2^-q), 2^127 <= P < 2^128, as high word, low word and q.\n");
    const int first = -64;
    const int last = 39;
    std::printf("constexpr int firstPowerOfTen = %d;\nconstexpr int lastPowerOfTen = %d;\n", first, last);
    std::printf("const PowerOfTen powersOfTen[%d] = {\n", last - first + 1);
    for (int e = first; e <= last; ++e) {
        const PowerOfTen p = exactPowerOfTen(e);
        std::printf("    {0x%016" PRIX64 "u, 0x%016" PRIX64 "u, %d}, // 10^%d\n", p.high, p.low, p.exponent,
                    e);
    }
    std::printf("};\n");
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--print-tables") == 0) {
        printTables();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--print-powers-of-ten") == 0) {
        printPowersOfTen();
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
