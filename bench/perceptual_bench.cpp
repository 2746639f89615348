// SPDX-License-Identifier: MIT
// The perceptual rows side by side with what a user has instead: babl's "HSL
// float", "CIE LCH(ab) float", "Oklab float" and "CIE Lab float", Little
// CMS's cmsLab2LCh and cmsLCh2Lab, its float transform to CIELAB and its
// cmsCIE2000DeltaE, and plain float and double loops. 2^20 colours a case:
// random linear sRGB colours for HSL, Oklab and CIELAB (D50), CIELAB colours
// of L in [0, 100] and a, b in [-100, 100] for LCh, their LCh for the way
// back, and each of them with a colour up to 3 apart in each component for
// CIEDE2000. Each case is named <case>/<way>. Beside them, the rows of
// Oklab and CIELAB, and mix() and toGamut(), on every kind of data, clean,
// grey, near grey and special (kinds() below).
//
// Run with --count-wrong, the program counts instead how many results of each
// way are not the float that rgbcolor gives: the nearest to the exact value
// for rgbcolor::HSL and chroma, and for hue, a and b the nearest wherever the real
// value is not within 2^-99 of a midpoint, which the tests check with MPFR.
#include <rgbcolor/Perceptual.h>

// The library's own maps, for the plain loops to use the same coefficients.
#include "../color/detail/PerceptualTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if RGBCOLOR_BENCH_BABL
#include <babl/babl.h>
#endif
#if RGBCOLOR_BENCH_LCMS2
#include <lcms2.h>
#endif

