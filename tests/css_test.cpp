// SPDX-License-Identifier: MIT
// CSS colour text: what parses and how it serialises, what does not parse,
// the round trip through the text, the colours it stands for on a screen,
// and library colours written as CSS.
#include <rgbcolor/CSS.h>
#include <rgbcolor/Perceptual.h>
#include <rgbcolor/SRGB.h>
#include <rgbcolor/Transfer.h>

#include "color_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using rgbcolor::CSSColor;
using rgbcolor::CSSForm;
using rgbcolor::CSSSpace;
using rgbcolor::parseCSSColor;
using rgbcolor::Primaries;
using rgbcolor::RGBColor;

namespace {

// Parses a copy of `text` in a buffer of exactly its size, so that the
// sanitizers see any read past its end.
std::optional<CSSColor> parse(std::string_view css)
{
    // The copy has no terminating NUL, so a parser that searched for one would run past the
    // allocation. A NUL inside the text is kept, because the view carries its length.
    const std::vector<char> copy(css.begin(), css.end());
    // The buffer is gone once this returns, so the colour must not refer to it:
    // EveryNamedColourHasItsCodes reads the keyword of a result after that.
    return parseCSSColor(std::string_view(copy.data(), copy.size()));
}

// A valid text, its specified serialisation, and its computed one where it
// differs.
struct Valid {
    const char* css;
    const char* specified;
    // nullptr means that the computed text is expected to equal the specified one.
    const char* computed;
};

// The specified form keeps a keyword in lower case, while the computed form gives its codes.
// currentcolor and the system colours have no computed text of their own here, since their codes
// depend on where they are used. Space and comments around a keyword are dropped.
const Valid keywordCases[] = {
    {"red", "red", "rgb(255, 0, 0)"},
    {"RebeccaPurple", "rebeccapurple", "rgb(102, 51, 153)"},
    {" lightgoldenrodyellow\n", "lightgoldenrodyellow", "rgb(250, 250, 210)"},
    {"grey", "grey", "rgb(128, 128, 128)"},
    {"DarkSlateGray", "darkslategray", "rgb(47, 79, 79)"},
    {"/* a comment */navy/**/", "navy", "rgb(0, 0, 128)"},
    {"aliceblue", "aliceblue", "rgb(240, 248, 255)"},
    {"yellowgreen", "yellowgreen", "rgb(154, 205, 50)"},
    {"transparent", "transparent", "rgba(0, 0, 0, 0)"},
    {"currentColor", "currentcolor", nullptr},
    {"CanvasText", "canvastext", nullptr},
    {"ThreeDDarkShadow", "threeddarkshadow", nullptr},
};

// Hex is written as rgb() or rgba(). Alpha takes two decimals if they give its byte back, else
// three: 0x78 is 120, and 0.47 * 255 = 119.85 rounds to 120, so 0.47 will do; 0x88 is 136, but
// 0.53 * 255 = 135.15 rounds to 135, so 0.533 is needed.
const Valid hexCases[] = {
    {"#f00", "rgb(255, 0, 0)", nullptr},
    {"#FFFFFF", "rgb(255, 255, 255)", nullptr},
    {"#0f08", "rgba(0, 255, 0, 0.533)", nullptr},
    {"#abcd", "rgba(170, 187, 204, 0.867)", nullptr},
    {"#12345678", "rgba(18, 52, 86, 0.47)", nullptr},
    {"#00000000", "rgba(0, 0, 0, 0)", nullptr},
    {"\t#C0FFEE ", "rgb(192, 255, 238)", nullptr},
};

const Valid rgbCases[] = {
    {"rgb(20% 0 0)", "rgb(51, 0, 0)", nullptr},
    {"rgb(255, 0, 0)", "rgb(255, 0, 0)", nullptr},
    {"rgba(255,0,0,0.5)", "rgba(255, 0, 0, 0.5)", nullptr},
    {"RGB(10%, 20%, 30%, 0.25)", "rgba(26, 51, 77, 0.25)", nullptr},
    {"rgb(1.5 2.49 -3)", "rgb(2, 2, 0)", nullptr},
    {"rgb(300 0 0 / 50%)", "rgba(255, 0, 0, 0.5)", nullptr},
    {"rgb(none 255 0)", "rgb(0, 255, 0)", nullptr},
    {"rgb(0 0 0 / none)", "rgba(0, 0, 0, 0)", nullptr},
    {"rgb(0 0 0 / 0.1234)", "rgba(0, 0, 0, 0.12)", nullptr},
    {"rgb(275, 0, 0, .901)", "rgba(255, 0, 0, 0.9)", nullptr},
    {"rgb(0 0 0 / 2)", "rgb(0, 0, 0)", nullptr},
    {"rgba(0 0 0)", "rgb(0, 0, 0)", nullptr},
    {"rgb(1e2 +5 .5e1)", "rgb(100, 5, 5)", nullptr},
    {"rgb(10% 128 50%)", "rgb(26, 128, 128)", nullptr},
    {"rgb( 1 , 2 , 3 )", "rgb(1, 2, 3)", nullptr},
    {"rgb(1/**/2/**/3)", "rgb(1, 2, 3)", nullptr},
    {"rgb(calc(100 + 50) calc(50% * 2) min(10, 20))", "rgb(150, 255, 10)", nullptr},
    {"rgb(calc(2 * 25%) max(1, 2, 3) clamp(0, 300, 255))", "rgb(128, 3, 255)", nullptr},
    {"rgb(calc((1 + 2) * 3) calc(10 - -5) calc(7 / 2))", "rgb(9, 15, 4)", nullptr},
    {"rgb(calc(infinity) calc(-infinity) calc(NaN))", "rgb(255, 0, 0)", nullptr},
    {"rgb(calc(1 / 0) calc(pi * 10) calc(e * 10))", "rgb(255, 31, 27)", nullptr},
    {"rgb(calc(10), calc(20/2*10), 30)", "rgb(10, 100, 30)", nullptr},
    {"rgb(-2, 3, 4)", "rgb(0, 3, 4)", nullptr},
    {"rgb(100%, 200%, 300%)", "rgb(255, 255, 255)", nullptr},
    {"rgb(20, 10, 0, -10)", "rgba(20, 10, 0, 0)", nullptr},
    {"rgb(none none none / none)", "rgba(0, 0, 0, 0)", nullptr},
    {"rgba(0, 0, 0, calc(-infinity))", "rgba(0, 0, 0, 0)", nullptr},
    // A literal's 8 bits from its own value, not from its float, which may
    // be the half above; a math function's from its float, as Chromium
    // does.
    {"rgb(127.499999 0 0)", "rgb(127, 0, 0)", nullptr},
    {"rgb(49.99999% 0 0)", "rgb(127, 0, 0)", nullptr},
    {"rgb(127.5 0 0)", "rgb(128, 0, 0)", nullptr},
    {"rgb(calc(127.5 - 0.000001) 0 0)", "rgb(128, 0, 0)", nullptr},
    // Alpha's 8 bits as Chromium makes them, from the float times 255.
    {"rgba(0, 0, 0, 0.02549)", "rgba(0, 0, 0, 0.024)", nullptr},
    {"rgba(0, 0, 0, 0.4999999)", "rgba(0, 0, 0, 0.498)", nullptr},
    {"rgba(0, 0, 0, 0.9)", "rgba(0, 0, 0, 0.9)", nullptr},
    {"rgba(0, 0, 0, 0.002)", "rgba(0, 0, 0, 0.004)", nullptr},
    {"rgba(0, 0, 0, 0.999)", "rgb(0, 0, 0)", nullptr},
    // White space about an operator as the tokens have it, comments aside.
    {"rgb(calc(1 +/**/ 2) 0 0)", "rgb(3, 0, 0)", nullptr},
    {"rgb(calc(1 /**/+ 2) 0 0)", "rgb(3, 0, 0)", nullptr},
    // The end of the text closes the functions still open.
    {"rgb(0 0 0", "rgb(0, 0, 0)", nullptr},
    {"rgb(1 2 3 / 0.5", "rgba(1, 2, 3, 0.5)", nullptr},
    {"rgb(10, 20, 30", "rgb(10, 20, 30)", nullptr},
    {"rgb(0 0 calc(1 + 2", "rgb(0, 0, 3)", nullptr},
    {"rgb(0 0 0 / 0.5 /* c */", "rgba(0, 0, 0, 0.5)", nullptr},
};

const Valid hslCases[] = {
    {"hsl(120deg 50% 50% / .5)", "rgba(64, 191, 64, 0.5)", nullptr},
    {"hsl(120, 100%, 25%)", "rgb(0, 128, 0)", nullptr},
    {"hsla(0.5turn 100% 50%)", "rgb(0, 255, 255)", nullptr},
    {"hsl(200grad 100% 50%)", "rgb(0, 255, 255)", nullptr},
    {"hsl(3.14159265rad 100% 50%)", "rgb(0, 255, 255)", nullptr},
    {"hsl(-120 100% 50%)", "rgb(0, 0, 255)", nullptr},
    {"hsl(none 100% 50%)", "rgb(255, 0, 0)", nullptr},
    {"hsl(120 50 50)", "rgb(64, 191, 64)", nullptr},
    {"hsl(0, 0%, 50%, 50%)", "rgba(128, 128, 128, 0.5)", nullptr},
    {"HSLA(0 0% 100% / 0)", "rgba(255, 255, 255, 0)", nullptr},
    {"hsl(120 30% 50%)", "rgb(89, 166, 89)", nullptr},
    {"hsl(120 none 50%)", "rgb(128, 128, 128)", nullptr},
    {"hsl(calc(120deg + 0.5turn) 100% 50%)", "rgb(255, 0, 255)", nullptr},
    // Channels exactly halfway round up: green 8.5, and grey 25.5.
    {"hsl(2 100% 50%)", "rgb(255, 9, 0)", nullptr},
    {"hsl(0 0% 10%)", "rgb(26, 26, 26)", nullptr},
    {"hsl(720.1 50% 50%)", "rgb(191, 64, 64)", nullptr},
    {"hsl(120 50% 50%", "rgb(64, 191, 64)", nullptr},
};

const Valid hwbCases[] = {
    {"hwb(0 0% 0%)", "rgb(255, 0, 0)", nullptr},
    {"hwb(120 20% 30%)", "rgb(51, 179, 51)", nullptr},
    {"hwb(0 60% 60%)", "rgb(128, 128, 128)", nullptr},
    {"hwb(90deg none 0% / 0.2)", "rgba(128, 255, 0, 0.2)", nullptr},
    {"hwb(120 30% 50%)", "rgb(77, 128, 77)", nullptr},
    // Red 93.5 rounds up; whiteness and blackness at least 0, and
    // normalised by their sum, not clamped to 100% first.
    {"hwb(100 10% 10%)", "rgb(94, 230, 26)", nullptr},
    {"hwb(0 50% 200%)", "rgb(51, 51, 51)", nullptr},
    {"hwb(30 -10% 20%)", "rgb(204, 102, 0)", nullptr},
    {"hwb(30 10% -20%)", "rgb(255, 140, 26)", nullptr},
    {"hwb(30 120% -50%)", "rgb(255, 255, 255)", nullptr},
};

const Valid labCases[] = {
    {"lab(29.2345% 39.3825 20.0664)", "lab(29.2345 39.3825 20.0664)", nullptr},
    {"lab(50 20% -30% / 0.5)", "lab(50 25 -37.5 / 0.5)", nullptr},
    {"lab(120 0 0)", "lab(100 0 0)", nullptr},
    {"lab(-5 0 0)", "lab(0 0 0)", nullptr},
    {"lab(none none none / none)", "lab(none none none / none)", nullptr},
    {"LAB(50 0 0 / 100%)", "lab(50 0 0)", nullptr},
    // A math function's value is kept as calc() in the specified value,
    // unclamped, and resolved in the computed one.
    {"lab(calc(50 * 3) calc(0.5 - 1) calc(1.5) / calc(-0.5 + 1))",
     "lab(calc(150) calc(-0.5) calc(1.5) / calc(0.5))", "lab(100 -0.5 1.5 / 0.5)"},
    {"lch(10 20 1.28rad)", "lch(10 20 73.3386)", nullptr},
    {"lch(50 -10 400)", "lch(50 0 40)", nullptr},
    {"lch(50 100% -90deg)", "lch(50 150 270)", nullptr},
    {"lch(50 30 none)", "lch(50 30 none)", nullptr},
    {"lch(50 30 360)", "lch(50 30 0)", nullptr},
    {"lch(10 20 -700)", "lch(10 20 20)", nullptr},
    // Hues reduced to [0, 360) from their double, then rounded: one just
    // below a turn rounds to 360, as Chromium writes it.
    {"lch(50 30 calc(1turn - 0.0000001deg))", "lch(50 30 calc(360deg))", "lch(50 30 360)"},
    {"lch(50 30 -0.0000001)", "lch(50 30 360)", nullptr},
    {"lch(50 30 720.1)", "lch(50 30 0.1)", nullptr},
    {"lch(50 30 123456789)", "lch(50 30 189)", nullptr},
    {"lch(50 30 1e20)", "lch(50 30 280)", nullptr},
    {"lch(50 30 -7rad)", "lch(50 30 318.93)", nullptr},
    // An alpha that six digits write as 1 is "/ 1", as Chromium writes it.
    {"lab(50 0 0 / 0.9999999)", "lab(50 0 0 / 1)", nullptr},
    {"lab(50 0 0 / 0.99999999)", "lab(50 0 0)", nullptr},
};

const Valid oklabCases[] = {
    {"oklab(40.101% 0.1147 0.0453)", "oklab(0.40101 0.1147 0.0453)", nullptr},
    {"oklab(1.5 -100% 50%)", "oklab(1 -0.4 0.2)", nullptr},
    {"oklab(0.5 0 0 / 0.25)", "oklab(0.5 0 0 / 0.25)", nullptr},
    {"oklch(70% 0.15 250)", "oklch(0.7 0.15 250)", nullptr},
    {"oklch(0.5 50% 0.25turn)", "oklch(0.5 0.2 90)", nullptr},
    {"oklch(0.5 0.1 -10)", "oklch(0.5 0.1 350)", nullptr},
    {"oklch(10% 20% 30deg)", "oklch(0.1 0.08 30)", nullptr},
    // Infinities stay where nothing clamps them; an infinite number of
    // degrees is the largest double, which reduces to 128.
    {"oklch(none 0.1 calc(infinity))", "oklch(none 0.1 calc(infinity))", "oklch(none 0.1 128)"},
};

const Valid colorCases[] = {
    {"color(display-p3 1 0.5 0)", "color(display-p3 1 0.5 0)", nullptr},
    {"color(srgb 50% 0 0)", "color(srgb 0.5 0 0)", nullptr},
    {"color(xyz 0.1 0.2 0.3)", "color(xyz-d65 0.1 0.2 0.3)", nullptr},
    {"color(XYZ-D50 1 1 1 / 0.5)", "color(xyz-d50 1 1 1 / 0.5)", nullptr},
    {"color(xyz-d65 1 1 1)", "color(xyz-d65 1 1 1)", nullptr},
    {"color(a98-rgb none 1 2)", "color(a98-rgb none 1 2)", nullptr},
    {"color(prophoto-rgb 0 0 0 / 0)", "color(prophoto-rgb 0 0 0 / 0)", nullptr},
    {"color(rec2020 1.5 -0.5 0)", "color(rec2020 1.5 -0.5 0)", nullptr},
    {"color(srgb-linear 0.123456789 1e-7 1e3)", "color(srgb-linear 0.123457 1.00000e-7 1000)", nullptr},
    {"color(srgb 1234567 -0.00000012345678 999999)", "color(srgb 1.23457e+6 -1.23457e-7 999999)", nullptr},
    {"color( srgb 1 1 1 )", "color(srgb 1 1 1)", nullptr},
    {"color(srgb 10% 20% 30% / 0.5)", "color(srgb 0.1 0.2 0.3 / 0.5)", nullptr},
    {"color(display-p3-linear 1 0 0)", "color(display-p3-linear 1 0 0)", nullptr},
    {"color(Display-P3-Linear 0.5 0.2 1 / 0.3)", "color(display-p3-linear 0.5 0.2 1 / 0.3)", nullptr},
    {"color(srgb 1 0 0", "color(srgb 1 0 0)", nullptr},
};

const Valid mathCases[] = {
    // round() with its strategies, a tie going up; mod() and rem().
    {"lab(50 round(-2.5) round(up, 7, 5))", "lab(50 calc(-2) calc(10))", "lab(50 -2 10)"},
    {"lab(50 round(down, -7, infinity) round(to-zero, -2.6))", "lab(50 calc(-infinity) calc(-2))",
     "lab(50 calc(-infinity) -2)"},
    {"lab(50 mod(-7, 3) rem(-7, 3))", "lab(50 calc(2) calc(-1))", "lab(50 2 -1)"},
    {"lab(50 mod(-7, infinity) rem(-7, infinity))", "lab(50 calc(NaN) calc(-7))", "lab(50 0 -7)"},
    // Trigonometry exact at the right angles; inverse functions give angles.
    {"lab(50 sin(30deg) cos(0.5turn))", "lab(50 calc(0.5) calc(-1))", "lab(50 0.5 -1)"},
    {"lab(50 tan(90deg) sin(pi))", "lab(50 calc(infinity) calc(0))", "lab(50 calc(infinity) 0)"},
    {"lch(50 30 atan2(-1, -1))", "lch(50 30 calc(-135deg))", "lch(50 30 225)"},
    {"lch(50 30 asin(2))", "lch(50 30 calc(NaN * 1deg))", "lch(50 30 0)"},
    {"hsl(calc(asin(1) + 30deg) 100% 50%)", "rgb(0, 255, 0)", nullptr},
    // Powers, logarithms, abs() and sign().
    {"lab(50 pow(2, 10) sqrt(2))", "lab(50 calc(1024) calc(1.41421))", "lab(50 1024 1.41421)"},
    {"lab(50 hypot(3, 4) log(1000, 10))", "lab(50 calc(5) calc(3))", "lab(50 5 3)"},
    {"lab(50 log(0) exp(1))", "lab(50 calc(-infinity) calc(2.71828))", "lab(50 calc(-infinity) 2.71828)"},
    {"lab(50 abs(-5) sign(-5))", "lab(50 calc(5) calc(-1))", "lab(50 5 -1)"},
    {"rgb(calc(sign(-0) * 1) calc(1 / sign(-0)) 0)", "rgb(0, 0, 0)", nullptr},
    // Typed arithmetic, clamp() with none.
    {"lch(50 30 calc(1turn / 4))", "lch(50 30 calc(90deg))", "lch(50 30 90)"},
    {"rgb(clamp(none, 300, 255) calc(10 / 2) round(up, 9.5))", "rgb(255, 5, 10)", nullptr},
    {"lab(50 clamp(none, 5, 1) clamp(0, 50, none))", "lab(50 calc(1) calc(50))", "lab(50 1 50)"},
    // Escapes in names.
    {"r\\67 b(1 2 3 / n\\6fne)", "rgba(1, 2, 3, 0)", nullptr},
    {"\\72 gb(c\\61lc(5) 0 0)", "rgb(5, 0, 0)", nullptr},
    {"re\\64", "red", "rgb(255, 0, 0)"},
    {"#\\66 00", "rgb(255, 0, 0)", nullptr},
    // Beyond the float range, NaN, and the infinities: kept where nothing
    // clamps them, as Chromium keeps them.
    {"lab(50 calc(1e39) calc(-infinity))", "lab(50 calc(3.40282e+38) calc(-infinity))",
     "lab(50 3.40282e+38 calc(-infinity))"},
    {"color(srgb calc(infinity) calc(NaN) 0 / calc(NaN))", "color(srgb calc(infinity) calc(NaN) 0 / 0)",
     "color(srgb calc(infinity) 0 0 / 0)"},
    {"lab(calc(NaN) 0 0 / calc(infinity))", "lab(calc(NaN) 0 0 / calc(infinity))", "lab(0 0 0)"},
    {"lch(50 calc(-5) calc(-10deg) / calc(50%))", "lch(50 calc(-5) calc(-10deg) / calc(50%))",
     "lch(50 0 350 / 0.5)"},
    // Numbers with exponents where Chromium writes them.
    {"oklab(calc(50%) calc(1e-7) calc(123456789))", "oklab(calc(50%) calc(1e-07) calc(1.23457e+08))",
     "oklab(0.5 1.00000e-7 1.23457e+8)"},
    {"lab(50 1e20 -0.0000012345678)", "lab(50 1.00000e+20 -0.00000123457)", nullptr},
    {"-webkit-link", "-webkit-link", nullptr},
};

const Valid lightDarkCases[] = {
    // The specified value keeps both colours' own; the computed one is the
    // light colour's, a keyword kept where only a document resolves it.
    {"light-dark(red, blue)", "light-dark(red, blue)", "rgb(255, 0, 0)"},
    {"LIGHT-DARK( #f00 , rgb(0 0 255 / 50%)", "light-dark(rgb(255, 0, 0), rgba(0, 0, 255, 0.5))",
     "rgb(255, 0, 0)"},
    {"light-dark(lab(50 calc(10) 0), oklch(0.5 0.1 10))", "light-dark(lab(50 calc(10) 0), oklch(0.5 0.1 10))",
     "lab(50 10 0)"},
    {"light-dark(light-dark(navy, red), blue)", "light-dark(light-dark(navy, red), blue)", "rgb(0, 0, 128)"},
    {"light-dark(currentcolor, red)", "light-dark(currentcolor, red)", "currentcolor"},
};

// A table with its length set aside as a number, so that tables of different sizes fit in one
// array. It points at the cases and does not own them; they must outlive it, as the constants
// above do.
struct Group {
    const char* name;
    const Valid* cases;
    std::size_t count;
};

// N is deduced from the array, so adding a case to a table needs no count changed by hand.
template <std::size_t N>
Group group(const char* name, const Valid (&cases)[N])
{
    return {name, cases, N};
}

const Group groups[] = {group("keywords", keywordCases),
                        group("hex", hexCases),
                        group("rgb", rgbCases),
                        group("hsl", hslCases),
                        group("hwb", hwbCases),
                        group("lab and lch", labCases),
                        group("oklab and oklch", oklabCases),
                        group("color()", colorCases),
                        group("math", mathCases),
                        group("light-dark()", lightDarkCases)};

// Whether toCSS writes the colour in the function it came from. Hex, rgb, hsl and hwb all become
// rgb() or rgba() with whole codes, so their form and fractions are lost and their components
// cannot be compared after a round trip.
bool keepsForm(CSSForm f)
{
    return f == CSSForm::lab || f == CSSForm::lch || f == CSSForm::oklab || f == CSSForm::oklch ||
           f == CSSForm::color;
}

} // namespace

