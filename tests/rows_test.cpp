// SPDX-License-Identifier: MIT
// Rows whose colours in and out are three floats each, written over their
// input: every such row, at every offset and length of a few blocks,
// against its one-value form.
#include <rgbcolor/Perceptual.h>
#include <rgbcolor/Primaries.h>
#include <rgbcolor/SRGB.h>
#include <rgbcolor/Transfer.h>

#include "color_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using rgbcolor::Primaries;
using rgbcolor::RGBColor;
using rgbcolor::White;

// Three floats of any of the element types.
struct Three {
    float v[3];
};

template <class T>
Three threeOf(const T& x)
{
    Three t{};
    static_assert(sizeof(T) == sizeof t && std::is_trivially_copyable<T>::value, "three floats");
    std::memcpy(&t, &x, sizeof t);
    return t;
}

// RGBColor is not trivially copyable: its members are user-provided.
Three threeOf(const RGBColor& c)
{
    return {{c.r, c.g, c.b}};
}

template <class T>
T fromThree(const Three& t)
{
    return T{t.v[0], t.v[1], t.v[2]};
}

// A row written over its input, and the value of one element.
struct InPlace {
    std::string name;
    std::function<void(Three*, std::size_t)> row;
    std::function<Three(const Three&)> one;
};

// The row f(in, count, out) on three floats a colour, in place, and the
// one-value form g.
template <class In, class Out, class Row, class One>
InPlace inPlace(const char* name, Row f, One g)
{
    return {name,
            [f](Three* x, std::size_t count) {
                // The caller's buffer, as a row of In read and a row of Out written.
                static_assert(sizeof(In) == sizeof(Three) && sizeof(Out) == sizeof(Three), "three floats");
                f(reinterpret_cast<const In*>(x), count, reinterpret_cast<Out*>(x));
            },
            [g](const Three& x) { return threeOf(g(fromThree<In>(x))); }};
}