namespace {

using rgbcolor::RGBColor;

constexpr std::size_t count = 1u << 20;

struct Data {
    std::vector<RGBColor> linear;
    std::vector<rgbcolor::Lab> lab;
    std::vector<rgbcolor::LCh> lch;
    // The linear colours' Oklab and CIELAB (D50), for the ways back.
    std::vector<rgbcolor::Oklab> oklabOfLinear;
    std::vector<rgbcolor::Lab> labOfLinear;
    // CIELAB colours a few units from `lab`'s, for the differences.
    std::vector<rgbcolor::Lab> labNear;
};

const Data& data()
{
    static const Data d = [] {
        Data out;
        std::mt19937 random(20261226);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_real_distribution<float> axis(-100.0f, 100.0f);
        std::uniform_real_distribution<float> step(-3.0f, 3.0f);
        for (std::size_t i = 0; i < count; ++i) {
            out.linear.push_back({unit(random), unit(random), unit(random)});
            out.lab.push_back({100.0f * unit(random), axis(random), axis(random)});
            const rgbcolor::Lab& c = out.lab.back();
            out.labNear.push_back({c.L + step(random), c.a + step(random), c.b + step(random)});
        }
        out.lch.resize(count);
        rgbcolor::toLCh(out.lab.data(), count, out.lch.data());
        out.oklabOfLinear.resize(count);
        out.labOfLinear.resize(count);
        rgbcolor::toOklab(out.linear.data(), count, out.oklabOfLinear.data());
        rgbcolor::toLab(out.linear.data(), count, out.labOfLinear.data());
        return out;
    }();
    return d;
}

// Three floats a colour, for the peers' results.
struct Triple {
    float v[3];
};

void append(std::vector<float>& out, const rgbcolor::HSL& c)
{
    out.insert(out.end(), {c.h, c.s, c.l});
}
void append(std::vector<float>& out, const rgbcolor::LCh& c)
{
    out.insert(out.end(), {c.L, c.C, c.h});
}
void append(std::vector<float>& out, const rgbcolor::Lab& c)
{
    out.insert(out.end(), {c.L, c.a, c.b});
}
void append(std::vector<float>& out, const rgbcolor::Oklab& c)
{
    out.insert(out.end(), {c.L, c.a, c.b});
}
void append(std::vector<float>& out, const RGBColor& c)
{
    out.insert(out.end(), {c.r, c.g, c.b});
}
// A difference, as a colour of one component.
void append(std::vector<float>& out, float d)
{
    out.insert(out.end(), {d, 0.0f, 0.0f});
}
void append(std::vector<float>& out, const Triple& c)
{
    out.insert(out.end(), {c.v[0], c.v[1], c.v[2]});
}

// One way of a case: `run` fills its own row, and `results` gives that row
// as three floats a colour, in the order of the result's members.
struct Way {
    std::string name;
    std::function<void()> run;
    std::function<std::vector<float>()> results;
};

template <class T, class F>
Way wayOf(const char* name, F f)
{
    const auto row = std::make_shared<std::vector<T>>(count);
    return {name, [row, f] { f(row->data()); },
            [row] {
                std::vector<float> out;
                out.reserve(3 * count);
                for (const T& c : *row)
                    append(out, c);
                return out;
            }};
}

// The plain float loops a user writes: sqrtf and atan2f, cosf and sinf.
void plainLCh(Triple* out)
{
    const std::vector<rgbcolor::Lab>& in = data().lab;
    for (std::size_t i = 0; i < count; ++i) {
        const float h = std::atan2(in[i].b, in[i].a) * 57.2957795f;
        out[i] = {{in[i].L, std::sqrt(in[i].a * in[i].a + in[i].b * in[i].b), h < 0.0f ? h + 360.0f : h}};
    }
}

void plainLab(Triple* out)
{
    const std::vector<rgbcolor::LCh>& in = data().lch;
    for (std::size_t i = 0; i < count; ++i) {
        const float h = in[i].h * 0.0174532925f;
        out[i] = {{in[i].L, in[i].C * std::cos(h), in[i].C * std::sin(h)}};
    }
}

// The plain loops from linear sRGB: the map to a space's three values, a
// cube root each (CIELAB's f), and the map out, in float with cbrtf or in
// double with cbrt.
template <class Real>
Real cubeRootOf(Real x)
{
    return std::cbrt(x);
}

template <class Real>
void plainSpace(bool lab, Triple* out)
{
    namespace table = rgbcolor::detail::perceptual;
    const table::Inputs& in = lab ? table::labInputs[1][0] : table::oklabInputs[0];
    Real m[3][3];
    Real w[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            m[i][j] = static_cast<Real>(in.map.weight[i][j]);
            w[i][j] = static_cast<Real>(table::oklabOutputs.weight[i][j]);
        }
    const std::vector<RGBColor>& c = data().linear;
    for (std::size_t k = 0; k < count; ++k) {
        const Real x[3] = {c[k].r, c[k].g, c[k].b};
        Real g[3];
        for (int i = 0; i < 3; ++i) {
            const Real t = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
            g[i] = !lab || t > static_cast<Real>(216.0 / 24389.0)
                       ? cubeRootOf(t)
                       : t * static_cast<Real>(24389.0 / 3132.0) + static_cast<Real>(4.0 / 29.0);
        }
        if (lab)
            out[k] = {{static_cast<float>(116 * g[1] - 16), static_cast<float>(500 * (g[0] - g[1])),
                       static_cast<float>(200 * (g[1] - g[2]))}};
        else
            for (int i = 0; i < 3; ++i)
                out[k].v[i] = static_cast<float>(w[i][0] * g[0] + w[i][1] * g[1] + w[i][2] * g[2]);
    }
}

std::vector<std::pair<std::string, std::vector<Way>>> cases()
{
    std::vector<Way> oklab = {
        wayOf<rgbcolor::Oklab>(
            "RGBColor", [](rgbcolor::Oklab* out) { rgbcolor::toOklab(data().linear.data(), count, out); }),
        wayOf<Triple>("float", [](Triple* out) { plainSpace<float>(false, out); }),
        wayOf<Triple>("double", [](Triple* out) { plainSpace<double>(false, out); })};
    std::vector<Way> cielab = {
        wayOf<rgbcolor::Lab>("RGBColor",
                             [](rgbcolor::Lab* out) { rgbcolor::toLab(data().linear.data(), count, out); }),
        wayOf<Triple>("float", [](Triple* out) { plainSpace<float>(true, out); }),
        wayOf<Triple>("double", [](Triple* out) { plainSpace<double>(true, out); })};
    std::vector<Way> fromOklab = {wayOf<RGBColor>(
        "RGBColor", [](RGBColor* out) { rgbcolor::fromOklab(data().oklabOfLinear.data(), count, out); })};
    std::vector<Way> fromCIELAB = {wayOf<RGBColor>(
        "RGBColor", [](RGBColor* out) { rgbcolor::fromLab(data().labOfLinear.data(), count, out); })};
    std::vector<Way> hsl = {wayOf<rgbcolor::HSL>(
        "RGBColor", [](rgbcolor::HSL* out) { rgbcolor::toHSL(data().linear.data(), count, out); })};
    std::vector<Way> lch = {
        wayOf<rgbcolor::LCh>("RGBColor",
                             [](rgbcolor::LCh* out) { rgbcolor::toLCh(data().lab.data(), count, out); }),
        wayOf<Triple>("float", plainLCh)};
    std::vector<Way> lab = {
        wayOf<rgbcolor::Lab>("RGBColor",
                             [](rgbcolor::Lab* out) { rgbcolor::toLab(data().lch.data(), count, out); }),
        wayOf<Triple>("float", plainLab)};
    std::vector<Way> difference = {wayOf<float>("RGBColor", [](float* out) {
        rgbcolor::deltaE2000(data().lab.data(), data().labNear.data(), count, out);
    })};
#if RGBCOLOR_BENCH_BABL
    babl_init();
    // babl's hue is a fraction of a turn, turned to degrees here; its rgbcolor::HSL is
    // of the sRGB-encoded components, as CSS's and rgbcolor's are.
    hsl.push_back(wayOf<Triple>("babl", [](Triple* out) {
        static const Babl* fish = babl_fish(babl_format("RGB float"), babl_format("HSL float"));
        babl_process(fish, data().linear.data(), out, static_cast<long>(count));
        for (std::size_t i = 0; i < count; ++i)
            out[i].v[0] *= 360.0f;
    }));
    lch.push_back(wayOf<Triple>("babl", [](Triple* out) {
        static const Babl* fish = babl_fish(babl_format("CIE Lab float"), babl_format("CIE LCH(ab) float"));
        babl_process(fish, data().lab.data(), out, static_cast<long>(count));
    }));
    lab.push_back(wayOf<Triple>("babl", [](Triple* out) {
        static const Babl* fish = babl_fish(babl_format("CIE LCH(ab) float"), babl_format("CIE Lab float"));
        babl_process(fish, data().lch.data(), out, static_cast<long>(count));
    }));
    oklab.push_back(wayOf<Triple>("babl", [](Triple* out) {
        static const Babl* fish = babl_fish(babl_format("RGB float"), babl_format("Oklab float"));
        babl_process(fish, data().linear.data(), out, static_cast<long>(count));
    }));
    cielab.push_back(wayOf<Triple>("babl", [](Triple* out) {
        static const Babl* fish = babl_fish(babl_format("RGB float"), babl_format("CIE Lab float"));
        babl_process(fish, data().linear.data(), out, static_cast<long>(count));
    }));
    fromOklab.push_back(wayOf<Triple>("babl", [](Triple* out) {
        static const Babl* fish = babl_fish(babl_format("Oklab float"), babl_format("RGB float"));
        babl_process(fish, data().oklabOfLinear.data(), out, static_cast<long>(count));
    }));
    fromCIELAB.push_back(wayOf<Triple>("babl", [](Triple* out) {
        static const Babl* fish = babl_fish(babl_format("CIE Lab float"), babl_format("RGB float"));
        babl_process(fish, data().labOfLinear.data(), out, static_cast<long>(count));
    }));
#endif
#if RGBCOLOR_BENCH_LCMS2
    lch.push_back(wayOf<Triple>("LittleCMS", [](Triple* out) {
        const std::vector<rgbcolor::Lab>& in = data().lab;
        for (std::size_t i = 0; i < count; ++i) {
            const cmsCIELab c{in[i].L, in[i].a, in[i].b};
            cmsCIELCh p;
            cmsLab2LCh(&p, &c);
            out[i] = {{static_cast<float>(p.L), static_cast<float>(p.C), static_cast<float>(p.h)}};
        }
    }));
    lab.push_back(wayOf<Triple>("LittleCMS", [](Triple* out) {
        const std::vector<rgbcolor::LCh>& in = data().lch;
        for (std::size_t i = 0; i < count; ++i) {
            const cmsCIELCh p{in[i].L, in[i].C, in[i].h};
            cmsCIELab c;
            cmsLCh2Lab(&c, &p);
            out[i] = {{static_cast<float>(c.L), static_cast<float>(c.a), static_cast<float>(c.b)}};
        }
    }));
    difference.push_back(wayOf<float>("LittleCMS", [](float* out) {
        const std::vector<rgbcolor::Lab>& a = data().lab;
        const std::vector<rgbcolor::Lab>& b = data().labNear;
        for (std::size_t i = 0; i < count; ++i) {
            const cmsCIELab x{a[i].L, a[i].a, a[i].b};
            const cmsCIELab y{b[i].L, b[i].a, b[i].b};
            out[i] = static_cast<float>(cmsCIE2000DeltaE(&x, &y, 1.0, 1.0, 1.0));
        }
    }));
    // A linear sRGB profile (sRGB's primaries and white, curves of gamma 1)
    // to CIELAB D50 in float.
    cielab.push_back(wayOf<Triple>("LittleCMS", [](Triple* out) {
        static const cmsHTRANSFORM transform = [] {
            const cmsCIExyY white = {0.3127, 0.3290, 1.0};
            const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
            cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
            cmsToneCurve* curves[3] = {linear, linear, linear};
            cmsHPROFILE rgb = cmsCreateRGBProfile(&white, &primaries, curves);
            cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
            const cmsHTRANSFORM t = cmsCreateTransform(rgb, TYPE_RGB_FLT, labProfile, TYPE_Lab_FLT,
                                                       INTENT_RELATIVE_COLORIMETRIC, 0);
            cmsFreeToneCurve(linear);
            cmsCloseProfile(rgb);
            cmsCloseProfile(labProfile);
            return t;
        }();
        cmsDoTransform(transform, data().linear.data(), out, static_cast<cmsUInt32Number>(count));
    }));
#endif
    return {{"HSL", hsl},
            {"LCh", lch},
            {"Lab", lab},
            {"Oklab", oklab},
            {"CIELAB", cielab},
            {"FromOklab", fromOklab},
            {"FromCIELAB", fromCIELAB},
            {"CIEDE2000", difference}};
}

// Every case's ways, made once.
const std::vector<std::pair<std::string, std::vector<Way>>>& allCases()
{
    static const auto all = cases();
    return all;
}

// The way named `way` of the case named `name`.
void runWay(benchmark::State& state, const char* name, const char* way)
{
    for (const auto& c : allCases()) {
        for (const Way& w : c.second) {
            if (c.first != name || w.name != way)
                continue;
            for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
                w.run();
                benchmark::ClobberMemory();
            }
            return;
        }
    }
    state.SkipWithError("no such way");
}

