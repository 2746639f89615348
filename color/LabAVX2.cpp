// SPDX-License-Identifier: MIT
// The blocks of Oklab's and CIELAB's rows on AVX2 and FMA, which the rows
// of Lab.cpp choose at run time: the same estimates as Lab.cpp's in fewer
// steps, each bound as there or larger, four colours a vector.
// - The values' bounds come from the largest component M: 2^-50 of M times
//   a row's sum of magnitudes bounds the row's roundings, as 2^-50 of the
//   terms' magnitudes does.
// - Cube roots are cubeRoot4()'s, without a division; its a^(-2/3) stands
//   for 3 |root| reciprocal in the root's bound.
// - a and b are first taken from the roots themselves: every colour but a
//   near grey settles so. Four colours with one that does not go on to
//   the differences of the roots, as blockBody() takes them.
// - Bounds are doubled where they are made: a bound e settles a float
//   where v - 2e and v + 2e give the same, as settledFloats() says.

#include "detail/LabBlocks.h"

#include "detail/CubeRoot.h"
#include "detail/Exact.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#if RGBCOLOR_AVX2 && !RGBCOLOR_X87

namespace rgbcolor {
namespace detail {
namespace lab {

namespace {

using perceptual::Inputs;
using perceptual::Map;

Four four(double d) noexcept
{
    return {{d, d, d, d}};
}

/// Four doubles, half a block's colours.
struct Vec {
    __m256d v;
};

RGBCOLOR_INLINE_AVX2 Vec vec(double x) noexcept
{
    return {_mm256_set1_pd(x)};
}

RGBCOLOR_INLINE_AVX2 Vec operator+(Vec x, Vec y) noexcept
{
    return {_mm256_add_pd(x.v, y.v)};
}

RGBCOLOR_INLINE_AVX2 Vec operator-(Vec x, Vec y) noexcept
{
    return {_mm256_sub_pd(x.v, y.v)};
}

RGBCOLOR_INLINE_AVX2 Vec operator*(Vec x, Vec y) noexcept
{
    return {_mm256_mul_pd(x.v, y.v)};
}

/// x y + z, and x y - z, each with one rounding.
RGBCOLOR_INLINE_AVX2 Vec fused(Vec x, Vec y, Vec z) noexcept
{
    return {_mm256_fmadd_pd(x.v, y.v, z.v)};
}

RGBCOLOR_INLINE_AVX2 Vec fusedLess(Vec x, Vec y, Vec z) noexcept
{
    return {_mm256_fmsub_pd(x.v, y.v, z.v)};
}

RGBCOLOR_INLINE_AVX2 Vec magnitude(Vec x) noexcept
{
    return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), x.v)};
}

RGBCOLOR_INLINE_AVX2 Vec larger(Vec x, Vec y) noexcept
{
    return {_mm256_max_pd(x.v, y.v)};
}

/// Masks: all ones in a lane where a comparison holds.
RGBCOLOR_INLINE_AVX2 Vec operator&(Vec x, Vec y) noexcept
{
    return {_mm256_and_pd(x.v, y.v)};
}

RGBCOLOR_INLINE_AVX2 Vec operator|(Vec x, Vec y) noexcept
{
    return {_mm256_or_pd(x.v, y.v)};
}

/// x where the mask m does not hold, 0 where it does.
RGBCOLOR_INLINE_AVX2 Vec unless(Vec m, Vec x) noexcept
{
    return {_mm256_andnot_pd(m.v, x.v)};
}

/// m ? x : y in each lane, for m a mask or any double whose sign bit
/// decides.
RGBCOLOR_INLINE_AVX2 Vec pick(Vec m, Vec x, Vec y) noexcept
{
    return {_mm256_blendv_pd(y.v, x.v, m.v)};
}

RGBCOLOR_INLINE_AVX2 Vec operator>(Vec x, Vec y) noexcept
{
    return {_mm256_cmp_pd(x.v, y.v, _CMP_GT_OQ)};
}

RGBCOLOR_INLINE_AVX2 Vec operator>=(Vec x, Vec y) noexcept
{
    return {_mm256_cmp_pd(x.v, y.v, _CMP_GE_OQ)};
}

RGBCOLOR_INLINE_AVX2 Vec operator==(Vec x, Vec y) noexcept
{
    return {_mm256_cmp_pd(x.v, y.v, _CMP_EQ_OQ)};
}

/// A mask's lanes as bits, lane k's as bit k.
RGBCOLOR_INLINE_AVX2 int bitsOf(Vec m) noexcept
{
    return _mm256_movemask_pd(m.v);
}

/// The mask of four floats whose bits are set in `bits`.
RGBCOLOR_INLINE_AVX2 __m128 maskOf(int bits) noexcept
{
    const __m128i each = _mm_setr_epi32(1, 2, 4, 8);
    return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(bits), each), each));
}

