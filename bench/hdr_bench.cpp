// SPDX-License-Identifier: MIT
// HDR and wide gamut, 2^20 colours at a time, and every transfer curve's
// row against its one-value function on 3 2^20 floats: linear Rec. 2020 floats to
// 10-bit PQ codes, Rec. 709 to Rec. 2020, and linear Rec. 709 to HDR10
// words, with rgbcolor's row functions and with what a user has instead:
// zimg (its exact and its approximate paths, on planes, its natural form)
// and OpenColorIO's built-in PQ curve (on interleaved rows, to 10-bit
// codes) when they are found, a plain float loop with the formula or the
// matrix, and memcpy of the output bytes as the bound. Every pair of
// primaries against the float loop with its matrix, and against the two
// inexact loops, in double and in compensated float, that bound an exact one
// from below. And each row function on those colours with a -0, a small
// negative, an out-of-gamut or a huge component among them, against its time
// on the clean ones.
//
// Run with --count-wrong, the program counts instead how many codes each way
// gets wrong on every float in [0, 1], and how many matrix components differ
// from the nearest float, taking rgbcolor's results, which the proofs cover,
// as the truth.
#include <rgbcolor/Primaries.h>
#include <rgbcolor/SRGB.h>
#include <rgbcolor/Transfer.h>

#include "../color/detail/PrimariesTable.h"
#include "../color/detail/Simd.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#if RGBCOLOR_BENCH_ZIMG
#include <zimg.h>
#endif
#if RGBCOLOR_BENCH_OCIO
#include <OpenColorIO/OpenColorIO.h>
#endif

