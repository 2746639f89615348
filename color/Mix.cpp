// SPDX-License-Identifier: MIT
// Mixing two colours in a space, as CSS's color-mix() does, and CSS Color
// 4's gamut mapping. Both are made of the library's exact conversions; the
// interpolation rounds each coordinate once, by detail::nearestRatio.
#include "Perceptual.h"

#include "Primaries.h"
#include "SRGB.h"
#include "detail/Gamut.h"
#include "detail/Polynomial.h"
#include "detail/Spaces.h"
#include "detail/Underflow.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

using rgbcolor::MixSpace;
using rgbcolor::RGBColor;
using rgbcolor::detail::isNamed;
using rgbcolor::detail::isXYZ;
using rgbcolor::detail::nearestRatio;
using rgbcolor::detail::Polynomial;
using Factor = Polynomial::Factor;

// Fills all three channels of a result when mix() or toGamut() refuses its input.
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// A colour's three coordinates in a mixing space.
struct Coordinates {
    // The order is the one toSpace() writes: the hue comes last in OkLCh and LCh but first in HSL
    // and HWB. hueOf(), powerless() and fromSpace() all index by it.
    float v[3];
};

// mix() asks this after conversion, so a finite colour whose coordinates come out infinite or NaN
// is refused as well.
bool finite(const Coordinates& x) noexcept
{
    return std::isfinite(x.v[0]) && std::isfinite(x.v[1]) && std::isfinite(x.v[2]);
}

bool known(MixSpace s) noexcept
{
    // A negative value turns into a large unsigned one, so a single comparison covers both ends.
    // This holds only while xyzD50 is the last enumerator.
    return static_cast<unsigned>(s) <= static_cast<unsigned>(MixSpace::xyzD50);
}

bool known(rgbcolor::HueInterpolation h) noexcept
{
    // Likewise, decreasing must stay the last enumerator.
    return static_cast<unsigned>(h) <= static_cast<unsigned>(rgbcolor::HueInterpolation::decreasing);
}

// Which coordinate is the hue, -1 in a space without one.
int hueOf(MixSpace s) noexcept
{
    if (s == MixSpace::oklch || s == MixSpace::lch)
        return 2;
    if (s == MixSpace::hsl || s == MixSpace::hwb)
        return 0;
    // No index equals -1, so mix() then interpolates all three coordinates linearly.
    return -1;
}

// The colour is taken as linear light on Rec. 709 primaries: srgbLinear passes it through
// unchanged and the XYZ spaces convert from rec709.
Coordinates toSpace(const RGBColor& c, MixSpace s) noexcept
{
    switch (s) {
    case MixSpace::srgb:
        return {{rgbcolor::encodeSRGB(c.r), rgbcolor::encodeSRGB(c.g), rgbcolor::encodeSRGB(c.b)}};
    case MixSpace::srgbLinear:
        return {{c.r, c.g, c.b}};
    case MixSpace::oklab: {
        const rgbcolor::Oklab x = rgbcolor::toOklab(c);
        return {{x.L, x.a, x.b}};
    }
    case MixSpace::oklch: {
        const rgbcolor::OkLCh x = rgbcolor::toOkLCh(c);
        return {{x.L, x.C, x.h}};
    }
    case MixSpace::lab: {
        const rgbcolor::Lab x = rgbcolor::toLab(c);
        return {{x.L, x.a, x.b}};
    }
    case MixSpace::lch: {
        const rgbcolor::LCh x = rgbcolor::toLCh(c);
        return {{x.L, x.C, x.h}};
    }
    case MixSpace::hsl: {
        const rgbcolor::HSL x = rgbcolor::toHSL(c);
        return {{x.h, x.s, x.l}};
    }
    case MixSpace::hwb: {
        const rgbcolor::HWB x = rgbcolor::toHWB(c);
        return {{x.h, x.w, x.b}};
    }
    case MixSpace::xyzD65: {
        const RGBColor x = rgbcolor::convert(c, rgbcolor::Primaries::rec709, rgbcolor::Primaries::xyz);
        return {{x.r, x.g, x.b}};
    }
    case MixSpace::xyzD50:
    default: {
        const RGBColor x = rgbcolor::convert(c, rgbcolor::Primaries::rec709, rgbcolor::Primaries::xyzD50);
        return {{x.r, x.g, x.b}};
    }
    }
}

