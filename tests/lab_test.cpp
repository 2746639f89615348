// SPDX-License-Identifier: MIT
// Oklab and CIELAB of linear colours and back, against a reference of exact
// rationals with GMP and cube roots with MPFR: the library's maps against a
// second derivation, random colours of every space and white, colours at
// and near rounding midpoints, greys and white, and what non-finite input
// gives.
//
// Run with --print-perceptual, the program prints the library's maps,
// derived with the adjugate, instead of testing.
#include <rgbcolor/Perceptual.h>
#include <rgbcolor/Primaries.h>
#include <rgbcolor/SRGB.h>

#include "color_testing.h"
#include "rational_matrices.h"
#include "srgb_reference.h"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace rational;

namespace {

const char* const names[spaceCount] = {"rec709", "displayP3", "rec2020",  "acesCG",
                                       "xyz",    "a98",       "proPhoto", "xyzD50"};

} // namespace
namespace {

// The perceptual spaces' definitions, as exact decimals: CSS Color 4's D65
// XYZ to LMS and LMS' to Oklab matrices, and CSS's D50 white.
const char* const xyzToLMS[3][3] = {{"0.8190224379967030", "0.3619062600528904", "-0.1288737815209879"},
                                    {"0.0329836539323885", "0.9292868615863434", "0.0361446663506424"},
                                    {"0.0481771893596242", "0.2642395317527308", "0.6335478284694309"}};
const char* const lmsToOklab[3][3] = {{"0.2104542683093140", "0.7936177747023054", "-0.0040720430116193"},
                                      {"1.9779985324311684", "-2.4285922420485799", "0.4505937096174110"},
                                      {"0.0259040424655478", "0.7827717124575296", "-0.8086757549230774"}};

Matrix3 decimals(const char* const (&m)[3][3])
{
    Matrix3 q;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            q[i][j] = Q(m[i][j]);
    return q;
}

// XYZ to LMS, each row divided by its product with the D65 white, so that
// the white gives (1, 1, 1).
Matrix3 adjustedXYZToLMS()
{
    Matrix3 m = decimals(xyzToLMS);
    const Vector w = xyzOf(d65);
    for (auto& row : m) {
        const Q s = row[0] * w[0] + row[1] * w[1] + row[2] * w[2];
        for (Q& e : row)
            e = e / s; // cppcheck-suppress useStlAlgorithm
    }
    return m;
}

// LMS' to Oklab, its rows made to sum to 1, 0 and 0: the first divided by
// its sum, a third of the others' sums taken from each of their
// coefficients.
Matrix3 adjustedLMSToOklab()
{
    Matrix3 m = decimals(lmsToOklab);
    for (std::size_t i = 0; i < 3; ++i) {
        const Q s = m[i][0] + m[i][1] + m[i][2];
        for (Q& e : m[i])
            e = i == 0 ? e / s : e - s / Q(3, 1); // cppcheck-suppress useStlAlgorithm
    }
    return m;
}

// D65 XYZ to the three inputs of CIELAB's f, X/Xn, Y/Yn and Z/Zn, for the
// white D65 (white 0) or D50 (white 1), adapted from D65 by Bradford's; by
// the first derivation, or by the second where `second`.
Matrix3 xyzToLabInputs(std::size_t white, bool second = false)
{
    const Vector w = xyzOf(white == 0 ? d65 : d50);
    Matrix3 m = white == 0 ? identity()
                           : (second ? elimination::adaptation(d65, d50) : adjugate::adaptation(d65, d50));
    for (std::size_t i = 0; i < 3; ++i)
        for (Q& e : m[i])
            e = e / w[i]; // cppcheck-suppress useStlAlgorithm
    return m;
}

// RGB of space k to a space's three inputs (LMS, or CIELAB's), by either
// derivation.
Matrix3 toInputs(const Matrix3& fromXYZ, std::size_t k, bool second = false)
{
    return product(fromXYZ, second ? elimination::toD65(k) : adjugate::toD65(k));
}

// Linear Rec. 709 to XYZ with the D50 white, adapted by Bradford's.
Matrix3 rec709ToXYZD50(bool second = false)
{
    return product(second ? elimination::adaptation(d65, d50) : adjugate::adaptation(d65, d50),
                   second ? elimination::toD65(0) : adjugate::toD65(0));
}

// The inverse of m by elimination.
Matrix3 inverseBySolving(const Matrix3& m)
{
    return elimination::solve(m, identity());
}

} // namespace

namespace {

// A Map: the coefficients rounded to double, and as numerators over each
// row's denominator, or over one for the whole matrix.
void printMap(const Matrix3& m, bool oneDenominator, const char* indent)
{
    mpz_t common[3];
    mpz_t num;
    mpz_init(num);
    for (auto& c : common) {
        mpz_init(c);
        mpz_set_ui(c, 1);
    }
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t r = 0; r < 3; ++r)
                if (r == i || oneDenominator)
                    mpz_lcm(common[r], common[r], mpq_denref(m[i][j].get()));
    std::printf("{{");
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0)
            std::printf(",\n%s  ", indent);
        std::printf("{%a, %a, %a}", nearestDouble(m[i][0]), nearestDouble(m[i][1]), nearestDouble(m[i][2]));
    }
    std::printf("},\n%s {", indent);
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0)
            std::printf(",\n%s  ", indent);
        std::printf("{");
        for (std::size_t j = 0; j < 3; ++j) {
            mpz_divexact(num, common[i], mpq_denref(m[i][j].get()));
            mpz_mul(num, num, mpq_numref(m[i][j].get()));
            if (j > 0)
                std::printf(",\n%s   ", indent);
            printParts(num, 7);
        }
        std::printf("}");
    }
    std::printf("},\n%s {", indent);
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0)
            std::printf(",\n%s  ", indent);
        printParts(common[i], 7);
    }
    std::printf("}}");
    for (auto& c : common)
        mpz_clear(c);
    mpz_clear(num);
}

// Inputs: the map, and the differences of its rows 0 and 1 and 1 and 2.
void printInputs(const Matrix3& m, const char* indent)
{
    std::printf("%s{", indent);
    printMap(m, false, indent);
    std::printf(",\n%s {", indent);
    for (std::size_t d = 0; d < 2; ++d)
        std::printf("%s{%a, %a, %a}", d == 0 ? "" : ", ", nearestDouble(m[d][0] - m[d + 1][0]),
                    nearestDouble(m[d][1] - m[d + 1][1]), nearestDouble(m[d][2] - m[d + 1][2]));
    std::printf("}}");
}

// The perceptual spaces' table as the library's source holds it, from the
// first derivation.
void printPerceptual()
{
    std::printf("// SPDX-License-Identifier: MIT\n// Made by rgbcolor_lab_test --print-perceptual.\n\n");
    std::printf("// Linear RGB of each space, in the order of Primaries, to LMS.\n");
    std::printf("const Inputs oklabInputs[%zu] = {\n", spaceCount);
    for (std::size_t k = 0; k < spaceCount; ++k) {
        std::printf("    // %s\n", names[k]);
        printInputs(toInputs(adjustedXYZToLMS(), k), "    ");
        std::printf(",\n");
    }
    std::printf("};\n\n// LMS' to Oklab.\nconst Map oklabOutputs = ");
    printMap(adjustedLMSToOklab(), false, "");
    std::printf(";\n\n// Oklab to LMS', over one denominator.\nconst Map oklabToCubeRoots = ");
    printMap(adjugate::inverse(adjustedLMSToOklab()), true, "");
    std::printf(";\n\n// LMS to linear RGB of each space.\nconst Map oklabToRGB[%zu] = {\n", spaceCount);
    for (std::size_t k = 0; k < spaceCount; ++k) {
        std::printf("    // %s\n    ", names[k]);
        printMap(adjugate::inverse(toInputs(adjustedXYZToLMS(), k)), false, "    ");
        std::printf(",\n");
    }
    std::printf("};\n\n// Linear RGB of each space to X/Xn, Y/Yn and Z/Zn, for D65 and D50.\n");
    std::printf("const Inputs labInputs[2][%zu] = {\n", spaceCount);
    for (std::size_t w = 0; w < 2; ++w) {
        std::printf("  {\n");
        for (std::size_t k = 0; k < spaceCount; ++k) {
            std::printf("    // %s, %s\n", names[k], w == 0 ? "D65" : "D50");
            printInputs(toInputs(xyzToLabInputs(w), k), "    ");
            std::printf(",\n");
        }
        std::printf("  },\n");
    }
    std::printf("};\n\n// X/Xn, Y/Yn and Z/Zn to linear RGB of each space, for D65 and D50.\n");
    std::printf("const Map labToRGB[2][%zu] = {\n", spaceCount);
    for (std::size_t w = 0; w < 2; ++w) {
        std::printf("  {\n");
        for (std::size_t k = 0; k < spaceCount; ++k) {
            std::printf("    // %s, %s\n    ", names[k], w == 0 ? "D65" : "D50");
            printMap(adjugate::inverse(toInputs(xyzToLabInputs(w), k)), false, "    ");
            std::printf(",\n");
        }
        std::printf("  },\n");
    }
    std::printf("};\n");
}

} // namespace

// The library's table.
#include "../color/detail/CubeRoot.h"
#include "../color/detail/PerceptualTable.h"

namespace table = rgbcolor::detail::perceptual;

namespace {

using rgbcolor::Lab;
using rgbcolor::Oklab;
using rgbcolor::Primaries;
using rgbcolor::White;

// Whether a table map holds m, exactly and rounded.
void expectMap(const table::Map& map, const Matrix3& m, const std::string& what)
{
    mpz_t n;
    mpz_t d;
    mpz_init(n);
    mpz_init(d);
    for (std::size_t i = 0; i < 3; ++i) {
        integerOf(map.denominator[i], d);
        for (std::size_t j = 0; j < 3; ++j) {
            integerOf(map.numerator[i][j], n);
            Q actual;
            mpq_set_num(actual.get(), n);
            mpq_set_den(actual.get(), d);
            mpq_canonicalize(actual.get());
            EXPECT_TRUE(actual == m[i][j]) << what << " " << i << j;
            EXPECT_EQ(map.weight[i][j], nearestDouble(m[i][j])) << what << " " << i << j;
        }
    }
    mpz_clear(n);
    mpz_clear(d);
}

void expectInputs(const table::Inputs& inputs, const Matrix3& m, const std::string& what)
{
    expectMap(inputs.map, m, what);
    for (std::size_t d = 0; d < 2; ++d)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(inputs.difference[d][j], nearestDouble(m[d][j] - m[d + 1][j]))
                << what << " difference " << d;
}

} // namespace