namespace {

constexpr std::size_t colours = 1u << 20;
const rgbcolor::CodeFormat pq10 = {rgbcolor::Transfer::PQ, 10, rgbcolor::Range::full};

// Components uniform in [0, 1].
const std::vector<RGBColor>& inputs()
{
    static const std::vector<RGBColor> in = [] {
        std::mt19937 random(20261224);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<RGBColor> v(colours);
        std::generate(v.begin(), v.end(), [&] {
            const float r = unit(random);
            const float g = unit(random);
            return RGBColor(r, g, unit(random));
        });
        return v;
    }();
    return in;
}

// Memory aligned to 64 bytes, as zimg's planes must be.
template <class T>
struct Aligned {
    using value_type = T;
    Aligned() = default;
    template <class U>
    explicit Aligned(const Aligned<U>& /*other*/) noexcept
    {}
    T* allocate(std::size_t n)
    {
        void* p = std::aligned_alloc(64, (n * sizeof(T) + 63) / 64 * 64);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t /*n*/) noexcept
    {
        std::free(p);
    }
    friend bool operator==(const Aligned& /*a*/, const Aligned& /*b*/)
    {
        return true;
    }
    friend bool operator!=(const Aligned& /*a*/, const Aligned& /*b*/)
    {
        return false;
    }
};
template <class T>
using Plane = std::vector<T, Aligned<T>>;

// The same colours as three planes.
struct Planes {
    Plane<float> r, g, b;
};

Planes planesOf(const RGBColor* c, std::size_t n)
{
    Planes p{Plane<float>(n), Plane<float>(n), Plane<float>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        p.r[i] = c[i].r;
        p.g[i] = c[i].g;
        p.b[i] = c[i].b;
    }
    return p;
}

// The PQ formula in float, as users write it by hand, rounded by adding 0.5.
std::uint16_t powfPQ(float y)
{
    const float t = std::pow(std::min(std::max(y, 0.0f), 1.0f), 2610.0f / 16384.0f);
    const float e = std::pow((0.8359375f + 18.8515625f * t) / (1.0f + 18.6875f * t), 78.84375f);
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the rounding as written by hand
    return static_cast<std::uint16_t>(e * 1023.0f + 0.5f);
}

// A colour as a plain struct, which the compiler sees through.
struct Plain {
    float r, g, b;
};

// The float loop users write: each colour by a matrix rounded to float.
void floatMatrix(const float (&matrix)[3][3], const Plain* in, std::size_t n, Plain* out)
{
    // A copy the stores cannot alias, so that it stays in registers.
    float m[3][3];
    std::memcpy(m, matrix, sizeof m);
    for (std::size_t i = 0; i < n; ++i) {
        const Plain c = in[i];
        out[i] = {m[0][0] * c.r + m[0][1] * c.g + m[0][2] * c.b,
                  m[1][0] * c.r + m[1][1] * c.g + m[1][2] * c.b,
                  m[2][0] * c.r + m[2][1] * c.g + m[2][2] * c.b};
    }
}

// Rec. 709 to Rec. 2020 as a plain float matrix, the derivation's result
// rounded to float.
const float rec709ToRec2020[3][3] = {{0.627403896f, 0.329283038f, 0.0433130657f},
                                     {0.0690972894f, 0.919540395f, 0.0113623156f},
                                     {0.0163914389f, 0.0880133079f, 0.895595253f}};

std::vector<Plain> plainOf(const std::vector<RGBColor>& c)
{
    std::vector<Plain> p(c.size());
    for (std::size_t i = 0; i < c.size(); ++i)
        p[i] = {c[i].r, c[i].g, c[i].b};
    return p;
}

#if RGBCOLOR_BENCH_ZIMG
// A zimg graph over planes of `width` x `height`: linear float in primaries
// `from`, to `to` with transfer `transfer`, as floats or 10-bit codes.
class Zimg
{
public:
    Zimg(unsigned width, unsigned height, zimg_color_primaries_e from, zimg_color_primaries_e to,
         zimg_transfer_characteristics_e transfer, bool words, bool approximate, double peak)
        : w(width), codes(words)
    {
        zimg_image_format src;
        zimg_image_format dst;
        zimg_image_format_default(&src, ZIMG_API_VERSION);
        zimg_image_format_default(&dst, ZIMG_API_VERSION);
        for (zimg_image_format* f : {&src, &dst}) {
            f->width = width;
            f->height = height;
            f->color_family = ZIMG_COLOR_RGB;
            f->matrix_coefficients = ZIMG_MATRIX_RGB;
        }
        src.pixel_type = ZIMG_PIXEL_FLOAT;
        src.transfer_characteristics = ZIMG_TRANSFER_LINEAR;
        src.color_primaries = from;
        dst.pixel_type = codes ? ZIMG_PIXEL_WORD : ZIMG_PIXEL_FLOAT;
        dst.depth = codes ? 10 : 32;
        dst.pixel_range = ZIMG_RANGE_FULL;
        dst.transfer_characteristics = transfer;
        dst.color_primaries = to;
        zimg_graph_builder_params params;
        zimg_graph_builder_params_default(&params, ZIMG_API_VERSION);
        params.allow_approximate_gamma = approximate ? 1 : 0;
        params.nominal_peak_luminance = peak;
        graph = zimg_filter_graph_build(&src, &dst, &params);
        if (graph == nullptr) {
            char message[256];
            zimg_get_last_error(message, sizeof message);
            std::fprintf(stderr, "zimg: %s\n", message);
            std::exit(1);
        }
        std::size_t size = 0;
        zimg_filter_graph_get_tmp_size(graph, &size);
        tmp.resize(size / sizeof(double) + 64);
    }
    Zimg(const Zimg&) = delete;
    Zimg& operator=(const Zimg&) = delete;
    ~Zimg()
    {
        zimg_filter_graph_free(graph);
    }

