// SPDX-License-Identifier: MIT
// Each case runs the same loop on RGBColor and on the types a user would pick
// instead: a plain three-float struct and, when they are found, glm's vec3 and
// Imath's Color3f. RGBColor runs every case twice, the second time as
// RGBColorAgain, so that the ratio of the two shows the machine's noise.
#include <rgbcolor/RGBColor.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#if RGBCOLOR_BENCH_GLM
#include <glm/vec3.hpp>
#endif
#if RGBCOLOR_BENCH_IMATH
#include <Imath/ImathColor.h>
#endif

namespace {

struct Plain {
    float r, g, b;
};

Plain operator+(const Plain& a, const Plain& c)
{
    return Plain{a.r + c.r, a.g + c.g, a.b + c.b};
}

// Every type raises its components with the double-precision pow, each result
// rounded to float, as RGBColor::powc does: the case compares the types, not
// two pow functions.
float pow1(float x, float p)
{
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(p)));
}

RGBColor power(const RGBColor& c, float p)
{
    return c.powc(p);
}

Plain power(const Plain& c, float p)
{
    return Plain{pow1(c.r, p), pow1(c.g, p), pow1(c.b, p)};
}

// glm's vec3 and Imath's Color3f name their components x, y and z.
template <class C>
C power(const C& c, float p)
{
    return C{pow1(c.x, p), pow1(c.y, p), pow1(c.z, p)};
}

// Positive, normal, varied components, so that no case meets denormals or a
// special value of pow.
template <class C>
std::vector<C> colours(std::size_t n, float offset)
{
    std::vector<C> v;
    v.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i % 1000) / 1000.0f;
        v.push_back(C{offset + t, offset + 0.5f * t, offset + 0.25f * t});
    }
    return v;
}

std::size_t size(const benchmark::State& state)
{
    return static_cast<std::size_t>(state.range(0));
}

void perColour(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class C>
void Accumulate(benchmark::State& state)
{
    const std::vector<C> x = colours<C>(size(state), 0.1f);
    for (auto _ : state) {
        C acc{0.0f, 0.0f, 0.0f};
        // The loop, not std::accumulate, is what is measured.
        for (const C& c : x)
            acc = acc + c; // cppcheck-suppress useStlAlgorithm
        benchmark::DoNotOptimize(acc);
    }
    perColour(state);
}

template <class C>
void ElementWise(benchmark::State& state)
{
    const std::vector<C> a = colours<C>(size(state), 0.1f);
    const std::vector<C> b = colours<C>(size(state), 0.2f);
    std::vector<C> c = colours<C>(size(state), 0.0f);
    for (auto _ : state) {
        for (std::size_t i = 0; i < c.size(); ++i)
            c[i] = a[i] + b[i];
        benchmark::DoNotOptimize(c.data());
        benchmark::ClobberMemory();
    }
    perColour(state);
}

template <class C>
void Powc(benchmark::State& state)
{
    const std::vector<C> x = colours<C>(size(state), 0.1f);
    std::vector<C> y = colours<C>(size(state), 0.0f);
    // Read through DoNotOptimize, the exponent is unknown at compile time.
    float gamma = 1.0f / 2.2f;
    benchmark::DoNotOptimize(gamma);
    for (auto _ : state) {
        for (std::size_t i = 0; i < x.size(); ++i)
            y[i] = power(x[i], gamma);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    perColour(state);
}

template <class C>
void CopyConstruct(benchmark::State& state)
{
    const std::vector<C> src = colours<C>(size(state), 0.1f);
    std::allocator<C> alloc;
    C* dst = alloc.allocate(src.size());
    for (auto _ : state) {
        std::uninitialized_copy(src.begin(), src.end(), dst);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
        std::destroy_n(dst, src.size());
    }
    alloc.deallocate(dst, src.size());
    perColour(state);
}

template <class C>
void Assign(benchmark::State& state)
{
    const std::vector<C> src = colours<C>(size(state), 0.1f);
    std::vector<C> dst = colours<C>(size(state), 0.0f);
    for (auto _ : state) {
        std::copy(src.begin(), src.end(), dst.begin());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    perColour(state);
}

// 2^10 to 2^20 colours: the per-colour cost should stay flat as the work grows.
void sizes(benchmark::internal::Benchmark* b)
{
    b->RangeMultiplier(4)->Range(1 << 10, 1 << 20);
}

// The same type under a second name, for the A/A control.
using RGBColorAgain = RGBColor;

#define RGBCOLOR_BENCH_CASES(T)                                                                              \
    BENCHMARK_TEMPLATE(Accumulate, T)->Apply(sizes);                                                         \
    BENCHMARK_TEMPLATE(ElementWise, T)->Apply(sizes);                                                        \
    BENCHMARK_TEMPLATE(Powc, T)->Apply(sizes);                                                               \
    BENCHMARK_TEMPLATE(CopyConstruct, T)->Apply(sizes);                                                      \
    BENCHMARK_TEMPLATE(Assign, T)->Apply(sizes)

RGBCOLOR_BENCH_CASES(RGBColor);
RGBCOLOR_BENCH_CASES(RGBColorAgain);
RGBCOLOR_BENCH_CASES(Plain);
#if RGBCOLOR_BENCH_GLM
RGBCOLOR_BENCH_CASES(glm::vec3);
#endif
#if RGBCOLOR_BENCH_IMATH
RGBCOLOR_BENCH_CASES(Imath::C3f);
#endif

} // namespace

BENCHMARK_MAIN();
