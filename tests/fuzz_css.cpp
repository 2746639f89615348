// SPDX-License-Identifier: MIT
// A libFuzzer target over the CSS colour parser. Whatever the input, nothing
// may crash or be undefined (the sanitizers watch), and a colour that parses
// serialises to text that parses again and serialises the same, specified
// and computed, and comes to a screen without faults. A hue that rounds up
// to a turn is written 360 and an alpha that six digits make 1 is written
// "/ 1", as Chromium writes them, and read back as 0 and opaque: such text
// serialises the same from its second serialisation on.
// How far the parser read lies within the text, and is all of it for a
// colour.
#include <rgbcolor/CSS.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void require(bool ok, const char* what, std::string_view input)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s, for the input \"%.*s\"\n", what, static_cast<int>(input.size()), input.data());
    std::abort();
}

bool roundsToATurnOrOpaque(const std::string& css)
{
    return css.find(" 360)") != std::string::npos || css.find(" 360 /") != std::string::npos ||
           css.find("/ 1)") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::optional<rgbcolor::CSSColor> c = rgbcolor::parseCSSColor(input);
    std::size_t stop = size + 1;
    const bool read = rgbcolor::parseCSSColor(input, stop).has_value();
    require(read == c.has_value() && (read ? stop == size : stop <= size), "the stop is not within the text",
            input);
    if (!c)
        return 0;
    for (const bool computed : {false, true}) {
        const auto write = [computed](const rgbcolor::CSSColor& x) {
            return computed ? rgbcolor::toComputedCSS(x) : rgbcolor::toCSS(x);
        };
        const std::string text = write(*c);
        const std::optional<rgbcolor::CSSColor> back = rgbcolor::parseCSSColor(text);
        require(back.has_value(), "a serialisation did not parse", input);
        const std::string again = write(*back);
        if (again != text) {
            require(roundsToATurnOrOpaque(text), "a serialisation did not serialise the same", input);
            const std::optional<rgbcolor::CSSColor> third = rgbcolor::parseCSSColor(again);
            require(third.has_value() && write(*third) == again, "a serialisation did not settle", input);
        }
    }
    const auto inside = [](const rgbcolor::RGBColor& shown) {
        return shown.r >= 0.0f && shown.r <= 1.0f && shown.g >= 0.0f && shown.g <= 1.0f && shown.b >= 0.0f &&
               shown.b <= 1.0f;
    };
    // Without a context, a colour that only a document resolves (a
    // keyword in the computed value: currentcolor, a system colour, or a
    // light-dark() of one) has no light; with one, only a system colour.
    const bool unresolved = rgbcolor::toComputedCSS(*c).find('(') == std::string::npos;
    require(inside(rgbcolor::toDisplay(*c, rgbcolor::Primaries::rec709)) != unresolved,
            "a colour for the screen was outside its gamut", input);
    const rgbcolor::CSSContext page;
    const bool system = rgbcolor::resolve(*c, page).form == rgbcolor::CSSForm::system;
    require(inside(rgbcolor::toDisplay(*c, rgbcolor::Primaries::rec709, page)) != system,
            "a colour for the screen in a document was outside its gamut", input);
    return 0;
}