    // in: three float planes; out: three planes of floats or of uint16_t.
    void run(const float* const* in, void* const* out) const
    {
        zimg_image_buffer_const src;
        zimg_image_buffer dst;
        std::memset(&src, 0, sizeof src);
        std::memset(&dst, 0, sizeof dst);
        src.version = ZIMG_API_VERSION;
        dst.version = ZIMG_API_VERSION;
        const std::size_t size = codes ? sizeof(std::uint16_t) : sizeof(float);
        for (int p = 0; p < 3; ++p) {
            src.plane[p].data = in[p];
            src.plane[p].stride = static_cast<std::ptrdiff_t>(w * sizeof(float));
            src.plane[p].mask = ZIMG_BUFFER_MAX;
            dst.plane[p].data = out[p];
            dst.plane[p].stride = static_cast<std::ptrdiff_t>(w * size);
            dst.plane[p].mask = ZIMG_BUFFER_MAX;
        }
        void* aligned = tmp.data();
        std::size_t space = tmp.size() * sizeof(double);
        std::align(64, space - 64, aligned, space);
        zimg_filter_graph_process(graph, &src, &dst, aligned, nullptr, nullptr, nullptr, nullptr);
    }

private:
    unsigned w;
    bool codes;
    zimg_filter_graph* graph = nullptr;
    mutable std::vector<double> tmp;
};
#endif

#if RGBCOLOR_BENCH_OCIO
namespace OCIO = OCIO_NAMESPACE;

// OpenColorIO's built-in ST 2084 curve, whose linear input has 1 at 100
// cd/m^2, from interleaved floats to interleaved 10-bit codes.
class OpenColorIO
{
public:
    OpenColorIO()
    {
        const OCIO::BuiltinTransformRcPtr pq = OCIO::BuiltinTransform::Create();
        pq->setStyle("CURVE - LINEAR_to_ST-2084");
        processor = OCIO::Config::CreateRaw()->getProcessor(pq)->getOptimizedCPUProcessor(
            OCIO::BIT_DEPTH_F32, OCIO::BIT_DEPTH_UINT10, OCIO::OPTIMIZATION_DEFAULT);
    }
    // in: 3 n floats, with 1 at 100 cd/m^2; out: 3 n codes.
    void run(const float* in, std::size_t n, std::uint16_t* out) const
    {
        const auto w = static_cast<long>(n);
        OCIO::PackedImageDesc src(const_cast<float*>(in), w, 1, 3);
        OCIO::PackedImageDesc dst(out, w, 1, 3, OCIO::BIT_DEPTH_UINT10, 2, 6,
                                  static_cast<std::ptrdiff_t>(6 * n));
        processor->apply(src, dst);
    }

private:
    OCIO::ConstCPUProcessorRcPtr processor;
};

// The colours as interleaved floats with 1 at 100 cd/m^2, as OpenColorIO's
// curve takes them.
std::vector<float> hundredfold(const RGBColor* c, std::size_t n)
{
    std::vector<float> v(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        v[3 * i] = 100.0f * c[i].r;
        v[3 * i + 1] = 100.0f * c[i].g;
        v[3 * i + 2] = 100.0f * c[i].b;
    }
    return v;
}
#endif

#if RGBCOLOR_BENCH_ZIMG
// A run of zimg's graph from linear float planes in primaries `from` to
// Rec. 2020 PQ 10-bit planes, with `peak` cd/m^2 at 1.
std::function<void()> zimgCodes(const Planes& planes, Plane<std::uint16_t>* out, zimg_color_primaries_e from,
                                bool approximate, double peak)
{
    auto zimg = std::make_shared<Zimg>(1024u, static_cast<unsigned>(colours / 1024), from,
                                       ZIMG_PRIMARIES_2020, ZIMG_TRANSFER_ST2084, true, approximate, peak);
    return [zimg, &planes, out] {
        const float* const src[3] = {planes.r.data(), planes.g.data(), planes.b.data()};
        void* const dst[3] = {out[0].data(), out[1].data(), out[2].data()};
        zimg->run(src, dst);
    };
}
#endif

// Times `run`, keeping what it writes to each of `outputs`.
// cppcheck-suppress constParameter ; the loop over the state is not const
void timeRuns(benchmark::State& state, const std::function<void()>& run,
              std::initializer_list<const void*> outputs)
{
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        run();
        for (const void* p : outputs)
            benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
    }
}

// A copy of `out`'s size in bytes into `out`, the bound of a way that
// writes it.
template <class T>
std::function<void()> copyInto(std::vector<T>& out)
{
    return [&out, source = std::vector<T>(out.size(), T{1})] {
        std::memcpy(out.data(), source.data(), out.size() * sizeof(T));
    };
}

// The PQ codes of linear Rec. 2020 rows.
// cppcheck-suppress constParameterCallback
void pqCodes(benchmark::State& state, const std::string& way)
{
    const std::vector<RGBColor>& in = inputs();
    std::vector<std::uint16_t> codes(3 * colours);
    const Planes planes = planesOf(in.data(), colours);
    Plane<std::uint16_t> out[3] = {Plane<std::uint16_t>(colours), Plane<std::uint16_t>(colours),
                                   Plane<std::uint16_t>(colours)};
    std::function<void()> run;
    if (way == "RGBColor") {
        run = [&] { rgbcolor::toCodes(in.data(), colours, codes.data(), pq10); };
    } else if (way == "powf") {
        run = [&] {
            for (std::size_t i = 0; i < colours; ++i) {
                codes[3 * i] = powfPQ(in[i].r);
                codes[3 * i + 1] = powfPQ(in[i].g);
                codes[3 * i + 2] = powfPQ(in[i].b);
            }
        };
    } else if (way == "memcpy") {
        run = copyInto(codes);
    }
#if RGBCOLOR_BENCH_OCIO
    if (way == "OpenColorIO") {
        auto ocio = std::make_shared<OpenColorIO>();
        auto scaled = std::make_shared<std::vector<float>>(hundredfold(in.data(), colours));
        run = [&codes, ocio, scaled] { ocio->run(scaled->data(), colours, codes.data()); };
    }
#endif
#if RGBCOLOR_BENCH_ZIMG
    if (way == "zimg" || way == "zimg-approximate")
        run = zimgCodes(planes, out, ZIMG_PRIMARIES_2020, way == "zimg-approximate", 10000.0);
#endif
    timeRuns(state, run, {codes.data(), out[0].data()});
}