TEST(PerceptualDerivation, TableHoldsTheMapsOfASecondDerivation)
{
    const Matrix3 lms = adjustedXYZToLMS();
    for (std::size_t k = 0; k < spaceCount; ++k) {
        expectInputs(table::oklabInputs[k], toInputs(lms, k, true), std::string("Oklab from ") + names[k]);
        expectMap(table::oklabToRGB[k], inverseBySolving(toInputs(lms, k, true)),
                  std::string("Oklab to ") + names[k]);
        for (std::size_t w = 0; w < 2; ++w) {
            const Matrix3 m = toInputs(xyzToLabInputs(w, true), k, true);
            const std::string what = std::string("CIELAB ") + (w == 0 ? "D65 " : "D50 ") + names[k];
            expectInputs(table::labInputs[w][k], m, what + " from");
            expectMap(table::labToRGB[w][k], inverseBySolving(m), what + " to");
        }
    }
    expectMap(table::oklabOutputs, adjustedLMSToOklab(), "LMS' to Oklab");
    expectMap(table::oklabToCubeRoots, inverseBySolving(adjustedLMSToOklab()), "Oklab to LMS'");
}

TEST(PerceptualDerivation, AdjustmentsMakeWhiteAndGreysExactAndMoveLittle)
{
    // Each adjusted coefficient is within 2e-16 of CSS's; the white gives
    // LMS (1, 1, 1), and the rows to Oklab sum to 1, 0 and 0.
    const Matrix3 lms = adjustedXYZToLMS();
    const Matrix3 oklab = adjustedLMSToOklab();
    const Matrix3 cssLMS = decimals(xyzToLMS);
    const Matrix3 cssOklab = decimals(lmsToOklab);
    const Vector white = product(lms, xyzOf(d65));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(white[i] == Q(1, 1)) << i;
        EXPECT_TRUE(oklab[i][0] + oklab[i][1] + oklab[i][2] == Q(i == 0 ? 1 : 0, 1)) << i;
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_LE(std::fabs(mpq_get_d((lms[i][j] - cssLMS[i][j]).get())), 2e-16) << i << j;
            EXPECT_LE(std::fabs(mpq_get_d((oklab[i][j] - cssOklab[i][j]).get())), 2e-16) << i << j;
        }
    }
    // Every RGB space, after its adaptation where its white is not D65,
    // maps (1, 1, 1) to inputs (1, 1, 1) in both spaces and under both
    // whites, which the library's greys rely on; the XYZ spaces do not.
    for (std::size_t k = 0; k < spaceCount; ++k) {
        if (isXYZ(k))
            continue;
        for (const Matrix3& m : {toInputs(lms, k, true), toInputs(xyzToLabInputs(0, true), k, true),
                                 toInputs(xyzToLabInputs(1, true), k, true)}) {
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_TRUE(m[i][0] + m[i][1] + m[i][2] == Q(1, 1)) << names[k] << " row " << i;
        }
    }
}

namespace {

// ---------------------------------------------------------------------------
// The reference.

Q rationalOf(float f)
{
    Q q;
    mpq_set_d(q.get(), static_cast<double>(f));
    return q;
}

// Where v is beyond the floats' rounding range, the float it rounds to, in
// `f`: at most 2^-150 gives zero, at least 2^128 infinity.
bool beyondFloats(mpfr_srcptr v, float& f)
{
    reference::Real bound(8);
    mpfr_set_ui_2exp(bound.get(), 1, -150, MPFR_RNDN);
    const bool negative = mpfr_signbit(v) != 0;
    if (mpfr_zero_p(v) || mpfr_cmpabs(v, bound.get()) <= 0) {
        f = negative ? -0.0f : 0.0f;
        return true;
    }
    mpfr_set_ui_2exp(bound.get(), 1, 128, MPFR_RNDN);
    if (mpfr_cmpabs(v, bound.get()) >= 0) {
        f = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return true;
    }
    return false;
}

float nearestFloat(const Q& q)
{
    reference::Real v(64);
    mpfr_set_q(v.get(), q.get(), MPFR_RNDN);
    float f = 0.0f;
    if (beyondFloats(v.get(), f)) // at 64 bits, near enough to tell
        return f;
    return reference::roundedToFloat([&q](mpfr_ptr r) { return mpfr_set_q(r, q.get(), MPFR_RNDN); });
}

// Working precision of the cube roots: far beyond any rounding question.
constexpr mpfr_prec_t bitsOfRoots = 400;

// A real held either exactly, as a rational, or as a cube root at 400 bits.
struct Value {
    bool exact;
    Q rational;
    std::shared_ptr<reference::Real> real;
};

Value exactValue(const Q& q)
{
    return {true, q, nullptr};
}

Value cubeRootValue(const Q& q)
{
    auto r = std::make_shared<reference::Real>(bitsOfRoots + 64);
    mpfr_set_q(r->get(), q.get(), MPFR_RNDN);
    mpfr_cbrt(r->get(), r->get(), MPFR_RNDN);
    return {false, Q(), r};
}

// sum_j w_j v_j + constant into `out`, exactly where every v_j with a
// weight is exact (then `exact` holds it); else over the weights' common
// denominator d: each n_j v_j = d w_j v_j exact at 1,600 bits, their sum
// correctly rounded, and that over d, so that roots that cancel give 0.
void combineInto(const std::array<Q, 3>& w, const std::array<Value, 3>& v, const Q& constant, mpfr_ptr out,
                 Q* exact)
{
    bool rational = true;
    for (std::size_t j = 0; j < 3; ++j)
        rational = rational && (w[j].isZero() || v[j].exact);
    if (rational) {
        Q sum = constant;
        for (std::size_t j = 0; j < 3; ++j)
            if (!w[j].isZero())
                sum = sum + w[j] * v[j].rational;
        if (exact != nullptr)
            *exact = sum;
        mpfr_set_q(out, sum.get(), MPFR_RNDN);
        return;
    }
    Q d(1, 1);
    for (const Q& x : w)
        mpz_lcm(mpq_numref(d.get()), mpq_numref(d.get()), mpq_denref(x.get()));
    std::vector<std::unique_ptr<reference::Real>> terms;
    for (std::size_t j = 0; j < 3; ++j) {
        if (w[j].isZero())
            continue;
        terms.push_back(std::make_unique<reference::Real>(4 * bitsOfRoots));
        mpfr_ptr t = terms.back()->get();
        const Q n = w[j] * d;
        if (v[j].exact) {
            mpfr_set_q(t, (n * v[j].rational).get(), MPFR_RNDN);
        } else {
            mpfr_set(t, v[j].real->get(), MPFR_RNDN);
            mpfr_mul_z(t, t, mpq_numref(n.get()), MPFR_RNDN); // exact
        }
    }
    terms.push_back(std::make_unique<reference::Real>(4 * bitsOfRoots));
    mpfr_set_q(terms.back()->get(), (constant * d).get(), MPFR_RNDN);
    std::vector<mpfr_ptr> pointers(terms.size());
    std::transform(terms.begin(), terms.end(), pointers.begin(), [](const auto& t) { return t->get(); });
    mpfr_sum(out, pointers.data(), static_cast<unsigned long>(pointers.size()), MPFR_RNDN);
    mpfr_div_z(out, out, mpq_numref(d.get()), MPFR_RNDN);
}

// The float nearest to v, a value far more precise than a float.
float floatNearest(mpfr_srcptr v)
{
    float f = 0.0f;
    if (beyondFloats(v, f))
        return f;
    return reference::roundedToFloat([&](mpfr_ptr r) { return mpfr_set(r, v, MPFR_RNDN); });
}

// The same rounded to float: from the exact rational where there is one.
float combine(const std::array<Q, 3>& w, const std::array<Value, 3>& v, const Q& constant)
{
    reference::Real value(bitsOfRoots);
    Q exact;
    bool rational = true;
    for (std::size_t j = 0; j < 3; ++j)
        rational = rational && (w[j].isZero() || v[j].exact);
    combineInto(w, v, constant, value.get(), &exact);
    return rational ? nearestFloat(exact) : floatNearest(value.get());
}

const Q epsilon(216, 24389);
const Q kappa(24389, 27);

// The functions g of a colour c by the exact map m to a space's inputs:
// for Oklab the cube roots; for CIELAB f, exact on its linear branch.
std::array<Value, 3> functionsOf(bool lab, const Matrix3& m, const rgbcolor::RGBColor& c)
{
    const Vector x = {rationalOf(c.r), rationalOf(c.g), rationalOf(c.b)};
    const Vector t = product(m, x);
    std::array<Value, 3> g;
    for (std::size_t j = 0; j < 3; ++j) {
        if (lab && mpq_cmp(t[j].get(), epsilon.get()) <= 0)
            g[j] = exactValue((kappa * t[j] + Q(16, 1)) / Q(116, 1));
        else
            g[j] = cubeRootValue(t[j]);
    }
    return g;
}

// Each output as weights of g and a constant: the adjusted matrix for
// Oklab; 116 g1 - 16, 500 (g0 - g1) and 200 (g1 - g2) for CIELAB.
struct Outputs {
    std::array<std::array<Q, 3>, 3> weight;
    std::array<Q, 3> constant;
};

Outputs outputsOf(bool lab)
{
    const Q zero(0, 1);
    if (!lab) {
        const Matrix3 w = adjustedLMSToOklab();
        return {{{{w[0][0], w[0][1], w[0][2]}, {w[1][0], w[1][1], w[1][2]}, {w[2][0], w[2][1], w[2][2]}}},
                {zero, zero, zero}};
    }
    return {{{{zero, Q(116, 1), zero}, {Q(500, 1), Q(-500, 1), zero}, {zero, Q(200, 1), Q(-200, 1)}}},
            {Q(-16, 1), zero, zero}};
}

std::array<float, 3> referenceCoordinates(bool lab, const Matrix3& m, const rgbcolor::RGBColor& c)
{
    const std::array<Value, 3> g = functionsOf(lab, m, c);
    const Outputs o = outputsOf(lab);
    return {combine(o.weight[0], g, o.constant[0]), combine(o.weight[1], g, o.constant[1]),
            combine(o.weight[2], g, o.constant[2])};
}

// log2 of output i's distance from the nearest midpoint between floats,
// relative to it; -inf at a midpoint.
double log2DistanceFromMidpoint(bool lab, const Matrix3& m, const rgbcolor::RGBColor& c, std::size_t i)
{
    const std::array<Value, 3> g = functionsOf(lab, m, c);
    const Outputs o = outputsOf(lab);
    reference::Real v(bitsOfRoots);
    combineInto(o.weight[i], g, o.constant[i], v.get(), nullptr);
    const float f = floatNearest(v.get());
    if (f == 0.0f || std::isinf(f))
        return 0.0;
    double best = 0.0;
    for (const float other : {std::nextafter(f, 0.0f), std::nextafter(f, 2.0f * f)}) {
        reference::Real gap(bitsOfRoots);
        mpfr_set_flt(gap.get(), f, MPFR_RNDN);
        mpfr_add_d(gap.get(), gap.get(), static_cast<double>(other), MPFR_RNDN);
        mpfr_div_2ui(gap.get(), gap.get(), 1, MPFR_RNDN);
        mpfr_sub(gap.get(), v.get(), gap.get(), MPFR_RNDN);
        mpfr_div(gap.get(), gap.get(), v.get(), MPFR_RNDN);
        if (mpfr_zero_p(gap.get()))
            return -std::numeric_limits<double>::infinity();
        best = std::min(best, std::log2(std::fabs(mpfr_get_d(gap.get(), MPFR_RNDN))));
    }
    return best;
}

// A linear colour back from a space's coordinates, exactly.
Vector exactColour(bool lab, const Matrix3& back, const std::array<float, 3>& coordinates)
{
    const Vector x = {rationalOf(coordinates[0]), rationalOf(coordinates[1]), rationalOf(coordinates[2])};
    Vector t;
    if (!lab) {
        const Vector lms = product(inverseBySolving(adjustedLMSToOklab()), x);
        for (std::size_t k = 0; k < 3; ++k)
            t[k] = lms[k] * lms[k] * lms[k];
    } else {
        const Q fy = (x[0] + Q(16, 1)) / Q(116, 1);
        const Vector f = {fy + x[1] / Q(500, 1), fy, fy - x[2] / Q(200, 1)};
        for (std::size_t k = 0; k < 3; ++k) {
            if (mpq_cmp(f[k].get(), Q(6, 29).get()) > 0)
                t[k] = f[k] * f[k] * f[k];
            else
                t[k] = (Q(116, 1) * f[k] - Q(16, 1)) / kappa;
        }
    }
    return product(back, t);
}

// The same rounded to floats.
std::array<float, 3> referenceColour(bool lab, const Matrix3& back, const std::array<float, 3>& coordinates)
{
    const Vector c = exactColour(lab, back, coordinates);
    return {nearestFloat(c[0]), nearestFloat(c[1]), nearestFloat(c[2])};
}

// log2 of component i's distance from the nearest midpoint between floats,
// relative to it, back from coordinates x; -inf at a midpoint.
double log2DistanceFromMidpointBack(bool lab, const Matrix3& back, const std::array<float, 3>& x,
                                    std::size_t i)
{
    const Q c = exactColour(lab, back, x)[i];
    const float f = nearestFloat(c);
    if (f == 0.0f || std::isinf(f))
        return 0.0;
    double best = 0.0;
    for (const float other : {std::nextafter(f, 0.0f), std::nextafter(f, 2.0f * f)}) {
        const Q gap = (c - (rationalOf(f) + rationalOf(other)) / Q(2, 1)) / c;
        const double g = std::fabs(mpq_get_d(gap.get()));
        if (g == 0.0)
            return -std::numeric_limits<double>::infinity();
        best = std::min(best, std::log2(g));
    }
    return best;
}

// One space, white and primaries: the exact maps and the library's
// functions of it.
struct Case {
    bool lab;
    std::size_t white;
    std::size_t k;
    Matrix3 forward;
    Matrix3 back;
    // The forward map and the outputs' weights rounded to double.
    std::array<std::array<double, 3>, 3> forwardDouble;
    std::array<std::array<double, 3>, 3> outputDouble;