TEST(CSSParse, ValidTextSerialisesAsBrowsersDo)
{
    for (const Group& g : groups) {
        for (std::size_t i = 0; i < g.count; ++i) {
            const Valid& v = g.cases[i];
            const std::optional<CSSColor> c = parse(v.css);
            // An assertion rather than an expectation, because the next lines dereference the
            // result.
            ASSERT_TRUE(c.has_value()) << g.name << ": " << v.css;
            EXPECT_EQ(rgbcolor::toCSS(*c), v.specified) << g.name << ": " << v.css;
            EXPECT_EQ(rgbcolor::toComputedCSS(*c), v.computed != nullptr ? v.computed : v.specified)
                << g.name << ": " << v.css;
        }
    }
}

namespace {

// The 8-bit channels of hsl() and hwb() of whole hues and percentages, by
// CSS Color 4's formulas in integers: each value is N / D exactly, rounded
// half up. 30 f = F of K = 30 k, and the hsl channel (l - s m F / 3000)
// 2.55 for m = min(l, 100 - l); the hwb channel, from hsl(h, 100%, 50%)'s
// c = (150 - 5F) / 300, (c (100 - w - b) + w) 2.55, or 2.55 w / (w + b)
// where w + b >= 100.
std::string exactLegacy(bool hwb, int h, int x, int y)
{
    const auto rounded = [](std::int64_t n, std::int64_t d) {
        return static_cast<int>(std::min<std::int64_t>(255, (2 * n + d) / (2 * d)));
    };
    int channel[3];
    const int place[3] = {0, 8, 4};
    for (int i = 0; i < 3; ++i) {
        const int k = (30 * place[i] + h) % 360;
        const int f = k < 60 ? -30 : (k < 120 ? k - 90 : (k < 240 ? 30 : (k < 300 ? 270 - k : -30)));
        if (!hwb) {
            const std::int64_t m = std::min(y, 100 - y);
            channel[i] = rounded(
                255 * (3000 * static_cast<std::int64_t>(y) - x * m * static_cast<std::int64_t>(f)), 300000);
        } else if (x + y >= 100) {
            channel[i] = rounded(255 * static_cast<std::int64_t>(x), x + y);
        } else {
            channel[i] = rounded(255 * ((150 - 5 * static_cast<std::int64_t>(f)) * (100 - x - y) +
                                        300 * static_cast<std::int64_t>(x)),
                                 30000);
        }
    }
    return "rgb(" + std::to_string(channel[0]) + ", " + std::to_string(channel[1]) + ", " +
           std::to_string(channel[2]) + ")";
}

} // namespace

