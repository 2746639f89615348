// SPDX-License-Identifier: MIT
#ifndef RGBCOLOR_TESTS_FORMAT_CASES_H
#define RGBCOLOR_TESTS_FORMAT_CASES_H

// Format strings and the exact text that std::format and {fmt} both give.
#include <rgbcolor/RGBColor.h>

#include "color_testing.h"

#include <limits>
#include <vector>

// Format strings that both refuse: '0' pads numbers, and a colour's width
// and precision are not arguments.
inline std::vector<const char*> refusedFormats()
{
    return {"{:08.3f}", "{:>{}}", "{:.{}f}"};
}

struct FormatCase {
    const char* format;
    RGBColor c;
    const char* expected;
};

inline std::vector<FormatCase> formatCases()
{
    const RGBColor sum(1.5f, 1.0f, near12);
    const float inf = std::numeric_limits<float>::infinity();
    return {
        {"{}", sum, "(1.5,1,1.2)"},
        {"{:.2f}", sum, "(1.50,1.00,1.20)"},
        {"{:e}", sum, "(1.500000e+00,1.000000e+00,1.200000e+00)"},
        {"{:.3g}", RGBColor(near07, 1234.5f, 0.0001f), "(0.7,1.23e+03,0.0001)"},
        // Fill, align and width are the whole text's, left-aligned by
        // default; the rest is each component's.
        {"{:16}", sum, "(1.5,1,1.2)     "},
        {"{:>16}", sum, "     (1.5,1,1.2)"},
        {"{:*^16}", sum, "**(1.5,1,1.2)***"},
        {"{:\xC3\xA9>13}", sum, "\xC3\xA9\xC3\xA9(1.5,1,1.2)"},
        {"{:>8.2f}", RGBColor(1.0f, 0.5f, 0.25f), "(1.00,0.50,0.25)"},
        {"{:>+20.2f}", RGBColor(1.0f, -0.5f, 0.25f), " (+1.00,-0.50,+0.25)"},
        {"{:+}", RGBColor(1.5f, -1.0f, 0.0f), "(+1.5,-1,+0)"},
        {"{}", RGBColor(-0.0f, inf, -inf), "(-0,inf,-inf)"},
        {"{}", RGBColor(std::numeric_limits<float>::quiet_NaN()), "(nan,nan,nan)"},
        {"{}", RGBColor(0.30000001192092896f, 16777216.0f, fromBits(0x3F800001u)),
         "(0.3,16777216,1.0000001)"},
    };
}

#endif