std::vector<InPlace> rows()
{
    using rgbcolor::HSL;
    using rgbcolor::HSV;
    using rgbcolor::HWB;
    using rgbcolor::Lab;
    using rgbcolor::LCh;
    using rgbcolor::Oklab;
    using rgbcolor::OkLCh;
    std::vector<InPlace> all;
    // XYZ's rows, whose greys the blocks leave to the one-colour way, and
    // Rec. 709's.
    for (const Primaries p : {Primaries::rec709, Primaries::xyz}) {
        const std::string of = p == Primaries::xyz ? " xyz" : " rec709";
        all.push_back(inPlace<RGBColor, Oklab>(
            ("toOklab" + of).c_str(),
            [p](const RGBColor* in, std::size_t n, Oklab* out) { rgbcolor::toOklab(in, n, out, p); },
            [p](const RGBColor& c) { return rgbcolor::toOklab(c, p); }));
        all.push_back(inPlace<Oklab, RGBColor>(
            ("fromOklab" + of).c_str(),
            [p](const Oklab* in, std::size_t n, RGBColor* out) { rgbcolor::fromOklab(in, n, out, p); },
            [p](const Oklab& c) { return rgbcolor::fromOklab(c, p); }));
        all.push_back(inPlace<RGBColor, Lab>(
            ("toLab" + of).c_str(),
            [p](const RGBColor* in, std::size_t n, Lab* out) { rgbcolor::toLab(in, n, out, p, White::D65); },
            [p](const RGBColor& c) { return rgbcolor::toLab(c, p, White::D65); }));
        all.push_back(inPlace<Lab, RGBColor>(
            ("fromLab" + of).c_str(),
            [p](const Lab* in, std::size_t n, RGBColor* out) { rgbcolor::fromLab(in, n, out, p); },
            [p](const Lab& c) { return rgbcolor::fromLab(c, p); }));
        all.push_back(inPlace<RGBColor, OkLCh>(
            ("toOkLCh" + of).c_str(),
            [p](const RGBColor* in, std::size_t n, OkLCh* out) { rgbcolor::toOkLCh(in, n, out, p); },
            [p](const RGBColor& c) { return rgbcolor::toOkLCh(c, p); }));
        all.push_back(inPlace<OkLCh, RGBColor>(
            ("fromOkLCh" + of).c_str(),
            [p](const OkLCh* in, std::size_t n, RGBColor* out) { rgbcolor::fromOkLCh(in, n, out, p); },
            [p](const OkLCh& c) { return rgbcolor::fromOkLCh(c, p); }));
        all.push_back(inPlace<RGBColor, LCh>(
            ("toLCh" + of).c_str(),
            [p](const RGBColor* in, std::size_t n, LCh* out) { rgbcolor::toLCh(in, n, out, p); },
            [p](const RGBColor& c) { return rgbcolor::toLCh(c, p); }));
        all.push_back(inPlace<LCh, RGBColor>(
            ("fromLCh" + of).c_str(),
            [p](const LCh* in, std::size_t n, RGBColor* out) { rgbcolor::fromLCh(in, n, out, p); },
            [p](const LCh& c) { return rgbcolor::fromLCh(c, p); }));
        all.push_back(inPlace<RGBColor, RGBColor>(
            ("toGamut" + of).c_str(),
            [p](const RGBColor* in, std::size_t n, RGBColor* out) {
                rgbcolor::toGamut(in, n, out, Primaries::displayP3, p);
            },
            [p](const RGBColor& c) { return rgbcolor::toGamut(c, Primaries::displayP3, p); }));
        all.push_back(inPlace<RGBColor, RGBColor>(
            ("convert" + of).c_str(),
            [p](const RGBColor* in, std::size_t n, RGBColor* out) {
                rgbcolor::convert(in, n, out, Primaries::rec2020, p);
            },
            [p](const RGBColor& c) { return rgbcolor::convert(c, Primaries::rec2020, p); }));
    }
    using PolarOf = OkLCh (*)(const Oklab&) noexcept;
    using CartesianOf = Oklab (*)(const OkLCh&) noexcept;
    using LChOf = LCh (*)(const Lab&) noexcept;
    using LabOf = Lab (*)(const LCh&) noexcept;
    all.push_back(inPlace<Oklab, OkLCh>(
        "toOkLCh of Oklab", [](const Oklab* in, std::size_t n, OkLCh* out) { rgbcolor::toOkLCh(in, n, out); },
        static_cast<PolarOf>(rgbcolor::toOkLCh)));
    all.push_back(inPlace<OkLCh, Oklab>(
        "toOklab of OkLCh", [](const OkLCh* in, std::size_t n, Oklab* out) { rgbcolor::toOklab(in, n, out); },
        static_cast<CartesianOf>(rgbcolor::toOklab)));
    all.push_back(inPlace<Lab, LCh>(
        "toLCh of Lab", [](const Lab* in, std::size_t n, LCh* out) { rgbcolor::toLCh(in, n, out); },
        static_cast<LChOf>(rgbcolor::toLCh)));
    all.push_back(inPlace<LCh, Lab>(
        "toLab of LCh", [](const LCh* in, std::size_t n, Lab* out) { rgbcolor::toLab(in, n, out); },
        static_cast<LabOf>(rgbcolor::toLab)));
    all.push_back(inPlace<RGBColor, HSL>(
        "toHSL", [](const RGBColor* in, std::size_t n, HSL* out) { rgbcolor::toHSL(in, n, out); },
        [](const RGBColor& c) { return rgbcolor::toHSL(c); }));
    all.push_back(inPlace<HSL, RGBColor>(
        "fromHSL", [](const HSL* in, std::size_t n, RGBColor* out) { rgbcolor::fromHSL(in, n, out); },
        [](const HSL& c) { return rgbcolor::fromHSL(c); }));
    all.push_back(inPlace<RGBColor, HSV>(
        "toHSV", [](const RGBColor* in, std::size_t n, HSV* out) { rgbcolor::toHSV(in, n, out); },
        [](const RGBColor& c) { return rgbcolor::toHSV(c); }));
    all.push_back(inPlace<HSV, RGBColor>(
        "fromHSV", [](const HSV* in, std::size_t n, RGBColor* out) { rgbcolor::fromHSV(in, n, out); },
        [](const HSV& c) { return rgbcolor::fromHSV(c); }));
    all.push_back(inPlace<RGBColor, HWB>(
        "toHWB", [](const RGBColor* in, std::size_t n, HWB* out) { rgbcolor::toHWB(in, n, out); },
        [](const RGBColor& c) { return rgbcolor::toHWB(c); }));
    all.push_back(inPlace<HWB, RGBColor>(
        "fromHWB", [](const HWB* in, std::size_t n, RGBColor* out) { rgbcolor::fromHWB(in, n, out); },
        [](const HWB& c) { return rgbcolor::fromHWB(c); }));
    return all;
}