void HSL(benchmark::State& state, const char* way)
{
    runWay(state, "HSL", way);
}

void LCh(benchmark::State& state, const char* way)
{
    runWay(state, "LCh", way);
}

void Lab(benchmark::State& state, const char* way)
{
    runWay(state, "Lab", way);
}

void Oklab(benchmark::State& state, const char* way)
{
    runWay(state, "Oklab", way);
}

void CIELAB(benchmark::State& state, const char* way)
{
    runWay(state, "CIELAB", way);
}

void FromOklab(benchmark::State& state, const char* way)
{
    runWay(state, "FromOklab", way);
}

void FromCIELAB(benchmark::State& state, const char* way)
{
    runWay(state, "FromCIELAB", way);
}

void CIEDE2000(benchmark::State& state, const char* way)
{
    runWay(state, "CIEDE2000", way);
}

BENCHMARK_CAPTURE(HSL, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LCh, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LCh, float, "float")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lab, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lab, float, "float")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oklab, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oklab, float, "float")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oklab, double, "double")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CIELAB, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CIELAB, float, "float")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CIELAB, double, "double")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FromOklab, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FromCIELAB, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CIEDE2000, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
#if RGBCOLOR_BENCH_BABL
BENCHMARK_CAPTURE(HSL, babl, "babl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LCh, babl, "babl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lab, babl, "babl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oklab, babl, "babl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CIELAB, babl, "babl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FromOklab, babl, "babl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FromCIELAB, babl, "babl")->Unit(benchmark::kMillisecond);
#endif
#if RGBCOLOR_BENCH_LCMS2
BENCHMARK_CAPTURE(LCh, LittleCMS, "LittleCMS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lab, LittleCMS, "LittleCMS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CIELAB, LittleCMS, "LittleCMS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CIEDE2000, LittleCMS, "LittleCMS")->Unit(benchmark::kMillisecond);
#endif

// ---------------------------------------------------------------------------
// The rows on every kind of data a photograph or a render holds, 2^16
// colours a kind: clean random colours, exact greys, near greys one float
// off and up to 2^20 floats off, greys through float gains, a photograph's
// mix (30 % greys, 30 % near greys), and rows with every eighth colour 0,
// subnormal, huge (3e38), infinite or NaN in a component; the first is the
// second's baseline, as a colour of a component near 0 is further out of a
// gamut than a random one is. The ways back
// take the clean kind's coordinates, and for the special kinds every eighth
// with such a component. Each is named Kinds/<row>/<kind>/<way>/<index>; mix and
// toGamut run one colour at a time on 2^12 of them.

constexpr std::size_t kindCount = 1u << 16;
constexpr std::size_t oneAtATime = 1u << 12;

struct Kind {
    std::string name;
    std::vector<RGBColor> linear;
    std::vector<rgbcolor::Oklab> oklab;
    std::vector<rgbcolor::Lab> lab;
};

// The float k floats above a positive x.
float movedBy(float x, std::int32_t k)
{
    std::uint32_t u = 0;
    std::memcpy(&u, &x, sizeof u);
    u = static_cast<std::uint32_t>(static_cast<std::int64_t>(u) + k);
    std::memcpy(&x, &u, sizeof x);
    return x;
}

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all = [] {
        const char* const names[] = {"clean", "grey", "near1", "nearFar", "gains", "photo",
                                     "zero8", "sub8", "huge8", "inf8",    "nan8"};
        const float special[] = {0.0f, 0x1p-140f, 3e38f, std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
        std::vector<Kind> out;
        for (std::size_t k = 0; k < sizeof names / sizeof names[0]; ++k) {
            std::mt19937 random(20270104);
            std::uniform_real_distribution<float> unit(0.01f, 1.0f);
            std::uniform_real_distribution<float> gain(0.5f, 2.0f);
            std::uniform_int_distribution<int> scale(0, 20);
            Kind kind{names[k], {}, {}, {}};
            for (std::size_t i = 0; i < kindCount; ++i) {
                const float x = unit(random);
                const float y = unit(random);
                const float z = unit(random);
                const float g = gain(random);
                RGBColor c(x, y, z);
                switch (k) {
                case 1:
                    c = RGBColor(x, x, x);
                    break;
                case 2:
                    c = RGBColor(x, movedBy(x, 1), x);
                    break;
                case 3:
                    c = RGBColor(x, movedBy(x, 1 << scale(random)), movedBy(x, -(1 << scale(random))));
                    break;
                case 4:
                    c = RGBColor(x * g / g, x / g * g, x * g * (1 / g));
                    break;
                case 5:
                    c = i % 10 < 3 ? RGBColor(x, x, x)
                                   : (i % 10 < 6 ? RGBColor(x, movedBy(x, 1), movedBy(x, -1)) : c);
                    break;
                default:
                    if (k >= 6 && i % 8 == 0)
                        c.r = special[k - 6];
                }
                kind.linear.push_back(c);
            }
            kind.oklab.resize(kindCount);
            kind.lab.resize(kindCount);
            const std::vector<RGBColor>& from = k >= 6 ? out.front().linear : kind.linear;
            rgbcolor::toOklab(from.data(), kindCount, kind.oklab.data());
            rgbcolor::toLab(from.data(), kindCount, kind.lab.data());
            for (std::size_t i = 0; k >= 6 && i < kindCount; i += 8) {
                kind.oklab[i].a = special[k - 6];
                kind.lab[i].a = special[k - 6];
            }
            out.push_back(std::move(kind));
        }
        return out;
    }();
    return all;
}

// The rows' outputs, shared by every kind.
struct KindRows {
    std::vector<rgbcolor::Oklab> oklab = std::vector<rgbcolor::Oklab>(kindCount);
    std::vector<rgbcolor::Lab> lab = std::vector<rgbcolor::Lab>(kindCount);
    std::vector<RGBColor> linear = std::vector<RGBColor>(kindCount);
};

KindRows& kindRows()
{
    static KindRows rows;
    return rows;
}

// The kinds' rows, each run as a benchmark of its own.
std::vector<std::function<void()>>& kindRuns()
{
    static std::vector<std::function<void()>> runs;
    return runs;
}

// The kind row whose index is the benchmark's argument, run for its
// iterations.
void runKind(benchmark::State& state)
{
    const std::function<void()>& run = kindRuns()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        run();
        benchmark::ClobberMemory();
    }
}

