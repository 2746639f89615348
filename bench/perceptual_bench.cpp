// SPDX-License-Identifier: MIT
// The perceptual rows side by side with what a user has instead: babl's "HSL
// float" and "CIE LCH(ab) float", Little CMS's cmsLab2LCh and cmsLCh2Lab, and
// a plain float loop. 2^20 colours a case: random linear sRGB colours for
// rgbcolor::HSL, CIELAB colours of L in [0, 100] and a, b in [-100, 100] for rgbcolor::LCh, and
// their rgbcolor::LCh for the way back. Each case is named <case>/<way>.
//
// Run with --count-wrong, the program counts instead how many results of each
// way are not the float that rgbcolor gives: the nearest to the exact value
// for rgbcolor::HSL and chroma, and for hue, a and b the nearest wherever the real
// value is not within 2^-99 of a midpoint, which the tests check with MPFR.
#include <rgbcolor/Perceptual.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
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
};

const Data& data()
{
    static const Data d = [] {
        Data out;
        std::mt19937 random(20261226);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_real_distribution<float> axis(-100.0f, 100.0f);
        for (std::size_t i = 0; i < count; ++i) {
            out.linear.push_back({unit(random), unit(random), unit(random)});
            out.lab.push_back({100.0f * unit(random), axis(random), axis(random)});
        }
        out.lch.resize(count);
        rgbcolor::toLCh(out.lab.data(), count, out.lch.data());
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

std::vector<std::pair<std::string, std::vector<Way>>> cases()
{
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
#endif
    return {{"HSL", hsl}, {"LCh", lch}, {"Lab", lab}};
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

BENCHMARK_CAPTURE(HSL, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LCh, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LCh, float, "float")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lab, RGBColor, "RGBColor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lab, float, "float")->Unit(benchmark::kMillisecond);
#if RGBCOLOR_BENCH_BABL
BENCHMARK_CAPTURE(HSL, babl, "babl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LCh, babl, "babl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lab, babl, "babl")->Unit(benchmark::kMillisecond);
#endif
#if RGBCOLOR_BENCH_LCMS2
BENCHMARK_CAPTURE(LCh, LittleCMS, "LittleCMS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lab, LittleCMS, "LittleCMS")->Unit(benchmark::kMillisecond);
#endif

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
                    if (c.first != "Lab" && j == 3 * i + (c.first == "HSL" ? 0 : 2))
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
