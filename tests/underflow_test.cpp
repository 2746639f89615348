// SPDX-License-Identifier: MIT
// With subnormals flushed to zero, as programs built with -ffast-math and
// renderers that ask for speed run (FTZ and DAZ on x86, FZ on ARM), every
// function of the library gives the bits that it gives with gradual
// underflow: each curve over every subnormal input, and each function over
// a table of values at and around the subnormals. Each probe runs once in
// each mode, and the two runs must agree bit for bit.
#include <rgbcolor/Perceptual.h>
#include <rgbcolor/Primaries.h>
#include <rgbcolor/SRGB.h>
#include <rgbcolor/Transfer.h>
#include <rgbcolor/charconv.h>

#include "color_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace {

using rgbcolor::Primaries;

// Sets the processor's flush modes for its lifetime; has() tells whether
// there are any, and whether they took effect.
class Flushing
{
public:
    // The constructor stores the whole control register and sets the flush bits on top, so
    // rounding and exception settings stay as they were. The register belongs to the thread, so
    // the modes hold for code run by the thread that made the object. On a processor that none of
    // the branches covers nothing is set.
    Flushing() noexcept
    {
#if defined(__SSE__) || defined(_M_X64)
        saved = _mm_getcsr();
        // 0x8040 joins two bits: 0x8000 flushes subnormal results to zero (FTZ) and 0x0040 reads
        // subnormal operands as zero (DAZ). Both are needed, as a subnormal input to a comparison,
        // for example, produces no result to flush.
        _mm_setcsr(static_cast<unsigned>(saved | 0x8040u));
#elif defined(__GNUC__) && defined(__aarch64__)
        __asm__ volatile("mrs %0, fpcr" : "=r"(saved));
        // Bit 24 is FZ, which covers operands and results alike, so one bit does here what takes
        // two on x86. The asm is volatile so that the compiler keeps it although it has no output
        // that the program reads.
        __asm__ volatile("msr fpcr, %0" : : "r"(saved | (std::uint64_t{1} << 24)));
#elif defined(__GNUC__) && defined(__arm__) && defined(__ARM_FP)
        // The 32-bit register is read through a variable of its own width, because the saved field
        // is 64 bits wide and would not match the instruction's operand.
        std::uint32_t v = 0;
        __asm__ volatile("vmrs %0, fpscr" : "=r"(v));
        saved = v;
        __asm__ volatile("vmsr fpscr, %0" : : "r"(v | (std::uint32_t{1} << 24)));
#endif
    }
    // Writing back the stored value, instead of clearing the flush bits, leaves a mode on if it
    // was on before, so objects of this class can nest.
    ~Flushing()
    {
#if defined(__SSE__) || defined(_M_X64)
        _mm_setcsr(static_cast<unsigned>(saved));
#elif defined(__GNUC__) && defined(__aarch64__)
        __asm__ volatile("msr fpcr, %0" : : "r"(saved));
#elif defined(__GNUC__) && defined(__arm__) && defined(__ARM_FP)
        __asm__ volatile("vmsr fpscr, %0" : : "r"(static_cast<std::uint32_t>(saved)));
#endif
    }
    // A copy would write the stored register back a second time, at the end of its own life, and
    // could change the modes in the middle of another scope.
    Flushing(const Flushing&) = delete;
    Flushing& operator=(const Flushing&) = delete;

    // Whether a subnormal product now flushes to zero.
    static bool flushes()
    {
        // The variables are volatile so that the multiplication happens at run time, between the
        // two register writes, and is not worked out by the compiler. The start value 1 makes sure
        // that a zero at the end comes from the product.
        volatile float product = 1.0f;
        {
            // cppcheck-suppress unusedVariable ; it sets the modes for the scope
            const Flushing mode;
            // 2^-140 is below the smallest normal, 2^-126, but above the smallest subnormal,
            // 2^-149. With gradual underflow the product is 2^-140; with flushing it is 0, whether
            // the operand or the result was flushed.
            volatile float tiny = 0x1p-140f;
            volatile float one = 1.0f;
            product = tiny * one;
        }
        // The product is declared outside the inner block, so it is compared after the destructor
        // has restored the modes.
        return product == 0.0f;
    }

private:
    // The field has 64 bits for the AArch64 register; the other branches narrow it when they write
    // it back.
    std::uint64_t saved = 0;
};

