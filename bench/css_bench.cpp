// SPDX-License-Identifier: MIT
// CSS colour text read: parseCSSColor over a mixed corpus of 2^16 strings,
// every form a style sheet has (named colours, hex, legacy and modern rgb(),
// hsl(), hwb(), lab(), lch(), oklab(), oklch(), color()), against the
// library's own from_chars on the same colours as "(r,g,b)" text.
#include <rgbcolor/CSS.h>
#include <rgbcolor/RGBColor.h>
#include <rgbcolor/charconv.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t strings = 1u << 16;

// The corpus, and the same colours' "(r,g,b)" texts, each ended by a line
// end.
struct Corpus {
    std::vector<std::string> css;
    std::string rgb;
};

const Corpus& corpus()
{
    static const Corpus c = [] {
        std::mt19937 random(20261226);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_int_distribution<int> pick(0, 15);
        const char* const names[] = {"red",   "rebeccapurple", "CornflowerBlue", "lightgoldenrodyellow",
                                     "white", "transparent",   "darkslategray",  "teal"};
        const rgbcolor::CSSForm forms[] = {rgbcolor::CSSForm::rgb,   rgbcolor::CSSForm::hsl,
                                           rgbcolor::CSSForm::hwb,   rgbcolor::CSSForm::lab,
                                           rgbcolor::CSSForm::lch,   rgbcolor::CSSForm::oklab,
                                           rgbcolor::CSSForm::oklch, rgbcolor::CSSForm::color};
        Corpus out;
        char buffer[64];
        for (std::size_t i = 0; i < strings; ++i) {
            const float r = unit(random);
            const float g = unit(random);
            const RGBColor colour(r, g, unit(random));
            const int kind = pick(random);
            std::string text;
            if (kind < 2) {
                text = names[i % 8];
            } else if (kind < 4) {
                // #rrggbb, and #rrggbbaa or #rgb by turns.
                rgbcolor::toHex(buffer, buffer + sizeof buffer, colour);
                const std::string full(buffer, 7);
                if (i % 3 == 0)
                    text = full + "80";
                else if (i % 3 == 1)
                    text = {'#', full[1], full[3], full[5]};
                else
                    text = full;
            } else if (kind < 6) {
                // The legacy rgb(), and the modern one with alpha.
                text = rgbcolor::toCSS(rgbcolor::cssColor(colour, rgbcolor::CSSForm::rgb));
                if (kind == 5)
                    text = "rgb(" + std::to_string(i % 256) + " " + std::to_string(i / 256 % 256) +
                           " 40% / 0.5)";
            } else {
                const rgbcolor::CSSForm form = forms[static_cast<std::size_t>(kind - 6) % 8];
                const rgbcolor::CSSColor written =
                    rgbcolor::cssColor(colour, form, rgbcolor::CSSSpace::displayP3);
                if (form == rgbcolor::CSSForm::hsl || form == rgbcolor::CSSForm::hwb) {
                    // Browsers' serialisation of these is rgb(); write the
                    // function as a style sheet does.
                    const char* f = form == rgbcolor::CSSForm::hsl ? "hsl(" : "hwb(";
                    text = std::string(f) + std::to_string(static_cast<int>(written.components[0])) + "deg " +
                           std::to_string(static_cast<int>(written.components[1])) + "% " +
                           std::to_string(static_cast<int>(written.components[2])) + "%)";
                } else {
                    text = rgbcolor::toCSS(written);
                }
            }
            const std::optional<rgbcolor::CSSColor> parsed = rgbcolor::parseCSSColor(text);
            const RGBColor linear = parsed ? rgbcolor::toLinear(*parsed) : colour;
            const std::to_chars_result w = rgbcolor::to_chars(buffer, buffer + sizeof buffer, linear);
            out.rgb.append(buffer, w.ptr);
            out.rgb += '\n';
            out.css.push_back(std::move(text));
        }
        return out;
    }();
    return c;
}

void Parse_parseCSSColor(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        float sum = 0.0f;
        for (const std::string& text : c.css) {
            const std::optional<rgbcolor::CSSColor> parsed = rgbcolor::parseCSSColor(text);
            sum += parsed ? parsed->components[0] : -1.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(strings));
}

void Parse_from_chars(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
        float sum = 0.0f;
        const char* p = c.rgb.data();
        const char* const end = p + c.rgb.size();
        while (p != end) {
            RGBColor colour;
            const std::from_chars_result r = rgbcolor::from_chars(p, end, colour);
            sum += colour.r;
            p = r.ptr + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(strings));
}

} // namespace

BENCHMARK(Parse_parseCSSColor)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse_from_chars)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