TEST(CSSParse, LegacyChannelsAreTheExactValuesRoundedHalfUp)
{
    // Every whole hue, and percentages in steps of 10: a channel exactly
    // halfway, as many are, rounds up.
    std::size_t wrong = 0;
    for (int h = 0; h < 360; ++h) {
        for (int x = 0; x <= 100; x += 10) {
            for (int y = 0; y <= 100; y += 10) {
                for (const bool hwb : {false, true}) {
                    const std::string css = std::string(hwb ? "hwb(" : "hsl(") + std::to_string(h) + " " +
                                            std::to_string(x) + "% " + std::to_string(y) + "%)";
                    const std::string expected = exactLegacy(hwb, h, x, y);
                    const std::string got = rgbcolor::toCSS(parse(css).value());
                    if (got != expected && wrong++ < 5)
                        ADD_FAILURE() << css << " gave " << got << ", expected " << expected;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(CSSParse, TextComesBackThroughItsSerialisation)
{
    // The serialisation parses, and serialises the same; where it keeps
    // the form, it gives the colour back to its six digits, `none` and all.
    // A hue that rounds up to a turn is written 360 and an alpha that six
    // digits make 1 is written "/ 1", as Chromium writes them; they read
    // back as 0 and opaque, so that only the text after them is the same.
    const auto roundsToATurnOrOpaque = [](const std::string& css) {
        return css.find(" 360)") != std::string::npos || css.find(" 360 /") != std::string::npos ||
               css.find("/ 1)") != std::string::npos || css.find("360deg)") != std::string::npos;
    };
    for (const Group& g : groups) {
        for (std::size_t i = 0; i < g.count; ++i) {
            const CSSColor c = parse(g.cases[i].css).value();
            const std::string css = rgbcolor::toCSS(c);
            const std::optional<CSSColor> back = parse(css);
            ASSERT_TRUE(back.has_value()) << css;
            if (roundsToATurnOrOpaque(css)) {
                const std::string again = rgbcolor::toCSS(*back);
                EXPECT_EQ(rgbcolor::toCSS(parse(again).value()), again) << css;
                continue;
            }
            EXPECT_EQ(rgbcolor::toCSS(*back), css);
            EXPECT_EQ(rgbcolor::toComputedCSS(*back), rgbcolor::toComputedCSS(c)) << css;
            if (!keepsForm(c.form))
                continue;
            EXPECT_TRUE(back->form == c.form && back->space == c.space) << css;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(back->none[k], c.none[k]) << css;
            for (int k = 0; k < 3; ++k) {
                const float expected =
                    (k == 2 && (c.form == CSSForm::lch || c.form == CSSForm::oklch))
                        ? static_cast<float>(std::fmod(
                              std::fmod(static_cast<double>(c.components[k]), 360.0) + 360.0, 360.0))
                        : c.components[k];
                EXPECT_NEAR(back->components[k], expected, 5e-6 * std::fabs(expected) + 1e-6)
                    << css << " " << k;
            }
        }
    }
    // Text already in its serialised form comes back as the same colour.
    for (const char* css : {"lab(29.2345 39.3825 20.0664)", "oklch(0.7 0.15 250 / 0.5)", "lch(none 20 30)",
                            "color(display-p3 1 0.5 0)", "color(srgb-linear 0.123457 1.00000e-7 1000)"}) {
        const CSSColor c = parse(css).value();
        EXPECT_EQ(parse(rgbcolor::toCSS(c)).value(), c) << css;
        EXPECT_EQ(rgbcolor::toCSS(c), css);
    }
}

TEST(CSSParse, EveryNamedColourHasItsCodes)
{
    // The named colours by family, each name against the hex of its codes:
    // a second transcription, which a slip in either shows.
    const char* const families[] = {
        "indianred cd5c5c lightcoral f08080 salmon fa8072 darksalmon e9967a lightsalmon ffa07a crimson "
        "dc143c "
        "red ff0000 firebrick b22222 darkred 8b0000",
        "pink ffc0cb lightpink ffb6c1 hotpink ff69b4 deeppink ff1493 mediumvioletred c71585 "
        "palevioletred db7093",
        "coral ff7f50 tomato ff6347 orangered ff4500 darkorange ff8c00 orange ffa500",
        "gold ffd700 yellow ffff00 lightyellow ffffe0 lemonchiffon fffacd lightgoldenrodyellow fafad2 "
        "papayawhip ffefd5 moccasin ffe4b5 peachpuff ffdab9 palegoldenrod eee8aa khaki f0e68c darkkhaki "
        "bdb76b",
        "lavender e6e6fa thistle d8bfd8 plum dda0dd violet ee82ee orchid da70d6 fuchsia ff00ff magenta "
        "ff00ff "
        "mediumorchid ba55d3 mediumpurple 9370db rebeccapurple 663399 blueviolet 8a2be2 darkviolet 9400d3 "
        "darkorchid 9932cc darkmagenta 8b008b purple 800080 indigo 4b0082 slateblue 6a5acd "
        "darkslateblue 483d8b mediumslateblue 7b68ee",
        "greenyellow adff2f chartreuse 7fff00 lawngreen 7cfc00 lime 00ff00 limegreen 32cd32 palegreen 98fb98 "
        "lightgreen 90ee90 mediumspringgreen 00fa9a springgreen 00ff7f mediumseagreen 3cb371 seagreen 2e8b57 "
        "forestgreen 228b22 green 008000 darkgreen 006400 yellowgreen 9acd32 olivedrab 6b8e23 olive 808000 "
        "darkolivegreen 556b2f mediumaquamarine 66cdaa darkseagreen 8fbc8f lightseagreen 20b2aa "
        "darkcyan 008b8b teal 008080",
        "aqua 00ffff cyan 00ffff lightcyan e0ffff paleturquoise afeeee aquamarine 7fffd4 turquoise 40e0d0 "
        "mediumturquoise 48d1cc darkturquoise 00ced1 cadetblue 5f9ea0 steelblue 4682b4 lightsteelblue b0c4de "
        "powderblue b0e0e6 lightblue add8e6 skyblue 87ceeb lightskyblue 87cefa deepskyblue 00bfff "
        "dodgerblue 1e90ff cornflowerblue 6495ed royalblue 4169e1 blue 0000ff mediumblue 0000cd "
        "darkblue 00008b navy 000080 midnightblue 191970",
        "cornsilk fff8dc blanchedalmond ffebcd bisque ffe4c4 navajowhite ffdead wheat f5deb3 burlywood "
        "deb887 "
        "tan d2b48c rosybrown bc8f8f sandybrown f4a460 goldenrod daa520 darkgoldenrod b8860b peru cd853f "
        "chocolate d2691e saddlebrown 8b4513 sienna a0522d brown a52a2a maroon 800000",
        "white ffffff snow fffafa honeydew f0fff0 mintcream f5fffa azure f0ffff aliceblue f0f8ff "
        "ghostwhite f8f8ff whitesmoke f5f5f5 seashell fff5ee beige f5f5dc oldlace fdf5e6 floralwhite fffaf0 "
        "ivory fffff0 antiquewhite faebd7 linen faf0e6 lavenderblush fff0f5 mistyrose ffe4e1",
        "gainsboro dcdcdc lightgray d3d3d3 lightgrey d3d3d3 silver c0c0c0 darkgray a9a9a9 darkgrey a9a9a9 "
        "gray 808080 grey 808080 dimgray 696969 dimgrey 696969 lightslategray 778899 lightslategrey 778899 "
        "slategray 708090 slategrey 708090 darkslategray 2f4f4f darkslategrey 2f4f4f black 000000",
    };
    // Collects the names across all families, so that a name listed twice shows up as a count that
    // is too small.
    std::set<std::string> names;
    for (const char* family : families) {
        std::istringstream in(family);
        std::string name;
        std::string code;
        // Names and codes are read in pairs. Adjacent literals are joined with nothing between
        // them, so each one that is continued must end in a space; without it a code and the next
        // name would merge and every later pair would shift.
        while (in >> name >> code) {
            names.insert(name);
            const std::optional<CSSColor> c = parse(name);
            ASSERT_TRUE(c.has_value()) << name;
            EXPECT_EQ(c->form, CSSForm::named) << name;
            EXPECT_EQ(c->keyword, name);
            // The computed text of a name and the specified text of an opaque hex colour are both
            // rgb() with whole codes, so the strings can be compared directly.
            EXPECT_EQ(rgbcolor::toComputedCSS(*c), rgbcolor::toCSS(parse("#" + code).value())) << name;
            std::string upper = name;
            // Shifting by 'A' - 'a' is enough because the names consist of the letters a to z
            // alone.
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](char ch) { return static_cast<char>(ch - 'a' + 'A'); });
            // Equality here takes in the whole colour, so the keyword must be stored in lower case
            // whatever the case of the input.
            EXPECT_EQ(parse(upper).value(), *c) << upper;
        }
    }
    // Every one of CSS's 148 named colours, none twice.
    EXPECT_EQ(names.size(), 148u);
}

TEST(CSSParse, ComponentsAreInTheirFormsReferenceRanges)
{
    const struct {
        const char* css;
        CSSForm form;
        float components[3];
        float alpha;
    } cases[] = {
        {"rgb(20% 50% 100% / 25%)", CSSForm::rgb, {51.0f, 127.5f, 255.0f}, 0.25f},
        {"#0f08", CSSForm::hex, {0.0f, 255.0f, 0.0f}, static_cast<float>(136.0 / 255.0)},
        {"rebeccapurple", CSSForm::named, {102.0f, 51.0f, 153.0f}, 1.0f},
        {"transparent", CSSForm::transparent, {0.0f, 0.0f, 0.0f}, 0.0f},
        {"hsl(1turn 50% 25%)", CSSForm::hsl, {0.0f, 50.0f, 25.0f}, 1.0f},
        {"hwb(-90 10 20)", CSSForm::hwb, {270.0f, 10.0f, 20.0f}, 1.0f},
        {"lab(50% 100% -100%)", CSSForm::lab, {50.0f, 125.0f, -125.0f}, 1.0f},
        {"lch(50% 100% 400)", CSSForm::lch, {50.0f, 150.0f, 40.0f}, 1.0f},
        {"lch(50 30 720.1)", CSSForm::lch, {50.0f, 30.0f, 0.1f}, 1.0f},
        {"oklab(50% 100% -50%)", CSSForm::oklab, {0.5f, 0.4f, -0.2f}, 1.0f},
        {"oklch(50% 100% 0.5turn / -1)", CSSForm::oklch, {0.5f, 0.4f, 180.0f}, 0.0f},
        {"color(srgb 100% 50% -10%)", CSSForm::color, {1.0f, 0.5f, -0.1f}, 1.0f},
        {"rgb(calc(1e39) 1e39 -1e39)", CSSForm::rgb, {3.4028235e38f, 3.4028235e38f, -3.4028235e38f}, 1.0f},
        {"color(srgb 1e-50 -0 0)", CSSForm::color, {0.0f, 0.0f, 0.0f}, 1.0f},
    };
    for (const auto& k : cases) {
        const CSSColor c = parse(k.css).value();
        EXPECT_EQ(c.form, k.form) << k.css;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bits(c.components[i]), bits(k.components[i])) << k.css << " " << i;
        EXPECT_EQ(c.alpha, k.alpha) << k.css;
    }
    const CSSColor n = parse("lch(none 10 none / none)").value();
    EXPECT_TRUE(n.none[0] && !n.none[1] && n.none[2] && n.none[3]);
    EXPECT_EQ(parse("color(rec2020 0 0 0)")->space, CSSSpace::rec2020);
    EXPECT_EQ(parse("color(xyz 0 0 0)")->space, CSSSpace::xyzD65);
}

TEST(CSSParse, ANumberIsReadExactlyHoweverLong)
{
    // 1 + 2^-24 lies halfway between 1 and the float above it: exactly, it
    // goes to even, 1; a 1 after a million zeros more tips it up.
    const std::string midpoint = "1.000000059604644775390625";
    // A million zeros are far more than any fixed digit buffer would hold, so a reader that cut
    // the number short would lose the final 1.
    const std::string zeros(1000000, '0');
    const CSSColor even = parse("color(srgb-linear " + midpoint + zeros + " 0 0)").value();
    const CSSColor up = parse("color(srgb-linear " + midpoint + zeros + "1 0 0)").value();
    EXPECT_EQ(even.components[0], 1.0f);
    // The next float is 1 + 2^-23. Reading through double would miss it: the tail is too small for
    // a double, which would land on the midpoint and then round to even, giving 1.
    EXPECT_EQ(up.components[0], std::nextafter(1.0f, 2.0f));
    // A million digits before the point are beyond the float range.
    EXPECT_EQ(rgbcolor::toCSS(parse("rgb(1" + zeros + " 0 0)").value()), "rgb(255, 0, 0)");
    // A value too small for a float is still a valid number and becomes 0; it does not make the
    // text invalid.
    EXPECT_EQ(parse("color(srgb 0." + zeros + "1 0 0)")->components[0], 0.0f);
}

TEST(CSSParse, InvalidTextIsNotAColour)
{
    const char* const cases[] = {
        // Not one colour.
        "",
        "   ",
        "red red",
        "red,",
        "inherit",
        "none",
        "blurple",
        "calc(1)",
        "#",
        "# fff",
        "#fff fff",
        // Hex of the wrong length or not hex.
        "#ff",
        "#fffff",
        "#fffffff",
        "#ggg",
        "#fff-",
        // The legacy syntax where CSS does not have it.
        "rgb(1, 2 3)",
        "rgb(1 2, 3)",
        "rgb(none, 0, 0)",
        "rgb(0, none, 0)",
        "rgb(10%, 0, 0)",
        "rgb(0, 0, 0,)",
        "rgb(0, 0, 0 / 1)",
        "hsl(120, 50, 50)",
        "hsl(120, none, 50%)",
        "hsl(120, 50%, 50% / 1)",
        "hwb(0, 0%, 0%)",
        "lab(50, 0, 0)",
        "oklch(0.5, 0.1, 10)",
        "color(srgb, 0, 0, 0)",
        // Wrong counts and separators.
        "rgb(0 0 0 0)",
        "rgb(0 0)",
        "rgb()",
        "rgb(0 0 0 /)",
        "rgb(0 0 0 / 1 2)",
        "rgb(0 0 0 / 1 / 1)",
        "rgb(0 0 0))",
        "rgb 0 0 0)",
        "rgb (0 0 0)",
        "color(srgb 0 0)",
        "color(0 0 0)",
        "color(foo 0 0 0)",
        "color(srgb 0 0 0 0)",
        // Wrong types.
        "rgb(0deg 0 0)",
        "rgb(1px 0 0)",
        "hsl(10% 50% 50%)",
        "lch(50 0 0%)",
        "color(srgb 0deg 0 0)",
        "rgb(0 0 0 / 1deg)",
        "hsl(1px 50% 50%)",
        "hsl(1foo 50% 50%)",
        // Numbers CSS does not write.
        "rgb(1. 0 0)",
        "rgb(1e 0 0)",
        "rgb(+-1 0 0)",
        "rgb(0x10 0 0)",
        "rgb(inf 0 0)",
        "rgb(nan 0 0)",
        // calc() beyond its grammar.
        "rgb(calc() 0 0)",
        "rgb(calc(1 +2) 0 0)",
        "rgb(calc(1+ 2) 0 0)",
        "rgb(calc(1 +/**/2) 0 0)",
        "rgb(calc(1/**/+ 2) 0 0)",
        "rgb(calc(1 + 2 0 0",
        "rgb(calc(1 + ) 0 0)",
        "rgb(calc(50% + 1) 0 0)",
        "rgb(calc(50% * 50%) 0 0)",
        "rgb(calc(1 / 50%) 0 0)",
        "rgb(calc(1px) 0 0)",
        "rgb(min() 0 0)",
        "rgb(calc(1, 2) 0 0)",
        "rgb(clamp(1, 2) 0 0)",
        "rgb(clamp(1, 2, 3, 4) 0 0)",
        "rgb(min(1, 2%) 0 0)",
        "rgb(calc(foo) 0 0)",
        "rgb(calc(none) 0 0)",
        "rgb((1) 0 0)",
        "rgb(calc((1) 0 0)",
        "rgb(calc(1)) 0 0)",
        "hsl(calc(1deg + 1) 50% 50%)",
        // Math functions with the wrong types or counts of arguments.
        "lab(50 round(up 7, 5) 0)",
        "lab(50 round(sideways, 7, 5) 0)",
        "lab(50 round(7, 5, 3) 0)",
        "lab(50 round() 0)",
        "lab(50 round(10%, 3) 0)",
        "lch(50 30 round(10.5deg))",
        "lch(50 30 mod(370deg, 360))",
        "lab(50 mod(7) 0)",
        "lab(50 asin(1) 0)",
        "lab(50 hypot(3, 4deg) 0)",
        "lab(50 calc(2 / 10deg) 0)",
        "lab(50 calc(10deg * 1deg / 2deg) 0)",
        "lab(50 calc(1deg * 1%) 0)",
        "lab(50 calc(10% + 5) 0)",
        "rgb(calc(1% * 1%) 0 0)",
        "rgb(clamp(0, none, 255) 0 0)",
        "rgb(clamp(none, 300) 0 0)",
        "lab(50 clamp(none, 5%, 3) 0)",
        "lab(50 foo(1) 0)",
        // Escapes that make no name of CSS's, or none at all.
        "r\\ed",
        "\\72  gb(1 2 3)",
        "\\1000072 gb(1 2 3)",
        "rgb\\(1 2 3)",
        "rgb(1 2 3 / calc(1 \\2b  1))",
        "color(srgb 1 0 0 / 5\\%)",
        "rgb(1\\30 0 0)",
        "re\\",
        // What other specifications add.
        "rgb(var(--x) 0 0)",
        "color-mix(in srgb, red, blue)",
        "rgb(from red r g b)",
        "light-dark(red)",
        "light-dark(red, blue, green)",
        "light-dark(red blue)",
        "light-dark(1, 2)",
        "light-dark(red, none)",
        "rgb(light-dark(1, 2) 0 0)",
        // Bytes that no colour has: controls, NUL, invalid UTF-8, an
        // unterminated comment's start.
        "red\x01",
        "\x0bred",
        "rgb(0\x7f 0 0)",
        "r\u00e9d",
        "\xFF\xFE",
        "rgb(0 0 0)\xC0",
        "re/*d",
    };
    for (const char* css : cases)
        EXPECT_FALSE(parse(css).has_value()) << '"' << text << '"';
    EXPECT_FALSE(parse(std::string_view("red\0", 4)).has_value());
    EXPECT_FALSE(parse(std::string_view("re\0d", 4)).has_value());
}

TEST(CSSParse, StopIsWhereReadingGaveUp)
{
    // Where the text is no colour, the offset past the last part read: the
    // part that does not fit, or the end of a name or function that is none.
    const struct {
        const char* css;
        std::size_t stop;
    } cases[] = {
        {"rgb(1, 2 3)", 9},       // the 3 after a comma-less channel
        {"rgb(1 2 3) x", 11},     // text after the colour
        {"rgb(1 2 3))", 10},      // a bracket too many
        {"rgb(1 2 3 / 4 5)", 14}, // a second alpha
        {"rgb(1 2 foo)", 11},     // past a name that is no channel
        {"nope", 4},              // past a name that is no colour
        {"#12345", 6},            // past five hex digits
        {"", 0},
        {"   ", 3},
    };
    for (const auto& k : cases) {
        std::size_t stop = 99;
        EXPECT_FALSE(rgbcolor::parseCSSColor(k.css, stop).has_value()) << k.css;
        EXPECT_EQ(stop, k.stop) << '"' << k.css << '"';
    }
    // A colour is read to its end, and both forms agree.
    for (const Group& g : groups) {
        for (std::size_t i = 0; i < g.count; ++i) {
            const std::string css = g.cases[i].css;
            std::size_t stop = 0;
            const std::optional<CSSColor> c = rgbcolor::parseCSSColor(css, stop);
            ASSERT_TRUE(c.has_value()) << css;
            EXPECT_TRUE(*c == *parse(css)) << css;
            EXPECT_EQ(stop, css.size()) << css;
        }
    }
}

TEST(CSSParse, EveryPrefixOfAColourStaysInsideTheText)
{
    // Cut anywhere, the text may parse or not, but it is read only up to
    // its end (the sanitizers check); where a cut is a colour, it is the
    // colour of the cut with its open functions closed, as the end of the
    // text closes them.
    for (const Group& g : groups) {
        for (std::size_t i = 0; i < g.count; ++i) {
            const std::string css = g.cases[i].css;
            for (std::size_t n = 0; n < css.size(); ++n) {
                const std::string cut = css.substr(0, n);
                const std::optional<CSSColor> c = parse(cut);
                if (!c.has_value())
                    continue;
                const auto open =
                    std::count(cut.begin(), cut.end(), '(') - std::count(cut.begin(), cut.end(), ')');
                const std::optional<CSSColor> closed = parse(
                    cut + std::string(static_cast<std::size_t>(std::max<std::ptrdiff_t>(open, 0)), ')'));
                ASSERT_TRUE(closed.has_value()) << cut;
                EXPECT_EQ(rgbcolor::toCSS(*c), rgbcolor::toCSS(*closed)) << cut;
            }
        }
    }
}

TEST(CSSParse, NestingHasALimitAndDepthDoesNotCrash)
{
    const auto nested = [](std::size_t depth, const char* open) {
        std::string s = "rgb(";
        for (std::size_t i = 0; i < depth; ++i)
            s += open;
        s += '1';
        s.append(depth, ')');
        return s + " 0 0)";
    };
    // As deep as Chromium takes, a function or bracket a level, and no
    // deeper.
    for (const char* open : {"calc(", "min(", "sin("})
        EXPECT_TRUE(parse(nested(100, open)).has_value()) << open;
    EXPECT_EQ(rgbcolor::toCSS(parse(nested(1, "calc(")).value()), "rgb(1, 0, 0)");
    EXPECT_FALSE(parse(nested(101, "calc(")).has_value());
    EXPECT_FALSE(parse(nested(101, "round(")).has_value());
    EXPECT_TRUE(
        parse("rgb(calc(" + std::string(99, '(') + "1" + std::string(99, ')') + ") 0 0)").has_value());
    EXPECT_FALSE(
        parse("rgb(calc(" + std::string(100, '(') + "1" + std::string(100, ')') + ") 0 0)").has_value());
    EXPECT_FALSE(parse(nested(10000, "calc(")).has_value());
    EXPECT_FALSE(parse(nested(100000, "min(")).has_value());
    std::string brackets = "rgb(calc(";
    brackets.append(100000, '(');
    EXPECT_FALSE(parse(brackets + "1 0 0)").has_value());
}

TEST(CSSContext, ADocumentResolvesLightDarkAndCurrentColor)
{
    rgbcolor::CSSContext dark;
    dark.scheme = rgbcolor::CSSScheme::dark;
    dark.currentColor = parse("rebeccapurple").value();
    const rgbcolor::CSSContext page;
    const struct {
        const char* css;
        const rgbcolor::CSSContext& context;
        const char* computed;
    } cases[] = {
        {"light-dark(red, blue)", dark, "rgb(0, 0, 255)"},
        {"light-dark(red, light-dark(blue, green))", dark, "rgb(0, 128, 0)"},
        {"light-dark(currentcolor, red)", page, "rgb(0, 0, 0)"},
        {"light-dark(red, currentcolor)", dark, "rgb(102, 51, 153)"},
        {"currentcolor", dark, "rgb(102, 51, 153)"},
        {"lab(50 0 0)", dark, "lab(50 0 0)"},
        {"canvastext", dark, "canvastext"},
    };
    for (const auto& c : cases) {
        const CSSColor colour = parse(c.css).value();
        EXPECT_EQ(rgbcolor::toComputedCSS(colour, c.context), c.computed) << c.css;
        if (colour.form == CSSForm::system)
            continue; // no light but a document's
        EXPECT_EQ(rgbcolor::toLinear(colour, Primaries::rec709, c.context),
                  rgbcolor::toLinear(parse(c.computed).value(), Primaries::rec709))
            << c.css;
    }
    // The current colour is resolved in the context's scheme.
    rgbcolor::CSSContext nested = dark;
    nested.currentColor = parse("light-dark(white, currentcolor)").value();
    EXPECT_EQ(rgbcolor::toComputedCSS(parse("currentcolor").value(), nested), "rgb(0, 0, 0)");
    // Without a context, light-dark() is its light colour.
    const CSSColor lightDark = parse("light-dark(color(display-p3 1 0 0), blue)").value();
    EXPECT_EQ(lightDark.form, CSSForm::lightDark);
    EXPECT_EQ(rgbcolor::toLinear(lightDark), rgbcolor::toLinear(parse("color(display-p3 1 0 0)").value()));
    EXPECT_EQ(rgbcolor::toDisplay(lightDark), rgbcolor::toDisplay(parse("color(display-p3 1 0 0)").value()));
    EXPECT_EQ(rgbcolor::toDisplay(lightDark, Primaries::rec709, dark),
              rgbcolor::toLinear(parse("blue").value()));
    // Nested as deep as math functions, and no deeper.
    const auto nestedLightDark = [](std::size_t depth) {
        std::string s;
        for (std::size_t i = 0; i < depth; ++i)
            s += "light-dark(";
        s += "red";
        for (std::size_t i = 0; i < depth; ++i)
            s += ", blue)";
        return s;
    };
    EXPECT_EQ(rgbcolor::toComputedCSS(parse(nestedLightDark(100)).value()), "rgb(255, 0, 0)");
    EXPECT_FALSE(parse(nestedLightDark(101)).has_value());
    EXPECT_FALSE(parse(nestedLightDark(100000)).has_value());
}

namespace {

// Each component may differ by up to the tolerance, inclusive. A NaN on either side makes its
// comparison false, so a colour with a NaN is never near anything.
bool near(const RGBColor& a, const RGBColor& b, float tolerance)
{
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

} // namespace

TEST(CSSScreen, LinearLightIsTheLibrarysOwnConversion)
{
    const float grey = rgbcolor::decodeSRGB(0.5f);
    // Codes are clamped but not rounded on the way to light: 127.5 is 0.5 of 255, which decodes to
    // `grey`, while 300 and -20 become 1 and 0. Missing components count as 0. With no chroma,
    // Oklab lightness is the cube root of linear light, so 0.5 gives 0.125. White in Lab comes out
    // as white although Lab is relative to D50.
    const struct {
        const char* css;
        RGBColor expected;
    } cases[] = {
        {"red", RGBColor(1.0f, 0.0f, 0.0f)},
        {"#808080", RGBColor(rgbcolor::fromSRGB8(128))},
        {"rgb(300 -20 127.5)", RGBColor(1.0f, 0.0f, grey)},
        {"rgb(none 255 0)", RGBColor(0.0f, 1.0f, 0.0f)},
        {"hsl(0 100% 50%)", RGBColor(1.0f, 0.0f, 0.0f)},
        {"hsl(120 150% 150%)", RGBColor(1.0f, 1.0f, 1.0f)},
        {"hwb(0 60% 60%)", RGBColor(grey)},
        {"lab(100 0 0)", RGBColor(1.0f)},
        {"lch(100 0 123)", RGBColor(1.0f)},
        {"oklab(1 0 0)", RGBColor(1.0f)},
        {"oklch(0.5 0 0)", RGBColor(0.125f)},
        {"color(srgb-linear 0.25 0.5 1)", RGBColor(0.25f, 0.5f, 1.0f)},
        {"color(srgb 0.5 none 1)", RGBColor(grey, 0.0f, 1.0f)},
        {"color(rec2020 0.5 0.5 0.5)", RGBColor(rgbcolor::decodeBT1886(0.5f))},
        {"color(a98-rgb 0.5 0.5 0.5)", RGBColor(rgbcolor::decodeA98(0.5f))},
        {"color(prophoto-rgb 0.5 0.5 0.5)", RGBColor(rgbcolor::decodeProPhoto(0.5f))},
        {"color(display-p3 1 1 1)", RGBColor(1.0f)},
    };
    for (const auto& k : cases) {
        const RGBColor got = rgbcolor::toLinear(parse(k.css).value());
        EXPECT_EQ(text(got), text(k.expected)) << k.css;
    }
    // Into other primaries, as convert() takes them.
    const CSSColor p3 = parse("color(display-p3 1 0.5 0)").value();
    // Display P3 shares sRGB's transfer curve, so decoding is all that its own primaries need, and
    // the result must be exact. The 1 and the 0 decode to themselves.
    const RGBColor inP3(1.0f, rgbcolor::decodeSRGB(0.5f), 0.0f);
    EXPECT_EQ(rgbcolor::toLinear(p3, Primaries::displayP3), inP3);
    EXPECT_EQ(rgbcolor::toLinear(p3), rgbcolor::convert(inP3, Primaries::displayP3, Primaries::rec709));
    const CSSColor xyz = parse("color(xyz-d50 0.5 0.25 0.125)").value();
    // The XYZ spaces are linear already: with the same space asked for, the components pass
    // through unchanged.
    EXPECT_EQ(rgbcolor::toLinear(xyz, Primaries::xyzD50), RGBColor(0.5f, 0.25f, 0.125f));
    // CSS defines lab() relative to a D50 white, so the matching library call has to name that
    // white explicitly.
    EXPECT_EQ(rgbcolor::toLinear(parse("lab(50 20 -30)").value(), Primaries::rec2020),
              rgbcolor::fromLab({50.0f, 20.0f, -30.0f}, Primaries::rec2020, rgbcolor::White::D50));
    // What only a document knows.
    for (const char* css : {"currentcolor", "canvas"})
        EXPECT_TRUE(std::isnan(rgbcolor::toLinear(parse(css).value()).r)) << css;
}

TEST(CSSScreen, DisplayMapsIntoTheScreensGamut)
{
    // P3's red is outside sRGB: clipping alone would keep its green at 0,
    // the gamut mapping gives a colour within the cube, close to it.
    const CSSColor p3Red = parse("color(display-p3 1 0 0)").value();
    const RGBColor linear = rgbcolor::toLinear(p3Red);
    EXPECT_GT(linear.r, 1.0f);
    EXPECT_LT(linear.g, 0.0f);
    const RGBColor shown = rgbcolor::toDisplay(p3Red);
    EXPECT_EQ(shown, rgbcolor::toGamut(linear, Primaries::rec709, Primaries::rec709));
    for (const float c : {shown.r, shown.g, shown.b})
        EXPECT_TRUE(c >= 0.0f && c <= 1.0f) << text(shown);
    EXPECT_LT(rgbcolor::deltaEOK(rgbcolor::toOklab(shown), rgbcolor::toOklab(linear)), 0.1f);
    // On a P3 screen it is in gamut, as is anything already inside.
    EXPECT_EQ(text(rgbcolor::toDisplay(p3Red, Primaries::displayP3)), text(RGBColor(1.0f, 0.0f, 0.0f)));
    const CSSColor inside = parse("oklch(0.6 0.05 200)").value();
    EXPECT_EQ(rgbcolor::toDisplay(inside), rgbcolor::toLinear(inside));
    // Chroma far outside maps to the colour of its lightness and hue, and
    // chroma beyond the float range of linear light still to a colour.
    const RGBColor far = rgbcolor::toDisplay(parse("oklch(0.5 1000 40)").value());
    EXPECT_TRUE(near(far, rgbcolor::toDisplay(parse("oklch(0.5 1 40)").value()), 1e-3f)) << text(far);
    for (const char* huge : {"oklab(0.5 2e22 0)", "oklch(0.5 1e38 40)", "lab(50 1e30 -1e30)",
                             "color(srgb 1e38 0 0)", "oklab(60% .04e+42 -0.04e+445)"}) {
        const RGBColor mapped = rgbcolor::toDisplay(parse(huge).value());
        EXPECT_TRUE(near(mapped, RGBColor(0.5f), 0.5f)) << huge << " " << text(mapped);
    }
    EXPECT_EQ(rgbcolor::toDisplay(parse("color(srgb 1e30 1e30 1e30)").value()), RGBColor(1.0f));
    // However large the chroma given in Oklab or OkLCh, the mapping keeps
    // the lightness and hue given, as CSS's (color.js) does: the 8-bit
    // codes it gives.
    const struct {
        const char* css;
        int codes[3];
    } kept[] = {{"oklab(0.5 1e7 0)", {187, 0, 94}},    {"oklab(0.5 1e10 0)", {187, 0, 94}},
                {"oklab(0.5 1e12 0)", {187, 0, 94}},   {"oklab(0.5 1e30 0)", {187, 0, 94}},
                {"oklch(0.8 1e5 120)", {174, 207, 0}}, {"oklch(0.8 1e20 120)", {174, 207, 0}}};
    for (const auto& k : kept) {
        const RGBColor screen = rgbcolor::toDisplay(parse(k.css).value());
        std::uint8_t codes[3];
        rgbcolor::toSRGB8(&screen, 1, codes);
        EXPECT_EQ((std::vector<int>{codes[0], codes[1], codes[2]}),
                  (std::vector<int>{k.codes[0], k.codes[1], k.codes[2]}))
            << k.css;
    }
    // Beyond white and black, CSS gives white and black.
    EXPECT_EQ(rgbcolor::toDisplay(parse("oklch(1 0.4 30)").value()), RGBColor(1.0f));
    EXPECT_EQ(rgbcolor::toDisplay(parse("oklch(0 0.4 30)").value()), RGBColor(0.0f));
}

TEST(CSSWrite, LibraryColoursInEveryForm)
{
    // The codes 0x66, 0x33 and 0x99 are 102, 51 and 153, those of rebeccapurple, so the named form
    // can find a name for this colour.
    const RGBColor purple(rgbcolor::fromSRGB8(0x66), rgbcolor::fromSRGB8(0x33), rgbcolor::fromSRGB8(0x99));
    const RGBColor red(1.0f, 0.0f, 0.0f);
    const RGBColor odd(0.2f, 0.4f, 0.6f);
    EXPECT_EQ(rgbcolor::toCSS(rgbcolor::cssColor(purple, CSSForm::named)), "rebeccapurple");
    // Aqua and cyan share their codes; the first in order is written.
    EXPECT_EQ(rgbcolor::toCSS(rgbcolor::cssColor(RGBColor(0.0f, 1.0f, 1.0f), CSSForm::named)), "aqua");
    // No name has these codes, so the named form falls back to rgb, and a caller must look at the
    // form it gets.
    EXPECT_EQ(rgbcolor::cssColor(odd, CSSForm::named).form, CSSForm::rgb);
    EXPECT_EQ(rgbcolor::toCSS(rgbcolor::cssColor(red, CSSForm::hex)), "rgb(255, 0, 0)");
    EXPECT_EQ(rgbcolor::toCSS(rgbcolor::cssColor(purple, CSSForm::hsl)), "rgb(102, 51, 153)");
    EXPECT_EQ(rgbcolor::toCSS(rgbcolor::cssColor(purple, CSSForm::hwb)), "rgb(102, 51, 153)");
    // The transparent form has nowhere to keep a colour, so the red passed in is dropped.
    EXPECT_EQ(rgbcolor::toComputedCSS(rgbcolor::cssColor(red, CSSForm::transparent)), "rgba(0, 0, 0, 0)");
    // The perceptual forms are the library's conversions, to six digits.
    const rgbcolor::LCh lch = rgbcolor::toLCh(odd);
    const CSSColor asLCh = rgbcolor::cssColor(odd, CSSForm::lch);
    // The components are compared exactly: cssColor stores what toLCh returns, and rounding to six
    // digits comes only when the text is written.
    EXPECT_TRUE(asLCh.form == CSSForm::lch && asLCh.components[0] == lch.L && asLCh.components[1] == lch.C &&
                asLCh.components[2] == lch.h);
    const rgbcolor::Oklab ok = rgbcolor::toOklab(odd);
    const CSSColor asOklab = rgbcolor::cssColor(odd, CSSForm::oklab);
    EXPECT_TRUE(asOklab.components[0] == ok.L && asOklab.components[1] == ok.a &&
                asOklab.components[2] == ok.b);
    EXPECT_EQ(rgbcolor::toCSS(rgbcolor::cssColor(RGBColor(1.0f), CSSForm::oklch)), "oklch(1 0 0)");
    EXPECT_EQ(rgbcolor::toCSS(rgbcolor::cssColor(RGBColor(1.0f), CSSForm::lab)), "lab(100 0 0)");
    EXPECT_EQ(rgbcolor::toCSS(
                  rgbcolor::cssColor(RGBColor(0.25f, 0.5f, 1.0f), CSSForm::color, CSSSpace::srgbLinear)),
              "color(srgb-linear 0.25 0.5 1)");
    // Back to linear light, every form gives the colour to its digits.
    for (const CSSForm form : {CSSForm::rgb, CSSForm::hsl, CSSForm::hwb, CSSForm::lab, CSSForm::lch,
                               CSSForm::oklab, CSSForm::oklch, CSSForm::color}) {
        // The space matters to color() alone, so the other forms leave this loop after its first
        // pass.
        for (const CSSSpace space :
             {CSSSpace::srgb, CSSSpace::displayP3, CSSSpace::a98, CSSSpace::proPhoto, CSSSpace::rec2020,
              CSSSpace::xyzD50, CSSSpace::xyzD65, CSSSpace::srgbLinear}) {
            const CSSColor c = rgbcolor::cssColor(odd, form, space);
            EXPECT_TRUE(near(rgbcolor::toLinear(c), odd, 2e-6f)) << rgbcolor::toCSS(c);
            const std::optional<CSSColor> back = parse(rgbcolor::toCSS(c));
            ASSERT_TRUE(back.has_value()) << rgbcolor::toCSS(c);
            // Whole codes cost more than six digits do. Linear 0.6 encodes to about 0.798, where
            // the decoding curve has a slope near 1.69; half a code, 0.5 / 255, thus becomes about
            // 0.0033 of linear light, within 4e-3. The forms that keep six digits are held to
            // 5e-5.
            EXPECT_TRUE(
                near(rgbcolor::toLinear(*back), odd,
                     form == CSSForm::rgb || form == CSSForm::hsl || form == CSSForm::hwb ? 4e-3f : 5e-5f))
                << rgbcolor::toCSS(c);
            if (form != CSSForm::color)
                break;
        }
    }
}

TEST(CSSWrite, NamesThatTheEnumerationsDoNotHaveGiveStatedResults)
{
    CSSColor c;
    // A cast can put any such number into the enumeration, so each function that switches on the
    // form needs an answer for values outside its names: no text, or a NaN colour.
    c.form = static_cast<CSSForm>(99);
    EXPECT_EQ(rgbcolor::toCSS(c), "");
    EXPECT_EQ(rgbcolor::toComputedCSS(c), "");
    EXPECT_TRUE(std::isnan(rgbcolor::toLinear(c).r));
    // The form is valid again here, so that only the unknown space can be the cause of what
    // follows.
    c.form = CSSForm::color;
    c.space = static_cast<CSSSpace>(42);
    EXPECT_EQ(rgbcolor::toCSS(c), "");
    EXPECT_TRUE(std::isnan(rgbcolor::toDisplay(c).g));
    // Writing differs from reading: an unknown form requested from cssColor falls back to rgb, so
    // the caller still gets a usable colour.
    EXPECT_EQ(rgbcolor::cssColor(RGBColor(0.5f), static_cast<CSSForm>(99)).form, CSSForm::rgb);
}
