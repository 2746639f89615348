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

namespace {

// An exact rational that frees itself.
class Q
{
public:
    Q()
    {
        mpq_init(v);
    }
    explicit Q(const char* decimal) : Q()
    {
        // "0.3127" as 3127 / 10^4, "-0.1614" likewise.
        std::string digits;
        int places = -1;
        bool negative = false;
        for (const char* p = decimal; *p != '\0'; ++p) {
            if (*p == '-')
                negative = true;
            else if (*p == '.')
                places = 0;
            else {
                digits += *p;
                if (places >= 0)
                    ++places;
            }
        }
        mpz_set_str(mpq_numref(v), digits.c_str(), 10);
        mpz_ui_pow_ui(mpq_denref(v), 10, static_cast<unsigned long>(places < 0 ? 0 : places));
        if (negative)
            mpz_neg(mpq_numref(v), mpq_numref(v));
        mpq_canonicalize(v);
    }
    Q(long n, unsigned long d) : Q()
    {
        mpq_set_si(v, n, d);
        mpq_canonicalize(v);
    }
    Q(const Q& o) : Q()
    {
        mpq_set(v, o.v);
    }
    Q& operator=(const Q& o)
    {
        mpq_set(v, o.v);
        return *this;
    }
    ~Q()
    {
        mpq_clear(v);
    }
    mpq_ptr get()
    {
        return v;
    }
    mpq_srcptr get() const
    {
        return v;
    }
    friend Q operator+(const Q& a, const Q& b)
    {
        Q r;
        mpq_add(r.v, a.v, b.v);
        return r;
    }
    friend Q operator-(const Q& a, const Q& b)
    {
        Q r;
        mpq_sub(r.v, a.v, b.v);
        return r;
    }
    friend Q operator*(const Q& a, const Q& b)
    {
        Q r;
        mpq_mul(r.v, a.v, b.v);
        return r;
    }
    friend Q operator/(const Q& a, const Q& b)
    {
        Q r;
        mpq_div(r.v, a.v, b.v);
        return r;
    }
    friend bool operator==(const Q& a, const Q& b)
    {
        return mpq_equal(a.v, b.v) != 0;
    }
    bool isZero() const
    {
        return mpq_sgn(v) == 0;
    }

private:
    mpq_t v;
};

using Vector = std::array<Q, 3>;
using Matrix3 = std::array<Vector, 3>;

// The standards' chromaticities, x and y of red, green, blue and white.
struct Space {
    const char* primaries[3][2];
    const char* white[2];
};

const char* const d65[2] = {"0.3127", "0.3290"};
const char* const acesWhite[2] = {"0.32168", "0.33767"};

// In the order of rgbcolor::Primaries; XYZ has no primaries.
const Space spaces[4] = {
    {{{"0.640", "0.330"}, {"0.300", "0.600"}, {"0.150", "0.060"}}, {d65[0], d65[1]}}, // Rec. 709
    {{{"0.680", "0.320"}, {"0.265", "0.690"}, {"0.150", "0.060"}}, {d65[0], d65[1]}}, // Display P3
    {{{"0.708", "0.292"}, {"0.170", "0.797"}, {"0.131", "0.046"}}, {d65[0], d65[1]}}, // Rec. 2020
    {{{"0.713", "0.293"}, {"0.165", "0.830"}, {"0.128", "0.044"}}, {acesWhite[0], acesWhite[1]}}, // ACES AP1
};

// Bradford's cone response matrix.
const char* const bradford[3][3] = {
    {"0.8951", "0.2664", "-0.1614"}, {"-0.7502", "1.7135", "0.0367"}, {"0.0389", "-0.0685", "1.0296"}};

// The XYZ of chromaticity (x, y) with Y = 1.
Vector xyzOf(const char* const xy[2])
{
    const Q x(xy[0]);
    const Q y(xy[1]);
    return {x / y, Q(1, 1), (Q(1, 1) - x - y) / y};
}

Matrix3 product(const Matrix3& a, const Matrix3& b)
{
    Matrix3 p;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            p[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return p;
}

Vector product(const Matrix3& a, const Vector& v)
{
    Vector p;
    for (std::size_t i = 0; i < 3; ++i)
        p[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2];
    return p;
}

Matrix3 identity()
{
    Matrix3 m;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            m[i][j] = Q(i == j ? 1 : 0, 1);
    return m;
}

// First derivation: inverses by the adjugate over the determinant.
namespace adjugate {

Matrix3 inverse(const Matrix3& m)
{
    const auto minor = [&m](std::size_t r0, std::size_t r1, std::size_t c0, std::size_t c1) {
        return m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
    };
    Matrix3 c;
    c[0] = {minor(1, 2, 1, 2), minor(0, 2, 2, 1), minor(0, 1, 1, 2)};
    c[1] = {minor(1, 2, 2, 0), minor(0, 2, 0, 2), minor(0, 1, 2, 0)};
    c[2] = {minor(1, 2, 0, 1), minor(0, 2, 1, 0), minor(0, 1, 0, 1)};
    const Q det = m[0][0] * c[0][0] + m[0][1] * c[1][0] + m[0][2] * c[2][0];
    for (auto& row : c)
        for (Q& e : row)
            e = e / det; // cppcheck-suppress useStlAlgorithm
    return c;
}

// RGB to XYZ: the primaries' XYZ as columns, each scaled so that RGB 1
// gives the white.
Matrix3 toXYZ(const Space& s)
{
    Matrix3 p;
    for (std::size_t j = 0; j < 3; ++j) {
        const Vector c = xyzOf(s.primaries[j]);
        for (std::size_t i = 0; i < 3; ++i)
            p[i][j] = c[i];
    }
    const Vector scale = product(inverse(p), xyzOf(s.white));
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            p[i][j] = p[i][j] * scale[j];
    return p;
}

// Bradford's adaptation of XYZ from white `from` to white `to`.
Matrix3 adaptation(const char* const from[2], const char* const to[2])
{
    Matrix3 b;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            b[i][j] = Q(bradford[i][j]);
    const Vector s = product(b, xyzOf(from));
    const Vector d = product(b, xyzOf(to));
    Matrix3 scale = identity();
    for (std::size_t i = 0; i < 3; ++i)
        scale[i][i] = d[i] / s[i];
    return product(inverse(b), product(scale, b));
}

// RGB of space k, or XYZ for k = 4, to D65 XYZ.
Matrix3 toD65(std::size_t k)
{
    if (k == 4)
        return identity();
    const Matrix3 m = toXYZ(spaces[k]);
    return k == 3 ? product(adaptation(acesWhite, d65), m) : m;
}

Matrix3 conversion(std::size_t from, std::size_t to)
{
    return product(inverse(toD65(to)), toD65(from));
}

} // namespace adjugate

// Second derivation: every matrix by Gauss-Jordan elimination, solving
// rather than inverting, and the white adapted in cone space directly.
namespace elimination {

// X with A X = B.
Matrix3 solve(Matrix3 a, Matrix3 b)
{
    for (std::size_t c = 0; c < 3; ++c) {
        std::size_t pivot = c;
        while (a[pivot][c].isZero())
            ++pivot;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        const Q p = a[c][c];
        for (std::size_t j = 0; j < 3; ++j) {
            a[c][j] = a[c][j] / p;
            b[c][j] = b[c][j] / p;
        }
        for (std::size_t r = 0; r < 3; ++r) {
            if (r == c)
                continue;
            const Q f = a[r][c];
            for (std::size_t j = 0; j < 3; ++j) {
                a[r][j] = a[r][j] - f * a[c][j];
                b[r][j] = b[r][j] - f * b[c][j];
            }
        }
    }
    return b;
}

Matrix3 toXYZ(const Space& s, const char* const white[2])
{
    Matrix3 p;
    for (std::size_t j = 0; j < 3; ++j) {
        const Vector c = xyzOf(s.primaries[j]);
        for (std::size_t i = 0; i < 3; ++i)
            p[i][j] = c[i];
    }
    // P S = W as a matrix equation with W in the first column.
    Matrix3 w;
    const Vector wv = xyzOf(white);
    for (std::size_t i = 0; i < 3; ++i)
        w[i] = {wv[i], Q(0, 1), Q(0, 1)};
    const Matrix3 scale = solve(p, w);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            p[i][j] = p[i][j] * scale[j][0];
    return p;
}

Matrix3 toD65(std::size_t k)
{
    if (k == 4)
        return identity();
    if (k != 3)
        return toXYZ(spaces[k], d65);
    // AP1 to cone responses, scaled from ACES's white to D65's, and back.
    Matrix3 b;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            b[i][j] = Q(bradford[i][j]);
    Matrix3 cone = product(b, toXYZ(spaces[3], acesWhite));
    const Vector s = product(b, xyzOf(acesWhite));
    const Vector d = product(b, xyzOf(d65));
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            cone[i][j] = cone[i][j] * d[i] / s[i];
    return solve(b, cone);
}

Matrix3 conversion(std::size_t from, std::size_t to)
{
    return solve(toD65(to), toD65(from));
}

} // namespace elimination

} // namespace

// The library's table.
#include "../color/detail/PrimariesTable.h"

namespace table = rgbcolor::detail::primaries;

namespace {

// The integer that a table entry's parts add up to.
void integerOf(const table::Integer& n, mpz_ptr out)
{
    mpz_set_ui(out, 0);
    mpz_t t;
    mpz_init(t);
    for (const double p : n.part) {
        mpz_set_d(t, p); // exact: each part is an integer of at most 48 bits times 2^48k
        mpz_add(out, out, t);
    }
    mpz_clear(t);
}

// The double nearest to q, by MPFR.
double nearestDouble(const Q& q)
{
    mpfr_t r;
    mpfr_init2(r, 53);
    mpfr_set_q(r, q.get(), MPFR_RNDN);
    const double d = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clear(r);
    return d;
}

const char* const names[5] = {"rec709", "displayP3", "rec2020", "acesCG", "xyz"};

} // namespace

TEST(PrimariesDerivation, TableHoldsTheMatricesOfASecondDerivation)
{
    mpz_t n;
    mpz_t d;
    mpz_init(n);
    mpz_init(d);
    for (std::size_t from = 0; from < 5; ++from) {
        for (std::size_t to = 0; to < 5; ++to) {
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
    // D65 white is RGB (1, 1, 1) in every D65 space, and Rec. 709's red
    // primary has the chromaticity (0.64, 0.33).
    for (std::size_t k = 0; k < 3; ++k) {
        const Vector w = product(elimination::toD65(k), Vector{Q(1, 1), Q(1, 1), Q(1, 1)});
        const Vector expected = xyzOf(d65);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(w[i] == expected[i]) << names[k];
    }
    const Matrix3 m = elimination::toD65(0);
    const Q sum = m[0][0] + m[1][0] + m[2][0];
    EXPECT_TRUE(m[0][0] / sum == Q("0.64"));
    EXPECT_TRUE(m[1][0] / sum == Q("0.33"));
    // ACEScg white, (1, 1, 1), lands on D65 after the adaptation.
    const Vector aces = product(adjugate::toD65(3), Vector{Q(1, 1), Q(1, 1), Q(1, 1)});
    const Vector white = xyzOf(d65);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(aces[i] == white[i]) << "ACEScg white, " << i;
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
    for (std::size_t from = 0; from < 5; ++from) {
        for (std::size_t to = 0; to < 5; ++to) {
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
    for (std::size_t from = 0; from < 5; ++from) {
        for (std::size_t to = 0; to < 5; ++to) {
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
    std::printf("const Matrix matrices[5][5] = {\n");
    mpz_t common;
    mpz_t n;
    mpz_t chunk;
    mpz_init(common);
    mpz_init(n);
    mpz_init(chunk);
    const auto printInteger = [&](mpz_srcptr value) {
        std::printf("{{");
        const int sign = mpz_sgn(value);
        mpz_abs(n, value);
        for (std::size_t k = 0; k < 4; ++k) {
            mpz_fdiv_r_2exp(chunk, n, 48);
            mpz_mul_2exp(chunk, chunk, 48 * static_cast<mp_bitcnt_t>(k));
            const double part = sign < 0 ? -mpz_get_d(chunk) : mpz_get_d(chunk);
            std::printf("%s%a", k == 0 ? "" : ", ", part);
            mpz_fdiv_q_2exp(n, n, 48);
        }
        if (mpz_sgn(n) != 0) {
            std::fprintf(stderr, "an integer of more than 192 bits\n");
            std::exit(1);
        }
        std::printf("}}");
    };
    for (std::size_t from = 0; from < 5; ++from) {
        std::printf("    {\n");
        for (std::size_t to = 0; to < 5; ++to) {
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
    mpz_clear(n);
    mpz_clear(chunk);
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