// Results as bit patterns, from one run of a probe.
using Probe = std::function<std::vector<std::uint32_t>()>;

// Colours go out as three patterns, red, green and blue, so dividing an index into such a list by
// 3 gives the colour and the remainder gives the component.
void add(std::vector<std::uint32_t>& out, const RGBColor& c)
{
    out.push_back(bits(c.r));
    out.push_back(bits(c.g));
    out.push_back(bits(c.b));
}

// Every subnormal, of both signs; a stride under emulators and sanitizers,
// which run many times slower.
std::vector<float> subnormals()
{
    std::vector<float> v;
    // The loop runs over the patterns from 1 to 0x007FFFFF, which are the positive subnormals in
    // increasing order; setting the top bit gives the negative ones. With a stride of 1 the list
    // has 16,777,214 values.
    for (std::uint32_t u = 1; u < 0x00800000u; u += RGBCOLOR_TEST_STRIDE) {
        v.push_back(fromBits(u));
        v.push_back(fromBits(u | 0x80000000u));
    }
    return v;
}

// Values at and around the subnormals, with a few ordinary ones.
const std::vector<float>& specials()
{
    // The list is built on the first call and lives until the program ends, so probes may keep
    // references to it.
    static const std::vector<float> v = [] {
        // The 14 magnitudes run from 0 over both sides of the boundary at 0x00800000 to the
        // largest float, and with both signs there are 28 values. 0x1E3CE508 is a normal number
        // whose result under decodeA98 is subnormal, so it tests an underflow that starts from an
        // ordinary input.
        const std::uint32_t magnitudes[] = {0x00000000u, 0x00000001u, 0x00000002u, 0x00012345u, 0x00400000u,
                                            0x007FFFFFu, 0x00800000u, 0x00800001u, 0x01000000u, 0x0D800000u,
                                            0x1E3CE508u, 0x3E800000u, 0x3F800000u, 0x7F7FFFFFu};
        std::vector<float> s;
        for (const std::uint32_t sign : {0u, 0x80000000u})
            std::transform(std::begin(magnitudes), std::end(magnitudes), std::back_inserter(s),
                           [sign](std::uint32_t u) { return fromBits(u | sign); });
        return s;
    }();
    return v;
}

// Colours of every three specials in turn.
const std::vector<RGBColor>& specialColours()
{
    static const std::vector<RGBColor> v = [] {
        const std::vector<float>& s = specials();
        std::vector<RGBColor> c;
        // The first component takes all 28 values and the second each third one, 10 in all, which
        // makes 280 colours. The third follows from the other two, wrapping at the end: i = 27 and
        // j = 27 take index 54 % 28 = 26. Three full loops would give 21,952 colours.
        for (std::size_t i = 0; i < s.size(); ++i)
            for (std::size_t j = 0; j < s.size(); j += 3)
                c.emplace_back(s[i], s[j], s[(i + j) % s.size()]);
        return c;
    }();
    return v;
}

// A one-value function over the inputs.
template <class F>
Probe over(const std::vector<float>& inputs, F f)
{
    // The probe captures copies of the inputs and the function, so it stays valid after the
    // caller's list is gone. It does its work at the call and not here, which lets the same probe
    // run once in each mode.
    return [inputs, f] {
        std::vector<std::uint32_t> out(inputs.size());
        // The function may return a float's bits, a byte or a 16-bit code; the cast brings them to
        // one type, so that all probes can be compared in the same way.
        std::transform(inputs.begin(), inputs.end(), out.begin(),
                       [&f](float x) { return static_cast<std::uint32_t>(f(x)); });
        return out;
    };
}