// The kinds' benchmarks, as the library registered them.
std::vector<benchmark::internal::Benchmark*>& kindBenchmarks()
{
    static std::vector<benchmark::internal::Benchmark*> registered;
    return registered;
}

void registerKinds()
{
    for (const Kind& kind : kinds()) {
        const Kind* k = &kind;
        const auto add = [&kind](const char* row, const char* way, std::function<void()> run) {
            kindRuns().push_back(std::move(run));
            const std::string name = std::string("Kinds/") + row + "/" + kind.name + "/" + way;
            // As BENCHMARK() registers one: the library takes it over, which
            // the analyzer cannot see, and the pointer it gives back is kept.
            // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
            auto* registered = benchmark::internal::RegisterBenchmarkInternal(
                new benchmark::internal::FunctionBenchmark(name.c_str(), runKind));
            kindBenchmarks().push_back(registered->Arg(static_cast<std::int64_t>(kindRuns().size() - 1))
                                           ->Unit(benchmark::kMillisecond));
        };
        add("toOklab", "RGBColor",
            [k] { rgbcolor::toOklab(k->linear.data(), kindCount, kindRows().oklab.data()); });
        add("toLab", "RGBColor",
            [k] { rgbcolor::toLab(k->linear.data(), kindCount, kindRows().lab.data()); });
        add("fromOklab", "RGBColor",
            [k] { rgbcolor::fromOklab(k->oklab.data(), kindCount, kindRows().linear.data()); });
        add("fromLab", "RGBColor",
            [k] { rgbcolor::fromLab(k->lab.data(), kindCount, kindRows().linear.data()); });
        add("mix", "RGBColor", [k] {
            for (std::size_t i = 0; i + 1 < oneAtATime; ++i)
                kindRows().linear[i] = rgbcolor::mix(k->linear[i], k->linear[i + 1], 0.3f);
        });
        add("toGamut", "RGBColor", [k] {
            for (std::size_t i = 0; i < oneAtATime; ++i)
                kindRows().linear[i] = rgbcolor::toGamut(k->linear[i], rgbcolor::Primaries::displayP3,
                                                         rgbcolor::Primaries::rec709);
        });
#if RGBCOLOR_BENCH_BABL
        // babl's fish from one format to another, made once, over a row.
        const auto babl = [&add](const char* row, const char* from, const char* to, const void* in,
                                 void* out) {
            const Babl* fish = babl_fish(babl_format(from), babl_format(to));
            add(row, "babl", [fish, in, out] { babl_process(fish, in, out, static_cast<long>(kindCount)); });
        };
        babl("toOklab", "RGB float", "Oklab float", kind.linear.data(), kindRows().oklab.data());
        babl("toLab", "RGB float", "CIE Lab float", kind.linear.data(), kindRows().lab.data());
        babl("fromOklab", "Oklab float", "RGB float", kind.oklab.data(), kindRows().linear.data());
        babl("fromLab", "CIE Lab float", "RGB float", kind.lab.data(), kindRows().linear.data());
#endif
    }
}