// Rec. 709 rows to Rec. 2020.
// cppcheck-suppress constParameterCallback
void matrix(benchmark::State& state, const std::string& way)
{
    const std::vector<RGBColor>& in = inputs();
    std::vector<RGBColor> out(colours);
    const Planes planes = planesOf(in.data(), colours);
    Planes result = planesOf(in.data(), colours);
    std::function<void()> run;
    if (way == "RGBColor")
        run = [&] {
            rgbcolor::convert(in.data(), colours, out.data(), rgbcolor::Primaries::rec709,
                              rgbcolor::Primaries::rec2020);
        };
    const std::vector<Plain> plainIn = plainOf(in);
    std::vector<Plain> plainOut(colours);
    if (way == "float")
        run = [&] { floatMatrix(rec709ToRec2020, plainIn.data(), colours, plainOut.data()); };
    else if (way == "memcpy")
        run = [&] { std::memcpy(plainOut.data(), plainIn.data(), colours * sizeof(Plain)); };
#if RGBCOLOR_BENCH_ZIMG
    if (way == "zimg") {
        auto zimg = std::make_shared<Zimg>(1024u, static_cast<unsigned>(colours / 1024), ZIMG_PRIMARIES_709,
                                           ZIMG_PRIMARIES_2020, ZIMG_TRANSFER_LINEAR, false, false, 100.0);
        run = [&, zimg] {
            const float* const src[3] = {planes.r.data(), planes.g.data(), planes.b.data()};
            void* const dst[3] = {result.r.data(), result.g.data(), result.b.data()};
            zimg->run(src, dst);
        };
    }
#endif
    timeRuns(state, run, {out.data(), plainOut.data(), result.r.data()});
}

const rgbcolor::Primaries spaces[] = {rgbcolor::Primaries::rec709, rgbcolor::Primaries::displayP3,
                                      rgbcolor::Primaries::rec2020, rgbcolor::Primaries::acesCG,
                                      rgbcolor::Primaries::xyz};
const char* const spaceNames[] = {"rec709", "displayP3", "rec2020", "acesCG", "xyz"};

// A conversion's coefficients, as the library holds them rounded to double.
struct Coefficients {
    double w[3][3];
};

Coefficients coefficientsOf(std::size_t from, std::size_t to)
{
    Coefficients c{};
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            c.w[k][j] = rgbcolor::detail::primaries::matrices[from][to].row[k].weight[j];
    return c;
}

#if RGBCOLOR_AVX2
// The two inexact loops that bound an exact one from below, eight colours
// at a time with AVX2 and FMA, in the row functions' layout: the same loads,
// planes and stores, and no check of any result.
using rgbcolor::detail::loadEight;
using rgbcolor::detail::storeEight;
using rgbcolor::detail::toPlanes;

// Eight interleaved colours as three planes.
RGBCOLOR_INLINE_AVX2 void planesOfEight(const float* src, __m256 (&p)[3])
{
    __m256 v[3];
    loadEight(src, v);
    toPlanes(v, p);
}

// Each sum in double, by FMA, rounded once to float: the exact rows' work
// without their check.
RGBCOLOR_TARGET_AVX2 void doubleMatrix(const Coefficients& c, const float* in, std::size_t n, float* out)
{
    __m256d w[3][3];
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            w[k][j] = _mm256_set1_pd(c.w[k][j]);
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        __m256 p[3];
        planesOfEight(in + 3 * i, p);
        __m128 half[2][3];
        for (std::size_t h = 0; h < 2; ++h) {
            __m256d x[3];
            for (std::size_t j = 0; j < 3; ++j)
                x[j] =
                    _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(p[j]) : _mm256_extractf128_ps(p[j], 1));
            for (std::size_t k = 0; k < 3; ++k)
                half[h][k] = _mm256_cvtpd_ps(_mm256_fmadd_pd(
                    w[k][2], x[2], _mm256_fmadd_pd(w[k][1], x[1], _mm256_mul_pd(w[k][0], x[0]))));
        }
        __m256 f[3];
        for (std::size_t k = 0; k < 3; ++k)
            f[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(half[0][k]), half[1][k], 1);
        storeEight(f, out + 3 * i);
    }
}

