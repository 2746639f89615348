// SPDX-License-Identifier: MIT
// The conversions between primaries, against exact rationals with GMP and
// roundings with MPFR: the library's matrices against a second derivation,
// the colours near rounding midpoints that a search finds, and the
// properties every conversion has.
//
// Run with --print-primaries, the program prints the library's matrices,
// derived with the adjugate, instead of testing.
#include <rgbcolor/Primaries.h>
#include <rgbcolor/Transfer.h>

#include "color_testing.h"
#include "srgb_reference.h"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "rational_matrices.h"

using namespace rational;

// The library's table.
#include "../color/detail/PrimariesTable.h"

namespace table = rgbcolor::detail::primaries;

namespace {

const char* const names[spaceCount] = {"rec709", "displayP3", "rec2020",  "acesCG",
                                       "xyz",    "a98",       "proPhoto", "xyzD50"};

} // namespace

TEST(PrimariesDerivation, TableHoldsTheMatricesOfASecondDerivation)
{
    mpz_t n;
    mpz_t d;
    mpz_init(n);
    mpz_init(d);
    for (std::size_t from = 0; from < spaceCount; ++from) {
        for (std::size_t to = 0; to < spaceCount; ++to) {
            if (from == to)
                continue;
            const Matrix3 expected = elimination::conversion(from, to);
            for (std::size_t i = 0; i < 3; ++i) {
                const table::Row& row = table::matrices[from][to].row[i];
                integerOf(row.denominator, d);
                for (std::size_t j = 0; j < 3; ++j) {
                    integerOf(row.numerator[j], n);
                    Q actual;
                    mpq_set_num(actual.get(), n);
                    mpq_set_den(actual.get(), d);
                    mpq_canonicalize(actual.get());
                    EXPECT_TRUE(actual == expected[i][j])
                        << names[from] << " to " << names[to] << " " << i << j;
                    EXPECT_EQ(row.weight[j], nearestDouble(expected[i][j]))
                        << names[from] << " to " << names[to] << " " << i << j;
                }
            }
        }
    }
    mpz_clear(n);
    mpz_clear(d);
}

TEST(PrimariesDerivation, WhiteAndPrimariesLandWhereTheStandardsPutThem)
{
    // RGB (1, 1, 1) is D65 white in every RGB space, after Bradford's
    // adaptation from ACES's white or D50 where the space has those, and
    // D50 white in XYZ D50 lands on D65 white too.
    const Vector d65White = xyzOf(d65);
    for (std::size_t k = 0; k < spaceCount; ++k) {
        const Vector white = isXYZ(k) ? xyzOf(spaces[k].white) : Vector{Q(1, 1), Q(1, 1), Q(1, 1)};
        const Vector first = product(adjugate::toD65(k), white);
        const Vector second = product(elimination::toD65(k), white);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(first[i] == d65White[i] && second[i] == d65White[i]) << names[k] << ", " << i;
    }
    // A primary has its standard's chromaticity in XYZ of the space's own
    // white: Rec. 709's red, Adobe RGB's green and ProPhoto's blue.
    const struct {
        std::size_t space;
        std::size_t primary;
        const char* x;
        const char* y;
    } primaries[] = {{0, 0, "0.64", "0.33"}, {5, 1, "0.21", "0.71"}, {6, 2, "0.036598", "0.000105"}};
    for (const auto& p : primaries) {
        const Matrix3 m = elimination::toXYZ(spaces[p.space], spaces[p.space].white);
        const Q sum = m[0][p.primary] + m[1][p.primary] + m[2][p.primary];
        EXPECT_TRUE(m[0][p.primary] / sum == Q(p.x) && m[1][p.primary] / sum == Q(p.y)) << names[p.space];
    }
}

