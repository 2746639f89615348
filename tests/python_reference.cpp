// SPDX-License-Identifier: MIT
// Writes the C++ rows' results on a fixed set of colours, for the Python
// package's tests to compare with byte for byte: into the folder given,
// input.bin (the colours as float32 triples) and one .bin a function, each
// the row's output as the package returns it.
#include <rgbcolor/Perceptual.h>
#include <rgbcolor/Primaries.h>
#include <rgbcolor/SRGB.h>
#include <rgbcolor/Transfer.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

std::string folder;

template <class T>
void save(const char* name, const std::vector<T>& values)
{
    std::ofstream file(folder + "/" + name + ".bin", std::ios::binary);
    file.write(reinterpret_cast<const char*>(values.data()),
               static_cast<std::streamsize>(values.size() * sizeof(T)));
}

// The floats of a row of coordinates, plain aggregates of three floats.
template <class T>
std::vector<float> floatsOf(const std::vector<T>& values)
{
    static_assert(std::is_trivially_copyable<T>::value && sizeof(T) == 3 * sizeof(float), "three floats");
    std::vector<float> f(3 * values.size());
    std::memcpy(f.data(), values.data(), f.size() * sizeof(float));
    return f;
}

// The floats of a row of colours.
std::vector<float> floatsOf(const std::vector<RGBColor>& colours)
{
    std::vector<float> f;
    for (const RGBColor& c : colours)
        f.insert(f.end(), {c.r, c.g, c.b});
    return f;
}

// Colours of every kind: random ones in and beyond the gamut, greys, signed
// zeros, subnormals, huge values, infinities and NaN.
std::vector<RGBColor> colours()
{
    std::mt19937 random(39);
    std::uniform_real_distribution<float> wide(-0.5f, 1.5f);
    const float specials[] = {0.0f,
                              -0.0f,
                              0x1p-140f,
                              -0x1p-130f,
                              3e38f,
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              1.0f,
                              0.5f};
    std::vector<RGBColor> c;
    for (int i = 0; i < 600; ++i) {
        float v[3] = {wide(random), wide(random), wide(random)};
        if (i % 6 == 1)
            v[1] = v[2] = v[0];
        if (i % 6 == 2)
            v[i % 3] = specials[static_cast<std::size_t>(i / 6) % (sizeof specials / sizeof specials[0])];
        c.emplace_back(v[0], v[1], v[2]);
    }
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    folder = argv[1];
    const std::vector<RGBColor> in = colours();
    const std::size_t n = in.size();
    save("input", floatsOf(in));

    std::vector<RGBColor> rgb(n);
    std::vector<rgbcolor::Oklab> oklab(n);
    rgbcolor::toOklab(in.data(), n, oklab.data(), rgbcolor::Primaries::displayP3);
    save("to_oklab", floatsOf(oklab));
    rgbcolor::fromOklab(oklab.data(), n, rgb.data(), rgbcolor::Primaries::displayP3);
    save("from_oklab", floatsOf(rgb));
    std::vector<rgbcolor::Lab> lab(n);
    rgbcolor::toLab(in.data(), n, lab.data(), rgbcolor::Primaries::rec709, rgbcolor::White::D65);
    save("to_lab", floatsOf(lab));
    std::vector<rgbcolor::LCh> lch(n);
    rgbcolor::toLCh(in.data(), n, lch.data(), rgbcolor::Primaries::rec2020, rgbcolor::White::D50);
    save("to_lch", floatsOf(lch));
    std::vector<rgbcolor::HSL> hsl(n);
    rgbcolor::toHSL(in.data(), n, hsl.data());
    save("to_hsl", floatsOf(hsl));
    std::vector<rgbcolor::HSV> hsv(n);
    for (std::size_t i = 0; i < n; ++i)
        hsv[i] = {in[i].r, in[i].g, in[i].b};
    rgbcolor::fromHSV(hsv.data(), n, rgb.data());
    save("from_hsv", floatsOf(rgb));
    rgbcolor::convert(in.data(), n, rgb.data(), rgbcolor::Primaries::rec709, rgbcolor::Primaries::rec2020);
    save("convert", floatsOf(rgb));
    rgbcolor::toGamut(in.data(), n, rgb.data(), rgbcolor::Primaries::displayP3, rgbcolor::Primaries::rec709);
    save("to_gamut", floatsOf(rgb));

    std::vector<float> f = floatsOf(in);
    std::vector<float> curve(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        curve[i] = rgbcolor::decodeSRGB(f[i]);
    save("decode_srgb", curve);
    for (std::size_t i = 0; i < f.size(); ++i)
        curve[i] = rgbcolor::encodePQ(f[i]);
    save("encode_pq", curve);

    std::vector<std::uint8_t> bytes(3 * n);
    rgbcolor::toSRGB8(in.data(), n, bytes.data());
    save("to_srgb8", bytes);
    std::vector<std::uint16_t> codes(3 * n);
    rgbcolor::toCodes(in.data(), n, codes.data(), {rgbcolor::Transfer::PQ, 10, rgbcolor::Range::narrow});
    save("to_code", codes);
    std::vector<std::uint32_t> words(n);
    rgbcolor::toHDR10(in.data(), n, words.data(), rgbcolor::Primaries::rec709, 100.0f);
    save("to_hdr10", words);

    // Pairs: each colour's CIELAB against the next one's.
    std::vector<float> differences(n - 1);
    rgbcolor::deltaE2000(lab.data(), lab.data() + 1, n - 1, differences.data());
    save("delta_e_2000", differences);
    std::vector<RGBColor> mixed(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        mixed[i] = rgbcolor::mix(in[i], in[i + 1], static_cast<float>(i % 7) / 6.0f,
                                 rgbcolor::MixSpace::oklch, rgbcolor::HueInterpolation::longer);
    save("mix", floatsOf(mixed));
    return 0;
}
