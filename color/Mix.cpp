// SPDX-License-Identifier: MIT
// Mixing two colours in a space, as CSS's color-mix() does, and CSS Color
// 4's gamut mapping. Both are made of the library's exact conversions; the
// interpolation rounds each coordinate once, by detail::nearestRatio.
#include "Perceptual.h"

#include "Primaries.h"
#include "SRGB.h"
#include "detail/Polynomial.h"
#include "detail/Spaces.h"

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

// Whether a colour's hue is powerless, as CSS says: chroma 0 in OkLCh and
// LCh, saturation 0 in HSL, whiteness and blackness adding to 1 or more in
// HWB (their sum is exact in double).
bool powerless(const Coordinates& x, MixSpace s) noexcept
{
    if (s == MixSpace::hwb)
        return static_cast<double>(x.v[1]) + static_cast<double>(x.v[2]) >= 1.0;
    // Index 1 is the chroma in OkLCh and LCh and the saturation in HSL.
    return x.v[1] == 0.0f;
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

// The float nearest to p less the whole turns that bring it into [0, 360),
// found by exact signs; a hue that rounds to 360 is 0.
float reducedHue(Polynomial p) noexcept
{
    // Tells whether p < 360 k by the sign of the difference, on a copy. It sees p by reference, so
    // it must not be called once p has been reduced below.
    const auto below = [&p](double k) {
        Polynomial q = p;
        q.add(-360.0 * k);
        return q.sign() < 0;
    };
    // The estimate may fall on the wrong side of a multiple of 360, so the two loops correct k. If
    // p is exactly 720 but k starts at 1, below(2) is false and k moves up to 2, leaving 0.
    double k = std::floor(p.evaluate().value / 360.0);
    while (below(k))
        k -= 1.0;
    while (!below(k + 1.0))
        k += 1.0;
    p.add(-360.0 * k);
    const float h = nearestRatio(p, Polynomial().add(1.0));
    return h >= 360.0f ? 0.0f : h;
}

} // namespace

// The hue waits until the other coordinates are done, because its end points may first be replaced
// or moved by a turn. t need only be finite: outside [0, 1] it extrapolates.
RGBColor rgbcolor::mix(const RGBColor& a, const RGBColor& b, float t, MixSpace space,
                       HueInterpolation hue) noexcept
{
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
        // Both answers are taken before either hue changes. A grey end borrows the other's hue, so
        // grey to a blue of hue 240 stays at 240 under shorter.
        const bool px = powerless(x, space);
        const bool py = powerless(y, space);
        if (px && !py)
            x.v[h] = y.v[h];
        else if (py && !px)
            y.v[h] = x.v[h];
        else if (px && py)
            x.v[h] = y.v[h] = 0.0f;
        // The turns CSS adds, by the exact difference of two hues in [0, 360).
        const double d = static_cast<double>(y.v[h]) - static_cast<double>(x.v[h]);
        double dx = 0.0;
        double dy = 0.0;
        switch (hue) {
        case HueInterpolation::shorter:
            // From 10 to 350, d is 340, so the path runs from 370 to 350 and passes 0 halfway. At
            // exactly 180 either way no turn is added.
            dx = d > 180.0 ? 360.0 : 0.0;
            dy = d < -180.0 ? 360.0 : 0.0;
            break;
        case HueInterpolation::longer:
            // From 10 to 50, d is 40, so the path runs from 370 down to 50, with 210 halfway.
            // Equal hues, borrowed ones included, go a full turn upwards.
            dx = d > 0.0 && d < 180.0 ? 360.0 : 0.0;
            dy = d > -180.0 && d <= 0.0 ? 360.0 : 0.0;
            break;
        case HueInterpolation::increasing:
            // From 350 to 10 the path climbs from 350 to 370; equal hues stay put.
            dy = d < 0.0 ? 360.0 : 0.0;
            break;
        case HueInterpolation::decreasing:
            // From 10 to 350 the path falls from 370 to 350.
            dx = d > 0.0 ? 360.0 : 0.0;
            break;
        }
        m.v[h] = reducedHue(interpolation(x.v[h], dx, y.v[h], dy, t));
    }
    return fromSpace(m, space);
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