    // Output i as a plain double evaluation gives it, as a double loop does
    // (color.js, culori): the maps rounded to double and libm's cube root.
    double doubleOnly(const rgbcolor::RGBColor& c, std::size_t i) const
    {
        double g[3];
        for (std::size_t j = 0; j < 3; ++j) {
            const double t = forwardDouble[j][0] * static_cast<double>(c.r) +
                             forwardDouble[j][1] * static_cast<double>(c.g) +
                             forwardDouble[j][2] * static_cast<double>(c.b);
            g[j] = !lab || t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
        }
        if (lab)
            return i == 0 ? 116.0 * g[1] - 16.0 : (i == 1 ? 500.0 * (g[0] - g[1]) : 200.0 * (g[1] - g[2]));
        return outputDouble[i][0] * g[0] + outputDouble[i][1] * g[1] + outputDouble[i][2] * g[2];
    }

    std::string name() const
    {
        return std::string(lab ? (white == 0 ? "CIELAB D65 " : "CIELAB D50 ") : "Oklab ") + names[k];
    }
    Primaries primaries() const
    {
        return static_cast<Primaries>(k);
    }
    White whiteOf() const
    {
        return white == 0 ? White::D65 : White::D50;
    }
    std::array<float, 3> to(const rgbcolor::RGBColor& c) const
    {
        if (lab) {
            const Lab l = rgbcolor::toLab(c, primaries(), whiteOf());
            return {l.L, l.a, l.b};
        }
        const Oklab o = rgbcolor::toOklab(c, primaries());
        return {o.L, o.a, o.b};
    }
    rgbcolor::RGBColor from(const std::array<float, 3>& x) const
    {
        return lab ? rgbcolor::fromLab(Lab{x[0], x[1], x[2]}, primaries(), whiteOf())
                   : rgbcolor::fromOklab(Oklab{x[0], x[1], x[2]}, primaries());
    }
};

std::array<std::array<double, 3>, 3> doublesOf(const Matrix3& m)
{
    std::array<std::array<double, 3>, 3> d{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            d[i][j] = nearestDouble(m[i][j]);
    return d;
}

std::vector<Case> allCases()
{
    std::vector<Case> all;
    const Matrix3 lms = adjustedXYZToLMS();
    for (std::size_t k = 0; k < spaceCount; ++k) {
        const Matrix3 m = toInputs(lms, k, true);
        all.push_back({false, 0, k, m, inverseBySolving(m), doublesOf(m), doublesOf(adjustedLMSToOklab())});
        for (std::size_t w = 0; w < 2; ++w) {
            const Matrix3 l = toInputs(xyzToLabInputs(w, true), k, true);
            all.push_back({true, w, k, l, inverseBySolving(l), doublesOf(l), {}});
        }
    }
    return all;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = allCases();
    return all;
}

// The case of a space (and white, 0 for D65) and primaries k.
const Case& caseOf(bool lab, std::size_t white, std::size_t k)
{
    return cases()[3 * k + (lab ? 1 + (white == 0 ? 0 : 1) : 0)];
}

std::string text(const std::array<float, 3>& x)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "(%a, %a, %a)", static_cast<double>(x[0]), static_cast<double>(x[1]),
                  static_cast<double>(x[2]));
    return buffer;
}

std::array<float, 3> componentsOf(const rgbcolor::RGBColor& c)
{
    return {c.r, c.g, c.b};
}

// The coordinates of every colour, one at a time and in rows, against the
// reference; the count of components that differ.
std::size_t wrongForward(const Case& k, const std::vector<rgbcolor::RGBColor>& colours)
{
    std::vector<std::array<float, 3>> rows(colours.size());
    if (k.lab) {
        std::vector<Lab> out(colours.size());
        rgbcolor::toLab(colours.data(), colours.size(), out.data(), k.primaries(), k.whiteOf());
        for (std::size_t i = 0; i < out.size(); ++i)
            rows[i] = {out[i].L, out[i].a, out[i].b};
    } else {
        std::vector<Oklab> out(colours.size());
        rgbcolor::toOklab(colours.data(), colours.size(), out.data(), k.primaries());
        for (std::size_t i = 0; i < out.size(); ++i)
            rows[i] = {out[i].L, out[i].a, out[i].b};
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::array<float, 3> expected = referenceCoordinates(k.lab, k.forward, colours[i]);
        const std::array<float, 3> got = k.to(colours[i]);
        for (std::size_t j = 0; j < 3; ++j) {
            if ((bits(got[j]) != bits(expected[j]) || bits(rows[i][j]) != bits(expected[j])) && wrong++ < 5)
                ADD_FAILURE() << k.name() << " of " << text(componentsOf(colours[i])) << ": gave "
                              << text(got) << ", in a row " << text(rows[i]) << ", expected "
                              << text(expected);
        }
    }
    return wrong;
}

std::size_t wrongBack(const Case& k, const std::vector<std::array<float, 3>>& coordinates)
{
    std::vector<rgbcolor::RGBColor> rows(coordinates.size());
    if (k.lab) {
        std::vector<Lab> in(coordinates.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = {coordinates[i][0], coordinates[i][1], coordinates[i][2]};
        rgbcolor::fromLab(in.data(), in.size(), rows.data(), k.primaries(), k.whiteOf());
    } else {
        std::vector<Oklab> in(coordinates.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = {coordinates[i][0], coordinates[i][1], coordinates[i][2]};
        rgbcolor::fromOklab(in.data(), in.size(), rows.data(), k.primaries());
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
        const std::array<float, 3> expected = referenceColour(k.lab, k.back, coordinates[i]);
        const std::array<float, 3> got = componentsOf(k.from(coordinates[i]));
        const std::array<float, 3> row = componentsOf(rows[i]);
        for (std::size_t j = 0; j < 3; ++j) {
            if ((bits(got[j]) != bits(expected[j]) || bits(row[j]) != bits(expected[j])) && wrong++ < 5)
                ADD_FAILURE() << k.name() << " back from " << text(coordinates[i]) << ": gave " << text(got)
                              << ", in a row " << text(row) << ", expected " << text(expected);
        }
    }
    return wrong;
}

// Colours of every kind a caller has: in gamut, beyond it, and of any
// magnitude and sign.
std::vector<rgbcolor::RGBColor> randomColours(std::mt19937& random, std::size_t count)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> wide(-0.5f, 1.5f);
    std::vector<rgbcolor::RGBColor> colours;
    for (std::size_t i = 0; i < count; ++i) {
        float c[3];
        for (float& x : c) {
            switch (i % 5) {
            case 0:
            case 1:
                x = unit(random);
                break;
            case 2:
                x = wide(random);
                break;
            case 3:
                x = std::ldexp(wide(random), static_cast<int>(random() % 120) - 80);
                break;
            default: // greys, of the rows' quick way too
                x = c[0] = unit(random);
            }
        }
        if (i % 5 == 4)
            c[1] = c[2] = c[0];
        colours.emplace_back(c[0], c[1], c[2]);
    }
    return colours;
}

std::vector<std::array<float, 3>> randomCoordinates(std::mt19937& random, bool lab, std::size_t count)
{
    const float scale = lab ? 100.0f : 1.0f;
    std::uniform_real_distribution<float> lightness(0.0f, scale);
    std::uniform_real_distribution<float> axis(-0.4f * scale, 0.4f * scale);
    std::vector<std::array<float, 3>> out;
    for (std::size_t i = 0; i < count; ++i) {
        std::array<float, 3> x = {lightness(random), axis(random), axis(random)};
        if (i % 4 == 3) // far out, of any magnitude
            std::generate(x.begin(), x.end(),
                          [&] { return std::ldexp(axis(random), static_cast<int>(random() % 60) - 40); });
        out.push_back(x);
    }
    return out;
}

} // namespace