/// w0 c0 + w1 c1 + w2 c2, and |w0| c0 + |w1| c1 + |w2| c2.
RGBCOLOR_INLINE_AVX2 Vec combined(const double (&w)[3], const Vec (&c)[3]) noexcept
{
    return fused(vec(w[2]), c[2], fused(vec(w[1]), c[1], vec(w[0]) * c[0]));
}

RGBCOLOR_INLINE_AVX2 Vec combinedBounds(const double (&w)[3], const Vec (&c)[3]) noexcept
{
    return fused(vec(std::fabs(w[2])), c[2], fused(vec(std::fabs(w[1])), c[1], vec(std::fabs(w[0])) * c[0]));
}

/// cubeRoot4() of each lane, and its a^(-2/3).
RGBCOLOR_INLINE_AVX2 Vec cubeRoots(Vec a, Vec& inverseSquare) noexcept
{
    return {rgbcolor::detail::cubeRoot4(a.v, inverseSquare.v)};
}

/// The floats where the estimates settle them, and the bits of those
/// lanes: results of 0, or of magnitude 2^-100 and more, as blockBody()
/// takes them. The blocks give b, twice the bound e: every bound here is
/// 2^-51 of its value at least, so b takes in, besides the bounds' own
/// roundings, those of v - b and v + b, which are 2^-53 of v. For moderate
/// components no bound is NaN: an infinite one gives -inf and +inf, which
/// differ; lanes of other components are not taken.
RGBCOLOR_INLINE_AVX2 int settledFloats(Vec v, Vec b, __m128& f) noexcept
{
    f = _mm256_cvtpd_ps((v - b).v);
    const __m128 up = _mm256_cvtpd_ps((v + b).v);
    const int same =
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(f), _mm_castps_si128(up))));
    return same & bitsOf((magnitude(v) >= vec(0x1p-100)) | (b == vec(0.0)));
}

/// The eight colours' lanes that are not finite: all ones in each plane's
/// lane of a colour with an infinite or NaN component. No mode that reads
/// subnormals as 0 changes these comparisons.
RGBCOLOR_INLINE_AVX2 __m256 nonFiniteColours(const __m256 (&p)[3]) noexcept
{
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 infinite = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    __m256 bad = _mm256_setzero_ps();
    for (const __m256& x : p)
        bad = _mm256_or_ps(bad, _mm256_cmp_ps(_mm256_andnot_ps(sign, x), infinite, _CMP_NLT_UQ));
    return bad;
}

/// Four floats of a plane as doubles where some are subnormal: those from
/// their significands times 2^-149, with their signs, as no mode that reads
/// subnormals as 0 changes them.
RGBCOLOR_INLINE_AVX2 __m256d unflushedDoubles(__m128 x) noexcept
{
    const __m128i u = _mm_castps_si128(x);
    const __m128i significand = _mm_and_si128(u, _mm_set1_epi32(0x007FFFFF));
    const __m128i subnormal =
        _mm_cmpeq_epi32(_mm_and_si128(u, _mm_set1_epi32(0x7F800000)), _mm_setzero_si128());
    const __m256d tiny = _mm256_mul_pd(_mm256_cvtepi32_pd(significand), _mm256_set1_pd(0x1p-149));
    const __m256d sign =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_cvtepu32_epi64(_mm_srli_epi32(u, 31)), 63));
    const __m256d mask = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(subnormal));
    return _mm256_blendv_pd(_mm256_cvtps_pd(x), _mm256_or_pd(tiny, sign), mask);
}