// Holds OkLCh lightness and hue and bisects the chroma until clipping the colour to the target's
// unit cube changes it by just under jnd. The result is linear in `to`.
RGBColor rgbcolor::toGamut(const RGBColor& linear, Primaries from, Primaries to) noexcept
{
    if (!isNamed(from) || !isNamed(to) || !std::isfinite(linear.r) || !std::isfinite(linear.g) ||
        !std::isfinite(linear.b))
        return RGBColor(notANumber, notANumber, notANumber);
    // An XYZ target has no unit cube to fit, so the colour is only converted.
    if (isXYZ(to))
        return convert(linear, from, to);
    const OkLCh origin = toOkLCh(linear, from);
    // Lightness at either end leaves only white or black, decided before the gamut test.
    if (origin.L >= 1.0f)
        return RGBColor(1.0f, 1.0f, 1.0f);
    if (origin.L <= 0.0f)
        return RGBColor(0.0f, 0.0f, 0.0f);
    const RGBColor converted = convert(linear, from, to);
    // Returning the direct conversion spares colours already inside a round trip through OkLCh.
    if (inUnitCube(converted))
        return converted;
    const float jnd = 0.02f;
    // Serves twice: as the chroma interval at which the search stops, and as how close below jnd a
    // difference must come to be accepted.
    const float epsilon = 0.0001f;
    OkLCh current = origin;
    const auto clip = [to](const OkLCh& c) {
        const RGBColor x = fromOkLCh(c, to);
        return RGBColor(clamped(x.r), clamped(x.g), clamped(x.b));
    };
    // Both colours are compared in Oklab, the clipped one converted from the primaries of `to`.
    const auto distance = [to](const RGBColor& clippedColour, const OkLCh& c) {
        return deltaEOK(toOklab(clippedColour, to), toOklab(c));
    };
    RGBColor clipped = clip(current);
    float e = distance(clipped, current);
    // Where plain clipping is already close enough, no chroma is given up.
    if (e < jnd)
        return clipped;
    float low = 0.0f;
    // Each pass halves the interval: from a chroma of 0.4, twelve halvings bring it to about
    // 0.000098, below epsilon.
    float high = origin.C;
    // Stays true while low has only been raised to chromas that fit. Once low is a chroma that
    // needs clipping, the larger ones tried later skip the gamut test.
    bool lowInGamut = true;
    // Every difference and middle below is exact in double, and the middle
    // is rounded once to float, on every processor.
    while (static_cast<double>(high) - static_cast<double>(low) > static_cast<double>(epsilon)) {
        const auto chroma = static_cast<float>(0.5 * (static_cast<double>(low) + static_cast<double>(high)));
        current.C = chroma;
        if (lowInGamut && inUnitCube(fromOkLCh(current, to))) {
            // `clipped` is left alone here and still holds the last colour that was clipped.
            low = chroma;
            continue;
        }
        clipped = clip(current);
        e = distance(clipped, current);
        if (e < jnd) {
            // A difference of 0.01995 is within 0.0001 of jnd and ends the search; 0.015 is not,
            // so low rises to keep more chroma.
            if (static_cast<double>(jnd) - static_cast<double>(e) < static_cast<double>(epsilon))
                return clipped;
            lowInGamut = false;
            low = chroma;
        } else {
            // Clipping changes the colour too much here, so the chroma must come down.
            high = chroma;
        }
    }
    // Reached when the interval runs out; this is the latest clipped colour, from before the loop
    // if no pass clipped one.
    return clipped;
}

void rgbcolor::toGamut(const RGBColor* in, std::size_t count, RGBColor* out, Primaries from,
                       Primaries to) noexcept
{
    // Each element is read before its result is stored, so out may be the same array as in. A
    // count of 0 touches neither.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = toGamut(in[i], from, to);
}