// 2,000 colours and coordinates a case; RGBCOLOR_LAB_COLOURS and
// RGBCOLOR_LAB_SEED in the environment set another count and seed, for
// longer runs by hand.
TEST(Perceptual, MatchTheReferenceOnRandomColours)
{
    const char* count = std::getenv("RGBCOLOR_LAB_COLOURS");
    const char* seed = std::getenv("RGBCOLOR_LAB_SEED");
    const std::size_t n = count != nullptr ? std::strtoul(count, nullptr, 10) : 2000;
    std::mt19937 random(seed != nullptr ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : 27u);
    for (const Case& k : cases()) {
        EXPECT_EQ(wrongForward(k, randomColours(random, n)), 0u) << k.name();
        EXPECT_EQ(wrongBack(k, randomCoordinates(random, k.lab, n)), 0u) << k.name();
    }
}

namespace {

// The float k floats from a positive x.
float movedBy(float x, int k)
{
    std::uint32_t u = 0;
    std::memcpy(&u, &x, sizeof u);
    u = static_cast<std::uint32_t>(static_cast<std::int64_t>(u) + k);
    std::memcpy(&x, &u, sizeof x);
    return x;
}

} // namespace

// Rows of every kind of block that the rows' quick ways tell apart, eight
// colours a block: all on the cube's side of CIELAB's f; near greys, whose
// a and b need the differences of the roots, a few floats from grey, one,
// and any number up to 2^20, and greys through float gains; dark colours,
// on both sides of f; exact greys and black; components that are
// subnormal or near the largest float; and all of them mixed. Back,
// coordinates about the side of CIELAB's D = 8000, greys and black, and
// subnormal and huge ones.
TEST(Perceptual, RowsTakeEveryKindOfBlock)
{
    std::mt19937 random(28);
    std::uniform_real_distribution<float> bright(0.2f, 1.0f);
    std::uniform_real_distribution<float> dark(0.0f, 0.03f);
    std::uniform_int_distribution<int> floats(-3000, 3000);
    std::uniform_int_distribution<int> one(-1, 1);
    std::uniform_int_distribution<int> scale(0, 20);
    std::uniform_real_distribution<float> gain(0.5f, 2.0f);
    std::uniform_int_distribution<std::uint32_t> subnormal(1, 0x7FFFFF);
    std::uniform_real_distribution<float> huge(0x1p100f, 3e38f);
    // Any float, of either sign, subnormal or beyond 2^100 in magnitude.
    const auto extreme = [&] {
        const float x = random() % 2 == 0 ? movedBy(0.0f, static_cast<int>(subnormal(random))) : huge(random);
        return random() % 2 == 0 ? x : -x;
    };
    std::vector<rgbcolor::RGBColor> kinds[8];
    for (int i = 0; i < 64; ++i) {
        kinds[0].emplace_back(bright(random), bright(random), bright(random));
        const float g = bright(random);
        kinds[1].emplace_back(g, movedBy(g, floats(random)), movedBy(g, floats(random)));
        kinds[2].emplace_back(dark(random), dark(random), dark(random));
        const float grey = i < 8 ? 0.0f : (i % 2 == 0 ? bright(random) : dark(random));
        kinds[3].emplace_back(grey, grey, grey);
        const float n = i % 2 == 0 ? bright(random) : dark(random);
        kinds[4].emplace_back(n, movedBy(n, one(random)), movedBy(n, one(random)));
        const int far = 1 << scale(random);
        kinds[5].emplace_back(n, movedBy(n, one(random) * far), movedBy(n, one(random) * far));
        const float k = gain(random);
        kinds[6].emplace_back(n * k / k, n / k * k, n * k * (1 / k));
        kinds[7].emplace_back(i % 3 == 0 ? extreme() : bright(random),
                              i % 3 == 1 ? extreme() : bright(random),
                              i % 3 == 2 || i % 4 == 0 ? extreme() : dark(random));
    }
    std::vector<rgbcolor::RGBColor> colours;
    for (const auto& kind : kinds)
        colours.insert(colours.end(), kind.begin(), kind.end());
    std::vector<rgbcolor::RGBColor> mixed = colours;
    std::shuffle(mixed.begin(), mixed.end(), random);
    colours.insert(colours.end(), mixed.begin(), mixed.end());

    std::uniform_real_distribution<float> aroundEight(7.9f, 8.1f);
    std::uniform_real_distribution<float> small(-0.01f, 0.01f);
    std::uniform_real_distribution<float> lightness(0.0f, 1.0f);
    for (const Case& k : cases()) {
        EXPECT_EQ(wrongForward(k, colours), 0u) << k.name();
        std::vector<std::array<float, 3>> coordinates;
        for (int i = 0; i < 64; ++i) {
            const float l = k.lab ? aroundEight(random) : lightness(random);
            coordinates.push_back({l, small(random), small(random)});
            coordinates.push_back({i < 8 ? 0.0f : l, 0.0f, 0.0f});
            std::array<float, 3> x = {l, small(random), small(random)};
            x[static_cast<std::size_t>(i % 3)] = extreme();
            coordinates.push_back(x);
        }
        EXPECT_EQ(wrongBack(k, coordinates), 0u) << k.name();
    }
}

namespace {

// A colour back from coordinates as a plain double evaluation gives it:
// the maps rounded to double.
class PlainBack
{
public:
    explicit PlainBack(const Case& k) : lab_(k.lab), back_(doublesOf(k.back))
    {
        if (!lab_)
            roots_ = doublesOf(inverseBySolving(adjustedLMSToOklab()));
    }

    double component(const std::array<float, 3>& x, std::size_t i) const
    {
        double t[3];
        for (std::size_t j = 0; j < 3; ++j) {
            if (lab_) {
                const double fy = (static_cast<double>(x[0]) + 16.0) / 116.0;
                const double f = j == 0 ? fy + static_cast<double>(x[1]) / 500.0
                                        : (j == 1 ? fy : fy - static_cast<double>(x[2]) / 200.0);
                t[j] = f > 6.0 / 29.0 ? f * f * f : (116.0 * f - 16.0) * 27.0 / 24389.0;
            } else {
                const double l = roots_[j][0] * static_cast<double>(x[0]) +
                                 roots_[j][1] * static_cast<double>(x[1]) +
                                 roots_[j][2] * static_cast<double>(x[2]);
                t[j] = l * l * l;
            }
        }
        return back_[i][0] * t[0] + back_[i][1] * t[1] + back_[i][2] * t[2];
    }

private:
    bool lab_;
    std::array<std::array<double, 3>, 3> back_;
    std::array<std::array<double, 3>, 3> roots_{};
};

// Coordinates whose colour back has a component within 2^-50 of a
// midpoint, as --search-hard-back-cases found them: the case (Oklab,
// CIELAB D65, CIELAB D50 to Rec. 709), the component, the coordinates.
struct HardBackCase {
    std::size_t space;
    std::size_t component;
    std::array<float, 3> coordinates;
};

const HardBackCase hardBackCases[] = {
    {0, 0, {0x1.f0d99cp-2, -0x1.abd4ccp-4, -0x1.4cd832p-4}}, // 2^-50.3
    {0, 0, {0x1.7f1e68p-1, 0x1.e70b4p-8, 0x1.ee0674p-4}},    // 2^-52.5
    {0, 1, {0x1.fde0ap-1, -0x1.95b8cp-8, 0x1.969d1ep-3}},    // 2^-50.6
    {0, 1, {0x1.7007ccp-1, -0x1.b2c06p-4, 0x1.bcf22p-3}},    // 2^-50.4
    {0, 2, {0x1.af562ap-1, -0x1.3d3bdcp-3, 0x1.b04c58p-3}},  // 2^-51.9
    {0, 2, {0x1.393eb6p-3, 0x1.1a5f1p-5, 0x1.1688bep-3}},    // 2^-51.2
    {1, 0, {0x1.dfb1c8p+5, -0x1.d6a79p+3, -0x1.498fb8p+3}},  // 2^-50.6
    {1, 0, {0x1.e18b32p+3, 0x1.56f648p+2, -0x1.36758ep+3}},  // 2^-50.5
    {1, 1, {0x1.2c6b6ap+6, 0x1.a51aep+2, 0x1.19869p+3}},     // 2^-54.8
    {1, 1, {0x1.f3ebc4p+5, -0x1.b0b64p+1, 0x1.df28ccp+2}},   // 2^-51.2
    {1, 2, {0x1.787316p+6, -0x1.81aa8ep+3, -0x1.21cddp+4}},  // 2^-55.3
    {1, 2, {0x1.787316p+6, -0x1.81aa8ep+3, -0x1.f4bcaep+3}}, // 2^-51.0
    {2, 0, {0x1.8c40cep+5, 0x1.f64cep+3, -0x1.272c82p+2}},   // 2^-51.1
    {2, 0, {0x1.8ba288p+6, -0x1.6a96p-3, -0x1.393b0ap+3}},   // 2^-51.0
    {2, 1, {0x1.bedeacp+5, -0x1.ee0facp+2, -0x1.f4349cp+3}}, // 2^-51.1
    {2, 1, {0x1.9a9d76p+5, -0x1.13a2b8p+4, 0x1.205374p-3}},  // 2^-54.8
    {2, 2, {0x1.3f9e9cp+3, 0x1.bdacdp+1, 0x1.72b3f4p+4}},    // 2^-50.9
    {2, 2, {0x1.b1a2b2p+3, 0x1.9ee97p+1, -0x1.42606p+3}},    // 2^-50.6
};

} // namespace

TEST(Perceptual, SettleCoordinatesBesideAMidpoint)
{
    std::size_t doubleOnlyWrong = 0;
    for (const HardBackCase& h : hardBackCases) {
        const Case& k = cases()[h.space];
        EXPECT_LT(log2DistanceFromMidpointBack(k.lab, k.back, h.coordinates, h.component), -50.0) << k.name();
        const float expected = referenceColour(k.lab, k.back, h.coordinates)[h.component];
        EXPECT_EQ(bits(componentsOf(k.from(h.coordinates))[h.component]), bits(expected))
            << k.name() << " back from " << text(h.coordinates);
        doubleOnlyWrong +=
            static_cast<float>(PlainBack(k).component(h.coordinates, h.component)) != expected ? 1 : 0;
    }
    // The double evaluation gets some of them wrong: the cases are hard.
    EXPECT_GT(doubleOnlyWrong, 0u);
    // And rows, eight a block, give them too.
    for (std::size_t space = 0; space < 3; ++space) {
        std::vector<std::array<float, 3>> coordinates;
        for (const HardBackCase& h : hardBackCases)
            if (h.space == space)
                coordinates.push_back(h.coordinates);
        EXPECT_EQ(wrongBack(cases()[space], coordinates), 0u) << cases()[space].name();
    }
    std::cout << "the double-only evaluation gets " << doubleOnlyWrong << " of " << std::size(hardBackCases)
              << " wrong\n";
}