// The name goes into the failure message, and the probe is the work that expectSameInBothModes
// runs twice.
struct Named {
    const char* name;
    Probe probe;
};

// The curves, one value at a time and in rows, over every subnormal and the
// specials.
std::vector<Named> curveProbes()
{
    using Curve = float (*)(float);
    using Row = void (*)(const float*, std::size_t, float*) noexcept;
    const struct {
        const char* name;
        Curve f;
        Row row;
    } curves[] = {{"encodeSRGB", rgbcolor::encodeSRGB, rgbcolor::encodeSRGB},
                  {"decodeSRGB", rgbcolor::decodeSRGB, rgbcolor::decodeSRGB},
                  {"encodeBT1886", rgbcolor::encodeBT1886, rgbcolor::encodeBT1886},
                  {"decodeBT1886", rgbcolor::decodeBT1886, rgbcolor::decodeBT1886},
                  {"encodePQ", rgbcolor::encodePQ, rgbcolor::encodePQ},
                  {"decodePQ", rgbcolor::decodePQ, rgbcolor::decodePQ},
                  {"encodeHLG", rgbcolor::encodeHLG, rgbcolor::encodeHLG},
                  {"decodeHLG", rgbcolor::decodeHLG, rgbcolor::decodeHLG},
                  {"encodeA98", rgbcolor::encodeA98, rgbcolor::encodeA98},
                  {"decodeA98", rgbcolor::decodeA98, rgbcolor::decodeA98},
                  {"encodeProPhoto", rgbcolor::encodeProPhoto, rgbcolor::encodeProPhoto},
                  {"decodeProPhoto", rgbcolor::decodeProPhoto, rgbcolor::decodeProPhoto}};
    std::vector<float> inputs = subnormals();
    inputs.insert(inputs.end(), specials().begin(), specials().end());
    std::vector<Named> probes;
    for (const auto& c : curves) {
        const Curve f = c.f;
        probes.push_back({c.name, over(inputs, [f](float x) { return bits(f(x)); })});
        const Row row = c.row;
        probes.push_back({c.name, [inputs, row] {
                              std::vector<float> out(inputs.size());
                              row(inputs.data(), inputs.size(), out.data());
                              std::vector<std::uint32_t> b(out.size());
                              std::transform(out.begin(), out.end(), b.begin(), bits);
                              return b;
                          }});
    }
    return probes;
}

