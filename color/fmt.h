#ifndef RGBCOLOR_FMT_H
#define RGBCOLOR_FMT_H

// For users of {fmt} 9 or later: include this header only where {fmt} is used.
#include "RGBColor.h"

#include <fmt/format.h>

/// Formats a colour as "(r,g,b)", without spaces and without a line end. The
/// format options are a float's and apply to each component, as {fmt} formats
/// floats: "{}" gives the shortest text that reads back as the same floats,
/// "(1.5,1,1.2)" for the programs' sum, and "{:.2f}" gives "(1.50,1.00,1.20)".
template <>
struct fmt::formatter<RGBColor> : fmt::formatter<float> {
    /// Writes `c` with the parsed options.
    template <class FormatContext>
    auto format(const RGBColor& c, FormatContext& ctx) const -> decltype(ctx.out())
    {
        auto out = ctx.out();
        const float components[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            *out++ = i == 0 ? '(' : ',';
            ctx.advance_to(out);
            out = fmt::formatter<float>::format(components[i], ctx);
        }
        *out++ = ')';
        return out;
    }
};

#endif