/// A block's eight colours at `src` as its planes `p`, and as doubles,
/// four a half, and in `bad` the lanes of those that are not finite. Where
/// `flushing`, the mode reads subnormals as 0, and a block with any is
/// converted from their bits.
RGBCOLOR_INLINE_AVX2 void blockIn(const float* src, bool flushing, __m256 (&p)[3], Vec (&c)[2][3],
                                  __m256& bad) noexcept
{
    __m256 v[3];
    rgbcolor::detail::loadEight(src, v);
    rgbcolor::detail::toPlanes(v, p);
    bool tiny = false;
    if (flushing) {
        // Whether any component is subnormal: its exponent 0, its magnitude
        // not.
        __m256i subnormal = _mm256_setzero_si256();
        for (const __m256& x : p) {
            const __m256i a = _mm256_and_si256(_mm256_castps_si256(x), _mm256_set1_epi32(0x7FFFFFFF));
            const __m256i small = _mm256_cmpgt_epi32(_mm256_set1_epi32(0x00800000), a);
            subnormal = _mm256_or_si256(
                subnormal, _mm256_andnot_si256(_mm256_cmpeq_epi32(a, _mm256_setzero_si256()), small));
        }
        tiny = _mm256_testz_si256(subnormal, subnormal) == 0;
    }
    // A colour that is not finite gives NaNs in blockOut(); its components
    // are 1 here, which keeps the steps off the processor's slow ways with
    // double subnormals, where an infinity's cube root would take them, and
    // CIELAB's blocks on the cube's side of f.
    bad = nonFiniteColours(p);
    const bool special = _mm256_testz_ps(bad, bad) == 0;
    for (std::size_t h = 0; h < 2; ++h) {
        for (std::size_t i = 0; i < 3; ++i) {
            __m128 x = h != 0 ? _mm256_extractf128_ps(p[i], 1) : _mm256_castps256_ps128(p[i]);
            if (special)
                x = _mm_blendv_ps(x, _mm_set1_ps(1.0f),
                                  h != 0 ? _mm256_extractf128_ps(bad, 1) : _mm256_castps256_ps128(bad));
            c[h][i] = {tiny ? unflushedDoubles(x) : _mm256_cvtps_pd(x)};
        }
    }
}

/// A block's floats `f`, four a half, to `dst`, and done[k] 1 for each
/// colour k that `settled` has; a colour of `bad` lanes, not finite, gives
/// NaNs, and is done too.
RGBCOLOR_INLINE_AVX2 void blockOut(const __m128 (&f)[2][3], int settled, __m256 bad, float* dst,
                                   std::uint64_t* done) noexcept
{
    settled |= _mm256_movemask_ps(bad);
    __m256 p[3];
    for (std::size_t i = 0; i < 3; ++i)
        p[i] = _mm256_blendv_ps(_mm256_insertf128_ps(_mm256_castps128_ps256(f[0][i]), f[1][i], 1),
                                _mm256_set1_ps(notANumber), bad);
    rgbcolor::detail::storeEight(p, dst);
    for (std::size_t j = 0; j < blockSize; ++j)
        done[j] = static_cast<std::uint64_t>((settled >> j) & 1);
}

RGBCOLOR_INLINE_AVX2 Vec vec(const Four& f) noexcept
{
    return {_mm256_load_pd(f.x)};
}

RGBCOLOR_INLINE_AVX2 Vec combined(const Four (&w)[3], const Vec (&c)[3]) noexcept
{
    return fused(vec(w[2]), c[2], fused(vec(w[1]), c[1], vec(w[0]) * c[0]));
}

