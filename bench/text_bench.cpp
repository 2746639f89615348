// SPDX-License-Identifier: MIT
// 2^20 colours to text and back, each way a user has. Writing: rgbcolor's
// to_chars, std::to_chars on the three floats with the punctuation around
// them (the bound), fmt::format_to with the colour's formatter, snprintf
// with "%g", and operator<< into a std::ostringstream and into a file.
// Reading: rgbcolor's from_chars, std::from_chars on the three floats where
// the standard library has it, operator>> and sscanf.
#include <rgbcolor/RGBColor.h>
#include <rgbcolor/charconv.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if RGBCOLOR_BENCH_FMT
#include <fmt/format.h>
#include <rgbcolor/fmt.h>
#endif

namespace {

constexpr std::size_t colours = 1u << 20;
constexpr std::size_t hardColours = 1u << 16;

// Components uniform in [0, 1], as a renderer's colours are.
const std::vector<RGBColor>& inputs()
{
    static const std::vector<RGBColor> c = [] {
        std::mt19937 random(20261222);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<RGBColor> v;
        v.reserve(colours);
        for (std::size_t i = 0; i < colours; ++i) {
            const float r = unit(random);
            const float g = unit(random);
            const float b = unit(random);
            v.emplace_back(r, g, b);
        }
        return v;
    }();
    return c;
}

// The colours' texts one after the other, each ended by a line end.
const std::string& texts()
{
    static const std::string t = [] {
        std::string s;
        char buffer[64];
        for (const RGBColor& c : inputs()) {
            char* end = rgbcolor::to_chars(buffer, buffer + sizeof buffer, c).ptr;
            s.append(buffer, end);
            s += '\n';
        }
        return s;
    }();
    return t;
}

// Hard cases for reading: floats' rounding midpoints, exact, or written
// with 9 to 19 significant digits, which puts them within 10^-8 to 10^-18
// of a midpoint; a quarter of them are written with 20 to 112 digits. One
// component a string, of random floats of every binade and sign.
const std::vector<std::string>& hardComponents()
{
    static const std::vector<std::string> h = [] {
        std::mt19937_64 random(20261224);
        std::vector<std::string> v;
        char buffer[160];
        while (v.size() < 3 * hardColours) {
            const auto u = static_cast<std::uint32_t>(random());
            float f = 0.0f;
            std::memcpy(&f, &u, sizeof f);
            if (!std::isfinite(f) || std::fabs(f) == std::numeric_limits<float>::max())
                continue;
            const double midpoint =
                (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2.0f * f - 1.0f))) / 2.0;
            const int digits = random() % 4 == 0 ? 20 + static_cast<int>(random() % 93)
                                                 : 9 + static_cast<int>(random() % 11);
            std::snprintf(buffer, sizeof buffer, "%.*g", digits, midpoint);
            v.emplace_back(buffer);
        }
        return v;
    }();
    return h;
}

// The hard cases three to a colour, each colour a line, as the uniform ones.
const std::string& hardTexts()
{
    static const std::string t = [] {
        std::string s;
        const std::vector<std::string>& h = hardComponents();
        for (std::size_t i = 0; i < h.size(); i += 3)
            s += "(" + h[i] + "," + h[i + 1] + "," + h[i + 2] + ")\n";
        return s;
    }();
    return t;
}

void done(benchmark::State& state, std::size_t count = colours)
{
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void Write_to_chars(benchmark::State& state)
{
    std::vector<char> out(64 * colours);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        char* p = out.data();
        for (const RGBColor& c : inputs()) {
            p = rgbcolor::to_chars(p, p + 64, c).ptr;
            *p++ = '\n';
        }
        benchmark::DoNotOptimize(p);
    }
    done(state);
}

void Write_std_to_chars(benchmark::State& state)
{
    std::vector<char> out(64 * colours);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        char* p = out.data();
        for (const RGBColor& c : inputs()) {
            *p++ = '(';
            p = std::to_chars(p, p + 16, c.r).ptr;
            *p++ = ',';
            p = std::to_chars(p, p + 16, c.g).ptr;
            *p++ = ',';
            p = std::to_chars(p, p + 16, c.b).ptr;
            *p++ = ')';
            *p++ = '\n';
        }
        benchmark::DoNotOptimize(p);
    }
    done(state);
}

#if RGBCOLOR_BENCH_FMT
void Write_fmt_format_to(benchmark::State& state)
{
    std::vector<char> out(64 * colours);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        char* p = out.data();
        for (const RGBColor& c : inputs())
            p = fmt::format_to(p, "{}\n", c);
        benchmark::DoNotOptimize(p);
    }
    done(state);
}
BENCHMARK(Write_fmt_format_to);
#endif

void Write_snprintf(benchmark::State& state)
{
    std::vector<char> out(64 * colours);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        char* p = out.data();
        for (const RGBColor& c : inputs())
            p += std::snprintf(p, 64, "(%g,%g,%g)\n", static_cast<double>(c.r), static_cast<double>(c.g),
                               static_cast<double>(c.b));
        benchmark::DoNotOptimize(p);
    }
    done(state);
}

void Write_ostringstream(benchmark::State& state)
{
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        std::ostringstream os;
        for (const RGBColor& c : inputs())
            os << c;
        benchmark::DoNotOptimize(os.tellp());
    }
    done(state);
}

