// SPDX-License-Identifier: MIT
// The same result bits on every processor. A million pseudo-random colours go
// through every operation; each operation's results are folded into a digest,
// which must equal the digest that the native x86-64 build gives.
#include <rgbcolor/Perceptual.h>
#include <rgbcolor/Primaries.h>
#include <rgbcolor/RGBColor.h>
#include <rgbcolor/SRGB.h>
#include <rgbcolor/Transfer.h>
#include <rgbcolor/charconv.h>

#include "color_testing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ios>
#include <string>
#include <vector>

namespace {

// splitmix64: the same sequence on every processor.
class Random
{
public:
    explicit Random(std::uint64_t seed) : state(seed) {}

    std::uint32_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }

private:
    std::uint64_t state;
};

// One value in eight is a special one; the rest are any bit pattern, so that
// every exponent comes up, subnormals, infinities and NaNs included.
float randomFloat(Random& random)
{
    static const std::uint32_t specials[] = {
        0x00000000u, 0x80000000u, // +0, -0
        0x7F800000u, 0xFF800000u, // +inf, -inf
        0x7FC00000u, 0xFFC00001u, // quiet NaNs
        0x7F800001u, 0xFFBFFFFFu, // signalling NaNs
        0x00000001u, 0x807FFFFFu, // the smallest and the largest subnormal
        0x00800000u, 0x7F7FFFFFu, // the smallest normal and the largest finite
        0x3F800000u, 0xBF800000u, // 1, -1
        0x3F000000u, 0x40400000u, // 0.5, 3
    };
    const std::uint32_t u = random.next();
    if ((u & 7u) == 0)
        return fromBits(specials[(u >> 3) % (sizeof specials / sizeof specials[0])]);
    return fromBits(random.next());
}

// FNV-1a over 32-bit words, each taken from its low byte up, so that the
// digest does not depend on byte order. Every NaN counts as one pattern: the
// sign and payload of a computed NaN are the processor's choice.
class Digest
{
public:
    void add(std::uint32_t word)
    {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (word >> shift) & 0xFFu;
            hash *= 0x100000001B3u;
        }
    }
    void add(float f)
    {
        add(std::isnan(f) ? 0x7FC00000u : bits(f));
    }
    void add(bool b)
    {
        add(static_cast<std::uint32_t>(b));
    }
    void add(const RGBColor& c)
    {
        add(c.r);
        add(c.g);
        add(c.b);
    }
    // A NaN's sign is dropped in its text too: one C library prints -nan where
    // another prints nan for the same colour.
    void add(std::string s)
    {
        for (std::size_t at = s.find("-nan"); at != std::string::npos; at = s.find("-nan", at))
            s.erase(at, 1);
        for (const char ch : s)
            add(static_cast<std::uint32_t>(static_cast<unsigned char>(ch)));
    }
    std::uint64_t value() const
    {
        return hash;
    }

private:
    std::uint64_t hash = 0xCBF29CE484222325u;
};

// c with each component's magnitude below 2, the range of light where the
// conversions and the HDR curves do their work; NaNs stay NaN. Masking a
// NaN's bits would not do: x87 loads a signalling NaN as a quiet one, so
// the inputs would differ there.
RGBColor moderate(const RGBColor& c)
{
    const auto masked = [](float component) {
        return std::isnan(component) ? component : fromBits(bits(component) & 0xBFFFFFFFu);
    };
    return RGBColor(masked(c.r), masked(c.g), masked(c.b));
}

struct Input {
    RGBColor a;
    RGBColor b;
    // cppcheck does not see its uses inside the operations' lambdas.
    // cppcheck-suppress unusedStructMember
    float s;
};

std::vector<Input> makeInputs()
{
    Random random(20261222);
    std::vector<Input> inputs;
    inputs.reserve(1u << 20);
    while (inputs.size() < (1u << 20)) {
        const float a0 = randomFloat(random);
        const float a1 = randomFloat(random);
        const float a2 = randomFloat(random);
        const float b0 = randomFloat(random);
        const float b1 = randomFloat(random);
        const float b2 = randomFloat(random);
        inputs.push_back({RGBColor(a0, a1, a2), RGBColor(b0, b1, b2), randomFloat(random)});
    }
    return inputs;
}

// An operation, what it folds into the digest for one input, and the digest
// of the native x86-64 build.
struct Operation {
    const char* name;
    void (*apply)(Digest&, const Input&);
    std::uint64_t native;
};

