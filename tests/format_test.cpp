// SPDX-License-Identifier: MIT
// std::format with a colour, where the standard library has it.
#include <rgbcolor/format.h>

#include "format_cases.h"

#include <gtest/gtest.h>

#include <format>
#include <string>

namespace {

TEST(StdFormat, PadsTheWholeTextAndFormatsEachComponent)
{
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(std::vformat(c.format, std::make_format_args(c.c)), c.expected);
    }
    // "{}" writes what to_chars writes: the shorter of fixed and scientific.
    EXPECT_EQ(std::format("{}", RGBColor(1e10f, 1e-5f, 1.0f)), "(1e+10,1e-05,1)");
    EXPECT_EQ(std::format("{} and {:.1f}", RGBColor(0.5f), RGBColor(2.0f)),
              "(0.5,0.5,0.5) and (2.0,2.0,2.0)");
}

TEST(StdFormat, RefusesZeroPaddingAndArgumentWidths)
{
    const RGBColor c(1.5f);
    for (const char* f : refusedFormats()) {
        SCOPED_TRACE(f);
        EXPECT_THROW((void)std::vformat(f, std::make_format_args(c)), std::format_error);
    }
}

} // namespace