// Coordinates whose colour's components are differences of terms far
// larger than themselves: a huge colour's mixed with an ordinary colour's,
// as mix() makes them, whose way back gives about (1e38, -1e30, 1e30).
// The double estimate cannot tell such a component's float, and a double
// evaluation gets some of them wrong.
TEST(Perceptual, SettleComponentsWhoseTermsCancel)
{
    std::mt19937 random(29);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> weight(0.05f, 0.95f);
    std::uniform_int_distribution<int> power(40, 126);
    std::size_t allDoubleOnlyWrong = 0;
    std::size_t all = 0;
    for (const Case& k : cases()) {
        std::vector<std::array<float, 3>> coordinates;
        std::size_t doubleOnlyWrong = 0;
        for (int i = 0; i < 150; ++i) {
            float c[3] = {unit(random), unit(random), unit(random)};
            c[i % 3] = std::ldexp(1.0f + unit(random), power(random));
            const std::array<float, 3> a = k.to(rgbcolor::RGBColor(c[0], c[1], c[2]));
            const std::array<float, 3> b = k.to(rgbcolor::RGBColor(unit(random), unit(random), unit(random)));
            const float t = weight(random);
            std::array<float, 3> x{};
            for (std::size_t j = 0; j < 3; ++j)
                x[j] = a[j] + t * (b[j] - a[j]);
            // CIELAB's linear side takes a huge negative value beyond the floats.
            if (!std::isfinite(x[0] + x[1] + x[2]))
                continue;
            coordinates.push_back(x);
            const std::array<float, 3> expected = referenceColour(k.lab, k.back, x);
            for (std::size_t j = 0; j < 3; ++j)
                doubleOnlyWrong += static_cast<float>(PlainBack(k).component(x, j)) != expected[j] ? 1 : 0;
        }
        EXPECT_EQ(wrongBack(k, coordinates), 0u) << k.name();
        EXPECT_GT(doubleOnlyWrong, 0u) << k.name();
        allDoubleOnlyWrong += doubleOnlyWrong;
        all += coordinates.size();
    }
    std::cout << "the double-only evaluation gets " << allDoubleOnlyWrong << " of " << 3 * all
              << " components wrong\n";
}

namespace {

// Colours whose output lies within 2^-50 of a midpoint, as
// --search-hard-cases found them: the case (Oklab, CIELAB D65, CIELAB D50
// of Rec. 709), the output, the colour.
struct HardCase {
    std::size_t space;
    std::size_t output;
    float colour[3];
};

const HardCase hardCases[] = {
    {0, 0, {0x1.9b10dep-1, 0x1.0e77bp-1, 0x1.cbc1dep-1}},  // 2^-50.9
    {0, 0, {0x1.66e5cep-1, 0x1.0a0062p-1, 0x1.4867c2p-1}}, // 2^-51.3
    {0, 0, {0x1.6604c8p-4, 0x1.240576p-3, 0x1.3de47p-1}},  // 2^-55.1
    {0, 0, {0x1.4fd9c6p-1, 0x1.7e1256p-1, 0x1.f8d6ep-1}},  // 2^-50.8
    {0, 1, {0x1.c82db8p-1, 0x1.629c3ep-5, 0x1.3a147ap-1}}, // 2^-50.8
    {0, 1, {0x1.8b6bccp-1, 0x1.a94ab6p-1, 0x1.bacb8p-1}},  // 2^-53.7
    {0, 1, {0x1.ed2fc6p-1, 0x1.e7ff48p-4, 0x1.39b386p+0}}, // 2^-52.1
    {0, 1, {0x1.147adap-1, 0x1.7dd84ep-1, 0x1.dc4bfp-1}},  // 2^-52.7
    {0, 2, {0x1.d5f41cp-1, 0x1.d83b68p-1, 0x1.4f0a1ap-2}}, // 2^-51.1
    {0, 2, {0x1.1c3e74p-2, 0x1.7657cp-3, 0x1.3838b6p-3}},  // 2^-55.1
    {0, 2, {0x1.0117cap-1, 0x1.b50db8p-2, 0x1.c09fc8p-3}}, // 2^-50.1
    {0, 2, {0x1.25b054p-2, 0x1.5dbe4ep-1, 0x1.a2e94ap-1}}, // 2^-51.1
    {1, 0, {0x1.a8b72cp-3, 0x1.8662d2p-1, 0x1.e45194p-1}}, // 2^-51.0
    {1, 0, {0x1.6a90d4p-1, 0x1.678f6p-4, 0x1.e6181ep-3}},  // 2^-52.8
    {1, 0, {0x1.ffb4a4p-1, 0x1.2d1058p-4, 0x1.62c58ep-3}}, // 2^-50.8
    {1, 0, {0x1.c51d04p-2, 0x1.8f4588p-2, 0x1.56961p-3}},  // 2^-50.9
    {1, 1, {0x1.ca9c26p-2, 0x1.45680ep-1, 0x1.2867bp+0}},  // 2^-52.4
    {1, 1, {0x1.933944p-1, 0x1.09c808p-1, 0x1.51f91p-4}},  // 2^-50.3
    {1, 1, {0x1.c5da98p-1, 0x1.0f12dap-1, 0x1.b7f392p-1}}, // 2^-50.2
    {1, 1, {0x1.13ac98p-2, 0x1.148fb6p-3, 0x1.dceb6p-3}},  // 2^-51.3
    {1, 2, {0x1.4ff99p-3, 0x1.95c04ep-3, 0x1.1c192ep-3}},  // 2^-50.5
    {1, 2, {0x1.4f3ccap-2, 0x1.f47bp-1, 0x1.e156bep-1}},   // 2^-52.2
    {1, 2, {0x1.315398p-1, 0x1.bb7554p-2, 0x1.d9eaf6p-1}}, // 2^-50.0
    {1, 2, {0x1.4c063p-4, 0x1.ec416ep-1, 0x1.3fb008p+0}},  // 2^-51.9
    {2, 0, {0x1.de23c2p-3, 0x1.b7c274p-1, 0x1.c46ffcp-1}}, // 2^-52.4
    {2, 0, {0x1.a29e6ep-1, 0x1.94249p-1, 0x1.63f17ap-1}},  // 2^-52.5
    {2, 0, {0x1.cca2e8p-2, 0x1.21036ep-1, 0x1.29e814p-1}}, // 2^-53.1
    {2, 0, {0x1.426d68p-3, 0x1.5ed9e6p-1, 0x1.cc6808p-1}}, // 2^-50.5
    {2, 1, {0x1.7362dcp-2, 0x1.d0020ep-6, 0x1.7ee9b4p-3}}, // 2^-51.2
    {2, 1, {0x1.cd0dc4p-2, 0x1.923548p-2, 0x1.ea2956p-1}}, // 2^-51.7
    {2, 1, {0x1.bd9504p-2, 0x1.a6646ap-1, 0x1.6372ep-2}},  // 2^-50.6
    {2, 1, {0x1.4d0a86p-5, 0x1.e55082p-3, 0x1.98c25ap-3}}, // 2^-51.2
    {2, 2, {0x1.975b34p-3, 0x1.86c95ep-1, 0x1.32a2bep+0}}, // 2^-50.7
    {2, 2, {0x1.c0b6c2p-2, 0x1.11d23ep-1, 0x1.10386cp+0}}, // 2^-52.5
    {2, 2, {0x1.612dccp-1, 0x1.31bc18p-1, 0x1.d58292p-5}}, // 2^-50.1
    {2, 2, {0x1.33874cp-1, 0x1.0ef85cp-2, 0x1.1f9b28p-1}}, // 2^-50.4
};

} // namespace

TEST(Perceptual, SettleColoursBesideAMidpoint)
{
    std::size_t doubleOnlyWrong = 0;
    for (const HardCase& h : hardCases) {
        const Case& k = cases()[h.space];
        const rgbcolor::RGBColor c(h.colour[0], h.colour[1], h.colour[2]);
        EXPECT_LT(log2DistanceFromMidpoint(k.lab, k.forward, c, h.output), -50.0) << k.name();
        const float expected = referenceCoordinates(k.lab, k.forward, c)[h.output];
        EXPECT_EQ(bits(k.to(c)[h.output]), bits(expected)) << k.name() << " of " << text(componentsOf(c));
        doubleOnlyWrong += static_cast<float>(k.doubleOnly(c, h.output)) != expected ? 1 : 0;
    }
    // The double evaluation gets some of them wrong: the cases are hard.
    EXPECT_GT(doubleOnlyWrong, 0u);
    // And rows, eight colours a block, give them too.
    for (std::size_t space = 0; space < 3; ++space) {
        std::vector<rgbcolor::RGBColor> colours;
        for (const HardCase& h : hardCases)
            if (h.space == space)
                colours.emplace_back(h.colour[0], h.colour[1], h.colour[2]);
        EXPECT_EQ(wrongForward(cases()[space], colours), 0u) << cases()[space].name();
    }
    std::cout << "the double-only evaluation gets " << doubleOnlyWrong << " of " << std::size(hardCases)
              << " wrong\n";
}

namespace {

#if RGBCOLOR_AVX2
// The rows' division-free root of four magnitudes, and its a^(-2/3).
RGBCOLOR_TARGET_AVX2 void cubeRoots4(const double* a, double* root, double* inverseSquare)
{
    __m256d square;
    _mm256_storeu_pd(root, rgbcolor::detail::cubeRoot4(_mm256_loadu_pd(a), square));
    _mm256_storeu_pd(inverseSquare, square);
}
#endif

} // namespace

TEST(Perceptual, DoubleCubeRootIsWithinItsBound)
{
    // The double cube root that the estimates rest on, within 2^-50 of the
    // real root relatively, over significands of every binade's residue
    // modulo 3 and both signs.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> significand(1.0, 2.0);
    reference::Real exact(200);
    reference::Real error(200);
    double worst = 0.0;
    for (int i = 0; i < 300000; ++i) {
        const double x =
            std::ldexp(significand(random), static_cast<int>(random() % 601) - 300) * (i % 2 != 0 ? -1 : 1);
        const double y = rgbcolor::detail::cubeRoot(x);
        mpfr_set_d(exact.get(), x, MPFR_RNDN);
        mpfr_cbrt(exact.get(), exact.get(), MPFR_RNDN);
        mpfr_set_d(error.get(), y, MPFR_RNDN);
        mpfr_sub(error.get(), error.get(), exact.get(), MPFR_RNDN);
        mpfr_div(error.get(), error.get(), exact.get(), MPFR_RNDN);
        worst = std::max(worst, std::fabs(mpfr_get_d(error.get(), MPFR_RNDN)));
    }
    EXPECT_LE(worst, 0x1p-50);
    std::cout << "worst relative error of the double cube root: 2^" << std::log2(worst) << "\n";
#if RGBCOLOR_AVX2
    if (!rgbcolor::detail::hasAVX2())
        return;
    // The rows' root and inverse square on AVX2, from 2^-300 to 2^300, and
    // 0.
    double worstRoot = 0.0;
    double worstSquare = 0.0;
    for (int i = 0; i < 300000; i += 4) {
        double a[4];
        double root[4];
        double square[4];
        for (double& x : a)
            x = std::ldexp(significand(random), static_cast<int>(random() % 601) - 300);
        cubeRoots4(a, root, square);
        for (std::size_t k = 0; k < 4; ++k) {
            const double got[2] = {root[k], square[k]};
            for (std::size_t j = 0; j < 2; ++j) {
                mpfr_set_d(exact.get(), a[k], MPFR_RNDN);
                mpfr_cbrt(exact.get(), exact.get(), MPFR_RNDN);
                if (j == 1) {
                    mpfr_sqr(exact.get(), exact.get(), MPFR_RNDN);
                    mpfr_ui_div(exact.get(), 1, exact.get(), MPFR_RNDN);
                }
                mpfr_set_d(error.get(), got[j], MPFR_RNDN);
                mpfr_sub(error.get(), error.get(), exact.get(), MPFR_RNDN);
                mpfr_div(error.get(), error.get(), exact.get(), MPFR_RNDN);
                double& w = j == 0 ? worstRoot : worstSquare;
                w = std::max(w, std::fabs(mpfr_get_d(error.get(), MPFR_RNDN)));
            }
        }
    }
    EXPECT_LE(worstRoot, 0x1p-50);
    EXPECT_LE(worstSquare, 0x1p-50);
    const double zeros[4] = {0.0, 0.0, 0.0, 0.0};
    double root[4];
    double square[4];
    cubeRoots4(zeros, root, square);
    EXPECT_EQ(root[0], 0.0);
    EXPECT_TRUE(std::isfinite(square[0]));
    std::cout << "worst relative error of the rows' root: 2^" << std::log2(worstRoot)
              << ", of its inverse square: 2^" << std::log2(worstSquare) << "\n";
#endif
}