/// blockDifference() in every lane, without a division: 1/q is first
/// (sx + sy) / 6, from the roots' inverse squares, which near a grey,
/// where this is needed, is within a few units of its square's distance
/// from grey, then a Newton step y. Its residual r = 1 - q y, with one
/// rounding, bounds y after the fact: 1/q = y / (1 - r), within 2|r| y of
/// y where |r| <= 2^-20. A lane whose residual is larger, or NaN, is not
/// settled. q is within 2 (s + e) e of its value for the roots' s = |x| +
/// |y| and e = ex + ey, and 2^-50 s^2 for its own roundings. A difference
/// that is exactly 0 gives 0 where its q is settled, and lanes of exact 0
/// roots are taken before, as greys or from the roots themselves. The
/// bound holds 2^-50 of the value and a little over: 2^-51 for its own
/// roundings, and 2^-51 for the rounding of the product or sum that makes
/// a or b of it, which nearGrey() so takes in.
RGBCOLOR_INLINE_AVX2 void differenceOfRoots(Vec x, Vec ex, Vec sx, Vec y, Vec ey, Vec sy, Vec d, Vec ed,
                                            Vec& value, Vec& bound) noexcept
{
    const Vec one = vec(1.0);
    const Vec s = magnitude(x) + magnitude(y);
    const Vec e = ex + ey;
    const Vec q = fused(x, x + y, y * y);
    const Vec eq = fused(vec(2.0) * (s + e), e, vec(0x1p-50) * (s * s));
    const Vec y0 = (sx + sy) * vec(1.0 / 6.0);
    const Vec y1 = fused(y0, {_mm256_fnmadd_pd(q.v, y0.v, one.v)}, y0);
    const Vec r = magnitude({_mm256_fnmadd_pd(q.v, y1.v, one.v)});
    // Where q is 0, so are both roots and eq; r is then NaN, which settles
    // nothing.
    const Vec settles = (vec(0x1p-20) >= r) & (q * vec(0x1p-20) >= eq);
    // At least 1/q: y1 (1 + 2 |r|) and the product's rounding.
    const Vec inverse = y1 * vec(1.0 + 0x1p-18);
    value = d * y1;
    const Vec vb = fused(fused(fused(eq, inverse, r), magnitude(d), ed), inverse * vec(1.0 + 0x1p-18),
                         vec(0x1.01p-50) * magnitude(value));
    // An unsettled value may be anything: its bound is infinite, and a NaN
    // or infinite value settles no float.
    bound = pick(settles, vb, vec(infinity));
}

/// Four colours' three values t with their bounds, and their largest
/// components.
struct BlockValues {
    Vec t[3];
    Vec bound[3];
    Vec m;
};

RGBCOLOR_INLINE_AVX2 BlockValues blockValuesOf(const ForwardConstants& k, const Vec (&c)[3]) noexcept
{
    BlockValues x;
    x.m = larger(magnitude(c[0]), larger(magnitude(c[1]), magnitude(c[2])));
    for (std::size_t j = 0; j < 3; ++j) {
        x.t[j] = combined(k.map[j], c);
        x.bound[j] = x.m * vec(k.bound[j]);
    }
    return x;
}

/// Where CIELAB's f takes value j on its cube's side.
RGBCOLOR_INLINE_AVX2 Vec onTheCubesSide(const BlockValues& x, std::size_t j) noexcept
{
    return x.t[j] - vec(epsilon) > x.bound[j] + vec(0x1p-50 * epsilon);
}

/// Four colours' function values g of their values, the roots or CIELAB's
/// f, with twice their bounds, and for CIELAB the sides of f they are known
/// on.
struct Functions {
    Vec g[3];
    Vec error[3];
    Vec inverseSquare[3];
    Vec cube[3];
    Vec linear[3];
};

/// to = x as one store of the vector: GCC copies a struct of one into an
/// array of them in memory through general registers, 8 bytes at a time.
RGBCOLOR_INLINE_AVX2 void set(Vec& to, Vec x) noexcept
{
    to.v = x.v;
}

