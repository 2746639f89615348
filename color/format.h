// SPDX-License-Identifier: MIT
/// \file
/// `std::formatter` for `RGBColor`. Link `rgbcolor::format`; C++20 with
/// `std::format`.
#ifndef RGBCOLOR_FORMAT_H
#define RGBCOLOR_FORMAT_H

#include "RGBColor.h"

#if __has_include(<version>)
#include <version>
#endif
#if !defined(__cpp_lib_format)
#error "rgbcolor/format.h needs C++20 and a standard library with std::format"
#else

#include <algorithm>
#include <array>
#include <cstddef>
#include <format>
#include <iterator>
#include <string>
#include <string_view>

namespace std {
/// Formats a colour as "(r,g,b)", without spaces and without a line end. As
/// std::format does for text, fill, align and width apply to the whole of it,
/// left-aligned by default: "{:>16}" gives "     (1.5,1,1.2)". The rest of the
/// options, sign, '#', precision and type, are a float's and apply to each
/// component: "{}" gives the shortest text that reads back as the same
/// floats, "(1.5,1,1.2)" for the programs' sum, and "{:.2f}" gives
/// "(1.50,1.00,1.20)". Width and precision are numbers, not arguments, and
/// the '0' flag, which pads numbers, is refused, each with a std::format_error.
template <>
struct formatter<RGBColor, char> {
    /// Reads the options.
    constexpr auto parse(std::format_parse_context& ctx) -> std::format_parse_context::iterator
    {
        auto it = ctx.begin();
        const auto end = ctx.end();
        // A fill of one UTF-8 code point before an align.
        std::size_t length = 1;
        if (it != end && (static_cast<unsigned char>(*it) & 0xC0u) == 0xC0u) {
            for (unsigned lead = static_cast<unsigned char>(*it); lead & 0x40u; lead <<= 1)
                ++length;
            // Not a lead byte of UTF-8: a fill of that byte alone.
            length = length <= 4 ? length : 1;
        }
        if (static_cast<std::size_t>(end - it) > length && isAlign(it[static_cast<std::ptrdiff_t>(length)])) {
            fillSize = length;
            for (std::size_t i = 0; i < length; ++i)
                fill[i] = *it++;
        }
        if (it != end && isAlign(*it))
            align = *it++;
        // The components' sign and '#', then the width of the whole, then
        // the components' precision and type up to the closing brace.
        optionsSize = 0;
        put('{');
        put(':');
        for (; it != end && (*it == '+' || *it == '-' || *it == ' ' || *it == '#'); ++it)
            put(*it);
        if (it != end && *it == '0')
            throw std::format_error("a colour's text is padded with a fill, not with '0'");
        for (; it != end && *it >= '0' && *it <= '9'; ++it)
            width = width * 10 + static_cast<std::size_t>(*it - '0');
        for (; it != end && *it != '}'; ++it) {
            if (*it == '{')
                throw std::format_error("a colour's width and precision are numbers, not arguments");
            put(*it);
        }
        std::format_parse_context inner(std::string_view(options.data() + 2, optionsSize - 2));
        component.parse(inner);
        put('}');
        return it;
    }

    /// Writes `c` with the options read.
    template <class FormatContext>
    auto format(const RGBColor& c, FormatContext& ctx) const -> decltype(ctx.out())
    {
        auto out = ctx.out();
        const float components[3] = {c.r, c.g, c.b};
        if (width == 0) {
            for (int i = 0; i < 3; ++i) {
                *out++ = i == 0 ? '(' : ',';
                ctx.advance_to(out);
                out = component.format(components[i], ctx);
            }
            *out++ = ')';
            return out;
        }
        std::string whole;
        for (int i = 0; i < 3; ++i) {
            whole += i == 0 ? '(' : ',';
            std::vformat_to(std::back_inserter(whole), std::string_view(options.data(), optionsSize),
                            std::make_format_args(components[i]));
        }
        whole += ')';
        const std::size_t pad = width > whole.size() ? width - whole.size() : 0;
        const std::size_t before = align == '>' ? pad : (align == '^' ? pad / 2 : 0);
        for (std::size_t i = 0; i < before; ++i)
            out = std::copy(fill.data(), fill.data() + fillSize, out);
        out = std::copy(whole.begin(), whole.end(), out);
        for (std::size_t i = before; i < pad; ++i)
            out = std::copy(fill.data(), fill.data() + fillSize, out);
        return out;
    }

private:
    static constexpr bool isAlign(char ch) noexcept
    {
        return ch == '<' || ch == '>' || ch == '^';
    }

    constexpr void put(char ch)
    {
        if (optionsSize == options.size())
            throw std::format_error("a colour's format options are too long");
        options[optionsSize++] = ch;
    }

    std::formatter<float, char> component;
    // The components' options as a format string, "{:" ... "}".
    std::array<char, 32> options{};
    std::size_t optionsSize = 0;
    std::array<char, 4> fill{' '};
    std::size_t fillSize = 1;
    char align = '<';
    std::size_t width = 0;
};
} // namespace std

#endif
#endif