TEST(Perceptual, BreakExactTiesToEven)
{
    // Greys on CIELAB's linear branch whose L = κ g is a midpoint: g = 27 k
    // 2^e for odd k with 24389 k of 25 bits. A plain evaluation rounds
    // about half of them the wrong way.
    std::size_t ties = 0;
    for (const Case& k : cases()) {
        if (!k.lab || isXYZ(k.k))
            continue;
        for (unsigned long odd = 689; odd < 1376; odd += 2) {
            for (const int e : {-24, -30, -40}) {
                const float g = std::ldexp(static_cast<float>(27 * odd), e);
                if (!(static_cast<double>(g) <= 216.0 / 24389.0))
                    continue;
                const rgbcolor::RGBColor c(g, g, g);
                const float expected = referenceCoordinates(true, k.forward, c)[0];
                ASSERT_EQ(bits(k.to(c)[0]), bits(expected)) << k.name() << " grey " << g;
                ++ties;
            }
        }
    }
    EXPECT_GT(ties, 1000u);
    // Back from Oklab, a grey L = k 2^-9 for odd k in [257, 322] has the
    // midpoint L^3 in every component.
    for (const Case& k : cases()) {
        if (k.lab || isXYZ(k.k))
            continue;
        for (unsigned odd = 257; odd <= 322; odd += 2) {
            const std::array<float, 3> x = {std::ldexp(static_cast<float>(odd), -9), 0.0f, 0.0f};
            const std::array<float, 3> expected = referenceColour(false, k.back, x);
            const std::array<float, 3> got = componentsOf(k.from(x));
            for (std::size_t j = 0; j < 3; ++j)
                EXPECT_EQ(bits(got[j]), bits(expected[j])) << k.name() << " back from " << text(x);
        }
    }
}

TEST(Perceptual, WhiteAndGreysAreExactlyAchromatic)
{
    for (const Case& k : cases()) {
        if (isXYZ(k.k))
            continue;
        const float top = k.lab ? 100.0f : 1.0f;
        const std::array<float, 3> white = k.to(rgbcolor::RGBColor(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(text(white), text(std::array<float, 3>{top, 0.0f, 0.0f})) << k.name();
        EXPECT_EQ(text(componentsOf(k.from({top, 0.0f, 0.0f}))), text(std::array<float, 3>{1.0f, 1.0f, 1.0f}))
            << k.name();
        for (int code = 0; code < 256; ++code) {
            const float g = rgbcolor::decodeSRGB(static_cast<float>(code) / 255.0f);
            const std::array<float, 3> x = k.to(rgbcolor::RGBColor(g, g, g));
            EXPECT_EQ(bits(x[1]), 0u) << k.name() << " grey " << code;
            EXPECT_EQ(bits(x[2]), 0u) << k.name() << " grey " << code;
            EXPECT_EQ(bits(x[0]),
                      bits(referenceCoordinates(k.lab, k.forward, rgbcolor::RGBColor(g, g, g))[0]));
        }
    }
}

TEST(Perceptual, XYZGreysAreExactlyAchromatic)
{
    // XYZ in proportion to the D65 white, (3127, 3290, 3583) / 3290, is a
    // grey, though no row of XYZ's maps sums to 1: its LMS, and its t under
    // D65, are equal, which only the exact steps can see. With just X and Y
    // in proportion, CIELAB's a alone is 0.
    for (const int e : {-12, -14, -20}) {
        const rgbcolor::RGBColor grey(std::ldexp(3127.0f, e), std::ldexp(3290.0f, e), std::ldexp(3583.0f, e));
        const Oklab o = rgbcolor::toOklab(grey, Primaries::xyz);
        const Lab l = rgbcolor::toLab(grey, Primaries::xyz, White::D65);
        EXPECT_EQ(text(std::array<float, 3>{o.a, o.b, l.a}), text(std::array<float, 3>{0.0f, 0.0f, 0.0f}))
            << e;
        EXPECT_EQ(bits(l.b), 0u) << e;
        const rgbcolor::RGBColor half(grey.r, grey.g, 0.25f);
        const Lab h = rgbcolor::toLab(half, Primaries::xyz, White::D65);
        EXPECT_EQ(bits(h.a), 0u) << e;
        EXPECT_EQ(bits(h.b), bits(referenceCoordinates(true, caseOf(true, 0, 4).forward, half)[2])) << e;
        EXPECT_EQ(bits(o.L), bits(referenceCoordinates(false, caseOf(false, 0, 4).forward, grey)[0])) << e;
    }
}

TEST(Perceptual, NonFiniteInputAndUnknownChoicesGiveNaNs)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto allNaN = [](const std::array<float, 3>& x) {
        return std::isnan(x[0]) && std::isnan(x[1]) && std::isnan(x[2]);
    };
    for (const Case& k : cases()) {
        for (const rgbcolor::RGBColor& c :
             {rgbcolor::RGBColor(inf, 0.5f, 0.5f), rgbcolor::RGBColor(0.5f, -inf, 0.5f),
              rgbcolor::RGBColor(0.5f, 0.5f, nan)})
            EXPECT_TRUE(allNaN(k.to(c))) << k.name() << " of " << text(componentsOf(c));
        for (const std::array<float, 3>& x :
             {std::array<float, 3>{inf, 0.0f, 0.0f}, std::array<float, 3>{0.5f, nan, 0.0f},
              std::array<float, 3>{0.5f, 0.0f, -inf}})
            EXPECT_TRUE(allNaN(componentsOf(k.from(x)))) << k.name() << " back from " << text(x);
    }
    // In rows, an infinity or NaN at any place of a block takes nothing
    // from the colours beside it.
    std::mt19937 random(29);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const float special : {inf, -inf, nan}) {
        std::vector<rgbcolor::RGBColor> colours;
        std::vector<std::array<float, 3>> coordinates;
        for (std::size_t i = 0; i < 48; ++i) {
            float c[3] = {unit(random), unit(random), unit(random)};
            std::array<float, 3> x = {unit(random), unit(random) - 0.5f, unit(random) - 0.5f};
            if (i % 5 == 0) {
                c[i % 3] = special;
                x[(i + 1) % 3] = special;
            }
            colours.emplace_back(c[0], c[1], c[2]);
            coordinates.push_back(x);
        }
        for (const Case& k : cases()) {
            std::vector<std::array<float, 3>> rows(colours.size());
            std::vector<rgbcolor::RGBColor> back(colours.size());
            if (k.lab) {
                std::vector<Lab> out(colours.size());
                std::vector<Lab> in(colours.size());
                rgbcolor::toLab(colours.data(), colours.size(), out.data(), k.primaries(), k.whiteOf());
                for (std::size_t i = 0; i < out.size(); ++i) {
                    rows[i] = {out[i].L, out[i].a, out[i].b};
                    in[i] = {coordinates[i][0], coordinates[i][1], coordinates[i][2]};
                }
                rgbcolor::fromLab(in.data(), in.size(), back.data(), k.primaries(), k.whiteOf());
            } else {
                std::vector<Oklab> out(colours.size());
                std::vector<Oklab> in(colours.size());
                rgbcolor::toOklab(colours.data(), colours.size(), out.data(), k.primaries());
                for (std::size_t i = 0; i < out.size(); ++i) {
                    rows[i] = {out[i].L, out[i].a, out[i].b};
                    in[i] = {coordinates[i][0], coordinates[i][1], coordinates[i][2]};
                }
                rgbcolor::fromOklab(in.data(), in.size(), back.data(), k.primaries());
            }
            for (std::size_t i = 0; i < colours.size(); ++i) {
                EXPECT_EQ(text(rows[i]), text(k.to(colours[i])))
                    << k.name() << " of " << text(componentsOf(colours[i]));
                EXPECT_EQ(text(componentsOf(back[i])), text(componentsOf(k.from(coordinates[i]))))
                    << k.name() << " back from " << text(coordinates[i]);
            }
        }
    }
    const auto bad = static_cast<Primaries>(8);
    const auto badWhite = static_cast<White>(9);
    const rgbcolor::RGBColor grey(0.5f, 0.5f, 0.5f);
    const Oklab o = rgbcolor::toOklab(grey, bad);
    const Lab l = rgbcolor::toLab(grey, Primaries::rec709, badWhite);
    EXPECT_TRUE(allNaN({o.L, o.a, o.b}));
    EXPECT_TRUE(allNaN({l.L, l.a, l.b}));
    EXPECT_TRUE(allNaN(componentsOf(rgbcolor::fromOklab({0.5f, 0.0f, 0.0f}, bad))));
    EXPECT_TRUE(allNaN(componentsOf(rgbcolor::fromLab({50.0f, 0.0f, 0.0f}, Primaries::rec709, badWhite))));
}