// Undoes toSpace() case by case, so a space added to one needs its counterpart in the other.
// Nothing is clamped here.
RGBColor fromSpace(const Coordinates& x, MixSpace s) noexcept
{
    switch (s) {
    case MixSpace::srgb:
        return RGBColor(rgbcolor::decodeSRGB(x.v[0]), rgbcolor::decodeSRGB(x.v[1]),
                        rgbcolor::decodeSRGB(x.v[2]));
    case MixSpace::srgbLinear:
        return RGBColor(x.v[0], x.v[1], x.v[2]);
    case MixSpace::oklab:
        return rgbcolor::fromOklab({x.v[0], x.v[1], x.v[2]});
    case MixSpace::oklch:
        return rgbcolor::fromOkLCh({x.v[0], x.v[1], x.v[2]});
    case MixSpace::lab:
        return rgbcolor::fromLab({x.v[0], x.v[1], x.v[2]});
    case MixSpace::lch:
        return rgbcolor::fromLCh({x.v[0], x.v[1], x.v[2]});
    case MixSpace::hsl:
        return rgbcolor::fromHSL({x.v[0], x.v[1], x.v[2]});
    case MixSpace::hwb:
        return rgbcolor::fromHWB({x.v[0], x.v[1], x.v[2]});
    case MixSpace::xyzD65:
        return rgbcolor::convert(RGBColor(x.v[0], x.v[1], x.v[2]), rgbcolor::Primaries::xyz,
                                 rgbcolor::Primaries::rec709);
    case MixSpace::xyzD50:
    // mix() has already refused unknown spaces, so the default only gives every path a return.
    default:
        return rgbcolor::convert(RGBColor(x.v[0], x.v[1], x.v[2]), rgbcolor::Primaries::xyzD50,
                                 rgbcolor::Primaries::rec709);
    }
}

// Whether the hue of colour c, of coordinates x, is powerless, as CSS Color
// 4 says: its chroma or saturation, the float nearest to the exact one, at
// most the space's epsilon (OkLCh's 0.000004, LCh's 0.0015 and HSL's
// 0.001 %), compared exactly with the decimal, as no double nearest to these
// is a float; in HWB, whiteness and blackness adding to 1 or more exactly,
// 1 + N - M for the encoded largest and smallest components, so only greys.
bool powerless(const RGBColor& c, const Coordinates& x, MixSpace s) noexcept
{
    switch (s) {
    case MixSpace::hwb:
        return c.r == c.g && c.g == c.b;
    case MixSpace::oklch:
        return static_cast<double>(x.v[1]) <= 0.000004;
    case MixSpace::lch:
        return static_cast<double>(x.v[1]) <= 0.0015;
    default:
        return static_cast<double>(x.v[1]) <= 0.00001;
    }
}

// The sign of y - x - d, exactly.
int signOfDifference(float y, float x, double d) noexcept
{
    return Polynomial().add(1.0, Factor{y, -static_cast<double>(x), -d}).sign();
}

// (1 - t) (x + dx) + t (y + dy) exactly, for whole turns dx and dy.
Polynomial interpolation(float x, double dx, float y, double dy, float t) noexcept
{
    const Factor a{x, dx, 0.0};
    const Factor b{y, dy, 0.0};
    const Factor w{t, 0.0, 0.0};
    Polynomial p;
    // Expanded as a - t a + t b, so that 1 - t is never rounded by itself. With x = 350, y = 10,
    // dy = 360 and t = 0.5 this is 350 - 175 + 185 = 360, which reducedHue() turns into 0.
    p.add(1.0, a).add(-1.0, w, a).add(1.0, w, b);
    return p;
}

// The exact value of p, nearly: within 2^-52 of it relatively.
double valueOf(const Polynomial& p) noexcept
{
    rgbcolor::detail::Exact above(0.0);
    rgbcolor::detail::Exact below(0.0);
    p.split(above, below);
    return compare(above, below) >= 0 ? (above - below).approximate() : -(below - above).approximate();
}