namespace {

// The float nearest to the exact rational q, ties to even, subnormals
// included, by MPFR.
float nearestFloat(const Q& q)
{
    return reference::roundedToFloat([&q](mpfr_ptr r) { return mpfr_set_q(r, q.get(), MPFR_RNDN); });
}

Q rationalOf(float f)
{
    Q q;
    mpq_set_d(q.get(), static_cast<double>(f));
    return q;
}

// The exact combination of a row of m with a colour.
Q combination(const Matrix3& m, std::size_t i, const RGBColor& c)
{
    return m[i][0] * rationalOf(c.r) + m[i][1] * rationalOf(c.g) + m[i][2] * rationalOf(c.b);
}

// log2 of q's distance from the nearest midpoint between floats, relative
// to q; -inf at a midpoint.
double log2DistanceFromMidpoint(const Q& q)
{
    const float f = nearestFloat(q);
    if (f == 0.0f || std::isinf(f))
        return 0.0;
    double best = 0.0;
    for (const float other : {std::nextafter(f, 0.0f), std::nextafter(f, 2.0f * f)}) {
        const Q mid = (rationalOf(f) + rationalOf(other)) / Q(2, 1);
        Q gap = (q - mid) / q;
        mpq_abs(gap.get(), gap.get());
        if (gap.isZero())
            return -std::numeric_limits<double>::infinity();
        const double g = std::log2(mpq_get_d(gap.get()));
        best = other == std::nextafter(f, 0.0f) ? g : std::min(best, g);
    }
    return best;
}

// The double-only evaluation: the weights rounded to double, the sum in
// double, rounded once to float.
float doubleOnly(const table::Row& row, const RGBColor& c)
{
    return static_cast<float>(row.weight[0] * static_cast<double>(c.r) +
                              row.weight[1] * static_cast<double>(c.g) +
                              row.weight[2] * static_cast<double>(c.b));
}

// A hard case: a colour whose component `row` lies near a midpoint.
struct HardCase {
    RGBColor color;
    std::size_t row;
    double distance;
};

// Colours whose exact result lies within 2^-50 of a midpoint in one row:
// two components at random in [-0.25, 1.5), and the third solved for the
// midpoint next to the others' sum, which leaves it within about 2^-48 of
// it. The search keeps those within 2^-50.
std::vector<HardCase> searchHardCases(const Matrix3& m, std::mt19937& random, int wanted)
{
    std::uniform_real_distribution<float> component(-0.25f, 1.5f);
    std::vector<HardCase> found;
    for (int attempt = 0; attempt < 200 * wanted && static_cast<int>(found.size()) < wanted; ++attempt) {
        const auto row = static_cast<std::size_t>(attempt % 3);
        std::size_t solved = 2;
        while (m[row][solved].isZero())
            --solved;
        float c[3] = {component(random), component(random), component(random)};
        c[solved] = 0.0f;
        const Q partial = combination(m, row, RGBColor(c[0], c[1], c[2]));
        const float f = nearestFloat(partial);
        if (f == 0.0f)
            continue;
        const float other = random() % 2 == 0 ? std::nextafter(f, 0.0f) : std::nextafter(f, 2.0f * f);
        const Q mid = (rationalOf(f) + rationalOf(other)) / Q(2, 1);
        c[solved] = nearestFloat((mid - partial) / m[row][solved]);
        const RGBColor color(c[0], c[1], c[2]);
        const double distance = log2DistanceFromMidpoint(combination(m, row, color));
        if (distance < -50.0)
            found.push_back({color, row, distance});
    }
    return found;
}

// Colours whose exact result in a row is a midpoint between floats: one
// component x alone, with p x / q = M 2^e for an odd M of 25 bits, or
// between subnormals, M 2^-150 for an odd M below 2^24. M is a multiple of
// p's odd part that makes x a float; rows whose p has an odd part of more
// than 24 bits have none of this form.
std::vector<HardCase> ties(const Matrix3& m)
{
    std::vector<HardCase> found;
    mpz_t odd;
    mpz_init(odd);
    std::size_t normal = 0; // up to 3 a row, those a row lacks left to the next
    for (std::size_t row = 0; row < 3; ++row) {
        std::size_t subnormal = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            if (m[row][j].isZero())
                continue;
            mpz_abs(odd, mpq_numref(m[row][j].get()));
            mpz_fdiv_q_2exp(odd, odd, mpz_scan1(odd, 0));
            if (mpz_sizeinbase(odd, 2) > 24)
                continue;
            for (unsigned long k = 1; k < (1ul << 12) && (normal < 3 * (row + 1) || subnormal < 1); k += 2) {
                Q midpoint;
                mpz_mul_ui(mpq_numref(midpoint.get()), odd, k);
                const std::size_t size = mpz_sizeinbase(mpq_numref(midpoint.get()), 2);
                std::size_t& kept = size == 25 ? normal : subnormal;
                if (size > 25 || kept == (size == 25 ? 3 * (row + 1) : 1u))
                    continue;
                mpz_set_ui(mpq_denref(midpoint.get()), 1);
                mpq_div_2exp(midpoint.get(), midpoint.get(), size == 25 ? 24 : 150);
                const Q x = midpoint / m[row][j];
                const float f = nearestFloat(x);
                if (!(rationalOf(f) == x))
                    continue;
                float c[3] = {0.0f, 0.0f, 0.0f};
                c[j] = f;
                const RGBColor color(c[0], c[1], c[2]);
                found.push_back({color, row, log2DistanceFromMidpoint(combination(m, row, color))});
                ++kept;
            }
        }
    }
    mpz_clear(odd);
    return found;
}

} // namespace