TEST(Perceptual, ExtendedRangeKeepsWorking)
{
    // Rec. 2020's red has negative Rec. 709 components, and an Oklab of its
    // own, the same either way.
    const rgbcolor::RGBColor red2020 =
        rgbcolor::convert(rgbcolor::RGBColor(1.0f, 0.0f, 0.0f), Primaries::rec2020, Primaries::rec709);
    ASSERT_LT(red2020.g, 0.0f);
    const Oklab a = rgbcolor::toOklab(red2020);
    const Oklab b = rgbcolor::toOklab(rgbcolor::RGBColor(1.0f, 0.0f, 0.0f), Primaries::rec2020);
    EXPECT_NEAR(a.L, b.L, 1e-6f);
    EXPECT_NEAR(a.a, b.a, 1e-6f);
    EXPECT_NEAR(a.b, b.b, 1e-6f);
    EXPECT_GT(a.a, 0.0f);
    // The polar forms from a linear colour are those of its coordinates.
    std::mt19937 random(5);
    for (const rgbcolor::RGBColor& c : randomColours(random, 200)) {
        EXPECT_TRUE(rgbcolor::toOkLCh(c, Primaries::displayP3) ==
                    rgbcolor::toOkLCh(rgbcolor::toOklab(c, Primaries::displayP3)));
        EXPECT_TRUE(rgbcolor::toLCh(c, Primaries::rec2020, White::D65) ==
                    rgbcolor::toLCh(rgbcolor::toLab(c, Primaries::rec2020, White::D65)));
        // A white alone takes Rec. 709.
        const Lab lab = rgbcolor::toLab(c, White::D65);
        EXPECT_TRUE(lab == rgbcolor::toLab(c, Primaries::rec709, White::D65));
        EXPECT_TRUE(rgbcolor::toLCh(c, White::D65) == rgbcolor::toLCh(c, Primaries::rec709, White::D65));
        EXPECT_TRUE(rgbcolor::fromLab(lab, White::D65) ==
                    rgbcolor::fromLab(lab, Primaries::rec709, White::D65));
        const rgbcolor::LCh lch = rgbcolor::toLCh(lab);
        EXPECT_TRUE(rgbcolor::fromLCh(lch, White::D65) ==
                    rgbcolor::fromLCh(lch, Primaries::rec709, White::D65));
    }
}

namespace {

using rgbcolor::HueInterpolation;
using rgbcolor::MixSpace;

// A colour's coordinates in a mixing space, and back, by the library's
// conversions; the test checks the interpolation between them.
std::array<float, 3> coordinatesIn(MixSpace s, const rgbcolor::RGBColor& c)
{
    switch (s) {
    case MixSpace::srgb:
        return {rgbcolor::encodeSRGB(c.r), rgbcolor::encodeSRGB(c.g), rgbcolor::encodeSRGB(c.b)};
    case MixSpace::srgbLinear:
        return {c.r, c.g, c.b};
    case MixSpace::oklab: {
        const Oklab x = rgbcolor::toOklab(c);
        return {x.L, x.a, x.b};
    }
    case MixSpace::oklch: {
        const rgbcolor::OkLCh x = rgbcolor::toOkLCh(c);
        return {x.L, x.C, x.h};
    }
    case MixSpace::lab: {
        const Lab x = rgbcolor::toLab(c);
        return {x.L, x.a, x.b};
    }
    case MixSpace::lch: {
        const rgbcolor::LCh x = rgbcolor::toLCh(c);
        return {x.L, x.C, x.h};
    }
    case MixSpace::hsl: {
        const rgbcolor::HSL x = rgbcolor::toHSL(c);
        return {x.h, x.s, x.l};
    }
    case MixSpace::hwb: {
        const rgbcolor::HWB x = rgbcolor::toHWB(c);
        return {x.h, x.w, x.b};
    }
    case MixSpace::xyzD65:
        return componentsOf(rgbcolor::convert(c, Primaries::rec709, Primaries::xyz));
    default: // D50 XYZ: the nearest floats to the exact map
        break;
    }
    const Vector x = product(rec709ToXYZD50(true), Vector{rationalOf(c.r), rationalOf(c.g), rationalOf(c.b)});
    return {nearestFloat(x[0]), nearestFloat(x[1]), nearestFloat(x[2])};
}

rgbcolor::RGBColor colourOf(MixSpace s, const std::array<float, 3>& x)
{
    switch (s) {
    case MixSpace::srgb:
        return {rgbcolor::decodeSRGB(x[0]), rgbcolor::decodeSRGB(x[1]), rgbcolor::decodeSRGB(x[2])};
    case MixSpace::srgbLinear:
        return {x[0], x[1], x[2]};
    case MixSpace::oklab:
        return rgbcolor::fromOklab({x[0], x[1], x[2]});
    case MixSpace::oklch:
        return rgbcolor::fromOkLCh({x[0], x[1], x[2]});
    case MixSpace::lab:
        return rgbcolor::fromLab({x[0], x[1], x[2]});
    case MixSpace::lch:
        return rgbcolor::fromLCh({x[0], x[1], x[2]});
    case MixSpace::hsl:
        return rgbcolor::fromHSL({x[0], x[1], x[2]});
    case MixSpace::hwb:
        return rgbcolor::fromHWB({x[0], x[1], x[2]});
    case MixSpace::xyzD65:
        return rgbcolor::convert({x[0], x[1], x[2]}, Primaries::xyz, Primaries::rec709);
    default:
        break;
    }
    const Vector c = product(inverseBySolving(rec709ToXYZD50(true)),
                             Vector{rationalOf(x[0]), rationalOf(x[1]), rationalOf(x[2])});
    return {nearestFloat(c[0]), nearestFloat(c[1]), nearestFloat(c[2])};
}

// The mix as CSS Color 4 describes it, in rationals: powerless hues take
// the other's, the hues move by a turn as the rule says, each coordinate
// (1 - t) x + t y rounded once, the hue reduced to [0, 360) first. A hue
// is powerless where the chroma or saturation is at most the space's
// epsilon, and in HWB where w + b >= 1 exactly, 1 + N - M for the encoded
// largest and smallest components: for greys alone.
rgbcolor::RGBColor referenceMix(const rgbcolor::RGBColor& a, const rgbcolor::RGBColor& b, float t, MixSpace s,
                                HueInterpolation rule)
{
    std::array<float, 3> x = coordinatesIn(s, a);
    std::array<float, 3> y = coordinatesIn(s, b);
    const bool polar = s == MixSpace::oklch || s == MixSpace::lch || s == MixSpace::hsl || s == MixSpace::hwb;
    const std::size_t h = s == MixSpace::hsl || s == MixSpace::hwb ? 0 : 2;
    Q shift[2] = {Q(0, 1), Q(0, 1)};
    if (polar) {
        const auto powerless = [s](const rgbcolor::RGBColor& c, const std::array<float, 3>& p) {
            if (s == MixSpace::hwb)
                return c.r == c.g && c.g == c.b;
            const Q least =
                s == MixSpace::oklch ? Q("0.000004") : (s == MixSpace::lch ? Q("0.0015") : Q("0.00001"));
            return mpq_cmp(rationalOf(p[1]).get(), least.get()) <= 0;
        };
        const bool px = powerless(a, x);
        const bool py = powerless(b, y);
        if (px && py)
            x[h] = y[h] = 0.0f;
        else if (px)
            x[h] = y[h];
        else if (py)
            y[h] = x[h];
        const Q d = rationalOf(y[h]) - rationalOf(x[h]);
        const int above = mpq_cmp(d.get(), Q(180, 1).get());
        const int below = mpq_cmp(d.get(), Q(-180, 1).get());
        const int sign = mpq_sgn(d.get());
        const bool moveX = (rule == HueInterpolation::shorter && above > 0) ||
                           (rule == HueInterpolation::longer && sign > 0 && above < 0) ||
                           (rule == HueInterpolation::decreasing && sign > 0);
        const bool moveY = (rule == HueInterpolation::shorter && below < 0) ||
                           (rule == HueInterpolation::longer && below > 0 && sign <= 0) ||
                           (rule == HueInterpolation::increasing && sign < 0);
        shift[0] = Q(moveX ? 360 : 0, 1);
        shift[1] = Q(moveY ? 360 : 0, 1);
    }
    std::array<float, 3> m{};
    const Q w = rationalOf(t);
    for (std::size_t i = 0; i < 3; ++i) {
        const bool hue = polar && i == h;
        Q v = (Q(1, 1) - w) * (rationalOf(x[i]) + (hue ? shift[0] : Q(0, 1))) +
              w * (rationalOf(y[i]) + (hue ? shift[1] : Q(0, 1)));
        if (hue) {
            // v less 360 floor(v / 360).
            const Q scaled = v / Q(360, 1);
            Q turns;
            mpz_fdiv_q(mpq_numref(turns.get()), mpq_numref(scaled.get()), mpq_denref(scaled.get()));
            v = v - turns * Q(360, 1);
        }
        m[i] = nearestFloat(v);
        if (hue && m[i] == 360.0f)
            m[i] = 0.0f;
    }
    return colourOf(s, m);
}

const MixSpace mixSpaces[] = {MixSpace::srgb,   MixSpace::srgbLinear, MixSpace::oklab, MixSpace::oklch,
                              MixSpace::lab,    MixSpace::lch,        MixSpace::hsl,   MixSpace::hwb,
                              MixSpace::xyzD65, MixSpace::xyzD50};

} // namespace

TEST(Mix, InterpolatesEachCoordinateOnceInEverySpace)
{
    std::mt19937 random(6);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const HueInterpolation rules[] = {HueInterpolation::shorter, HueInterpolation::longer,
                                      HueInterpolation::increasing, HueInterpolation::decreasing};
    std::uniform_int_distribution<int> codes(0, 255);
    std::uniform_int_distribution<int> floats(1, 1 << 16);
    for (int i = 0; i < 400; ++i) {
        // Greys of 8-bit codes among the first colours, and greys and near
        // greys among the second, for the powerless hues: one float off,
        // and up to 2^16, whose chroma lies about the epsilons.
        const float code = rgbcolor::decodeSRGB(static_cast<float>(codes(random)) / 255.0f);
        const rgbcolor::RGBColor a = i % 10 == 4
                                         ? rgbcolor::RGBColor(code, code, code)
                                         : rgbcolor::RGBColor(unit(random), unit(random), unit(random));
        const float g = unit(random);
        rgbcolor::RGBColor b(unit(random), unit(random), unit(random));
        if (i % 5 == 0)
            b = rgbcolor::RGBColor(g, g, g);
        else if (i % 10 == 1)
            b = rgbcolor::RGBColor(g, movedBy(g, 1), g);
        else if (i % 10 == 3)
            b = rgbcolor::RGBColor(movedBy(g, floats(random)), g, g);
        // Weights beyond [0, 1], up to the largest, whose hues are many
        // turns out.
        const float far[] = {1.25f, -3e16f, 1e17f, 3e38f, -0x1p100f, 7e22f, 1e30f};
        const float t = i % 7 == 0 ? far[(static_cast<std::size_t>(i) / 7) % 7] : unit(random);
        for (const MixSpace s : mixSpaces) {
            const HueInterpolation rule = rules[static_cast<std::size_t>(i) % 4];
            const rgbcolor::RGBColor got = rgbcolor::mix(a, b, t, s, rule);
            const rgbcolor::RGBColor expected = referenceMix(a, b, t, s, rule);
            ASSERT_EQ(text(componentsOf(got)), text(componentsOf(expected)))
                << "space " << static_cast<int>(s) << ", rule " << static_cast<int>(rule) << ", t " << t
                << ", a " << text(componentsOf(a)) << ", b " << text(componentsOf(b));
        }
    }
}