// The float nearest to p less the whole turns that bring it into [0, 360),
// found by exact signs; a hue that rounds to 360 is 0. Where the estimate of
// p may be turns away, as for a large t, the turns are counted from it in
// up to three parts, k0 + k1 + k2, each of the exact remainder the others
// leave, which is within 2^-52 of itself: from the largest, 2^138, that
// leaves 2^36 after one and less than a turn after two. The last turns are
// counted one at a time.
float reducedHue(const Polynomial& p) noexcept
{
    double k[3] = {0.0, 0.0, 0.0};
    const auto less = [&p, &k](double turns) {
        Polynomial q = p;
        q.add(-360.0, Factor{k[0], k[1], k[2]}).add(-360.0, Factor{turns, 0.0, 0.0});
        return q;
    };
    const Polynomial::Evaluation e = p.evaluate();
    double r = e.value;
    double bound = e.bound;
    for (std::size_t i = 0; i < 3 && bound > 720.0; ++i) {
        k[i] = std::floor(r / 360.0);
        r = valueOf(less(0.0));
        bound = 0x1p-51 * std::fabs(r);
    }
    double turns = std::floor(r / 360.0);
    while (less(turns).sign() < 0)
        turns -= 1.0;
    while (less(turns + 1.0).sign() >= 0)
        turns += 1.0;
    const float h = nearestRatio(less(turns), Polynomial().add(1.0));
    return h >= 360.0f ? 0.0f : h;
}

} // namespace

namespace {

RGBColor mixed(const RGBColor& a, const RGBColor& b, float t, MixSpace space,
               rgbcolor::HueInterpolation hue) noexcept
{
    using rgbcolor::HueInterpolation;
    if (!known(space) || !known(hue) || !std::isfinite(t))
        return RGBColor(notANumber, notANumber, notANumber);
    Coordinates x = toSpace(a, space);
    Coordinates y = toSpace(b, space);
    if (!finite(x) || !finite(y))
        return RGBColor(notANumber, notANumber, notANumber);
    Coordinates m{};
    const int h = hueOf(space);
    for (int i = 0; i < 3; ++i) {
        if (i != h)
            m.v[i] = nearestRatio(interpolation(x.v[i], 0.0, y.v[i], 0.0, t), Polynomial().add(1.0));
    }
    if (h >= 0) {
        const bool px = powerless(a, x, space);
        const bool py = powerless(b, y, space);
        if (px && !py)
            x.v[h] = y.v[h];
        else if (py && !px)
            y.v[h] = x.v[h];
        else if (px && py)
            x.v[h] = y.v[h] = 0.0f;
        // The turns CSS adds, by the exact signs of the difference d of two
        // hues in [0, 360), less 180 and plus 180.
        const float hx = x.v[h];
        const float hy = y.v[h];
        const int above = signOfDifference(hy, hx, 180.0);
        const int below = signOfDifference(hy, hx, -180.0);
        double dx = 0.0;
        double dy = 0.0;
        switch (hue) {
        case HueInterpolation::shorter:
            dx = above > 0 ? 360.0 : 0.0;
            dy = below < 0 ? 360.0 : 0.0;
            break;
        case HueInterpolation::longer:
            dx = hy > hx && above < 0 ? 360.0 : 0.0;
            dy = below > 0 && hy <= hx ? 360.0 : 0.0;
            break;
        case HueInterpolation::increasing:
            dy = hy < hx ? 360.0 : 0.0;
            break;
        case HueInterpolation::decreasing:
            dx = hy > hx ? 360.0 : 0.0;
            break;
        }
        m.v[h] = reducedHue(interpolation(hx, dx, hy, dy, t));
    }
    return fromSpace(m, space);
}

} // namespace

RGBColor rgbcolor::mix(const RGBColor& a, const RGBColor& b, float t, MixSpace space,
                       HueInterpolation hue) noexcept
{
    // Gradual underflow throughout: the coordinates' comparisons and their
    // conversions to double take subnormals as themselves in any mode.
    struct Inputs {
        RGBColor a;
        RGBColor b;
        float t;
    };
    return rgbcolor::detail::withGradualUnderflow(
        Inputs{a, b, t}, [space, hue](const Inputs& in) { return mixed(in.a, in.b, in.t, space, hue); });
}