// Each sum in float, compensated: each coefficient as a float and the float
// of its remainder, each product split exactly by FMA, each addition by
// TwoSum, the errors summed and added last. Eight lanes to a vector.
RGBCOLOR_TARGET_AVX2 void compensatedMatrix(const Coefficients& c, const float* in, std::size_t n, float* out)
{
    __m256 high[3][3];
    __m256 low[3][3];
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t j = 0; j < 3; ++j) {
            const auto h = static_cast<float>(c.w[k][j]);
            high[k][j] = _mm256_set1_ps(h);
            low[k][j] = _mm256_set1_ps(static_cast<float>(c.w[k][j] - static_cast<double>(h)));
        }
    }
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        __m256 x[3];
        planesOfEight(in + 3 * i, x);
        __m256 f[3];
        for (std::size_t k = 0; k < 3; ++k) {
            __m256 sum = _mm256_mul_ps(high[k][0], x[0]);
            __m256 error = _mm256_fmadd_ps(low[k][0], x[0], _mm256_fmsub_ps(high[k][0], x[0], sum));
            for (std::size_t j = 1; j < 3; ++j) {
                const __m256 product = _mm256_mul_ps(high[k][j], x[j]);
                error = _mm256_add_ps(
                    error, _mm256_fmadd_ps(low[k][j], x[j], _mm256_fmsub_ps(high[k][j], x[j], product)));
                const __m256 t = _mm256_add_ps(sum, product);
                const __m256 b = _mm256_sub_ps(t, sum);
                error = _mm256_add_ps(
                    error, _mm256_add_ps(_mm256_sub_ps(sum, _mm256_sub_ps(t, b)), _mm256_sub_ps(product, b)));
                sum = t;
            }
            f[k] = _mm256_add_ps(sum, error);
        }
        storeEight(f, out + 3 * i);
    }
}
#endif

// Every pair of primaries: `convert` on rows against the float loop with
// the pair's matrix rounded to float, and on AVX2 the inexact loops that
// bound an exact one.
// cppcheck-suppress constParameterCallback
void pairs(benchmark::State& state, std::size_t from, std::size_t to, const std::string& way)
{
    const std::vector<RGBColor>& in = inputs();
    std::vector<RGBColor> out(colours);
    const std::vector<Plain> plainIn = plainOf(in);
    std::vector<Plain> plainOut(colours);
    const Coefficients c = coefficientsOf(from, to);
    float m[3][3];
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            m[k][j] = static_cast<float>(c.w[k][j]);
    std::function<void()> run;
    if (way == "RGBColor")
        run = [&] { rgbcolor::convert(in.data(), colours, out.data(), spaces[from], spaces[to]); };
    else if (way == "float")
        run = [&] { floatMatrix(m, plainIn.data(), colours, plainOut.data()); };
#if RGBCOLOR_AVX2
    else if (way == "double-unchecked")
        run = [&] { doubleMatrix(c, &in[0].r, colours, &out[0].r); };
    else if (way == "float-compensated")
        run = [&] { compensatedMatrix(c, &in[0].r, colours, &out[0].r); };
#endif
    timeRuns(state, run, {out.data(), plainOut.data()});
}

// Linear Rec. 709 rows to HDR10 at 203 cd/m^2.
// cppcheck-suppress constParameterCallback
void hdr10(benchmark::State& state, const std::string& way)
{
    const std::vector<RGBColor>& in = inputs();
    std::vector<std::uint32_t> words(colours);
    const Planes planes = planesOf(in.data(), colours);
    Plane<std::uint16_t> out[3] = {Plane<std::uint16_t>(colours), Plane<std::uint16_t>(colours),
                                   Plane<std::uint16_t>(colours)};
    std::function<void()> run;
    if (way == "RGBColor") {
        run = [&] { rgbcolor::toHDR10(in.data(), colours, words.data()); };
    } else if (way == "memcpy") {
        run = copyInto(words);
    }
#if RGBCOLOR_BENCH_ZIMG
    if (way == "zimg" || way == "zimg-approximate")
        run = zimgCodes(planes, out, ZIMG_PRIMARIES_709, way == "zimg-approximate", 203.0);
#endif
    timeRuns(state, run, {words.data(), out[0].data()});
}