TEST(Mix, GoesRoundTheHueCircleAsTheRuleSays)
{
    // Hues 20 and 340 of full HSL saturation: halfway is 0 by the shorter
    // arc and by decreasing hue, 180 by the longer and by increasing hue;
    // from 340 to 20 the two directions swap.
    struct Row {
        float from, to;
        HueInterpolation rule;
        float half;
    };
    const Row rows[] = {{20.0f, 340.0f, HueInterpolation::shorter, 0.0f},
                        {20.0f, 340.0f, HueInterpolation::longer, 180.0f},
                        {20.0f, 340.0f, HueInterpolation::increasing, 180.0f},
                        {20.0f, 340.0f, HueInterpolation::decreasing, 0.0f},
                        {340.0f, 20.0f, HueInterpolation::increasing, 0.0f},
                        {340.0f, 20.0f, HueInterpolation::decreasing, 180.0f},
                        {100.0f, 140.0f, HueInterpolation::shorter, 120.0f},
                        {100.0f, 140.0f, HueInterpolation::longer, 300.0f}};
    for (const Row& r : rows) {
        const rgbcolor::RGBColor a = rgbcolor::fromHSL({r.from, 1.0f, 0.5f});
        const rgbcolor::RGBColor b = rgbcolor::fromHSL({r.to, 1.0f, 0.5f});
        const float h = rgbcolor::toHSL(rgbcolor::mix(a, b, 0.5f, MixSpace::hsl, r.rule)).h;
        const float off = std::fabs(h - r.half);
        EXPECT_LT(std::min(off, 360.0f - off), 0.01f)
            << r.from << " to " << r.to << ", rule " << static_cast<int>(r.rule);
    }
    // Hues a tiny amount less than half a turn apart, from red with a
    // green of 2^-126 and from cyan, 180: the exact difference decides the
    // arcs, which one rounded to double would take as half a turn.
    const rgbcolor::RGBColor nearRed(1.0f, 0x1p-126f, 0.0f);
    const rgbcolor::RGBColor cyan(0.0f, 1.0f, 1.0f);
    ASSERT_EQ(rgbcolor::toHSL(cyan).h, 180.0f);
    ASSERT_GT(rgbcolor::toHSL(nearRed).h, 0.0f);
    for (const MixSpace s : {MixSpace::hsl, MixSpace::hwb}) {
        for (const HueInterpolation rule : {HueInterpolation::shorter, HueInterpolation::longer,
                                            HueInterpolation::increasing, HueInterpolation::decreasing}) {
            for (const bool swap : {false, true}) {
                const rgbcolor::RGBColor& a = swap ? cyan : nearRed;
                const rgbcolor::RGBColor& b = swap ? nearRed : cyan;
                EXPECT_EQ(text(componentsOf(rgbcolor::mix(a, b, 0.5f, s, rule))),
                          text(componentsOf(referenceMix(a, b, 0.5f, s, rule))))
                    << "space " << static_cast<int>(s) << ", rule " << static_cast<int>(rule) << ", swapped "
                    << swap;
            }
        }
    }
    // White's hue is powerless: mixed with red in OkLCh, the hue stays red's.
    const rgbcolor::RGBColor red(1.0f, 0.0f, 0.0f);
    const rgbcolor::OkLCh m =
        rgbcolor::toOkLCh(rgbcolor::mix(red, rgbcolor::RGBColor(1.0f, 1.0f, 1.0f), 0.5f, MixSpace::oklch));
    EXPECT_NEAR(m.h, rgbcolor::toOkLCh(red).h, 0.01f);
    // Bad choices and inputs give NaNs.
    EXPECT_TRUE(std::isnan(rgbcolor::mix(red, red, 0.5f, static_cast<MixSpace>(12)).r));
    EXPECT_TRUE(
        std::isnan(rgbcolor::mix(red, red, 0.5f, MixSpace::oklch, static_cast<HueInterpolation>(5)).g));
    EXPECT_TRUE(std::isnan(rgbcolor::mix(red, red, std::numeric_limits<float>::quiet_NaN()).b));
    EXPECT_TRUE(std::isnan(
        rgbcolor::mix(red, rgbcolor::RGBColor(std::numeric_limits<float>::infinity(), 0.0f, 0.0f), 0.5f).r));
}

TEST(Gamut, MapsAsCSSColour4Does)
{
    // Display P3's red on an sRGB screen: in gamut, near the red, within a
    // just noticeable difference of its clipped self.
    const rgbcolor::RGBColor p3red(1.0f, 0.0f, 0.0f);
    const rgbcolor::RGBColor shown = rgbcolor::toGamut(p3red, Primaries::displayP3, Primaries::rec709);
    for (const float c : componentsOf(shown)) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
    }
    EXPECT_GT(shown.r, 0.9f);
    const rgbcolor::OkLCh origin = rgbcolor::toOkLCh(p3red, Primaries::displayP3);
    const rgbcolor::OkLCh mapped = rgbcolor::toOkLCh(shown);
    EXPECT_NEAR(mapped.L, origin.L, 0.02f);
    EXPECT_NEAR(mapped.h, origin.h, 2.0f);
    EXPECT_LT(mapped.C, origin.C);
    // In gamut, the colour is only converted; beyond white and black, white
    // and black; XYZ has no gamut.
    const rgbcolor::RGBColor inside(0.2f, 0.4f, 0.6f);
    EXPECT_EQ(text(componentsOf(rgbcolor::toGamut(inside, Primaries::rec709, Primaries::displayP3))),
              text(componentsOf(rgbcolor::convert(inside, Primaries::rec709, Primaries::displayP3))));
    EXPECT_EQ(text(componentsOf(rgbcolor::toGamut({2.0f, 2.0f, 1.5f}, Primaries::rec709, Primaries::rec709))),
              text(std::array<float, 3>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(
        text(componentsOf(rgbcolor::toGamut({-0.1f, 0.0f, 0.0f}, Primaries::rec709, Primaries::rec709))),
        text(std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    const rgbcolor::RGBColor wide(1.5f, -0.2f, 0.3f);
    EXPECT_EQ(text(componentsOf(rgbcolor::toGamut(wide, Primaries::rec709, Primaries::xyz))),
              text(componentsOf(rgbcolor::convert(wide, Primaries::rec709, Primaries::xyz))));
    EXPECT_TRUE(std::isnan(rgbcolor::toGamut(wide, Primaries::rec709, static_cast<Primaries>(9)).r));
    // Every colour of a row lands in gamut, as the one-colour form puts it.
    std::mt19937 random(8);
    std::uniform_real_distribution<float> beyond(-0.3f, 1.3f);
    std::vector<rgbcolor::RGBColor> in;
    in.reserve(300);
    for (int i = 0; i < 300; ++i)
        in.emplace_back(beyond(random), beyond(random), beyond(random));
    std::vector<rgbcolor::RGBColor> out(in.size());
    rgbcolor::toGamut(in.data(), in.size(), out.data(), Primaries::rec2020, Primaries::rec709);
    for (std::size_t i = 0; i < in.size(); ++i) {
        const rgbcolor::RGBColor one = rgbcolor::toGamut(in[i], Primaries::rec2020, Primaries::rec709);
        EXPECT_EQ(text(componentsOf(out[i])), text(componentsOf(one)));
        for (const float c : componentsOf(one)) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LE(c, 1.0f);
        }
    }
}

namespace {

// Whether a double lies within 2^-45 of itself from a midpoint between
// floats.
bool nearAMidpoint(double v)
{
    const auto f = static_cast<float>(v);
    const double d = std::min(std::fabs(v - (static_cast<double>(f) + std::nextafter(f, 0.0f)) / 2.0),
                              std::fabs(v - (static_cast<double>(f) + std::nextafter(f, 2.0f * f)) / 2.0));
    return d < 0x1p-45 * std::fabs(v);
}

// One entry of a table of hard cases.
void printHardCase(std::size_t index, std::size_t i, const float* x, double distance)
{
    std::printf("    {%zu, %zu, {%a, %a, %a}}, // 2^%.1f\n", index, i, static_cast<double>(x[0]),
                static_cast<double>(x[1]), static_cast<double>(x[2]), distance);
    std::fflush(stdout);
}

// Prints colours whose output lies within 2^-50 of a midpoint, four for
// each output of Oklab and of CIELAB under both whites, of Rec. 709: from
// random colours, the blue stepped through 2^22 consecutive floats, those
// whose double-only value lies within 2^-45 of a midpoint checked by the
// reference.
void searchHardCases()
{
    std::mt19937 random(2027);
    std::uniform_real_distribution<float> unit(0.02f, 1.0f);
    for (std::size_t index = 0; index < 3; ++index) {
        const Case& k = cases()[index];
        for (std::size_t i = 0; i < 3; ++i) {
            int found = 0;
            while (found < 4) {
                float c[3] = {unit(random), unit(random), unit(random)};
                for (int step = 0; step < (1 << 22) && found < 4; ++step) {
                    c[2] = std::nextafter(c[2], 2.0f);
                    const rgbcolor::RGBColor colour(c[0], c[1], c[2]);
                    if (!nearAMidpoint(k.doubleOnly(colour, i)))
                        continue;
                    const double distance = log2DistanceFromMidpoint(k.lab, k.forward, colour, i);
                    if (distance >= -50.0)
                        continue;
                    printHardCase(index, i, c, distance);
                    ++found;
                    step += 1 << 16;
                }
            }
        }
    }
}

// Prints coordinates whose colour back has a component within 2^-50 of a
// midpoint, two for each component back from Oklab and from CIELAB under
// both whites, to Rec. 709: from random coordinates, b stepped through
// 2^22 consecutive floats, those whose plain double value lies within
// 2^-45 of a midpoint checked exactly.
void searchHardBackCases()
{
    std::mt19937 random(2028);
    for (std::size_t index = 0; index < 3; ++index) {
        const Case& k = cases()[index];
        const PlainBack plain(k);
        const float scale = k.lab ? 100.0f : 1.0f;
        std::uniform_real_distribution<float> lightness(0.05f * scale, scale);
        std::uniform_real_distribution<float> axis(-0.2f * scale, 0.2f * scale);
        for (std::size_t i = 0; i < 3; ++i) {
            int found = 0;
            while (found < 2) {
                std::array<float, 3> x = {lightness(random), axis(random), axis(random)};
                for (int step = 0; step < (1 << 22) && found < 2; ++step) {
                    x[2] = std::nextafter(x[2], 2.0f * scale);
                    if (!nearAMidpoint(plain.component(x, i)))
                        continue;
                    const double distance = log2DistanceFromMidpointBack(k.lab, k.back, x, i);
                    if (distance >= -50.0)
                        continue;
                    printHardCase(index, i, x.data(), distance);
                    ++found;
                    step += 1 << 16;
                }
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--search-hard-back-cases") == 0) {
        searchHardBackCases();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--print-perceptual") == 0) {
        printPerceptual();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--search-hard-cases") == 0) {
        searchHardCases();
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