// Every other function, on the specials and colours of them.
std::vector<Named> functionProbes()
{
    const std::vector<float>& s = specials();
    const std::vector<RGBColor>& colours = specialColours();
    std::vector<Named> probes;
    const rgbcolor::CodeFormat formats[] = {{rgbcolor::Transfer::sRGB, 8, rgbcolor::Range::full},
                                            {rgbcolor::Transfer::PQ, 16, rgbcolor::Range::full},
                                            {rgbcolor::Transfer::HLG, 10, rgbcolor::Range::narrow},
                                            {rgbcolor::Transfer::BT1886, 12, rgbcolor::Range::narrow},
                                            {rgbcolor::Transfer::A98, 16, rgbcolor::Range::full},
                                            {rgbcolor::Transfer::ProPhoto, 12, rgbcolor::Range::narrow}};
    probes.push_back({"toSRGB8", over(s, [](float x) { return rgbcolor::toSRGB8(x); })});
    probes.push_back({"fromSRGB8", [] {
                          std::vector<std::uint32_t> out;
                          for (unsigned k = 0; k < 256; ++k)
                              out.push_back(bits(rgbcolor::fromSRGB8(static_cast<std::uint8_t>(k))));
                          return out;
                      }});
    probes.push_back({"luminance", [&colours] {
                          std::vector<std::uint32_t> out(colours.size());
                          std::transform(colours.begin(), colours.end(), out.begin(),
                                         [](const RGBColor& c) { return bits(rgbcolor::luminance(c)); });
                          return out;
                      }});
    probes.push_back({"the curves on colours", [&colours] {
                          std::vector<std::uint32_t> out;
                          for (const RGBColor& c : colours) {
                              add(out, rgbcolor::encodeSRGB(c));
                              add(out, rgbcolor::decodeSRGB(c));
                              add(out, rgbcolor::encodePQ(c));
                              add(out, rgbcolor::decodeHLG(c));
                          }
                          return out;
                      }});
    probes.push_back(
        {"toSRGB8 and fromSRGB8 rows", [&colours] {
             std::vector<std::uint8_t> bytes(4 * colours.size());
             std::vector<RGBColor> back(colours.size());
             rgbcolor::toSRGB8(colours.data(), colours.size(), bytes.data(), rgbcolor::PixelLayout::bgra);
             rgbcolor::fromSRGB8(bytes.data(), colours.size(), back.data(), rgbcolor::PixelLayout::bgra);
             std::vector<std::uint32_t> out(bytes.begin(), bytes.end());
             for (const RGBColor& c : back)
                 add(out, c);
             return out;
         }});
    for (const rgbcolor::CodeFormat& f : formats) {
        // cppcheck-suppress useStlAlgorithm
        probes.push_back({"toCode, fromCode and their rows", [f, &s, &colours] {
                              std::vector<std::uint32_t> out(s.size());
                              std::transform(s.begin(), s.end(), out.begin(),
                                             [f](float x) { return rgbcolor::toCode(x, f); });
                              for (std::uint32_t k = 0; k < (1u << f.bits); k += 7)
                                  out.push_back(bits(rgbcolor::fromCode(static_cast<std::uint16_t>(k), f)));
                              std::vector<std::uint16_t> codes(3 * colours.size());
                              std::vector<RGBColor> back(colours.size());
                              rgbcolor::toCodes(colours.data(), colours.size(), codes.data(), f);
                              rgbcolor::fromCodes(codes.data(), colours.size(), back.data(), f);
                              out.insert(out.end(), codes.begin(), codes.end());
                              for (const RGBColor& c : back)
                                  add(out, c);
                              return out;
                          }});
    }
    probes.push_back({"convert, one colour and rows", [&colours] {
                          std::vector<std::uint32_t> out;
                          std::vector<RGBColor> row(colours.size());
                          for (int from = 0; from < 8; ++from) {
                              for (int to = 0; to < 8; ++to) {
                                  const auto f = static_cast<Primaries>(from);
                                  const auto t = static_cast<Primaries>(to);
                                  for (const RGBColor& c : colours)
                                      add(out, rgbcolor::convert(c, f, t));
                                  rgbcolor::convert(colours.data(), colours.size(), row.data(), f, t);
                                  for (const RGBColor& c : row)
                                      add(out, c);
                              }
                          }
                          return out;
                      }});
    probes.push_back({"toHDR10 and fromHDR10", [&colours] {
                          std::vector<std::uint32_t> out;
                          std::vector<std::uint32_t> words(colours.size());
                          std::vector<std::uint32_t> all(1024);
                          for (std::uint32_t k = 0; k < 1024; ++k)
                              all[k] = k | k << 10 | k << 20;
                          std::vector<RGBColor> back(all.size());
                          for (const float white : {203.0f, 1e-3f, 3e38f}) {
                              for (int from = 0; from < 8; ++from) {
                                  rgbcolor::toHDR10(colours.data(), colours.size(), words.data(),
                                                    static_cast<Primaries>(from), white);
                                  out.insert(out.end(), words.begin(), words.end());
                                  rgbcolor::fromHDR10(all.data(), all.size(), back.data(),
                                                      static_cast<Primaries>(from), white);
                                  for (const RGBColor& c : back)
                                      add(out, c);
                              }
                          }
                          return out;
                      }});
    probes.push_back({"deltaE76, deltaEOK and deltaE2000, one pair and rows", [&colours] {
                          // Each special colour against each one a seventh of the table on,
                          // so that the distances run from 0 through the subnormals.
                          std::vector<rgbcolor::Lab> a;
                          std::vector<rgbcolor::Lab> b;
                          for (std::size_t i = 0; i < colours.size(); ++i) {
                              const RGBColor& x = colours[i];
                              const RGBColor& y = colours[(i + colours.size() / 7) % colours.size()];
                              a.push_back({x.r, x.g, x.b});
                              b.push_back({y.r, y.g, y.b});
                              a.push_back({x.r, x.g, x.b});
                              b.push_back({x.r, -x.g, x.b});
                          }
                          std::vector<rgbcolor::Oklab> oa(a.size());
                          std::vector<rgbcolor::Oklab> ob(b.size());
                          for (std::size_t i = 0; i < a.size(); ++i) {
                              oa[i] = {a[i].L, a[i].a, a[i].b};
                              ob[i] = {b[i].L, b[i].a, b[i].b};
                          }
                          std::vector<std::uint32_t> out;
                          std::vector<float> row(a.size());
                          for (std::size_t i = 0; i < a.size(); ++i) {
                              out.push_back(bits(rgbcolor::deltaE76(a[i], b[i])));
                              out.push_back(bits(rgbcolor::deltaEOK(oa[i], ob[i])));
                              out.push_back(bits(rgbcolor::deltaE2000(a[i], b[i])));
                          }
                          rgbcolor::deltaE76(a.data(), b.data(), a.size(), row.data());
                          std::transform(row.begin(), row.end(), std::back_inserter(out), bits);
                          rgbcolor::deltaEOK(oa.data(), ob.data(), oa.size(), row.data());
                          std::transform(row.begin(), row.end(), std::back_inserter(out), bits);
                          rgbcolor::deltaE2000(a.data(), b.data(), a.size(), row.data());
                          std::transform(row.begin(), row.end(), std::back_inserter(out), bits);
                          return out;
                      }});
    probes.push_back({"polar forms both ways, one colour and rows", [&colours] {
                          // The special colours' components as (L, a, b) and as (L, C, h).
                          std::vector<rgbcolor::Oklab> ok;
                          std::vector<rgbcolor::LCh> lch;
                          for (const RGBColor& c : colours) {
                              ok.push_back({c.r, c.g, c.b});
                              lch.push_back({c.r, c.g, c.b});
                          }
                          std::vector<std::uint32_t> out;
                          std::vector<rgbcolor::OkLCh> polar(ok.size());
                          std::vector<rgbcolor::Lab> lab(lch.size());
                          rgbcolor::toOkLCh(ok.data(), ok.size(), polar.data());
                          rgbcolor::toLab(lch.data(), lch.size(), lab.data());
                          for (std::size_t i = 0; i < ok.size(); ++i) {
                              const rgbcolor::OkLCh p = rgbcolor::toOkLCh(ok[i]);
                              const rgbcolor::Lab l = rgbcolor::toLab(lch[i]);
                              const float got[] = {p.C, p.h, polar[i].C, polar[i].h,
                                                   l.a, l.b, lab[i].a,   lab[i].b};
                              std::transform(std::begin(got), std::end(got), std::back_inserter(out), bits);
                          }
                          return out;
                      }});
    probes.push_back({"HSL, HSV and HWB both ways, one colour and rows", [&colours] {
                          // The special colours in, and their components as cylinders out,
                          // subnormal saturations and lightnesses among them.
                          std::vector<std::uint32_t> out;
                          const auto add3 = [&out](float x, float y, float z) {
                              out.push_back(bits(x));
                              out.push_back(bits(y));
                              out.push_back(bits(z));
                          };
                          std::vector<rgbcolor::HSL> hsl(colours.size());
                          std::vector<rgbcolor::HSV> hsv(colours.size());
                          std::vector<rgbcolor::HWB> hwb(colours.size());
                          std::vector<RGBColor> back(colours.size());
                          rgbcolor::toHSL(colours.data(), colours.size(), hsl.data());
                          rgbcolor::toHSV(colours.data(), colours.size(), hsv.data());
                          rgbcolor::toHWB(colours.data(), colours.size(), hwb.data());
                          for (std::size_t i = 0; i < colours.size(); ++i) {
                              const RGBColor& c = colours[i];
                              const rgbcolor::HSL a = rgbcolor::toHSL(c);
                              const rgbcolor::HSV b = rgbcolor::toHSV(c);
                              const rgbcolor::HWB w = rgbcolor::toHWB(c);
                              add3(a.h, a.s, a.l);
                              add3(b.h, b.s, b.v);
                              add3(w.h, w.w, w.b);
                              add3(hsl[i].h, hsl[i].s, hsl[i].l);
                              add3(hsv[i].h, hsv[i].s, hsv[i].v);
                              add3(hwb[i].h, hwb[i].w, hwb[i].b);
                              hsl[i] = {c.r, c.g, c.b};
                              hsv[i] = {c.r, c.g, c.b};
                              hwb[i] = {c.r, c.g, c.b};
                              for (const RGBColor& d : {rgbcolor::fromHSL(hsl[i]), rgbcolor::fromHSV(hsv[i]),
                                                        rgbcolor::fromHWB(hwb[i])})
                                  add(out, d);
                          }
                          rgbcolor::fromHSL(hsl.data(), hsl.size(), back.data());
                          for (const RGBColor& c : back)
                              add(out, c);
                          rgbcolor::fromHSV(hsv.data(), hsv.size(), back.data());
                          for (const RGBColor& c : back)
                              add(out, c);
                          rgbcolor::fromHWB(hwb.data(), hwb.size(), back.data());
                          for (const RGBColor& c : back)
                              add(out, c);
                          return out;
                      }});
    probes.push_back(
        {"Oklab and CIELAB both ways, one colour and rows", [&colours] {
             // The special colours in, every primaries and white, and their
             // components as coordinates back.
             std::vector<std::uint32_t> out;
             std::vector<RGBColor> in = colours;
             // Coordinates far from the subnormals whose colour back from Oklab,
             // near their cubes, is among them.
             for (int e = 40; e <= 52; ++e)
                 in.emplace_back(std::ldexp(1.0f, -e), std::ldexp(0.3f, -e), std::ldexp(-0.2f, -e));
             std::vector<rgbcolor::Oklab> ok(in.size());
             std::vector<rgbcolor::Lab> lab(in.size());
             std::vector<RGBColor> back(in.size());
             for (int k = 0; k < 8; ++k) {
                 const auto p = static_cast<rgbcolor::Primaries>(k);
                 const rgbcolor::White w = k % 2 == 0 ? rgbcolor::White::D50 : rgbcolor::White::D65;
                 rgbcolor::toOklab(in.data(), in.size(), ok.data(), p);
                 rgbcolor::toLab(in.data(), in.size(), lab.data(), p, w);
                 for (std::size_t i = 0; i < in.size(); ++i) {
                     add(out, RGBColor(ok[i].L, ok[i].a, ok[i].b));
                     add(out, RGBColor(lab[i].L, lab[i].a, lab[i].b));
                     ok[i] = {in[i].r, in[i].g, in[i].b};
                     lab[i] = {in[i].r, in[i].g, in[i].b};
                     add(out, rgbcolor::fromOklab(ok[i], p));
                     add(out, rgbcolor::fromLab(lab[i], p, w));
                 }
                 rgbcolor::fromOklab(ok.data(), ok.size(), back.data(), p);
                 for (const RGBColor& c : back)
                     add(out, c);
                 rgbcolor::fromLab(lab.data(), lab.size(), back.data(), p, w);
                 for (const RGBColor& c : back)
                     add(out, c);
             }
             return out;
         }});
    probes.push_back({"mix in every space and toGamut", [&colours, &s] {
                          // Pairs of the special colours, weights of the specials and
                          // of a half, and every gamut, subnormal components and
                          // weights among them.
                          std::vector<std::uint32_t> out;
                          const std::size_t n = colours.size();
                          for (std::size_t i = 0; i < n; ++i) {
                              const RGBColor& a = colours[i];
                              const RGBColor& b = colours[(7 * i + 3) % n];
                              const float t = i % 2 == 0 ? 0.5f : s[i % s.size()];
                              for (int k = 0; k < 10; ++k)
                                  add(out, rgbcolor::mix(a, b, t, static_cast<rgbcolor::MixSpace>(k),
                                                         static_cast<rgbcolor::HueInterpolation>(i % 4)));
                              const auto from = static_cast<rgbcolor::Primaries>(i % 8);
                              const auto to = static_cast<rgbcolor::Primaries>((i / 8) % 8);
                              add(out, rgbcolor::toGamut(a, from, to));
                          }
                          add(out,
                              rgbcolor::toGamut({0x1p-139f, 0x1p-128f, 0x1p-137f},
                                                rgbcolor::Primaries::displayP3, rgbcolor::Primaries::rec709));
                          return out;
                      }});
    probes.push_back(
        {"text in and out", [&colours] {
             std::vector<std::uint32_t> out;
             for (const RGBColor& c : colours) {
                 char text[64];
                 const auto written = rgbcolor::to_chars(text, text + sizeof text, c);
                 for (const char* p = text; p != written.ptr; ++p)
                     out.push_back(static_cast<unsigned char>(*p));
                 RGBColor read;
                 rgbcolor::from_chars(text, written.ptr, read);
                 add(out, read);
             }
             for (const char* t : {"(1e-40,1.4e-45,-1.17549e-38)", "(7e-46,-0.7e-45,1.1754942e-38)"}) {
                 RGBColor read;
                 rgbcolor::from_chars(t, t + std::strlen(t), read);
                 add(out, read);
             }
             return out;
         }});
    return probes;
}

