// Each case runs the same loop on RGBColor and on a plain three-float struct,
// so that the ratio of the two shows what the colour type costs.
#include "RGBColor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct Plain {
    float r, g, b;
};

Plain operator+(const Plain& a, const Plain& c)
{
    return Plain{a.r + c.r, a.g + c.g, a.b + c.b};
}

RGBColor power(const RGBColor& c, float p)
{
    return c.powc(p);
}

Plain power(const Plain& c, float p)
{
    const double e = static_cast<double>(p);
    return Plain{static_cast<float>(std::pow(static_cast<double>(c.r), e)),
                 static_cast<float>(std::pow(static_cast<double>(c.g), e)),
                 static_cast<float>(std::pow(static_cast<double>(c.b), e))};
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

BENCHMARK_TEMPLATE(Accumulate, RGBColor)->Apply(sizes);
BENCHMARK_TEMPLATE(Accumulate, Plain)->Apply(sizes);
BENCHMARK_TEMPLATE(ElementWise, RGBColor)->Apply(sizes);
BENCHMARK_TEMPLATE(ElementWise, Plain)->Apply(sizes);
BENCHMARK_TEMPLATE(Powc, RGBColor)->Apply(sizes);
BENCHMARK_TEMPLATE(Powc, Plain)->Apply(sizes);
BENCHMARK_TEMPLATE(CopyConstruct, RGBColor)->Apply(sizes);
BENCHMARK_TEMPLATE(CopyConstruct, Plain)->Apply(sizes);
BENCHMARK_TEMPLATE(Assign, RGBColor)->Apply(sizes);
BENCHMARK_TEMPLATE(Assign, Plain)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