/// Value j's function value. `cubes` where every value is on the cube's
/// side of CIELAB's f.
template <bool lab, bool cubes>
RGBCOLOR_INLINE_AVX2 void functionOf(const ForwardConstants& k, const BlockValues& x, std::size_t j,
                                     Functions& y) noexcept
{
    const Vec t = x.t[j];
    // On the cube's side t is positive.
    const Vec a = lab && cubes ? t : magnitude(t);
    Vec inverseSquare;
    const Vec root = cubeRoots(a, inverseSquare);
    // Twice the root's 2^-50, 2^-51 more for the roundings of the steps
    // after it (a sum's share, or a difference's and a product's), and 4/3
    // of the bound over the root squared. A value below 2^-300 has a root
    // of no meaning, but an inverse square of 2^200 at least, and unless it
    // is an exact 0 (m = 0), moderate components make its bound 2^-152 at
    // least: so its error, 2^49 at least, leaves it unsettled.
    const Vec er = fused(x.m * vec(k.rootBound[j]), inverseSquare, vec(0x1.8p-49) * root);
    set(y.inverseSquare[j], inverseSquare);
    const Vec r = lab && cubes ? root : root | (t & vec(-0.0));
    set(y.cube[j], vec(0.0) == vec(0.0));
    set(y.linear[j], vec(0.0));
    if (lab && !cubes) {
        set(y.cube[j], onTheCubesSide(x, j));
        set(y.linear[j], vec(epsilon) - t > x.bound[j] + vec(0x1p-50 * epsilon));
        // The line's own rounding and those after it, within 2^-51.
        const Vec gl = fused(t, vec(kappaOver116), vec(fourOver29));
        const Vec el = fused(vec(2.0 * kappaOver116), x.bound[j],
                             vec(0x1p-50) * fused(vec(kappaOver116), a, vec(fourOver29)));
        set(y.g[j], pick(y.cube[j], r, gl));
        set(y.error[j], pick(y.cube[j], er, pick(y.linear[j], el, vec(infinity))));
    } else {
        set(y.g[j], r);
        set(y.error[j], er);
    }
}

/// The coordinates from the function values, and twice their bounds: L
/// alone where not `ab`.
template <bool lab, bool cubes>
RGBCOLOR_INLINE_AVX2 void coordinatesOf(const BlockValues& x, const Functions& y, Vec grey, bool ab,
                                        Vec (&v)[3], Vec (&e)[3]) noexcept
{
    if (lab) {
        const Vec lc = fusedLess(vec(116.0), y.g[1], vec(16.0));
        // Each error holds 2^-51 of its value for the steps after it: L's
        // one rounding is within that of 116 g, as 116 g > 24 on the cube's
        // side, and a's or b's two within those of the two values.
        const Vec lcb = vec(116.0) * y.error[1];
        const Vec ll = vec(kappa) * x.t[1];
        const Vec llb = fused(vec(2.0 * kappa), x.bound[1], vec(0x1p-50) * magnitude(ll));
        v[0] = cubes ? lc : pick(y.cube[1], lc, ll);
        e[0] = cubes ? lcb : pick(y.cube[1], lcb, pick(y.linear[1], llb, vec(infinity)));
        for (std::size_t j = 0; ab && j < 2; ++j) {
            const Vec scale = vec(j == 0 ? 500.0 : 200.0);
            v[j + 1] = scale * (y.g[j] - y.g[j + 1]);
            e[j + 1] = scale * (y.error[j] + y.error[j + 1]);
        }
    } else {
        const double(&w)[3][3] = rgbcolor::detail::perceptual::oklabOutputs.weight;
        for (std::size_t i = 0; i < (ab ? 3u : 1u); ++i) {
            v[i] = combined(w[i], y.g);
            e[i] = combinedBounds(w[i], y.error);
        }
    }
    // A grey's a and b are 0, and its L needs no more than the estimates.
    for (std::size_t i = 1; ab && i < 3; ++i) {
        v[i] = unless(grey, v[i]);
        e[i] = unless(grey, e[i]);
    }
}