const Operation operations[] = {
    {"RGBColor(float)", [](Digest& d, const Input& in) { d.add(RGBColor(in.s)); }, 0x546116840FD7EA0Eu},
    {"copy", [](Digest& d, const Input& in) { d.add(RGBColor(in.a)); }, 0xC1061581B972FB87u},
    {"operator=",
     [](Digest& d, const Input& in) {
         RGBColor c;
         c = in.a;
         d.add(c);
     },
     0xC1061581B972FB87u},
    {"a + b", [](Digest& d, const Input& in) { d.add(in.a + in.b); }, 0xC4D1113AA746E202u},
    {"a += b",
     [](Digest& d, const Input& in) {
         RGBColor c = in.a;
         d.add(c += in.b);
     },
     0xC4D1113AA746E202u},
    {"a * s", [](Digest& d, const Input& in) { d.add(in.a * in.s); }, 0x9D94B1AD269DEA06u},
    {"a *= s",
     [](Digest& d, const Input& in) {
         RGBColor c = in.a;
         d.add(c *= in.s);
     },
     0x9D94B1AD269DEA06u},
    {"a / s", [](Digest& d, const Input& in) { d.add(in.a / in.s); }, 0x89B989022B001A50u},
    {"a /= s",
     [](Digest& d, const Input& in) {
         RGBColor c = in.a;
         d.add(c /= in.s);
     },
     0x89B989022B001A50u},
    {"a * b", [](Digest& d, const Input& in) { d.add(in.a * in.b); }, 0xCFA93C9C2147506Au},
    {"a == b",
     [](Digest& d, const Input& in) {
         d.add(in.a == in.b);
         d.add(in.a == in.a);
         d.add(in.a == -in.a);
     },
     0x974DDBC48BABEB45u},
    {"powc(0)", [](Digest& d, const Input& in) { d.add(in.a.powc(0.0f)); }, 0x6F8571E57BA22325u},
    {"powc(0.5)", [](Digest& d, const Input& in) { d.add(in.a.powc(0.5f)); }, 0xAAD9A5882926E887u},
    {"powc(2)", [](Digest& d, const Input& in) { d.add(in.a.powc(2.0f)); }, 0xD55BF6935BFC1591u},
    {"powc(-1)", [](Digest& d, const Input& in) { d.add(in.a.powc(-1.0f)); }, 0x5B66EDD766D5618Fu},
    {"powc(2.2)", [](Digest& d, const Input& in) { d.add(in.a.powc(2.2f)); }, 0x2889310E63D1CB7Eu},
    {"powc(s)", [](Digest& d, const Input& in) { d.add(in.a.powc(in.s)); }, 0x354A23D3D894EB52u},
    {"average", [](Digest& d, const Input& in) { d.add(in.a.average()); }, 0xD062720892C338D6u},
    {"s * a", [](Digest& d, const Input& in) { d.add(in.s * in.a); }, 0x9D94B1AD269DEA06u},
    {"a != b",
     [](Digest& d, const Input& in) {
         d.add(in.a != in.b);
         d.add(in.a != in.a);
     },
     0x2BD998A8C3AB8425u},
    {"a - b", [](Digest& d, const Input& in) { d.add(in.a - in.b); }, 0x3725ECE5E358F462u},
    {"-a", [](Digest& d, const Input& in) { d.add(-in.a); }, 0xBFE244F958661087u},
    {"a -= b",
     [](Digest& d, const Input& in) {
         RGBColor c = in.a;
         d.add(c -= in.b);
     },
     0x3725ECE5E358F462u},
    {"clamp", [](Digest& d, const Input& in) { d.add(rgbcolor::clamp(in.a, -0.5f, 2.0f)); },
     0x03AE9CBEBE21BFDDu},
    {"maxComponent", [](Digest& d, const Input& in) { d.add(rgbcolor::maxComponent(in.a)); },
     0xAE1B34DE968BF9A0u},
    {"minComponent", [](Digest& d, const Input& in) { d.add(rgbcolor::minComponent(in.a)); },
     0xF69B22E4ED467A82u},
    {"lerp", [](Digest& d, const Input& in) { d.add(rgbcolor::lerp(in.a, in.b, in.s)); },
     0x3093E8876052BEADu},
    {"encodeSRGB", [](Digest& d, const Input& in) { d.add(rgbcolor::encodeSRGB(in.a)); },
     0xEF800A99B1600EECu},
    {"decodeSRGB", [](Digest& d, const Input& in) { d.add(rgbcolor::decodeSRGB(in.a)); },
     0xAB4354FA4B3EC4D6u},
    {"toSRGB8",
     [](Digest& d, const Input& in) {
         std::uint8_t code[3];
         rgbcolor::toSRGB8(&in.a, 1, code);
         d.add(static_cast<std::uint32_t>(code[0] | code[1] << 8 | code[2] << 16));
     },
     0x35E62DD131E5161Du},
    {"fromSRGB8",
     [](Digest& d, const Input& in) {
         const std::uint8_t code[3] = {static_cast<std::uint8_t>(bits(in.a.r)),
                                       static_cast<std::uint8_t>(bits(in.a.g)),
                                       static_cast<std::uint8_t>(bits(in.a.b))};
         RGBColor c;
         rgbcolor::fromSRGB8(code, 1, &c);
         d.add(c);
     },
     0x40D220349257318Au},
    {"luminance", [](Digest& d, const Input& in) { d.add(rgbcolor::luminance(in.a)); }, 0x6CB786CADA91ACDDu},
    {"toSRGB8 BGRA",
     [](Digest& d, const Input& in) {
         std::uint8_t code[4];
         rgbcolor::toSRGB8(&in.a, 1, code, rgbcolor::PixelLayout::bgra, 0x5A);
         d.add(static_cast<std::uint32_t>(code[0] | code[1] << 8 | code[2] << 16 | code[3] << 24));
     },
     0x190D212AB0D8A235u},
    {"encodeBT1886", [](Digest& d, const Input& in) { d.add(rgbcolor::encodeBT1886(in.a)); },
     0xFD074495423A6CADu},
    {"decodeBT1886", [](Digest& d, const Input& in) { d.add(rgbcolor::decodeBT1886(in.a)); },
     0xF4EF8A65F98C0134u},
    {"encodeA98", [](Digest& d, const Input& in) { d.add(rgbcolor::encodeA98(in.a)); }, 0x446915EC27C265CAu},
    {"decodeA98", [](Digest& d, const Input& in) { d.add(rgbcolor::decodeA98(in.a)); }, 0xAB1BB9BAF409030Fu},
    {"encodeProPhoto", [](Digest& d, const Input& in) { d.add(rgbcolor::encodeProPhoto(in.a)); },
     0x0AE5146EC284832Du},
    {"decodeProPhoto", [](Digest& d, const Input& in) { d.add(rgbcolor::decodeProPhoto(in.a)); },
     0xC0F605E903D00E7Eu},
    {"toCode",
     [](Digest& d, const Input& in) {
         d.add(static_cast<std::uint32_t>(
             rgbcolor::toCode(in.a.r, {rgbcolor::Transfer::sRGB, 16, rgbcolor::Range::full}) |
             rgbcolor::toCode(in.a.g, {rgbcolor::Transfer::BT1886, 12, rgbcolor::Range::narrow}) << 16));
     },
     0xDE24498D38C021DEu},
    {"fromCode",
     [](Digest& d, const Input& in) {
         const auto code = static_cast<std::uint16_t>(bits(in.a.r));
         d.add(rgbcolor::fromCode(code, {rgbcolor::Transfer::sRGB, 16, rgbcolor::Range::narrow}));
         d.add(rgbcolor::fromCode(code, {rgbcolor::Transfer::BT1886, 16, rgbcolor::Range::full}));
     },
     0x65B35AAD7F1A66C1u},
    {"encodePQ", [](Digest& d, const Input& in) { d.add(rgbcolor::encodePQ(moderate(in.a))); },
     0xA2553D8366E708F3u},
    {"decodePQ", [](Digest& d, const Input& in) { d.add(rgbcolor::decodePQ(in.a)); }, 0x5E542B2F0BB3505Cu},
    {"encodeHLG", [](Digest& d, const Input& in) { d.add(rgbcolor::encodeHLG(in.a)); }, 0xBE88A27FFE1FD1CBu},
    {"decodeHLG", [](Digest& d, const Input& in) { d.add(rgbcolor::decodeHLG(moderate(in.a))); },
     0x43225516EE5D26C4u},
    {"toCode HDR",
     [](Digest& d, const Input& in) {
         const RGBColor m = moderate(in.a);
         d.add(static_cast<std::uint32_t>(
             rgbcolor::toCode(m.r, {rgbcolor::Transfer::PQ, 10, rgbcolor::Range::full}) |
             rgbcolor::toCode(m.g, {rgbcolor::Transfer::HLG, 12, rgbcolor::Range::narrow}) << 10));
         d.add(static_cast<std::uint32_t>(
             rgbcolor::toCode(m.b, {rgbcolor::Transfer::PQ, 16, rgbcolor::Range::narrow})));
     },
     0x46549D3B43462599u},
    {"fromCode HDR",
     [](Digest& d, const Input& in) {
         const auto code = static_cast<std::uint16_t>(bits(in.a.r));
         d.add(rgbcolor::fromCode(code & 0x3FFu, {rgbcolor::Transfer::PQ, 10, rgbcolor::Range::full}));
         d.add(rgbcolor::fromCode(code, {rgbcolor::Transfer::HLG, 16, rgbcolor::Range::narrow}));
     },
     0x1EAB083487898D38u},
    // Adobe RGB's codes settle in double-double near a half code.
    {"toCode and fromCode, Adobe RGB and ProPhoto",
     [](Digest& d, const Input& in) {
         const RGBColor m = moderate(in.a);
         d.add(static_cast<std::uint32_t>(
             rgbcolor::toCode(m.r, {rgbcolor::Transfer::A98, 16, rgbcolor::Range::full}) |
             rgbcolor::toCode(m.g, {rgbcolor::Transfer::ProPhoto, 12, rgbcolor::Range::narrow}) << 16));
         const auto code = static_cast<std::uint16_t>(bits(in.b.g));
         d.add(rgbcolor::fromCode(code, {rgbcolor::Transfer::A98, 16, rgbcolor::Range::narrow}));
         d.add(rgbcolor::fromCode(code & 0x3FFu, {rgbcolor::Transfer::ProPhoto, 10, rgbcolor::Range::full}));
     },
     0xE6A3E2828DD04CF9u},
    {"convert",
     [](Digest& d, const Input& in) {
         d.add(rgbcolor::convert(in.a, rgbcolor::Primaries::rec709, rgbcolor::Primaries::rec2020));
         d.add(rgbcolor::convert(moderate(in.a), rgbcolor::Primaries::acesCG, rgbcolor::Primaries::xyz));
         d.add(rgbcolor::convert(moderate(in.b), rgbcolor::Primaries::xyz, rgbcolor::Primaries::displayP3));
     },
     0x20C1D2B09FA1DBB4u},
    // Adobe RGB and the two D50 spaces, which take Bradford's adaptation,
    // one colour and rows of eight, and CIELAB and Oklab of them.
    {"convert, Adobe RGB, ProPhoto and XYZ D50",
     [](Digest& d, const Input& in) {
         using rgbcolor::Primaries;
         const RGBColor a = moderate(in.a);
         const RGBColor b = moderate(in.b);
         d.add(rgbcolor::convert(in.a, Primaries::a98, Primaries::rec709));
         d.add(rgbcolor::convert(a, Primaries::proPhoto, Primaries::acesCG));
         d.add(rgbcolor::convert(b, Primaries::rec2020, Primaries::xyzD50));
         d.add(rgbcolor::convert(in.b, Primaries::xyzD50, Primaries::proPhoto));
         const rgbcolor::Lab l = rgbcolor::toLab(b, Primaries::proPhoto);
         const rgbcolor::Oklab o = rgbcolor::toOklab(a, Primaries::xyzD50);
         d.add(RGBColor(l.L, l.a, l.b));
         d.add(RGBColor(o.L, o.a, o.b));
         d.add(rgbcolor::fromOklab({in.a.r, in.a.g, in.a.b}, Primaries::a98));
         if ((bits(in.s) & 0x70u) != 0)
             return;
         const RGBColor row[8] = {in.a, in.b, a, b, RGBColor(a.r), RGBColor(b.g, a.b, 0.5f), -a, -b};
         RGBColor out[8];
         rgbcolor::convert(row, 8, out, Primaries::proPhoto, Primaries::a98);
         for (const RGBColor& c : out)
             d.add(c);
         rgbcolor::convert(row, 8, out, Primaries::a98, Primaries::xyzD50);
         for (const RGBColor& c : out)
             d.add(c);
     },
     0xCE67135316F7A0E4u},
    {"toHDR10",
     [](Digest& d, const Input& in) {
         const RGBColor m[2] = {moderate(in.a), moderate(in.b)};
         std::uint32_t words[2];
         rgbcolor::toHDR10(m, 1, words);
         rgbcolor::toHDR10(m + 1, 1, words + 1, rgbcolor::Primaries::acesCG, 1000.0f);
         d.add(words[0]);
         d.add(words[1]);
     },
     0x314CFC36B6ED2E27u},
    {"deltaE76 and deltaEOK",
     [](Digest& d, const Input& in) {
         const rgbcolor::Lab x[2] = {{in.a.r, in.a.g, in.a.b}, {in.b.r, in.b.g, in.b.b}};
         const rgbcolor::Oklab y[2] = {{in.a.r, in.a.g, in.a.b}, {in.b.r + in.s, in.b.g, in.b.b}};
         d.add(rgbcolor::deltaE76(x[0], x[1]));
         d.add(rgbcolor::deltaEOK(y[0], y[1]));
         float rows[2];
         rgbcolor::deltaE76(x, x + 1, 1, rows);
         rgbcolor::deltaEOK(y, y + 1, 1, rows + 1);
         d.add(rows[0]);
         d.add(rows[1]);
     },
     0xDACE34B67F2D0D4Du},
    // CIEDE2000, one input in eight: of any components, of usual ones, and
    // of usual ones with hues exactly half a turn apart.
    {"deltaE2000",
     [](Digest& d, const Input& in) {
         if ((bits(in.s) & 0x70u) != 0)
             return;
         // Scaled by a power of two, so exactly in x87's excess precision too.
         const RGBColor m[2] = {moderate(in.a), moderate(in.b)};
         const rgbcolor::Lab x[3] = {{in.a.r, in.a.g, in.a.b},
                                     {64.0f * m[0].r, 64.0f * m[0].g, 64.0f * m[0].b},
                                     {64.0f * m[1].r, -64.0f * m[0].g, -64.0f * m[0].b}};
         const rgbcolor::Lab y[3] = {
             {in.b.r, in.b.g, in.b.b}, {64.0f * m[1].r, 64.0f * m[1].g, 64.0f * m[1].b}, x[1]};
         for (int i = 0; i < 3; ++i)
             d.add(rgbcolor::deltaE2000(x[i], y[i]));
         float rows[3];
         rgbcolor::deltaE2000(x, y, 3, rows);
         for (const float r : rows)
             d.add(r);
     },
     0xDA51EF30082797EDu},
    {"polar forms",
     [](Digest& d, const Input& in) {
         const rgbcolor::OkLCh p = rgbcolor::toOkLCh(rgbcolor::Oklab{in.a.r, in.a.g, in.a.b});
         const rgbcolor::Lab l = rgbcolor::toLab(rgbcolor::LCh{in.b.r, in.b.g, in.b.b});
         d.add(RGBColor(p.L, p.C, p.h));
         d.add(RGBColor(l.L, l.a, l.b));
         if ((bits(in.s) & 0x30u) != 0)
             return;
         rgbcolor::LCh q;
         rgbcolor::Oklab o;
         const rgbcolor::Lab x{in.b.r, in.b.g, in.b.b};
         const rgbcolor::OkLCh y{in.a.r, in.a.g, in.s};
         rgbcolor::toLCh(&x, 1, &q);
         rgbcolor::toOklab(&y, 1, &o);
         d.add(RGBColor(q.L, q.C, q.h));
         d.add(RGBColor(o.L, o.a, o.b));
     },
     0x37600E74E8869DACu},
    // One input in four, chosen by s's bits, and the rows one in sixteen:
    // they run the same steps, and under emulation every one counts.
    {"HSL, HSV and HWB",
     [](Digest& d, const Input& in) {
         if ((bits(in.s) & 0x30u) != 0)
             return;
         const rgbcolor::HSL hsl = rgbcolor::toHSL(in.a);
         const rgbcolor::HSV hsv = rgbcolor::toHSV(in.a);
         const rgbcolor::HWB hwb = rgbcolor::toHWB(moderate(in.b));
         d.add(RGBColor(hsl.h, hsl.s, hsl.l));
         d.add(RGBColor(hsv.h, hsv.s, hsv.v));
         d.add(RGBColor(hwb.h, hwb.w, hwb.b));
         d.add(rgbcolor::fromHSL({in.b.r, in.b.g, in.b.b}));
         d.add(rgbcolor::fromHSV({in.a.r, in.a.g, in.s}));
         d.add(rgbcolor::fromHWB({in.b.g, in.s, in.a.b}));
         if ((bits(in.s) & 0xC0u) != 0)
             return;
         // The rows, one colour each.
         rgbcolor::HSL hslRow;
         rgbcolor::HSV hsvRow;
         rgbcolor::HWB hwbRow;
         rgbcolor::toHSL(&in.b, 1, &hslRow);
         rgbcolor::toHSV(&in.b, 1, &hsvRow);
         rgbcolor::toHWB(&in.a, 1, &hwbRow);
         d.add(RGBColor(hslRow.h, hslRow.s, hslRow.l));
         d.add(RGBColor(hsvRow.h, hsvRow.s, hsvRow.v));
         d.add(RGBColor(hwbRow.h, hwbRow.w, hwbRow.b));
         RGBColor back[3];
         rgbcolor::fromHSL(&hsl, 1, back);
         rgbcolor::fromHSV(&hsv, 1, back + 1);
         rgbcolor::fromHWB(&hwb, 1, back + 2);
         d.add(back[0]);
         d.add(back[1]);
         d.add(back[2]);
     },
     0xE85051D2F2C17ED9u},
    // Oklab and CIELAB, one input in sixteen, each of the primaries and
    // whites by turns, and the rows one in sixty-four.
    {"Oklab and CIELAB",
     [](Digest& d, const Input& in) {
         const std::uint32_t k = bits(in.s);
         if ((k & 0xF0u) != 0)
             return;
         const auto primaries = static_cast<rgbcolor::Primaries>(((k >> 8) & 0xFFu) % 5);
         const rgbcolor::White white = (k & 0x100u) != 0 ? rgbcolor::White::D65 : rgbcolor::White::D50;
         const rgbcolor::Oklab o = rgbcolor::toOklab(in.a, primaries);
         const rgbcolor::Lab l = rgbcolor::toLab(in.b, primaries, white);
         d.add(RGBColor(o.L, o.a, o.b));
         d.add(RGBColor(l.L, l.a, l.b));
         d.add(rgbcolor::fromOklab({in.b.r, in.b.g, in.b.b}, primaries));
         d.add(rgbcolor::fromLab({in.a.r, in.a.g, in.a.b}, primaries, white));
         if ((k & 0x300u) != 0)
             return;
         rgbcolor::Oklab oRow;
         rgbcolor::Lab lRow;
         RGBColor back[2];
         // Back from the other input's coordinates: a round trip of colours
         // whose components lie 2^45 and more apart, as random bits make
         // them, cancels to the smallest, and takes exact steps each time.
         const rgbcolor::Oklab x{in.a.r, in.a.g, in.a.b};
         const rgbcolor::Lab y{in.b.r, in.b.g, in.b.b};
         rgbcolor::toOklab(&in.b, 1, &oRow, primaries);
         rgbcolor::toLab(&in.a, 1, &lRow, primaries, white);
         rgbcolor::fromOklab(&x, 1, back, primaries);
         rgbcolor::fromLab(&y, 1, back + 1, primaries, white);
         d.add(RGBColor(oRow.L, oRow.a, oRow.b));
         d.add(RGBColor(lRow.L, lRow.a, lRow.b));
         d.add(back[0]);
         d.add(back[1]);
     },
     0x5A5752945B569C45u},
    // Their rows of eight, which take blocks of their own, one input in 64.
    {"Oklab and CIELAB rows",
     [](Digest& d, const Input& in) {
         // Chosen by s and a's bits together, as the specials among s have
         // their low bits clear.
         const std::uint32_t k = bits(in.s) ^ bits(in.a.g);
         if ((k & 0x3F0u) != 0)
             return;
         const auto primaries = static_cast<rgbcolor::Primaries>(((k >> 10) & 0xFFu) % 5);
         const rgbcolor::White white = (k & 0x400u) != 0 ? rgbcolor::White::D65 : rgbcolor::White::D50;
         const RGBColor a = moderate(in.a);
         const RGBColor b = moderate(in.b);
         const RGBColor colours[8] = {in.a,
                                      in.b,
                                      a,
                                      b,
                                      RGBColor(a.r),
                                      RGBColor(a.g, a.g, b.b),
                                      RGBColor(0.5f * a.r + 0.5f, 0.25f, b.g * b.g),
                                      RGBColor(b.r, a.b, 0.75f)};
         rgbcolor::Oklab ok[8];
         rgbcolor::Lab lab[8];
         RGBColor back[8];
         rgbcolor::toOklab(colours, 8, ok, primaries);
         rgbcolor::toLab(colours, 8, lab, primaries, white);
         for (int i = 0; i < 8; ++i) {
             d.add(RGBColor(ok[i].L, ok[i].a, ok[i].b));
             d.add(RGBColor(lab[i].L, lab[i].a, lab[i].b));
         }
         // Back from the colours' components as coordinates, as above.
         for (int i = 0; i < 8; ++i) {
             ok[i] = {colours[i].r, colours[i].g, colours[i].b};
             lab[i] = {100.0f * colours[i].r, 50.0f * colours[i].g, colours[i].b};
         }
         rgbcolor::fromOklab(ok, 8, back, primaries);
         for (const RGBColor& c : back)
             d.add(c);
         rgbcolor::fromLab(lab, 8, back, primaries, white);
         for (const RGBColor& c : back)
             d.add(c);
     },
     0x9C1153472527A6CCu},
    // Mixes in every space and hue rule by turns, one input in 64: the
    // inputs as they are, and moderate ones with a weight in [0, 1]; and
    // the gamut mapping between primaries by turns.
    {"mix and toGamut",
     [](Digest& d, const Input& in) {
         const std::uint32_t k = bits(in.s) ^ bits(in.b.b);
         if ((k & 0x3F00u) != 0)
             return;
         // Bit 22, which x87 sets as it quiets a signalling NaN, picks
         // nothing.
         const auto space = static_cast<rgbcolor::MixSpace>(((k >> 14) & 0xFFu) % 10);
         const auto rule = static_cast<rgbcolor::HueInterpolation>((k >> 23) % 4);
         const float t = static_cast<float>(k & 0xFFu) / 255.0f;
         d.add(rgbcolor::mix(in.a, in.b, in.s, space, rule));
         d.add(rgbcolor::mix(moderate(in.a), moderate(in.b), t, space, rule));
         const auto from = static_cast<rgbcolor::Primaries>((k >> 25) % 8);
         const auto to = static_cast<rgbcolor::Primaries>((k >> 28) % 8);
         d.add(rgbcolor::toGamut(moderate(in.a), from, to));
     },
     0x4786EF0E866C0EBFu},
};