// Each way's results against rgbcolor's, component by component: the share
// of colours with any component another float, and the largest difference.
int countWrong()
{
    std::printf("| case | way | colours not rgbcolor's floats | largest difference |\n|---|---|---:|---:|\n");
    for (const auto& c : allCases()) {
        c.second.front().run();
        const std::vector<float> ours = c.second.front().results();
        for (std::size_t k = 1; k < c.second.size(); ++k) {
            c.second[k].run();
            const std::vector<float> theirs = c.second[k].results();
            std::size_t differ = 0;
            double largest = 0.0;
            for (std::size_t i = 0; i < count; ++i) {
                bool any = false;
                for (std::size_t j = 3 * i; j < 3 * i + 3; ++j) {
                    // A hue of 360 and of 0 are one hue.
                    double d = std::fabs(static_cast<double>(theirs[j]) - ours[j]);
                    const bool polar = c.first == "HSL" || c.first == "LCh";
                    if (polar && j == 3 * i + (c.first == "HSL" ? 0 : 2))
                        d = std::fmin(d, std::fabs(d - 360.0));
                    any = any || d != 0.0;
                    largest = std::fmax(largest, d);
                }
                differ += any ? 1 : 0;
            }
            std::printf("| %s | %s | %.2f %% | %.3g |\n", c.first.c_str(), c.second[k].name.c_str(),
                        100.0 * static_cast<double>(differ) / count, largest);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--count-wrong") == 0)
        return countWrong();
    // The colours and each way's row are made before any timing.
    static_cast<void>(allCases());
    static_cast<void>(data());
    static_cast<void>(kinds());
    static_cast<void>(kindRows());
    registerKinds();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