void expectSameInBothModes(const std::vector<Named>& probes)
{
    // Where flushing has no effect the two runs would be the same run twice and the test would
    // pass without showing anything, so it is reported as skipped.
    if (!Flushing::flushes())
        GTEST_SKIP() << "this processor, or its emulator, flushes no subnormals to zero";
    for (const Named& p : probes) {
        // This run uses the modes the thread already has, so the comparison relies on the test
        // program starting with gradual underflow.
        const std::vector<std::uint32_t> gradual = p.probe();
        std::vector<std::uint32_t> flushed;
        {
            // cppcheck-suppress unusedVariable ; it sets the modes for the scope
            const Flushing mode;
            // The flush modes cover the probe alone. The result is declared outside the block, and
            // the comparison and the test framework's own work run after the modes are restored.
            flushed = p.probe();
        }
        // The loop below indexes both lists by the size of the first, so unequal lengths have to
        // stop the test here. They can occur, as the text probe's length depends on what was
        // written.
        ASSERT_EQ(gradual.size(), flushed.size()) << p.name;
        std::size_t differ = 0;
        std::size_t first = 0;
        for (std::size_t k = 0; k < gradual.size(); ++k) {
            // The count rises only for a mismatch, because && skips the increment otherwise, and
            // its old value is 0 at the first one alone, which is when the index is kept.
            if (gradual[k] != flushed[k] && differ++ == 0)
                first = k;
        }
        // One message sums up a probe, which keeps the report short even if millions of results
        // differ. The two values in it are bit patterns printed in decimal.
        EXPECT_EQ(differ, 0u) << p.name << ": " << differ << " of " << gradual.size()
                              << " results differ, the first at " << first << ": " << gradual[first]
                              << " with gradual underflow, " << flushed[first] << " flushed";
    }
}

TEST(Flushing, CurvesGiveTheirBitsOnEverySubnormal)
{
    // Subnormal inputs matter most to the single-value curves, so these get the full list; the
    // test below uses the short list of specials on the other functions.
    expectSameInBothModes(curveProbes());
}

TEST(Flushing, EveryFunctionGivesItsBitsAroundTheSubnormals)
{
    // An EXPECT reports the differences, so one failing probe does not keep the later ones in the
    // list from running; only unequal lengths end the test early.
    expectSameInBothModes(functionProbes());
}

} // namespace