// The colours of inputs() with every `every`-th component of a plane set to
// `value`: the -0s, small negatives, out-of-gamut and huge components that
// gamut conversions and subtractions give, among ordinary data.
struct Mix {
    const char* name;
    std::size_t every;
    float value;
};

const Mix mixes[] = {{"clean", 0, 0.0f},
                     {"negative-zero-in-8", 8, -0.0f},
                     {"small-negative-in-16", 16, -1e-4f},
                     {"out-of-gamut-in-8", 8, -0.2f},
                     {"huge-in-64", 64, 3e38f}};

std::vector<RGBColor> mixed(const Mix& mix)
{
    std::vector<RGBColor> v = inputs();
    if (mix.every != 0)
        for (std::size_t i = 0; i < v.size(); i += mix.every)
            (i % 3 == 0 ? v[i].r : i % 3 == 1 ? v[i].g : v[i].b) = mix.value;
    return v;
}

// Each row function on the colours of one mix, whose times against the
// clean mix's show any cliff.
// cppcheck-suppress constParameterCallback
void rows(benchmark::State& state, const std::string& function, const Mix& mix)
{
    const std::vector<RGBColor> in = mixed(mix);
    std::vector<RGBColor> out(colours);
    std::vector<std::uint16_t> codes(3 * colours);
    std::vector<std::uint32_t> words(colours);
    std::vector<std::uint8_t> bytes(3 * colours);
    // HDR10 words of the mix, for fromHDR10.
    rgbcolor::toHDR10(in.data(), colours, words.data(), rgbcolor::Primaries::rec2020);
    const std::vector<std::uint32_t> words10 = words;
    std::function<void()> run;
    if (function == "convert-709-2020")
        run = [&] {
            rgbcolor::convert(in.data(), colours, out.data(), rgbcolor::Primaries::rec709,
                              rgbcolor::Primaries::rec2020);
        };
    else if (function == "convert-2020-709")
        run = [&] {
            rgbcolor::convert(in.data(), colours, out.data(), rgbcolor::Primaries::rec2020,
                              rgbcolor::Primaries::rec709);
        };
    else if (function == "toHDR10")
        run = [&] { rgbcolor::toHDR10(in.data(), colours, words.data()); };
    else if (function == "toHDR10-from-P3")
        run = [&] { rgbcolor::toHDR10(in.data(), colours, words.data(), rgbcolor::Primaries::displayP3); };
    else if (function == "toCodes")
        run = [&] { rgbcolor::toCodes(in.data(), colours, codes.data(), pq10); };
    else if (function == "toSRGB8")
        run = [&] { rgbcolor::toSRGB8(in.data(), colours, bytes.data()); };
    else if (function == "fromHDR10")
        run = [&] { rgbcolor::fromHDR10(words10.data(), colours, out.data()); };
    timeRuns(state, run, {out.data(), codes.data(), words.data(), bytes.data()});
}

// A curve's row and one-value function on floats.
struct CurveWays {
    const char* name;
    void (*row)(const float*, std::size_t, float*) noexcept;
    float (*one)(float) noexcept;
};

const CurveWays curveWays[] = {
    {"encodeSRGB", rgbcolor::encodeSRGB, rgbcolor::encodeSRGB},
    {"decodeSRGB", rgbcolor::decodeSRGB, rgbcolor::decodeSRGB},
    {"encodeBT1886", rgbcolor::encodeBT1886, rgbcolor::encodeBT1886},
    {"decodeBT1886", rgbcolor::decodeBT1886, rgbcolor::decodeBT1886},
    {"encodeA98", rgbcolor::encodeA98, rgbcolor::encodeA98},
    {"decodeA98", rgbcolor::decodeA98, rgbcolor::decodeA98},
    {"encodeProPhoto", rgbcolor::encodeProPhoto, rgbcolor::encodeProPhoto},
    {"decodeProPhoto", rgbcolor::decodeProPhoto, rgbcolor::decodeProPhoto},
    {"encodePQ", rgbcolor::encodePQ, rgbcolor::encodePQ},
    {"decodePQ", rgbcolor::decodePQ, rgbcolor::decodePQ},
    {"encodeHLG", rgbcolor::encodeHLG, rgbcolor::encodeHLG},
    {"decodeHLG", rgbcolor::decodeHLG, rgbcolor::decodeHLG},
};