TEST(RGBColorSameness, EveryOperationGivesTheNativeBits)
{
    const std::vector<Input> inputs = makeInputs();
    for (const Operation& op : operations) {
        Digest digest;
        for (const Input& in : inputs)
            op.apply(digest, in);
        EXPECT_EQ(digest.value(), op.native) << op.name << " gives digest 0x" << std::hex << digest.value();
    }

    // The text form of one colour in 1024, in the stream's default format.
    Digest digest;
    for (std::size_t i = 0; i < inputs.size(); i += 1024)
        digest.add(text(inputs[i].a));
    EXPECT_EQ(digest.value(), 0x5EF7307052117F7Bu)
        << "text form gives digest 0x" << std::hex << digest.value();
}

// The text form of every colour reads back as the same colour: what
// to_chars writes is the processor's shortest text, and from_chars rounds it
// with integer steps alone.
TEST(RGBColorSameness, EveryColourComesBackThroughText)
{
    const std::vector<Input> inputs = makeInputs();
    std::size_t wrong = 0;
    for (const Input& in : inputs) {
        char buffer[49];
        const std::to_chars_result w = rgbcolor::to_chars(buffer, buffer + sizeof buffer, in.a);
        RGBColor back;
        const std::from_chars_result r = rgbcolor::from_chars(buffer, w.ptr, back);
        const auto same = [](float x, float y) { return std::isnan(x) ? std::isnan(y) : bits(x) == bits(y); };
        if (w.ec != std::errc() || r.ec != std::errc() || r.ptr != w.ptr || !same(in.a.r, back.r) ||
            !same(in.a.g, back.g) || !same(in.a.b, back.b)) {
            if (++wrong <= 5)
                ADD_FAILURE() << text(in.a) << "came back as " << text(back);
        }
    }
    EXPECT_EQ(wrong, 0u);
}

} // namespace