/// a and b of a block's colours near a grey, from the roots' differences,
/// into those of `f` that `settled` leaves open: the bits of those settled
/// so. The halves with any open side by side, so that their chains of
/// latency overlap.
/// `from` is each half's colour, or where `white` its components less the
/// first, as differenceOf() takes them, and `size` the largest of its
/// magnitudes, which stands for M in the differences' bounds.
template <bool lab, bool cubes>
RGBCOLOR_INLINE_AVX2 void nearGrey(const ForwardConstants& k, bool white, const Vec (&from)[2][3],
                                   const Vec (&size)[2], const Functions (&y)[2], __m128 (&f)[2][3],
                                   int (&settled)[2][3]) noexcept
{
    const bool open[2] = {(settled[0][1] & settled[0][2]) != 0xF, (settled[1][1] & settled[1][2]) != 0xF};
    Vec dv[2][2];
    Vec de[2][2];
    for (std::size_t j = 0; j < 2; ++j) {
        for (std::size_t h = 0; h < 2; ++h) {
            if (!open[h])
                continue;
            const Functions& z = y[h];
            // Where `white`, from[h][0] is 0 and takes no part.
            const Vec d =
                white ? fused(vec(k.difference[j][2]), from[h][2], vec(k.difference[j][1]) * from[h][1])
                      : combined(k.difference[j], from[h]);
            const Vec dBound = size[h] * vec(k.differenceBound[j]);
            differenceOfRoots(z.g[j], z.error[j], z.inverseSquare[j], z.g[j + 1], z.error[j + 1],
                              z.inverseSquare[j + 1], d, dBound, dv[h][j], de[h][j]);
            if (lab && !cubes) {
                const Vec lv = vec(kappaOver116) * d;
                const Vec lb = fused(vec(kappaOver116), dBound, vec(0x1.01p-50) * magnitude(lv));
                dv[h][j] = pick(z.cube[j] & z.cube[j + 1], dv[h][j], lv);
                de[h][j] = pick(z.cube[j] & z.cube[j + 1], de[h][j],
                                pick(z.linear[j] & z.linear[j + 1], lb, vec(infinity)));
            }
        }
    }
    for (std::size_t i = 1; i < 3; ++i) {
        for (std::size_t h = 0; h < 2; ++h) {
            if (!open[h])
                continue;
            // a or b, and twice its bound: the differences' bounds hold
            // the rounding of the step here.
            Vec nv;
            Vec twice;
            if (lab) {
                const double scale = i == 1 ? 500.0 : 200.0;
                nv = vec(scale) * dv[h][i - 1];
                twice = vec(2.0 * scale) * de[h][i - 1];
            } else {
                const double(&w)[3][3] = rgbcolor::detail::perceptual::oklabOutputs.weight;
                nv = fused(vec(w[i][0]), dv[h][0], vec(-w[i][2]) * dv[h][1]);
                twice =
                    fused(vec(2.0 * std::fabs(w[i][0])), de[h][0], vec(2.0 * std::fabs(w[i][2])) * de[h][1]);
            }
            __m128 again;
            const int now = settledFloats(nv, twice, again);
            f[h][i] = _mm_blendv_ps(again, f[h][i], maskOf(settled[h][i]));
            settled[h][i] |= now;
        }
    }
}

/// blockBody() on AVX2, for four colours `c` whose function values `y`
/// are known: their floats in `f` and the bits of those settled in
/// `settled`, but for a and b near a grey, which nearGrey() takes, from the
/// `from` and `size` made here.
template <bool lab, bool cubes>
RGBCOLOR_INLINE_AVX2 void forward(bool white, const Vec (&c)[3], const BlockValues& x, const Functions& y,
                                  __m128 (&f)[3], int (&settled)[3], Vec (&from)[3], Vec& size) noexcept
{
    const Vec grey = white ? (c[0] == c[1]) & (c[1] == c[2]) : vec(0.0);
    const Vec zero = vec(0.0);
    from[0] = white ? zero : c[0];
    from[1] = white ? c[1] - c[0] : c[1];
    from[2] = white ? c[2] - c[0] : c[2];
    size = white ? larger(magnitude(from[1]), magnitude(from[2])) : x.m;
    // Within 2^-16 of a grey the roots' own a and b seldom settle: where
    // all four colours are so, only the differences give them.
    const bool near = white && bitsOf(size > x.m * vec(0x1p-16)) == 0;
    Vec v[3];
    Vec e[3];
    coordinatesOf<lab, cubes>(x, y, grey, !near, v, e);
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0 && near) {
            f[i] = _mm_setzero_ps();
            settled[i] = bitsOf(grey);
        } else {
            settled[i] = settledFloats(v[i], e[i], f[i]);
        }
    }
}