// A curve on 3 2^20 floats in [0, 1], an image's components: its row, or
// its one-value function in a loop.
void curve(benchmark::State& state, const CurveWays& c, bool row)
{
    const std::size_t n = 3u << 20;
    std::vector<float> in(n);
    std::vector<float> out(n);
    std::mt19937 random(39);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::generate(in.begin(), in.end(), [&] { return unit(random); });
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        if (row) {
            c.row(in.data(), n, out.data());
        } else {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = c.one(in[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["s/float"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void registerAll()
{
    for (const CurveWays& c : curveWays)
        for (const bool row : {true, false})
            benchmark::RegisterBenchmark((std::string("Curves/") + c.name + (row ? "/row" : "/one")).c_str(),
                                         curve, c, row)
                ->Unit(benchmark::kMillisecond);
    for (const char* function : {"convert-709-2020", "convert-2020-709", "toHDR10", "toHDR10-from-P3",
                                 "toCodes", "toSRGB8", "fromHDR10"})
        for (const Mix& mix : mixes)
            benchmark::RegisterBenchmark((std::string("Rows/") + function + "/" + mix.name).c_str(), rows,
                                         std::string(function), mix)
                ->Unit(benchmark::kMillisecond);

    std::vector<std::string> codeWays = {"RGBColor", "powf", "memcpy"};
    std::vector<std::string> matrixWays = {"RGBColor", "float", "memcpy"};
    std::vector<std::string> hdr10Ways = {"RGBColor", "memcpy"};
#if RGBCOLOR_BENCH_ZIMG
    for (auto* ways : {&codeWays, &hdr10Ways}) {
        ways->push_back("zimg");
        ways->push_back("zimg-approximate");
    }
    matrixWays.push_back("zimg");
#endif
#if RGBCOLOR_BENCH_OCIO
    codeWays.push_back("OpenColorIO");
#endif
    for (const std::string& w : codeWays)
        benchmark::RegisterBenchmark(("PQCodes/" + w).c_str(), pqCodes, w)->Unit(benchmark::kMillisecond);
    for (const std::string& w : matrixWays)
        benchmark::RegisterBenchmark(("Rec709ToRec2020/" + w).c_str(), matrix, w)
            ->Unit(benchmark::kMillisecond);
    std::vector<std::string> pairWays = {"RGBColor", "float"};
#if RGBCOLOR_AVX2
    if (rgbcolor::detail::hasAVX2()) {
        pairWays.push_back("double-unchecked");
        pairWays.push_back("float-compensated");
    }
#endif
    for (std::size_t from = 0; from < 5; ++from)
        for (std::size_t to = 0; to < 5; ++to)
            for (const std::string& w : pairWays)
                if (from != to)
                    benchmark::RegisterBenchmark(
                        (std::string("Pairs/") + spaceNames[from] + "-" + spaceNames[to] + "/" + w).c_str(),
                        pairs, from, to, w)
                        ->Unit(benchmark::kMillisecond);
    for (const std::string& w : hdr10Ways)
        benchmark::RegisterBenchmark(("HDR10/" + w).c_str(), hdr10, w)->Unit(benchmark::kMillisecond);
}

// How many of the floats in [0, 1] each way maps to a wrong 10-bit PQ code,
// and how many matrix components on the benchmark's colours differ from
// the nearest float.
int countWrong()
{
    const std::uint32_t one = 0x3F800000u;
    const std::size_t chunk = 1u << 20;
    std::uint64_t powfWrong = 0;
    std::uint64_t zimgWrong[2] = {0, 0};
    std::uint64_t ocioWrong = 0;
#if RGBCOLOR_BENCH_OCIO
    const OpenColorIO ocio;
    std::vector<float> hundred(3 * chunk);
    std::vector<std::uint16_t> ocioCodes(3 * chunk);
#endif
    Plane<float> x(chunk);
    std::vector<RGBColor> row(chunk);
    std::vector<std::uint16_t> truth(3 * chunk);
    Plane<std::uint16_t> plane(chunk);
#if RGBCOLOR_BENCH_ZIMG
    const Zimg exact(1024u, chunk / 1024, ZIMG_PRIMARIES_2020, ZIMG_PRIMARIES_2020, ZIMG_TRANSFER_ST2084,
                     true, false, 10000.0);
    const Zimg approximate(1024u, chunk / 1024, ZIMG_PRIMARIES_2020, ZIMG_PRIMARIES_2020,
                           ZIMG_TRANSFER_ST2084, true, true, 10000.0);
#endif
    for (std::uint64_t from = 0; from <= one; from += chunk) {
        for (std::size_t i = 0; i < chunk; ++i) {
            const auto u = static_cast<std::uint32_t>(std::min<std::uint64_t>(from + i, one));
            std::memcpy(&x[i], &u, sizeof u);
            row[i] = RGBColor(x[i]);
        }
        rgbcolor::toCodes(row.data(), chunk, truth.data(), pq10);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, one + 1 - from));
        for (std::size_t i = 0; i < n; ++i)
            powfWrong += powfPQ(x[i]) != truth[3 * i] ? 1 : 0;
#if RGBCOLOR_BENCH_OCIO
        for (std::size_t i = 0; i < chunk; ++i)
            hundred[3 * i] = hundred[3 * i + 1] = hundred[3 * i + 2] = 100.0f * x[i];
        ocio.run(hundred.data(), chunk, ocioCodes.data());
        for (std::size_t i = 0; i < n; ++i)
            ocioWrong += ocioCodes[3 * i] != truth[3 * i] ? 1 : 0;
#endif
#if RGBCOLOR_BENCH_ZIMG
        const Zimg* graphs[2] = {&exact, &approximate};
        for (int g = 0; g < 2; ++g) {
            const float* const src[3] = {x.data(), x.data(), x.data()};
            void* const dst[3] = {plane.data(), plane.data(), plane.data()};
            graphs[g]->run(src, dst);
            for (std::size_t i = 0; i < n; ++i)
                zimgWrong[g] += plane[i] != truth[3 * i] ? 1 : 0;
        }
#endif
    }
    std::printf("\nWrong 10-bit PQ codes over the %u floats in [0, 1]\n\n", one + 1);
    std::printf("| way | wrong codes |\n|---|---:|\n| RGBColor | 0 (proved) |\n| powf | %llu |\n",
                static_cast<unsigned long long>(powfWrong));
#if RGBCOLOR_BENCH_OCIO
    std::printf("| OpenColorIO, input times 100 | %llu |\n", static_cast<unsigned long long>(ocioWrong));
#else
    static_cast<void>(ocioWrong);
#endif
#if RGBCOLOR_BENCH_ZIMG
    std::printf("| zimg | %llu |\n| zimg, approximate | %llu |\n",
                static_cast<unsigned long long>(zimgWrong[0]), static_cast<unsigned long long>(zimgWrong[1]));
#endif

    const std::vector<RGBColor>& in = inputs();
    std::vector<RGBColor> exactOut(colours);
    std::vector<Plain> floatOut(colours);
    rgbcolor::convert(in.data(), colours, exactOut.data(), rgbcolor::Primaries::rec709,
                      rgbcolor::Primaries::rec2020);
    const std::vector<Plain> plainIn = plainOf(in);
    floatMatrix(rec709ToRec2020, plainIn.data(), colours, floatOut.data());
    const auto differing = [&](const float* r, const float* g, const float* b) {
        std::uint64_t d = 0;
        for (std::size_t i = 0; i < colours; ++i)
            d += (r[i] != exactOut[i].r ? 1 : 0) + (g[i] != exactOut[i].g ? 1 : 0) +
                 (b[i] != exactOut[i].b ? 1 : 0);
        return d;
    };
    Planes f = planesOf(in.data(), colours);
    for (std::size_t i = 0; i < colours; ++i) {
        f.r[i] = floatOut[i].r;
        f.g[i] = floatOut[i].g;
        f.b[i] = floatOut[i].b;
    }
    std::printf("\nRec. 709 to Rec. 2020 components other than the nearest float, of %zu\n\n", 3 * colours);
    std::printf("| way | components |\n|---|---:|\n| RGBColor | 0 (the exact combination) |\n| float matrix "
                "| %llu |\n",
                static_cast<unsigned long long>(differing(f.r.data(), f.g.data(), f.b.data())));
#if RGBCOLOR_BENCH_ZIMG
    const Zimg zimgMatrix(1024u, static_cast<unsigned>(colours / 1024), ZIMG_PRIMARIES_709,
                          ZIMG_PRIMARIES_2020, ZIMG_TRANSFER_LINEAR, false, false, 100.0);
    const Planes p = planesOf(in.data(), colours);
    Planes z = planesOf(in.data(), colours);
    const float* const src[3] = {p.r.data(), p.g.data(), p.b.data()};
    void* const dst[3] = {z.r.data(), z.g.data(), z.b.data()};
    zimgMatrix.run(src, dst);
    std::printf("| zimg | %llu |\n",
                static_cast<unsigned long long>(differing(z.r.data(), z.g.data(), z.b.data())));
#endif
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--count-wrong") == 0)
        return countWrong();
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
