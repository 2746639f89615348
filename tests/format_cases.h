#ifndef RGBCOLOR_TESTS_FORMAT_CASES_H
#define RGBCOLOR_TESTS_FORMAT_CASES_H

// Format strings and the exact text that std::format and {fmt} both give.
#include <rgbcolor/RGBColor.h>

#include "color_testing.h"

#include <limits>
#include <vector>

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
        {"{:>6}", sum, "(   1.5,     1,   1.2)"},
        {"{:*<5}", sum, "(1.5**,1****,1.2**)"},
        {"{:+}", RGBColor(1.5f, -1.0f, 0.0f), "(+1.5,-1,+0)"},
        {"{:08.3f}", RGBColor(-1.5f), "(-001.500,-001.500,-001.500)"},
        {"{}", RGBColor(-0.0f, inf, -inf), "(-0,inf,-inf)"},
        {"{}", RGBColor(std::numeric_limits<float>::quiet_NaN()), "(nan,nan,nan)"},
        {"{}", RGBColor(0.30000001192092896f, 16777216.0f, fromBits(0x3F800001u)),
         "(0.3,16777216,1.0000001)"},
    };
}

#endif
