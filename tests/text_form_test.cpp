// SPDX-License-Identifier: MIT
#include <rgbcolor/RGBColor.h>

#include "color_testing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iomanip>
#include <ios>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Pins down the exact text that operator<< gives a colour: three components in parentheses with
// commas between them, then a newline and a flush. The tables pair a colour or a stream set-up
// with literal text, and one loop compares each row. The later tests look at the stream itself:
// its format settings after the insertion, the reference that comes back, the moment of the flush,
// and a stream that is already bad.
struct Form {
    RGBColor c;
    const char* expected;
};

TEST(RGBColorText, DefaultFormIsGeneralWithSixDigits)
{
    const std::vector<Form> cases = {
        {RGBColor(), "(0,0,0)\n"},
        {RGBColor(1.5f, 1.0f, near12), "(1.5,1,1.2)\n"},
        {RGBColor(2.25f, 1.0f, near144), "(2.25,1,1.44)\n"},
        {RGBColor(-0.5f, 0.0f, 1.0f), "(-0.5,0,1)\n"},
        {RGBColor(1234567.0f, 0.125f, 1e-7f), "(1.23457e+06,0.125,1e-07)\n"},
    };
    for (const Form& f : cases) {
        SCOPED_TRACE(f.expected);
        EXPECT_EQ(text(f.c), f.expected);
    }
}

// A caller's stream set-up and the text the colour (1.5, 1, 1.2) takes under it.
struct StreamSetup {
    const char* name;
    void (*apply)(std::ostream&);
    const char* expected;
};

TEST(RGBColorText, ObeysAndKeepsCallersFormat)
{
    const std::vector<StreamSetup> cases = {
        {"fixed, precision 2", [](std::ostream& os) { os << std::fixed << std::setprecision(2); },
         "(1.50,1.00,1.20)\n"},
        {"showpos", [](std::ostream& os) { os << std::showpos; }, "(+1.5,+1,+1.2)\n"},
        {"uppercase scientific", [](std::ostream& os) { os << std::uppercase << std::scientific; },
         "(1.500000E+00,1.000000E+00,1.200000E+00)\n"},
        {"showpoint", [](std::ostream& os) { os << std::showpoint; }, "(1.50000,1.00000,1.20000)\n"},
        // The width applies to the next insertion alone: the opening parenthesis.
        {"width before the colour", [](std::ostream& os) { os << std::setw(4); }, "   (1.5,1,1.2)\n"},
    };
    for (const StreamSetup& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream os;
        c.apply(os);
        // Taken after the set-up and before the insertion, so the checks below compare against
        // what the caller chose, not against the defaults.
        const std::ios_base::fmtflags flags = os.flags();
        const std::streamsize precision = os.precision();
        os << RGBColor(1.5f, 1.0f, 1.2f);
        EXPECT_EQ(os.str(), c.expected);
        EXPECT_EQ(os.flags(), flags) << "the stream's flags changed";
        EXPECT_EQ(os.precision(), precision) << "the stream's precision changed";
        EXPECT_EQ(os.width(), 0) << "the width outlived the first insertion";
    }
}

TEST(RGBColorText, ChainsOnBothSides)
{
    std::ostringstream os;
    // The colour brings its own newline, so "b = " starts a new line, and std::endl adds the
    // second newline at the end of the text.
    std::ostream& result = (os << "a = " << RGBColor(1.0f) << "b = " << RGBColor(0.5f) << std::endl);
    EXPECT_EQ(&result, &os);
    EXPECT_EQ(os.str(), "a = (1,1,1)\nb = (0.5,0.5,0.5)\n\n");
}

// Keeps what is written and, for each flush, how much had been written by then.
class RecordingBuf : public std::streambuf
{
public:
    std::string written;
    std::vector<std::size_t> flushedAt;

protected:
    // The class sets up no put area, so each character written arrives here. For eof there is
    // nothing to append, and not_eof turns it into a value that still means success.
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
            written += traits_type::to_char_type(ch);
        return traits_type::not_eof(ch);
    }
    int sync() override
    {
        // A flush of the stream ends up here through pubsync, so the vector holds one entry for
        // each flush.
        flushedAt.push_back(written.size());
        return 0;
    }
};

TEST(RGBColorText, EndsLineAndFlushes)
{
    RecordingBuf buf;
    std::ostream os(&buf);
    os << "x" << RGBColor(0.25f);
    EXPECT_EQ(buf.written, "x(0.25,0.25,0.25)\n");
    // One entry, equal to the full 18 characters, means a single flush that came after the
    // newline. A flush before the newline would have recorded 17.
    EXPECT_EQ(buf.flushedAt, std::vector<std::size_t>{buf.written.size()});
}

TEST(RGBColorText, FailedStreamIsReturnedUntouched)
{
    std::ostringstream os;
    // The stream is bad before the colour arrives, so the text must stay empty, without even the
    // opening parenthesis.
    os.setstate(std::ios_base::badbit);
    std::ostream& result = (os << RGBColor(1.0f));
    EXPECT_EQ(&result, &os);
    EXPECT_EQ(os.str(), "");
    EXPECT_TRUE(os.bad());
}

} // namespace