TEST(Primaries, SearchedHardCasesAreCorrectlyRounded)
{
    std::mt19937 random(2026);
    std::size_t doubleOnlyWrong = 0;
    std::size_t total = 0;
    for (std::size_t from = 0; from < spaceCount; ++from) {
        for (std::size_t to = 0; to < spaceCount; ++to) {
            if (from == to)
                continue;
            const Matrix3 m = elimination::conversion(from, to);
            std::vector<HardCase> cases = searchHardCases(m, random, 60);
            for (const HardCase& t : ties(m)) {
                EXPECT_TRUE(std::isinf(t.distance)) << names[from] << " to " << names[to] << ": not a tie";
                cases.push_back(t);
            }
            std::size_t wrong = 0;
            std::size_t ties = 0;
            // The row form too, which takes colours two or four at a time;
            // the colours of no negative component first, as they go four
            // at a time where the coefficients are all at least 0.
            std::stable_partition(cases.begin(), cases.end(), [](const HardCase& h) {
                return !std::signbit(h.color.r) && !std::signbit(h.color.g) && !std::signbit(h.color.b);
            });
            std::vector<RGBColor> row(cases.size());
            for (std::size_t k = 0; k < cases.size(); ++k)
                row[k] = cases[k].color;
            rgbcolor::convert(row.data(), row.size(), row.data(), static_cast<rgbcolor::Primaries>(from),
                              static_cast<rgbcolor::Primaries>(to));
            for (std::size_t k = 0; k < cases.size(); ++k) {
                const HardCase& h = cases[k];
                const RGBColor out = rgbcolor::convert(h.color, static_cast<rgbcolor::Primaries>(from),
                                                       static_cast<rgbcolor::Primaries>(to));
                EXPECT_EQ(out, row[k]) << "the row form differs, at " << text(h.color);
                const float expected = nearestFloat(combination(m, h.row, h.color));
                const float actual = h.row == 0 ? out.r : h.row == 1 ? out.g : out.b;
                EXPECT_EQ(bits(actual), bits(expected)) << names[from] << " to " << names[to] << ", row "
                                                        << h.row << ", colour " << text(h.color);
                if (bits(doubleOnly(table::matrices[from][to].row[h.row], h.color)) != bits(expected))
                    ++wrong;
                if (std::isinf(h.distance))
                    ++ties;
            }
            std::printf("%s to %s: %zu hard cases within 2^-50 of a midpoint, %zu of them exact ties; the "
                        "double-only evaluation rounds %zu wrong\n",
                        names[from], names[to], cases.size(), ties, wrong);
            EXPECT_GE(cases.size(), 30u) << names[from] << " to " << names[to];
            doubleOnlyWrong += wrong;
            total += cases.size();
        }
    }
    // The search finds what it is for: colours where double arithmetic alone
    // rounds the wrong way.
    EXPECT_GT(doubleOnlyWrong, 0u) << "of " << total;
}

TEST(Primaries, RandomColoursAreTheNearestFloats)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> component(-0.5f, 2.0f);
    for (std::size_t from = 0; from < spaceCount; ++from) {
        for (std::size_t to = 0; to < spaceCount; ++to) {
            if (from == to)
                continue;
            const Matrix3 m = elimination::conversion(from, to);
            std::vector<RGBColor> in(200);
            std::generate(in.begin(), in.end(), [&] {
                const float r = component(random);
                const float g = component(random);
                return RGBColor(r, g, component(random));
            });
            in[0] = RGBColor(1.0f, 1.0f, 1.0f);
            in[1] = RGBColor(1e-40f, -3e38f, 0.0f);
            // Colours whose terms in one row cancel to about 2^-24 of their
            // magnitudes, where the double sum's error is near a float's
            // spacing: blue solved against red and green.
            for (std::size_t k = 2; k < 100; ++k) {
                const std::size_t row = k % 3;
                if (m[row][2].isZero())
                    continue;
                const float r = std::fabs(component(random));
                const float g = std::fabs(component(random));
                const Q partial = combination(m, row, RGBColor(r, g, 0.0f));
                in[k] = RGBColor(r, g, nearestFloat(Q(0, 1) - partial / m[row][2]));
            }
            std::vector<RGBColor> out(in.size());
            rgbcolor::convert(in.data(), in.size(), out.data(), static_cast<rgbcolor::Primaries>(from),
                              static_cast<rgbcolor::Primaries>(to));
            for (std::size_t k = 0; k < in.size(); ++k) {
                const float got[3] = {out[k].r, out[k].g, out[k].b};
                for (std::size_t i = 0; i < 3; ++i)
                    EXPECT_EQ(bits(got[i]), bits(nearestFloat(combination(m, i, in[k]))))
                        << names[from] << " to " << names[to] << ", " << text(in[k]) << ", row " << i;
            }
        }
    }
}