/// A block's halves: all six function values first, side by side, so
/// that their chains of latency overlap, then each half's coordinates.
template <bool lab, bool cubes>
RGBCOLOR_INLINE_AVX2 int forwardBlock(const ForwardConstants& k, bool white, const Vec (&c)[2][3],
                                      const BlockValues (&x)[2], __m128 (&f)[2][3]) noexcept
{
    Functions y[2];
    for (std::size_t h = 0; h < 2; ++h)
        for (std::size_t j = 0; j < 3; ++j)
            functionOf<lab, cubes>(k, x[h], j, y[h]);
    int settled[2][3];
    Vec from[2][3];
    Vec size[2];
    for (std::size_t h = 0; h < 2; ++h)
        forward<lab, cubes>(white, c[h], x[h], y[h], f[h], settled[h], from[h], size[h]);
    if ((settled[0][1] & settled[0][2] & settled[1][1] & settled[1][2]) != 0xF)
        nearGrey<lab, cubes>(k, white, from, size, y, f, settled);
    int all = 0;
    for (std::size_t h = 0; h < 2; ++h)
        all |= (settled[h][0] & settled[h][1] & settled[h][2]) << (4 * h);
    return all;
}

template <bool lab>
RGBCOLOR_TARGET_AVX2 void blockAVX2(const ForwardConstants& k, bool white, bool flushing, const float* src,
                                    float* dst, std::uint64_t* done) noexcept
{
    __m256 p[3];
    Vec c[2][3];
    __m256 bad;
    blockIn(src, flushing, p, c, bad);
    BlockValues x[2];
    int side = 0;
    for (std::size_t h = 0; h < 2; ++h) {
        x[h] = blockValuesOf(k, c[h]);
        if (lab)
            side |= bitsOf(onTheCubesSide(x[h], 0) & onTheCubesSide(x[h], 1) & onTheCubesSide(x[h], 2))
                    << (4 * h);
    }
    __m128 f[2][3];
    const int settled = !lab || side == 0xFF ? forwardBlock<lab, true>(k, white, c, x, f)
                                             : forwardBlock<lab, false>(k, white, c, x, f);
    blockOut(f, settled, bad, dst, done);
}

