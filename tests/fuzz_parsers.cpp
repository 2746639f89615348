// SPDX-License-Identifier: MIT
// A libFuzzer target over every parser of colours: from_chars, fromHex and
// operator>>. Whatever the input, nothing may crash or be undefined (the
// sanitizers watch), a failed parse leaves the colour as it was, and a
// colour that parses comes back bit for bit through to_chars and from_chars.
// Where the standard library reads floats itself, from_chars must agree with
// it on every input.
#include <rgbcolor/RGBColor.h>
#include <rgbcolor/charconv.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <system_error>

namespace {

void require(bool ok, const char* what, const char* first, const char* last)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s, for the input \"%.*s\"\n", what, static_cast<int>(last - first), first);
    std::abort();
}

std::uint32_t bitsOf(float f)
{
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Bit for bit; a NaN for a NaN of the same sign.
bool same(float a, float b)
{
    return std::isnan(a) ? std::isnan(b) && std::signbit(a) == std::signbit(b) : bitsOf(a) == bitsOf(b);
}

bool same(const RGBColor& a, const RGBColor& b)
{
    return same(a.r, b.r) && same(a.g, b.g) && same(a.b, b.b);
}

const RGBColor sentinel(-7.0f, 7.0f, 77.0f);

// The colour comes back through to_chars and from_chars.
void roundTrip(const RGBColor& c, const char* first, const char* last)
{
    char text[49];
    const std::to_chars_result w = rgbcolor::to_chars(text, text + sizeof text, c);
    require(w.ec == std::errc(), "to_chars did not fit in 49 characters", first, last);
    RGBColor back = sentinel;
    const std::from_chars_result r = rgbcolor::from_chars(text, w.ptr, back);
    require(r.ec == std::errc() && r.ptr == w.ptr, "to_chars wrote what from_chars does not read", first,
            last);
    require(same(back, c), "a colour did not come back through its text", first, last);
}

#if defined(__cpp_lib_to_chars)
// The colour grammar with the standard library's float reading.
std::from_chars_result standardColour(const char* first, const char* last, RGBColor& c)
{
    float v[3] = {};
    bool inRange = true;
    const char* p = first;
    for (int i = 0; i < 3; ++i) {
        if (p == last || *p != (i == 0 ? '(' : ','))
            return {p, std::errc::invalid_argument};
        const std::from_chars_result r = std::from_chars(p + 1, last, v[i]);
        if (r.ec == std::errc::invalid_argument)
            return {p + 1, std::errc::invalid_argument};
        inRange = inRange && r.ec == std::errc();
        p = r.ptr;
    }
    if (p == last || *p != ')')
        return {p, std::errc::invalid_argument};
    if (!inRange)
        return {p + 1, std::errc::result_out_of_range};
    c = RGBColor(v[0], v[1], v[2]);
    return {p + 1, std::errc()};
}
#endif

void checkFromChars(const char* first, const char* last)
{
    RGBColor c = sentinel;
    const std::from_chars_result r = rgbcolor::from_chars(first, last, c);
    require(r.ptr >= first && r.ptr <= last, "from_chars pointed outside the input", first, last);
    if (r.ec == std::errc())
        roundTrip(c, first, last);
    else
        require(same(c, sentinel), "a failed from_chars changed the colour", first, last);
#if defined(__cpp_lib_to_chars)
    RGBColor s = sentinel;
    const std::from_chars_result e = standardColour(first, last, s);
    require(e.ec == r.ec && e.ptr == r.ptr, "from_chars stopped elsewhere than std::from_chars", first, last);
    require(same(s, c), "from_chars read another colour than std::from_chars", first, last);
#endif
}

void checkHex(const char* first, const char* last)
{
    RGBColor c = sentinel;
    const std::from_chars_result r = rgbcolor::fromHex(first, last, c);
    require(r.ptr >= first && r.ptr <= last, "fromHex pointed outside the input", first, last);
    if (r.ec != std::errc()) {
        require(same(c, sentinel), "a failed fromHex changed the colour", first, last);
        return;
    }
    // Written back, the code is the one read, in lower case and in full.
    std::string expected = "#";
    for (const char* p = first + 1; p != r.ptr; ++p) {
        const char lower = *p >= 'A' && *p <= 'F' ? static_cast<char>(*p - 'A' + 'a') : *p;
        expected.append(r.ptr - first == 4 ? 2 : 1, lower);
    }
    char hex[7];
    rgbcolor::toHex(hex, hex + 7, c);
    require(std::string(hex, 7) == expected, "a hex code did not come back", first, last);
    roundTrip(c, first, last);
}

void checkStream(const char* first, const char* last)
{
    std::istringstream in(std::string(first, last));
    RGBColor c = sentinel;
    in >> c;
    if (in.fail())
        require(same(c, sentinel), "a failed operator>> changed the colour", first, last);
    else
        roundTrip(c, first, last);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* first = reinterpret_cast<const char*>(data);
    checkFromChars(first, first + size);
    checkHex(first, first + size);
    checkStream(first, first + size);
    return 0;
}
