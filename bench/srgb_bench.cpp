// SPDX-License-Identifier: MIT
// Colours to 8-bit sRGB codes and back, 2^20 colours at a time, with
// rgbcolor's row functions and with what a user has instead: babl, Little CMS
// and glm when they are found, a powf loop with the formula, and memcpy of
// the same bytes as the bound. Each case runs on two input sets: components
// uniform in [0, 1], and the same with 5% of them outside it, NaN included.
//
// Run with --count-wrong, the program counts instead how many of the floats
// in [0, 1] each way maps to a wrong code, how often its codes go down as the
// float goes up, what it gives for NaN, and how many of the 256 codes it
// decodes to a float other than the nearest.
#include <rgbcolor/SRGB.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if RGBCOLOR_BENCH_BABL
#include <babl/babl.h>
#endif
#if RGBCOLOR_BENCH_LCMS2
#include <lcms2.h>
#endif
#if RGBCOLOR_BENCH_GLM
#include <glm/gtc/color_space.hpp>
#include <glm/gtc/packing.hpp>
#include <glm/vec3.hpp>
#endif

namespace {

constexpr std::size_t colours = 1u << 20;

// A way to encode a row: count colours in, 3 count bytes out.
using Encoder = std::function<void(const RGBColor*, std::size_t, std::uint8_t*)>;
// A way to decode a row: 3 count bytes in, count colours out.
using Decoder = std::function<void(const std::uint8_t*, std::size_t, RGBColor*)>;

struct Way {
    std::string name;
    Encoder encode;
    Decoder decode;
};

// The formula with powf, as users write it by hand: round by adding 0.5 and
// truncating.
std::uint8_t powfCode(float x)
{
    const float e = x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
    const float clamped = std::min(std::max(e, 0.0f), 1.0f);
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the rounding as written by hand
    return static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
}

float powfDecode(std::uint8_t code)
{
    const float v = static_cast<float>(code) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

#if RGBCOLOR_BENCH_LCMS2
// Little CMS's transforms between linear sRGB (the sRGB primaries and white
// point with linear curves) and sRGB, float to 8-bit and back.
struct LittleCMS {
    LittleCMS()
    {
        cmsCIExyY white = {0.3127, 0.3290, 1.0};
        cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* line = cmsBuildGamma(nullptr, 1.0);
        cmsToneCurve* curves[3] = {line, line, line};
        cmsHPROFILE linear = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        toCodes = cmsCreateTransform(linear, TYPE_RGB_FLT, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                     cmsFLAGS_NOCACHE);
        fromCodes = cmsCreateTransform(srgb, TYPE_RGB_8, linear, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOCACHE);
        cmsCloseProfile(srgb);
        cmsCloseProfile(linear);
        cmsFreeToneCurve(line);
    }
    LittleCMS(const LittleCMS&) = delete;
    LittleCMS& operator=(const LittleCMS&) = delete;
    ~LittleCMS()
    {
        cmsDeleteTransform(toCodes);
        cmsDeleteTransform(fromCodes);
    }
    cmsHTRANSFORM toCodes;
    cmsHTRANSFORM fromCodes;
};
#endif

#if RGBCOLOR_BENCH_BABL
// babl's conversions between linear "RGB float" and the 8-bit format named.
Way bablWay(const char* codes)
{
    babl_init();
    const Babl* toBytes = babl_fish(babl_format("RGB float"), babl_format(codes));
    const Babl* fromBytes = babl_fish(babl_format(codes), babl_format("RGB float"));
    return {"babl",
            [toBytes](const RGBColor* c, std::size_t n, std::uint8_t* b) {
                babl_process(toBytes, c, b, static_cast<long>(n));
            },
            [fromBytes](const std::uint8_t* b, std::size_t n, RGBColor* c) {
                babl_process(fromBytes, b, c, static_cast<long>(n));
            }};
}
#endif

std::vector<Way> ways()
{
    std::vector<Way> w;
    w.push_back({"RGBColor",
                 [](const RGBColor* c, std::size_t n, std::uint8_t* b) { rgbcolor::toSRGB8(c, n, b); },
                 [](const std::uint8_t* b, std::size_t n, RGBColor* c) { rgbcolor::fromSRGB8(b, n, c); }});
#if RGBCOLOR_BENCH_BABL
    w.push_back(bablWay("R'G'B' u8"));
#endif
#if RGBCOLOR_BENCH_LCMS2
    static const LittleCMS cms;
    w.push_back({"LittleCMS",
                 [](const RGBColor* c, std::size_t n, std::uint8_t* b) {
                     cmsDoTransform(cms.toCodes, c, b, static_cast<cmsUInt32Number>(n));
                 },
                 [](const std::uint8_t* b, std::size_t n, RGBColor* c) {
                     cmsDoTransform(cms.fromCodes, b, c, static_cast<cmsUInt32Number>(n));
                 }});
#endif
#if RGBCOLOR_BENCH_GLM
    w.push_back({"glm",
                 [](const RGBColor* c, std::size_t n, std::uint8_t* b) {
                     for (std::size_t i = 0; i < n; ++i) {
                         const glm::vec<3, glm::uint8> u = glm::packUnorm<glm::uint8>(
                             glm::convertLinearToSRGB(glm::vec3(c[i].r, c[i].g, c[i].b)));
                         b[3 * i] = u.x;
                         b[3 * i + 1] = u.y;
                         b[3 * i + 2] = u.z;
                     }
                 },
                 [](const std::uint8_t* b, std::size_t n, RGBColor* c) {
                     for (std::size_t i = 0; i < n; ++i) {
                         const glm::vec3 v = glm::convertSRGBToLinear(glm::unpackUnorm<float>(
                             glm::vec<3, glm::uint8>(b[3 * i], b[3 * i + 1], b[3 * i + 2])));
                         c[i] = RGBColor(v.x, v.y, v.z);
                     }
                 }});
#endif
    w.push_back({"powf",
                 [](const RGBColor* c, std::size_t n, std::uint8_t* b) {
                     for (std::size_t i = 0; i < n; ++i) {
                         b[3 * i] = powfCode(c[i].r);
                         b[3 * i + 1] = powfCode(c[i].g);
                         b[3 * i + 2] = powfCode(c[i].b);
                     }
                 },
                 [](const std::uint8_t* b, std::size_t n, RGBColor* c) {
                     for (std::size_t i = 0; i < n; ++i)
                         c[i] = RGBColor(powfDecode(b[3 * i]), powfDecode(b[3 * i + 1]),
                                         powfDecode(b[3 * i + 2]));
                 }});
    // The bound: as many bytes as each direction writes, copied from its input.
    w.push_back({"memcpy",
                 [](const RGBColor* c, std::size_t n, std::uint8_t* b) {
                     std::memcpy(b, static_cast<const void*>(c), 3 * n);
                 },
                 [](const std::uint8_t* b, std::size_t n, RGBColor* c) {
                     unsigned char* out = reinterpret_cast<unsigned char*>(c);
                     for (std::size_t quarter = 0; quarter < 4; ++quarter)
                         std::memcpy(out + quarter * 3 * n, b, 3 * n);
                 }});
    return w;
}

// The same for RGBA8 pixels, 4 bytes a colour with alpha 255, as textures and
// window surfaces hold them: rgbcolor's RGBA layout, babl's "R'G'B'A u8",
// and memcpy of as many bytes.
std::vector<Way> rgbaWays()
{
    std::vector<Way> w;
    w.push_back({"RGBColor",
                 [](const RGBColor* c, std::size_t n, std::uint8_t* b) {
                     rgbcolor::toSRGB8(c, n, b, rgbcolor::PixelLayout::rgba);
                 },
                 [](const std::uint8_t* b, std::size_t n, RGBColor* c) {
                     rgbcolor::fromSRGB8(b, n, c, rgbcolor::PixelLayout::rgba);
                 }});
#if RGBCOLOR_BENCH_BABL
    w.push_back(bablWay("R'G'B'A u8"));
#endif
    w.push_back({"memcpy",
                 [](const RGBColor* c, std::size_t n, std::uint8_t* b) {
                     std::memcpy(b, static_cast<const void*>(c), 4 * n);
                 },
                 [](const std::uint8_t* b, std::size_t n, RGBColor* c) {
                     unsigned char* out = reinterpret_cast<unsigned char*>(c);
                     for (std::size_t third = 0; third < 3; ++third)
                         std::memcpy(out + third * 4 * n, b, 4 * n);
                 }});
    return w;
}

// Uniform components in [0, 1]; with outliers, one component in twenty is
// instead NaN, an infinity, negative or above 1.
std::vector<RGBColor> inputs(bool outliers)
{
    std::mt19937 random(20261222);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              -0.25f,
                              1.5f,
                              40.0f,
                              -1e-30f,
                              1.0000001f};
    const auto component = [&] {
        if (outliers && random() % 20 == 0)
            return specials[random() % 8];
        return unit(random);
    };
    std::vector<RGBColor> c(colours);
    for (RGBColor& x : c) {
        const float r = component();
        const float g = component();
        const float b = component();
        x = RGBColor(r, g, b);
    }
    return c;
}

// The way of that name, for RGB8 rows or for RGBA8 ones; each pixel's size.
const Way& find(const char* name, bool rgba)
{
    static const std::vector<Way> all[2] = {ways(), rgbaWays()};
    const std::vector<Way>& list = all[rgba ? 1 : 0];
    const auto way = std::find_if(list.begin(), list.end(), [name](const Way& w) { return w.name == name; });
    if (way == list.end())
        std::abort();
    return *way;
}

const std::vector<RGBColor>& inputSet(bool outliers)
{
    static const std::vector<RGBColor> sets[2] = {inputs(false), inputs(true)};
    return sets[outliers ? 1 : 0];
}

void Encode(benchmark::State& state, const char* name, bool outliers, bool rgba = false)
{
    const Way& way = find(name, rgba);
    const std::vector<RGBColor>& in = inputSet(outliers);
    std::vector<std::uint8_t> bytes((rgba ? 4 : 3) * colours);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        way.encode(in.data(), colours, bytes.data());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(colours));
}