/// inverseBlockBody() on AVX2. For CIELAB each value is within 2^-49 of
/// itself: D = 1000 L + 232 a (or less 580 b, or 1000 L alone) is one
/// rounding from exact; on the cube's side D > 8000, so P = D + 16000 is
/// within two of P, P / 116000 by the reciprocal within four and its cube
/// within 14 (2^-49 is 16); on the line's, D times the rounded 3132 /
/// (24389 * 116000) within three.
template <bool lab>
RGBCOLOR_INLINE_AVX2 int inverse(const InverseConstants& k, const Vec (&x)[2][3], __m128 (&f)[2][3]) noexcept
{
    Vec t[2][3];
    Vec te[2][3];
    for (std::size_t j = 0; j < 3; ++j) {
        for (std::size_t h = 0; h < 2; ++h) {
            if (lab) {
                const Vec y = vec(1000.0) * x[h][0];
                const Vec dv =
                    j == 0 ? fused(vec(232.0), x[h][1], y) : (j == 2 ? y - vec(580.0) * x[h][2] : y);
                const Vec g = (dv + vec(16000.0)) * vec(1.0 / 116000.0);
                const Vec line = dv * vec(3132.0 / (24389.0 * 116000.0));
                // The side of D's 8000 is known where D is further from it
                // than its rounding, 2^-53 of itself: 2^-52 8000 is more
                // up to 16000, and beyond it D is 8000 away. The sign
                // picks the side.
                const Vec side = dv - vec(8000.0);
                const Vec known = magnitude(side) > vec(0x1p-52 * 8000.0);
                t[h][j] = pick(side, line, g * g * g);
                // The bound's factor, 2^-49 and the sum's 2^-50 after it,
                // is in the constants; a side not known has a bound that
                // no result settles by, finite so that a coefficient of 0
                // takes it out.
                te[h][j] = pick(known, magnitude(t[h][j]), vec(0x1p1000));
            } else {
                // As cubeOf(), with a cube's relative rounding besides: the
                // bound's 2^-51 and the sum's 2^-50 after it.
                const double(&cw)[3][3] = rgbcolor::detail::perceptual::oklabToCubeRoots.weight;
                const Vec ax[3] = {magnitude(x[h][0]), magnitude(x[h][1]), magnitude(x[h][2])};
                const Vec l = combined(cw[j], x[h]);
                const Vec le = combinedBounds(cw[j], ax) * vec(0x1p-50);
                const Vec al = magnitude(l);
                t[h][j] = l * l * l;
                te[h][j] =
                    fused(le, fused(vec(3.0) * al, al + le, le * le), vec(0x1.8p-50) * magnitude(t[h][j]));
            }
        }
    }
    int settled[2] = {0xF, 0xF};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t h = 0; h < 2; ++h)
            settled[h] &= settledFloats(combined(k.map[i], t[h]), combined(k.bound[i], te[h]), f[h][i]);
    return settled[0] | (settled[1] << 4);
}

template <bool lab>
RGBCOLOR_TARGET_AVX2 void inverseBlockAVX2(const InverseConstants& k, bool flushing, const float* src,
                                           float* dst, std::uint64_t* done) noexcept
{
    __m256 p[3];
    Vec x[2][3];
    __m256 bad;
    blockIn(src, flushing, p, x, bad);
    __m128 f[2][3];
    blockOut(f, inverse<lab>(k, x, f), bad, dst, done);
}

} // namespace

ForwardConstants forwardConstantsOf(const Inputs& in) noexcept
{
    ForwardConstants k{};
    const auto sum = [](const double(&w)[3]) {
        return four((std::fabs(w[0]) + std::fabs(w[1]) + std::fabs(w[2])) * (0x1p-50 * (1.0 + 0x1p-40)));
    };
    for (std::size_t j = 0; j < 3; ++j) {
        for (std::size_t i = 0; i < 3; ++i)
            k.map[j][i] = four(in.map.weight[j][i]);
        k.bound[j] = sum(in.map.weight[j]);
        k.rootBound[j] = four(2.0 * 1.34 * k.bound[j].x[0]);
    }
    for (std::size_t j = 0; j < 2; ++j) {
        for (std::size_t i = 0; i < 3; ++i)
            k.difference[j][i] = four(in.difference[j][i]);
        k.differenceBound[j] = sum(in.difference[j]);
    }
    return k;
}

InverseConstants inverseConstantsOf(const Map& map, bool lab) noexcept
{
    InverseConstants k{};
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            k.map[i][j] = four(map.weight[i][j]);
            k.bound[i][j] = four(std::fabs(map.weight[i][j]) * (lab ? 0x1.8p-48 : 2.0));
        }
    }
    return k;
}

void forwardBlockAVX2(bool lab, const ForwardConstants& k, bool white, bool flushing, const float* src,
                      float* dst, std::uint64_t* done) noexcept
{
    if (lab)
        blockAVX2<true>(k, white, flushing, src, dst, done);
    else
        blockAVX2<false>(k, white, flushing, src, dst, done);
}

void inverseBlockAVX2(bool lab, const InverseConstants& k, bool flushing, const float* src, float* dst,
                      std::uint64_t* done) noexcept
{
    if (lab)
        inverseBlockAVX2<true>(k, flushing, src, dst, done);
    else
        inverseBlockAVX2<false>(k, flushing, src, dst, done);
}

} // namespace lab
} // namespace detail
} // namespace rgbcolor

#endif
