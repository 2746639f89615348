#ifndef RGBCOLOR_FORMAT_H
#define RGBCOLOR_FORMAT_H

#include "RGBColor.h"

#if __has_include(<version>)
#include <version>
#endif
#if !defined(__cpp_lib_format)
#error "rgbcolor/format.h needs C++20 and a standard library with std::format"
#else

#include <format>

/// Formats a colour as "(r,g,b)", without spaces and without a line end. The
/// format options are a float's and apply to each component: "{}" gives the
/// shortest text that reads back as the same floats, "(1.5,1,1.2)" for the
/// programs' sum, and "{:.2f}" gives "(1.50,1.00,1.20)".
template <>
struct std::formatter<RGBColor, char> : std::formatter<float, char> {
    /// Writes `c` with the parsed options.
    template <class FormatContext>
    auto format(const RGBColor& c, FormatContext& ctx) const
    {
        auto out = ctx.out();
        const float components[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            *out++ = i == 0 ? '(' : ',';
            ctx.advance_to(out);
            out = std::formatter<float, char>::format(components[i], ctx);
        }
        *out++ = ')';
        return out;
    }
};

#endif
#endif