// Values of every kind the blocks tell apart, and those they leave to the
// one-colour way: XYZ in proportion to D65's white, whose a and b only the
// exact steps see are 0, and coordinates of colours near the subnormals.
std::vector<Three> values()
{
    std::mt19937 random(41);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Three> out;
    out.reserve(64);
    for (int i = 0; i < 64; ++i) {
        const float x = unit(random);
        switch (i % 4) {
        case 0:
            out.push_back({{x, unit(random), unit(random) - 0.5f}});
            break;
        case 1:
            out.push_back({{3127.0f * x, 3290.0f * x, 3583.0f * x}});
            break;
        case 2:
            out.push_back({{x * 1e-12f, x * 1e-13f, -x * 1e-13f}});
            break;
        default:
            out.push_back({{x, x, x}});
        }
    }
    return out;
}

std::string text(const Three& t)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%a, %a, %a)", static_cast<double>(t.v[0]),
                  static_cast<double>(t.v[1]), static_cast<double>(t.v[2]));
    return buffer;
}

// A curve's row on floats and its one-value function.
struct CurveRow {
    const char* name;
    void (*row)(const float*, std::size_t, float*) noexcept;
    float (*one)(float) noexcept;
};

const CurveRow curveRows[] = {
    {"encodeSRGB", rgbcolor::encodeSRGB, rgbcolor::encodeSRGB},
    {"decodeSRGB", rgbcolor::decodeSRGB, rgbcolor::decodeSRGB},
    {"encodeBT1886", rgbcolor::encodeBT1886, rgbcolor::encodeBT1886},
    {"decodeBT1886", rgbcolor::decodeBT1886, rgbcolor::decodeBT1886},
    {"encodeA98", rgbcolor::encodeA98, rgbcolor::encodeA98},
    {"decodeA98", rgbcolor::decodeA98, rgbcolor::decodeA98},
    {"encodeProPhoto", rgbcolor::encodeProPhoto, rgbcolor::encodeProPhoto},
    {"decodeProPhoto", rgbcolor::decodeProPhoto, rgbcolor::decodeProPhoto},
    {"encodePQ", rgbcolor::encodePQ, rgbcolor::encodePQ},
    {"decodePQ", rgbcolor::decodePQ, rgbcolor::decodePQ},
    {"encodeHLG", rgbcolor::encodeHLG, rgbcolor::encodeHLG},
    {"decodeHLG", rgbcolor::decodeHLG, rgbcolor::decodeHLG},
};

// Floats where a curve's row could part from its one-value function: the
// curves' segment ends and poles with the floats around them, zeros,
// subnormals, infinities, NaNs quiet and signalling with payloads, the
// floats nearest a midpoint, then random bit patterns and random floats in
// [0, 1] (an image's); each with its negation.
std::vector<float> curveInputs()
{
    std::vector<float> v;
    const float ends[] = {0.0031308f, 0.04045f, 0x1p-9f, 0x1p-5f,   1.0f / 12.0f, 0.5f,           7.3095e-7f,
                          1.99206f,   1.0f,     64.0f,   0x1p-149f, 0x1p-126f,    0x1.fffffep127f};
    for (const float e : ends) {
        float x = e;
        for (int k = 0; k < 4; ++k)
            x = std::nextafter(x, 0.0f);
        for (int k = 0; k < 9; ++k, x = std::nextafter(x, HUGE_VALF))
            v.push_back(x);
    }
    const std::uint32_t specials[] = {0x00000000u, 0x007FFFFFu, 0x7F800000u, 0x7FC00000u,
                                      0x7FC12345u, 0x7F800001u, 0x7FA00000u};
    std::transform(std::begin(specials), std::end(specials), std::back_inserter(v), fromBits);
    // For each curve in turn, the four positive floats whose values lie
    // nearest a midpoint between floats, found by a search of all of them
    // in 64-bit long double: 2^-49.5 of the value or nearer, exactly on
    // one where the curve is linear.
    const std::uint32_t nearMidpoints[] = {
        0x0013D08Fu, 0x0013D0C1u, 0x0013D0F3u, 0x0013D125u, 0x429CD0B3u, 0x529E6CA9u, 0x40461129u,
        0x4E05E99Du, 0x02DA83A8u, 0x08DA83A8u, 0x0EDA83A8u, 0x14DA83A8u, 0x59A6A385u, 0x5726A385u,
        0x54A6A385u, 0x5226A385u, 0x244282E9u, 0x4A952D27u, 0x1E4EE285u, 0x51AEDEE2u, 0x411160CEu,
        0x29CF7948u, 0x5B0B05D6u, 0x44DFB2B4u, 0x3E98D0F7u, 0x4318D0F7u, 0x4798D0F7u, 0x4C18D0F7u,
        0x62730B89u, 0x5FF30B89u, 0x5D730B89u, 0x5AF30B89u, 0x7C4E762Du, 0x320D66FEu, 0x47CA2E89u,
        0x76FA1451u, 0x39D719A8u, 0x3D8EFBF6u, 0x3DF5B30Cu, 0x38A80852u, 0x6332780Du, 0x587D8EEFu,
        0x5669BCEAu, 0x4C139C6Fu, 0x205DB800u, 0x205DE800u, 0x205E1800u, 0x205E4800u,
    };
    std::transform(std::begin(nearMidpoints), std::end(nearMidpoints), std::back_inserter(v), fromBits);
    std::mt19937 random(39);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int k = 0; k < 20000; ++k) {
        v.push_back(fromBits(static_cast<std::uint32_t>(random())));
        v.push_back(unit(random));
    }
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(-v[i]);
    return v;
}

} // namespace

