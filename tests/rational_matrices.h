// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_TESTS_RATIONAL_MATRICES_H
#define RGBCOLOR_TESTS_RATIONAL_MATRICES_H

// The conversions between primaries as exact rationals with GMP, derived
// twice from the standards' chromaticities: by the adjugate, which the
// library's tables are printed from, and by elimination, which the tests
// check them against, and what the tests print tables with. It shares no
// code with the library.
#include <gmp.h>
#include <mpfr.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace rational {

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

// The standards' chromaticities, x and y of red, green, blue and white; the
// two XYZ spaces have no primaries, only a white.
struct Space {
    const char* primaries[3][2];
    const char* const* white;
};

const char* const d65[2] = {"0.3127", "0.3290"};
const char* const d50[2] = {"0.3457", "0.3585"};
const char* const acesWhite[2] = {"0.32168", "0.33767"};

// The number of spaces, and each in the order of rgbcolor::Primaries.
constexpr std::size_t spaceCount = 8;
const Space spaces[spaceCount] = {
    {{{"0.640", "0.330"}, {"0.300", "0.600"}, {"0.150", "0.060"}}, d65},                   // Rec. 709
    {{{"0.680", "0.320"}, {"0.265", "0.690"}, {"0.150", "0.060"}}, d65},                   // Display P3
    {{{"0.708", "0.292"}, {"0.170", "0.797"}, {"0.131", "0.046"}}, d65},                   // Rec. 2020
    {{{"0.713", "0.293"}, {"0.165", "0.830"}, {"0.128", "0.044"}}, acesWhite},             // ACES AP1
    {{}, d65},                                                                             // XYZ
    {{{"0.6400", "0.3300"}, {"0.2100", "0.7100"}, {"0.1500", "0.0600"}}, d65},             // Adobe RGB (1998)
    {{{"0.734699", "0.265301"}, {"0.159597", "0.840403"}, {"0.036598", "0.000105"}}, d50}, // ProPhoto
    {{}, d50},                                                                             // XYZ, D50
};

// Whether space k is one of the XYZ spaces.
inline bool isXYZ(std::size_t k)
{
    return spaces[k].primaries[0][0] == nullptr;
}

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

// Bradford's cone response matrix, exactly.
Matrix3 bradfordMatrix()
{
    Matrix3 b;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            b[i][j] = Q(bradford[i][j]);
    return b;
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
    const char* const* white = s.white;
    Matrix3 p;
    for (std::size_t j = 0; j < 3; ++j) {
        const Vector c = xyzOf(s.primaries[j]);
        for (std::size_t i = 0; i < 3; ++i)
            p[i][j] = c[i];
    }
    const Vector scale = product(inverse(p), xyzOf(white));
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            p[i][j] = p[i][j] * scale[j];
    return p;
}

// Bradford's adaptation of XYZ from white `from` to white `to`.
Matrix3 adaptation(const char* const from[2], const char* const to[2])
{
    const Matrix3 b = bradfordMatrix();
    const Vector s = product(b, xyzOf(from));
    const Vector d = product(b, xyzOf(to));
    Matrix3 scale = identity();
    for (std::size_t i = 0; i < 3; ++i)
        scale[i][i] = d[i] / s[i];
    return product(inverse(b), product(scale, b));
}

// RGB or XYZ of space k to D65 XYZ, adapted by Bradford's from another
// white.
Matrix3 toD65(std::size_t k)
{
    const Matrix3 m = isXYZ(k) ? identity() : toXYZ(spaces[k]);
    return spaces[k].white == d65 ? m : product(adaptation(spaces[k].white, d65), m);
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
    const char* const* white = spaces[k].white;
    Matrix3 m = isXYZ(k) ? identity() : toXYZ(spaces[k], white);
    if (white == d65)
        return m;
    // To cone responses, scaled from the space's white to D65's, and back.
    const Matrix3 b = bradfordMatrix();
    Matrix3 cone = product(b, m);
    const Vector s = product(b, xyzOf(white));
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

// Bradford's adaptation of XYZ from white `from` to white `to`: B^-1 S B as
// the X that solves B X = S B.
Matrix3 adaptation(const char* const from[2], const char* const to[2])
{
    const Matrix3 b = bradfordMatrix();
    const Vector s = product(b, xyzOf(from));
    const Vector d = product(b, xyzOf(to));
    Matrix3 scaled = b;
    for (std::size_t i = 0; i < 3; ++i)
        for (Q& e : scaled[i])
            e = e * d[i] / s[i]; // cppcheck-suppress useStlAlgorithm
    return solve(b, scaled);
}

} // namespace elimination

// The double nearest to q, by MPFR.
inline double nearestDouble(const Q& q)
{
    mpfr_t r;
    mpfr_init2(r, 53);
    mpfr_set_q(r, q.get(), MPFR_RNDN);
    const double d = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clear(r);
    return d;
}

// The integer that a table entry's parts add up to, for any table's
// integer type of parts of 48 bits.
template <class Integer>
void integerOf(const Integer& n, mpz_ptr out)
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

// An integer as a table's parts: `parts` doubles of 48 bits each, lowest
// first, each with the integer's sign, as {{p0, p1, ...}}; a program that
// prints a table stops where the integer does not fit.
inline void printParts(mpz_srcptr value, std::size_t parts)
{
    mpz_t n;
    mpz_t chunk;
    mpz_init(n);
    mpz_init(chunk);
    std::printf("{{");
    const int sign = mpz_sgn(value);
    mpz_abs(n, value);
    for (std::size_t k = 0; k < parts; ++k) {
        mpz_fdiv_r_2exp(chunk, n, 48);
        mpz_mul_2exp(chunk, chunk, 48 * static_cast<mp_bitcnt_t>(k));
        const double part = sign < 0 ? -mpz_get_d(chunk) : mpz_get_d(chunk);
        std::printf("%s%a", k == 0 ? "" : ", ", part);
        mpz_fdiv_q_2exp(n, n, 48);
    }
    if (mpz_sgn(n) != 0) {
        std::fprintf(stderr, "an integer of more than %zu bits\n", 48 * parts);
        std::exit(1);
    }
    std::printf("}}");
    mpz_clear(n);
    mpz_clear(chunk);
}

} // namespace rational

#endif
