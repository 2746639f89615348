// SPDX-License-Identifier: MIT
// CSS colour text read: parseCSSColor over corpora of 2^16 strings, a mixed
// one of every form a style sheet has (named colours, hex, legacy and modern
// rgb(), hsl(), hwb(), lab(), lch(), oklab(), oklch(), color()) and one of
// each form alone, math functions among them, against the library's own
// from_chars on the same colours as "(r,g,b)" text.
#include <rgbcolor/CSS.h>
#include <rgbcolor/RGBColor.h>
#include <rgbcolor/charconv.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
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

// The corpora: the mixed one first, then each form alone, by their names.
const char* const corpusNames[] = {"mixed", "named", "hex",   "rgb",   "rgb_modern", "hsl", "hwb",
                                   "lab",   "lch",   "oklab", "oklch", "color",      "math"};
constexpr int corpusCount = sizeof corpusNames / sizeof corpusNames[0];

// The text of the i-th colour of a corpus in form `kind`: 0 and 1 named, 2
// and 3 hex, 4 and 5 rgb(), 6 to 15 the functions by turns, 16 math
// functions.
std::string textOf(int kind, std::size_t i, const RGBColor& colour)
{
    const char* const names[] = {"red",   "rebeccapurple", "CornflowerBlue", "lightgoldenrodyellow",
                                 "white", "transparent",   "darkslategray",  "teal"};
    const rgbcolor::CSSForm forms[] = {
        rgbcolor::CSSForm::rgb, rgbcolor::CSSForm::hsl,   rgbcolor::CSSForm::hwb,   rgbcolor::CSSForm::lab,
        rgbcolor::CSSForm::lch, rgbcolor::CSSForm::oklab, rgbcolor::CSSForm::oklch, rgbcolor::CSSForm::color};
    if (kind < 2)
        return names[i % 8];
    if (kind < 4) {
        // #rrggbb, and #rrggbbaa or #rgb by turns.
        char buffer[16];
        rgbcolor::toHex(buffer, buffer + sizeof buffer, colour);
        std::string full(buffer, 7);
        if (i % 3 == 0)
            return full + "80";
        if (i % 3 == 1)
            return {'#', full[1], full[3], full[5]};
        return full;
    }
    if (kind == 4)
        return rgbcolor::toCSS(rgbcolor::cssColor(colour, rgbcolor::CSSForm::rgb));
    if (kind == 5)
        return "rgb(" + std::to_string(i % 256) + " " + std::to_string(i / 256 % 256) + " 40% / 0.5)";
    if (kind == 16) {
        // Math functions as design tokens write them, on CIELAB's numbers.
        const rgbcolor::CSSColor lab = rgbcolor::cssColor(colour, rgbcolor::CSSForm::lab);
        // Up to two decimals, as a person writes them.
        const auto number = [](float v) {
            const int hundredths = static_cast<int>(v * 100.0f);
            const int cents = std::abs(hundredths % 100);
            std::string t =
                std::to_string(hundredths / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
            return hundredths < 0 && hundredths > -100 ? "-" + t : t;
        };
        return "lab(calc(" + number(lab.components[0]) + " * 0.9 + 5) round(" + number(lab.components[1]) +
               ", 0.5) clamp(none, " + number(lab.components[2]) + ", 80) / min(1, 0.25 * 3))";
    }
    const rgbcolor::CSSForm form = forms[static_cast<std::size_t>(kind - 6) % 8];
    const rgbcolor::CSSColor written = rgbcolor::cssColor(colour, form, rgbcolor::CSSSpace::displayP3);
    if (form == rgbcolor::CSSForm::hsl || form == rgbcolor::CSSForm::hwb) {
        // Browsers' serialisation of these is rgb(); write the function as
        // a style sheet does.
        const char* f = form == rgbcolor::CSSForm::hsl ? "hsl(" : "hwb(";
        return std::string(f) + std::to_string(static_cast<int>(written.components[0])) + "deg " +
               std::to_string(static_cast<int>(written.components[1])) + "% " +
               std::to_string(static_cast<int>(written.components[2])) + "%)";
    }
    return rgbcolor::toCSS(written);
}

// The kind of textOf() that corpus `which` takes for its i-th colour.
int kindOf(int which, std::mt19937& random)
{
    static constexpr int kinds[] = {0, 0, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 16};
    if (which == 0)
        return std::uniform_int_distribution<int>(0, 15)(random);
    return kinds[which];
}

const Corpus& corpus(int chosen)
{
    static const std::vector<Corpus> all = [] {
        std::vector<Corpus> out(corpusCount);
        char buffer[64];
        for (int which = 0; which < corpusCount; ++which) {
            std::mt19937 random(20261226);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            Corpus& c = out[static_cast<std::size_t>(which)];
            for (std::size_t i = 0; i < strings; ++i) {
                const float r = unit(random);
                const float g = unit(random);
                const RGBColor colour(r, g, unit(random));
                std::string text = textOf(kindOf(which, random), i, colour);
                const std::optional<rgbcolor::CSSColor> parsed = rgbcolor::parseCSSColor(text);
                const RGBColor linear = parsed ? rgbcolor::toLinear(*parsed) : colour;
                const std::to_chars_result w = rgbcolor::to_chars(buffer, buffer + sizeof buffer, linear);
                c.rgb.append(buffer, w.ptr);
                c.rgb += '\n';
                c.css.push_back(std::move(text));
            }
        }
        return out;
    }();
    return all[static_cast<std::size_t>(chosen)];
}

void Parse_parseCSSColor(benchmark::State& state, int which)
{
    const Corpus& c = corpus(which);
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

void Parse_from_chars(benchmark::State& state, int which)
{
    const Corpus& c = corpus(which);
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

int main(int argc, char** argv)
{
    for (int which = 0; which < corpusCount; ++which) {
        const std::string form = corpusNames[which];
        benchmark::RegisterBenchmark(("Parse_parseCSSColor/" + form).c_str(), Parse_parseCSSColor, which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Parse_from_chars/" + form).c_str(), Parse_from_chars, which)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
