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
#include <cstdint>
#include <cstdio>
#include <fstream>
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

void done(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(colours));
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

void Read_from_chars(benchmark::State& state)
{
    const std::string& t = texts();
    std::vector<RGBColor> out(colours);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        const char* p = t.data();
        const char* end = p + t.size();
        for (RGBColor& c : out)
            p = rgbcolor::from_chars(p, end, c).ptr + 1;
        benchmark::DoNotOptimize(out.data());
    }
    done(state);
}

#if defined(__cpp_lib_to_chars)
void Read_std_from_chars(benchmark::State& state)
{
    const std::string& t = texts();
    std::vector<RGBColor> out(colours);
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
    done(state);
}
BENCHMARK(Read_std_from_chars);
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
BENCHMARK(Read_from_chars);
BENCHMARK(Read_istringstream);
BENCHMARK(Read_sscanf);

} // namespace

BENCHMARK_MAIN();