// operator<< ends each colour with std::endl, and so flushes the file.
void Write_ofstream(benchmark::State& state)
{
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        std::ofstream file("text_bench.out");
        for (const RGBColor& c : inputs())
            file << c;
    }
    std::remove("text_bench.out");
    done(state);
}

// Reading the uniform colours' texts, or the hard cases'.
struct TextSet {
    const std::string& (*text)();
    std::size_t count;
};
const TextSet uniformSet = {texts, colours};
const TextSet hardSet = {hardTexts, hardColours};

void Read_from_chars(benchmark::State& state, const TextSet& set)
{
    const std::string& t = set.text();
    std::vector<RGBColor> out(set.count);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        const char* p = t.data();
        const char* end = p + t.size();
        for (RGBColor& c : out)
            p = rgbcolor::from_chars(p, end, c).ptr + 1;
        benchmark::DoNotOptimize(out.data());
    }
    done(state, set.count);
}
BENCHMARK_CAPTURE(Read_from_chars, uniform, uniformSet);
BENCHMARK_CAPTURE(Read_from_chars, hard, hardSet);

#if defined(__cpp_lib_to_chars)
void Read_std_from_chars(benchmark::State& state, const TextSet& set)
{
    const std::string& t = set.text();
    std::vector<RGBColor> out(set.count);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        const char* p = t.data();
        const char* end = p + t.size();
        for (RGBColor& c : out) {
            p = std::from_chars(p + 1, end, c.r).ptr;
            p = std::from_chars(p + 1, end, c.g).ptr;
            p = std::from_chars(p + 1, end, c.b).ptr + 2;
        }
        benchmark::DoNotOptimize(out.data());
    }
    done(state, set.count);
}
BENCHMARK_CAPTURE(Read_std_from_chars, uniform, uniformSet);
BENCHMARK_CAPTURE(Read_std_from_chars, hard, hardSet);

// Each hard case alone, as "(S,0,0)" through from_chars and as S through
// std::from_chars: the least of many timed runs of each, in ns, then the
// median, 99th percentile and largest of those, and the largest of
// from_chars' times over the slowest of std::from_chars'.
void timeHardCases()
{
    using Clock = std::chrono::steady_clock;
    const auto leastTime = [](auto parse) {
        double best = 1e30;
        for (int run = 0; run < 20; ++run) {
            const auto start = Clock::now();
            for (int i = 0; i < 16; ++i)
                parse();
            best =
                std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count() / 16);
        }
        return best;
    };
    std::vector<double> ours;
    std::vector<double> standard;
    std::string worst;
    for (const std::string& s : hardComponents()) {
        const std::string colour = "(" + s + ",0,0)";
        RGBColor c;
        ours.push_back(leastTime([&] {
            rgbcolor::from_chars(colour.data(), colour.data() + colour.size(), c);
            benchmark::DoNotOptimize(c);
        }));
        float f = 0.0f;
        standard.push_back(leastTime([&] {
            std::from_chars(s.data(), s.data() + s.size(), f);
            benchmark::DoNotOptimize(f);
        }));
        if (ours.back() == *std::max_element(ours.begin(), ours.end()))
            worst = s;
    }
    const auto at = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    };
    std::printf(
        "| %zu hard cases, ns a string | median | 99th percentile | largest |\n|---|---:|---:|---:|\n",
        ours.size());
    std::printf("| from_chars, \"(S,0,0)\" | %.1f | %.1f | %.1f |\n", at(ours, 0.5), at(ours, 0.99),
                at(ours, 1.0));
    std::printf("| std::from_chars, S | %.1f | %.1f | %.1f |\n", at(standard, 0.5), at(standard, 0.99),
                at(standard, 1.0));
    std::printf("\nslowest from_chars over slowest std::from_chars: %.2f, at %s\n",
                at(ours, 1.0) / at(standard, 1.0), worst.c_str());
}
#endif

void Read_istringstream(benchmark::State& state)
{
    std::vector<RGBColor> out(colours);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        std::istringstream in(texts());
        for (RGBColor& c : out)
            in >> c;
        benchmark::DoNotOptimize(out.data());
    }
    done(state);
}

// Each text a string of its own, since sscanf measures the whole string it
// is given.
void Read_sscanf(benchmark::State& state)
{
    std::string t = texts();
    std::replace(t.begin(), t.end(), '\n', '\0');
    std::vector<RGBColor> out(colours);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        const char* p = t.data();
        for (RGBColor& c : out) {
            int n = 0;
            std::sscanf(p, "(%f,%f,%f)%n", &c.r, &c.g, &c.b, &n);
            p += n + 1;
        }
        benchmark::DoNotOptimize(out.data());
    }
    done(state);
}

BENCHMARK(Write_to_chars);
BENCHMARK(Write_std_to_chars);
BENCHMARK(Write_snprintf);
BENCHMARK(Write_ostringstream);
BENCHMARK(Write_ofstream);
BENCHMARK(Read_istringstream);
BENCHMARK(Read_sscanf);

} // namespace

// With --hard-cases, times each hard case alone instead.
int main(int argc, char** argv)
{
#if defined(__cpp_lib_to_chars)
    if (argc == 2 && std::strcmp(argv[1], "--hard-cases") == 0) {
        timeHardCases();
        return 0;
    }
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