void Decode(benchmark::State& state, const char* name, bool outliers, bool rgba = false)
{
    const Way& way = find(name, rgba);
    std::vector<std::uint8_t> bytes((rgba ? 4 : 3) * colours);
    rgbcolor::toSRGB8(inputSet(outliers).data(), colours, bytes.data(),
                      rgba ? rgbcolor::PixelLayout::rgba : rgbcolor::PixelLayout::rgb);
    std::vector<RGBColor> back(colours);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        way.decode(bytes.data(), colours, back.data());
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(colours));
}

// Both directions on both input sets, as Encode/uniform_<way> and so on.
#define RGBCOLOR_SRGB_CASES(way)                                                                             \
    BENCHMARK_CAPTURE(Encode, uniform_##way, #way, false);                                                   \
    BENCHMARK_CAPTURE(Encode, outliers_##way, #way, true);                                                   \
    BENCHMARK_CAPTURE(Decode, uniform_##way, #way, false);                                                   \
    BENCHMARK_CAPTURE(Decode, outliers_##way, #way, true)

RGBCOLOR_SRGB_CASES(RGBColor);
#if RGBCOLOR_BENCH_BABL
RGBCOLOR_SRGB_CASES(babl);
#endif
#if RGBCOLOR_BENCH_LCMS2
RGBCOLOR_SRGB_CASES(LittleCMS);
#endif
#if RGBCOLOR_BENCH_GLM
RGBCOLOR_SRGB_CASES(glm);
#endif
RGBCOLOR_SRGB_CASES(powf);
RGBCOLOR_SRGB_CASES(memcpy);

// RGBA8 pixels, as EncodeRGBA/uniform_<way> and so on.
#define RGBCOLOR_RGBA_CASES(way)                                                                             \
    BENCHMARK_CAPTURE(Encode, RGBA_uniform_##way, #way, false, true);                                        \
    BENCHMARK_CAPTURE(Encode, RGBA_outliers_##way, #way, true, true);                                        \
    BENCHMARK_CAPTURE(Decode, RGBA_uniform_##way, #way, false, true);                                        \
    BENCHMARK_CAPTURE(Decode, RGBA_outliers_##way, #way, true, true)

RGBCOLOR_RGBA_CASES(RGBColor);
#if RGBCOLOR_BENCH_BABL
RGBCOLOR_RGBA_CASES(babl);
#endif
RGBCOLOR_RGBA_CASES(memcpy);

// Every float in [0, 1] through each way, in rows of 2^16 colours spread
// over every core; the proven toSRGB8 is the judge.
void countWrong()
{
    const std::uint32_t end = 0x3F800001u; // 1.0f, inclusive
    std::printf(
        "| way | wrong codes of %u floats in [0, 1] | descents | NaN gives | codes decoded to another "
        "float |\n|---|---:|---:|---:|---:|\n",
        end);
    for (const Way& way : ways()) {
        if (way.name == "memcpy")
            continue;
        std::atomic<std::uint64_t> wrong{0};
        std::atomic<std::uint64_t> descents{0};
        std::atomic<std::uint32_t> next{0};
        const std::uint32_t chunk = 3u << 16;
        std::vector<std::thread> pool;
        const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back([&] {
                std::vector<float> f(chunk + 3);
                std::vector<RGBColor> row(chunk / 3 + 1);
                std::vector<std::uint8_t> bytes(chunk + 3);
                for (std::uint32_t from = next.fetch_add(chunk); from < end; from = next.fetch_add(chunk)) {
                    // One float before the chunk, so that descents across its
                    // start are seen.
                    const std::uint32_t first = from == 0 ? 0 : from - 1;
                    const std::uint32_t to =
                        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{from} + chunk, end));
                    const std::uint32_t n = to - first;
                    for (std::uint32_t i = 0; i < n; ++i) {
                        const std::uint32_t u = first + i;
                        std::memcpy(&f[i], &u, sizeof u);
                    }
                    const std::size_t count = (n + 2) / 3;
                    for (std::size_t i = n; i < 3 * count; ++i)
                        f[i] = 0.0f;
                    for (std::size_t i = 0; i < count; ++i)
                        row[i] = RGBColor(f[3 * i], f[3 * i + 1], f[3 * i + 2]);
                    way.encode(row.data(), count, bytes.data());
                    std::uint64_t w = 0;
                    std::uint64_t d = 0;
                    for (std::uint32_t i = first == from ? 0 : 1; i < n; ++i) {
                        w += bytes[i] != rgbcolor::toSRGB8(f[i]) ? 1 : 0;
                        if (i > 0)
                            d += bytes[i] < bytes[i - 1] ? 1 : 0;
                    }
                    wrong += w;
                    descents += d;
                }
            });
        }
        for (std::thread& t : pool)
            t.join();

        RGBColor nan(std::numeric_limits<float>::quiet_NaN());
        std::uint8_t nanCode[3];
        way.encode(&nan, 1, nanCode);
        unsigned missed = 0;
        for (unsigned k = 0; k < 256; ++k) {
            const std::uint8_t grey[3] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k),
                                          static_cast<std::uint8_t>(k)};
            RGBColor c;
            way.decode(grey, 1, &c);
            missed += c.r != rgbcolor::fromSRGB8(static_cast<std::uint8_t>(k)) ? 1 : 0;
        }
        std::printf("| %s | %llu | %llu | %u | %u |\n", way.name.c_str(),
                    static_cast<unsigned long long>(wrong.load()),
                    static_cast<unsigned long long>(descents.load()), nanCode[0], missed);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--count-wrong") == 0) {
        countWrong();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