TEST(Rows, GiveTheOneValueFormWrittenOverTheirInput)
{
    const std::vector<Three> source = values();
    for (const InPlace& r : rows()) {
        std::vector<Three> expected(source.size());
        std::transform(source.begin(), source.end(), expected.begin(), r.one);
        std::size_t wrong = 0;
        for (std::size_t offset = 0; offset < 8; ++offset) {
            for (std::size_t length = 0; offset + length <= 29; ++length) {
                std::vector<Three> buffer = source;
                r.row(buffer.data() + offset, length);
                for (std::size_t i = 0; i < buffer.size(); ++i) {
                    const bool inside = i >= offset && i < offset + length;
                    const Three& want = inside ? expected[i] : source[i];
                    for (int j = 0; j < 3; ++j) {
                        if (bits(buffer[i].v[j]) != bits(want.v[j]) && wrong++ < 3)
                            ADD_FAILURE()
                                << r.name << " at offset " << offset << ", length " << length << ", element "
                                << i << ": " << text(buffer[i]) << ", expected " << text(want);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << r.name;
    }
}

// Each curve's row gives its one-value function's bits, in place and into
// another buffer, at every length that ends inside a block of four and a
// chunk of 64, and from every offset of a block.
TEST(Rows, OfCurvesGiveTheOneValueBits)
{
    const std::vector<float> inputs = curveInputs();
    for (const CurveRow& c : curveRows) {
        std::vector<float> expected(inputs.size());
        std::transform(inputs.begin(), inputs.end(), expected.begin(), c.one);
        std::size_t wrong = 0;
        const auto compare = [&](const std::vector<float>& got, std::size_t from, std::size_t count,
                                 const char* how) {
            for (std::size_t i = 0; i < count; ++i)
                if (bits(got[i]) != bits(expected[from + i]) && wrong++ < 3)
                    ADD_FAILURE() << c.name << " " << how << " at " << from + i << " of " << count << ": "
                                  << inputs[from + i] << " gave " << got[i] << ", expected "
                                  << expected[from + i];
        };
        std::vector<float> out(inputs.size());
        c.row(inputs.data(), inputs.size(), out.data());
        compare(out, 0, inputs.size(), "into another row");
        std::vector<float> buffer = inputs;
        c.row(buffer.data(), buffer.size(), buffer.data());
        compare(buffer, 0, buffer.size(), "in place");
        for (std::size_t offset = 0; offset < 4; ++offset) {
            for (std::size_t length = 0; length <= 140; ++length) {
                std::vector<float> part(inputs.begin() + static_cast<std::ptrdiff_t>(offset),
                                        inputs.begin() + static_cast<std::ptrdiff_t>(offset + length + 1));
                const float after = part.back();
                c.row(part.data(), length, part.data());
                compare(part, offset, length, "in a short row");
                EXPECT_EQ(bits(part.back()), bits(after)) << c.name << " wrote past a row of " << length;
            }
        }
        EXPECT_EQ(wrong, 0u) << c.name;
    }
}

// Linear colours for the hue models' rows: random ones in and beyond [0, 1],
// 8-bit ones, greys, ties between components, specials, and ones whose hue
// is exactly a midpoint between floats: encoded (1, g, 1/4), whose hue 80 (g
// - 1/4) = 5 j 2^-21 for g = 1/4 + j 2^-25 is one for odd j with 5 j in
// [2^24, 2^25), where decoding and encoding g again gives g.
std::vector<RGBColor> modelInputs()
{
    std::vector<RGBColor> v;
    std::mt19937 random(43);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int k = 0; k < 20000; ++k) {
        const float r = unit(random);
        const float g = unit(random);
        const float b = unit(random);
        v.emplace_back(r, g, b);
        v.emplace_back(3.0f * r - 1.0f, g, 2.0f * b);
        v.emplace_back(
            rgbcolor::fromSRGB8({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                 static_cast<std::uint8_t>(random())}));
        v.emplace_back(r, r, g);
        v.emplace_back(r, g, g);
        v.emplace_back(r);
        v.emplace_back(r, 0.0f, g);
    }
    for (const float x : {0.0f, -0.0f, 1e-40f, 1.0f, 2.0f, HUGE_VALF, -HUGE_VALF, std::nanf("")}) {
        const float ys[] = {0.0f, 0.5f, 1e-40f, x};
        std::transform(std::begin(ys), std::end(ys), std::back_inserter(v),
                       [x](float y) { return RGBColor(x, y, 0.25f); });
    }
    const float quarter = rgbcolor::decodeSRGB(0.25f);
    int midpoints = 0;
    for (std::uint32_t j = 3355445u; midpoints < 20 && j < 6710886u; j += 2) {
        const float g = 0.25f + std::ldexp(static_cast<float>(j), -25);
        const float linear = rgbcolor::decodeSRGB(g);
        if (rgbcolor::encodeSRGB(linear) == g && rgbcolor::encodeSRGB(quarter) == 0.25f) {
            v.emplace_back(1.0f, linear, quarter);
            ++midpoints;
        }
    }
    return v;
}

// Each hue model's rows give the one-colour functions' bits, in place: to
// the model from the colours above, and back from what that gave and from
// random coordinates, hues beyond [0, 360) among them.
TEST(Rows, OfTheHueModelsGiveTheOneColourBits)
{
    const std::vector<RGBColor> colours = modelInputs();
    std::vector<Three> inputs(colours.size());
    std::transform(colours.begin(), colours.end(), inputs.begin(),
                   [](const RGBColor& c) { return threeOf(c); });
    std::mt19937 random(47);
    std::uniform_real_distribution<float> hue(-400.0f, 800.0f);
    std::uniform_real_distribution<float> fraction(-0.5f, 1.5f);
    std::vector<Three> coordinates(40000);
    std::generate(coordinates.begin(), coordinates.end(), [&] {
        return Three{{hue(random), fraction(random), fraction(random)}};
    });
    const std::vector<InPlace> all = rows();
    for (const char* model : {"HSL", "HSV", "HWB"}) {
        std::vector<Three> there;
        for (const bool to : {true, false}) {
            const std::string name = (to ? "to" : "from") + std::string(model);
            const auto r =
                std::find_if(all.begin(), all.end(), [&name](const InPlace& p) { return p.name == name; });
            ASSERT_NE(r, all.end()) << name;
            std::vector<Three> buffer = to ? inputs : there;
            if (!to)
                buffer.insert(buffer.end(), coordinates.begin(), coordinates.end());
            std::vector<Three> expected(buffer.size());
            std::transform(buffer.begin(), buffer.end(), expected.begin(), r->one);
            const std::vector<Three> source = buffer;
            r->row(buffer.data(), buffer.size());
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < buffer.size(); ++i)
                for (int j = 0; j < 3; ++j)
                    if (bits(buffer[i].v[j]) != bits(expected[i].v[j]) && wrong++ < 3)
                        ADD_FAILURE() << name << " of " << text(source[i]) << ": " << text(buffer[i])
                                      << ", expected " << text(expected[i]);
            EXPECT_EQ(wrong, 0u) << name;
            there = buffer;
        }
    }
}