namespace {

bool inUnitCube(const RGBColor& c) noexcept
{
    // Both bounds belong to the gamut, and a NaN channel fails its comparisons.
    return c.r >= 0.0f && c.r <= 1.0f && c.g >= 0.0f && c.g <= 1.0f && c.b >= 0.0f && c.b <= 1.0f;
}

float clamped(float x) noexcept
{
    // NaN passes through, since both comparisons are false.
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

} // namespace

namespace {

// The mapping of a colour of OkLCh `origin` and linear light `converted` of
// `to`, a space with a gamut.
RGBColor mappedFrom(const rgbcolor::OkLCh& origin, const RGBColor& converted, rgbcolor::Primaries to) noexcept
{
    using namespace rgbcolor;
    if (origin.L >= 1.0f)
        return RGBColor(1.0f, 1.0f, 1.0f);
    if (origin.L <= 0.0f)
        return RGBColor(0.0f, 0.0f, 0.0f);
    if (inUnitCube(converted))
        return converted;
    const float jnd = 0.02f;
    const float epsilon = 0.0001f;
    OkLCh current = origin;
    const auto clip = [to](const OkLCh& c) {
        const RGBColor x = fromOkLCh(c, to);
        return RGBColor(clamped(x.r), clamped(x.g), clamped(x.b));
    };
    const auto distance = [to](const RGBColor& clippedColour, const OkLCh& c) {
        return deltaEOK(toOklab(clippedColour, to), toOklab(c));
    };
    RGBColor clipped = clip(current);
    float e = distance(clipped, current);
    if (e < jnd)
        return clipped;
    float low = 0.0f;
    float high = origin.C;
    bool lowInGamut = true;
    // Every difference and middle below is exact in double, and the middle
    // is rounded once to float, on every processor.
    while (static_cast<double>(high) - static_cast<double>(low) > static_cast<double>(epsilon)) {
        const auto chroma = static_cast<float>(0.5 * (static_cast<double>(low) + static_cast<double>(high)));
        current.C = chroma;
        if (lowInGamut && inUnitCube(fromOkLCh(current, to))) {
            low = chroma;
            continue;
        }
        clipped = clip(current);
        e = distance(clipped, current);
        if (e < jnd) {
            if (static_cast<double>(jnd) - static_cast<double>(e) < static_cast<double>(epsilon))
                return clipped;
            lowInGamut = false;
            low = chroma;
        } else {
            high = chroma;
        }
    }
    return clipped;
}

RGBColor mapped(const RGBColor& linear, rgbcolor::Primaries from, rgbcolor::Primaries to) noexcept
{
    using namespace rgbcolor;
    if (!isNamed(from) || !isNamed(to) || !std::isfinite(linear.r) || !std::isfinite(linear.g) ||
        !std::isfinite(linear.b))
        return RGBColor(notANumber, notANumber, notANumber);
    if (isXYZ(to))
        return convert(linear, from, to);
    return mappedFrom(toOkLCh(linear, from), convert(linear, from, to), to);
}

} // namespace

RGBColor rgbcolor::toGamut(const RGBColor& linear, Primaries from, Primaries to) noexcept
{
    // Gradual underflow throughout, as for mix(): the gamut's comparisons
    // take subnormals as themselves in any mode.
    return detail::withGradualUnderflow(linear,
                                        [from, to](const RGBColor& x) { return mapped(x, from, to); });
}

RGBColor rgbcolor::detail::toGamutFrom(const OkLCh& origin, const RGBColor& converted, Primaries to) noexcept
{
    struct Inputs {
        OkLCh origin;
        RGBColor converted;
    };
    return withGradualUnderflow(Inputs{origin, converted},
                                [to](const Inputs& in) { return mappedFrom(in.origin, in.converted, to); });
}

void rgbcolor::toGamut(const RGBColor* in, std::size_t count, RGBColor* out, Primaries from,
                       Primaries to) noexcept
{
    // Each element is read before its result is stored, so out may be the same array as in. A
    // count of 0 touches neither.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = toGamut(in[i], from, to);
}
