// SPDX-License-Identifier: MIT
// {fmt} with a colour.
#include <rgbcolor/fmt.h>

#include "format_cases.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

namespace {

// Holds {fmt} to the table of texts that std::format must also give, then to 1e10, which the two
// write differently.
TEST(Fmt, PadsTheWholeTextAndFormatsEachComponent)
{
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(fmt::format(fmt::runtime(c.format), c.c), c.expected);
    }
    // {fmt}'s "{}" keeps fixed notation up to 16 digits.
    EXPECT_EQ(fmt::format("{}", RGBColor(1e10f, 1e-5f, 1.0f)), "(10000000000,1e-05,1)");
    // Each field has its own spec, so .1f reaches only the second colour.
    EXPECT_EQ(fmt::format("{} and {:.1f}", RGBColor(0.5f), RGBColor(2.0f)),
              "(0.5,0.5,0.5) and (2.0,2.0,2.0)");
}

TEST(StdFormat, RefusesZeroPaddingAndArgumentWidths)
{
    const RGBColor c(1.5f);
    for (const char* f : refusedFormats()) {
        SCOPED_TRACE(f);
        // fmt::runtime leaves the check to this call, where a refusal throws; a literal could fail
        // to compile instead.
        EXPECT_THROW((void)fmt::format(fmt::runtime(f), c), fmt::format_error);
    }
}

} // namespace