// fromHDR10's values from Rec. 2020 are the floats nearest to each code's
// float times 10000 / white, by GMP's rationals and MPFR's rounding: every
// code at whites from the smallest subnormal to the largest float, in rows
// long enough to scale each code once and in rows of one word.
TEST(Primaries, FromHDR10ScalesEachCodeToTheNearestFloat)
{
    const rgbcolor::CodeFormat pq10 = {rgbcolor::Transfer::PQ, 10, rgbcolor::Range::full};
    std::vector<std::uint32_t> words(1024);
    for (std::uint32_t k = 0; k < 1024; ++k)
        words[k] = k | k << 10 | (1023u - k) << 20;
    std::vector<RGBColor> row(words.size());
    for (const float white :
         {203.0f, 80.0f, 1000.0f, 10000.0f, 12345.678f, 1.0f, 0.1f, 3e38f, std::numeric_limits<float>::max(),
          1e-30f, std::numeric_limits<float>::denorm_min()}) {
        rgbcolor::fromHDR10(words.data(), words.size(), row.data(), rgbcolor::Primaries::rec2020, white);
        const Q scale = Q(10000, 1) / rationalOf(white);
        for (std::uint32_t k = 0; k < 1024; ++k) {
            const float expected =
                nearestFloat(rationalOf(rgbcolor::fromCode(static_cast<std::uint16_t>(k), pq10)) * scale);
            RGBColor alone;
            rgbcolor::fromHDR10(&words[k], 1, &alone, rgbcolor::Primaries::rec2020, white);
            ASSERT_EQ(bits(row[k].r), bits(expected)) << "code " << k << " at " << white;
            ASSERT_EQ(bits(row[1023 - k].b), bits(expected)) << "code " << k << " at " << white;
            ASSERT_EQ(bits(alone.g), bits(expected)) << "code " << k << " at " << white;
        }
    }
}

namespace {

// The table as the library's source holds it, from the first derivation.
void printPrimaries()
{
    std::printf("// SPDX-License-Identifier: MIT\n// Made by rgbcolor_primaries_test --print-primaries.\n\n");
    std::printf("// matrices[from][to]: each row's coefficients numerator / denominator,\n"
                "// exactly, and rounded to double; the diagonal is unused.\n");
    std::printf("const Matrix matrices[%zu][%zu] = {\n", spaceCount, spaceCount);
    mpz_t common;
    mpz_init(common);
    const auto printInteger = [](mpz_srcptr value) { printParts(value, 4); };
    for (std::size_t from = 0; from < spaceCount; ++from) {
        std::printf("    {\n");
        for (std::size_t to = 0; to < spaceCount; ++to) {
            if (from == to) {
                std::printf("        {}, // %s\n", names[from]);
                continue;
            }
            const Matrix3 m = adjugate::conversion(from, to);
            std::printf("        {{ // %s to %s\n", names[from], names[to]);
            for (std::size_t i = 0; i < 3; ++i) {
                mpz_set_ui(common, 1);
                for (std::size_t j = 0; j < 3; ++j)
                    mpz_lcm(common, common, mpq_denref(m[i][j].get()));
                std::printf("            {{%a, %a, %a},\n             {", nearestDouble(m[i][0]),
                            nearestDouble(m[i][1]), nearestDouble(m[i][2]));
                for (std::size_t j = 0; j < 3; ++j) {
                    mpz_t num;
                    mpz_init(num);
                    mpz_divexact(num, common, mpq_denref(m[i][j].get()));
                    mpz_mul(num, num, mpq_numref(m[i][j].get()));
                    if (j > 0)
                        std::printf(",\n              ");
                    printInteger(num);
                    mpz_clear(num);
                }
                std::printf("},\n             ");
                printInteger(common);
                std::printf("},\n");
            }
            std::printf("        }},\n");
        }
        std::printf("    },\n");
    }
    std::printf("};\n");
    mpz_clear(common);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--print-primaries") == 0) {
        printPrimaries();
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
