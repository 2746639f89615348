// SPDX-License-Identifier: MIT
// CIEDE2000 against Sharma, Wu and Dalal's table and against MPFR. The
// reference follows their formula step by step at 700 bits, hues and all,
// and decides the hue rules on its own values: a tie, hues exactly 180
// degrees apart or adding to exactly 360, comes out within 2^-690 of it,
// while two float colours that are not tied lie at least 2^-555 from one.
#include <rgbcolor/Perceptual.h>

#include "color_testing.h"
#include "srgb_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

using rgbcolor::Lab;

// A real number at 700 bits, as a value, for a reference that reads like
// the formula.
class Big
{
public:
    // Being explicit, it keeps a double from slipping into the arithmetic unnoticed, so each
    // constant in the reference is visibly a Big. Any double fits in 700 bits and converts
    // exactly, but a literal such as 0.17 was already rounded when it became a double; decimal()
    // is for those.
    explicit Big(double d = 0.0)
    {
        // The variable must be initialised before anything is stored in it. This also fixes its
        // precision, to which every later result in it is rounded.
        mpfr_init2(v, bits);
        mpfr_set_d(v, d, MPFR_RNDN);
    }
    // An mpfr_t points to storage it owns, so a memberwise copy would have two destructors clear
    // the same number. Both sides have the same precision, which makes the copy exact.
    Big(const Big& o)
    {
        mpfr_init2(v, bits);
        mpfr_set(v, o.v, MPFR_RNDN);
    }
    // The target is already initialised at the same precision, so only the value is copied,
    // without a second init. Assigning a Big to itself leaves it unchanged.
    Big& operator=(const Big& o)
    {
        mpfr_set(v, o.v, MPFR_RNDN);
        return *this;
    }
    ~Big()
    {
        mpfr_clear(v);
    }
    // Parses the text straight to 700 bits, so that 0.17 means the decimal number to that
    // precision and not the double nearest to it.
    static Big decimal(const char* text)
    {
        Big r;
        mpfr_set_str(r.v, text, 10, MPFR_RNDN);
        return r;
    }
    static Big pi()
    {
        Big r;
        mpfr_const_pi(r.v, MPFR_RNDN);
        return r;
    }
    // Runs any MPFR function of the shape (result, a, b, rounding) into a fresh Big, so the
    // operands stay untouched and the operators below need only name the function. The overload
    // after it does the same for one operand.
    template <class Op>
    static Big of(const Big& a, const Big& b, Op op)
    {
        Big r;
        op(r.v, a.v, b.v, MPFR_RNDN);
        return r;
    }
    template <class Op>
    static Big of(const Big& a, Op op)
    {
        Big r;
        op(r.v, a.v, MPFR_RNDN);
        return r;
    }
    friend Big operator+(const Big& a, const Big& b)
    {
        return of(a, b, mpfr_add);
    }
    friend Big operator-(const Big& a, const Big& b)
    {
        return of(a, b, mpfr_sub);
    }
    friend Big operator*(const Big& a, const Big& b)
    {
        return of(a, b, mpfr_mul);
    }
    friend Big operator/(const Big& a, const Big& b)
    {
        return of(a, b, mpfr_div);
    }
    friend Big operator-(const Big& a)
    {
        return of(a, mpfr_neg);
    }
    // MPFR's predicates return 0 when either side is NaN, so as with built-in floats both < and >
    // are then false.
    friend bool operator<(const Big& a, const Big& b)
    {
        return mpfr_less_p(a.v, b.v) != 0;
    }
    friend bool operator>(const Big& a, const Big& b)
    {
        return mpfr_greater_p(a.v, b.v) != 0;
    }
    friend Big sqrt(const Big& a)
    {
        return of(a, mpfr_sqrt);
    }
    friend Big exp(const Big& a)
    {
        return of(a, mpfr_exp);
    }
    friend Big abs(const Big& a)
    {
        return of(a, mpfr_abs);
    }
    // True for +0 and -0 alike, which hue() relies on for components given as -0.0f.
    bool isZero() const
    {
        return mpfr_zero_p(v) != 0;
    }
    // The pointer is borrowed and good only while this Big lives. Passing a temporary's pointer on
    // to a call is fine, because the temporary lasts to the end of the full expression.
    mpfr_srcptr get() const
    {
        return v;
    }

private:
    // One precision for all values is what makes copying and assignment exact. Inside the class
    // this name hides the free function bits() that the tests use on floats.
    static constexpr mpfr_prec_t bits = 700;
    mpfr_t v;
};

// Squares once and multiplies on: x2 * x2 * x2 * x is x to the 7th in four multiplications, each
// rounded at 700 bits. For 25 it is exact, as 25^7 = 6103515625 needs only 33 bits.
Big seventh(const Big& x)
{
    const Big x2 = x * x;
    return x2 * x2 * x2 * x;
}

// Takes degrees because the formula's constants are in degrees. The conversion uses pi at the full
// 700 bits, so it costs no more than the other operations.
Big cosd(const Big& degrees)
{
    return Big::of(degrees * Big::pi() / Big(180.0), mpfr_cos);
}

Big sind(const Big& degrees)
{
    return Big::of(degrees * Big::pi() / Big(180.0), mpfr_sin);
}

// atan2(b, a) in degrees, in [0, 360); 0 where both are 0.
Big hue(const Big& b, const Big& a)
{
    // atan2 of signed zeros can give 0 or 180 degrees depending on the signs, so this case is
    // settled first. The value 0 also matters to the mean hue: with one grey colour, the sum of
    // the hues is then the other colour's hue.
    if (a.isZero() && b.isZero())
        return Big(0.0);
    // atan2 covers -180 to 180 degrees, and the negative half is moved up a turn: b = -1, a = 0
    // gives -90 and so 270.
    const Big h = Big::of(b, a, mpfr_atan2) * Big(180.0) / Big::pi();
    return h < Big(0.0) ? h + Big(360.0) : h;
}

// CIEDE2000 of x and y, as the paper's equations (1) to (22) give it.
reference::Rounded referenceE2000(const Lab& x, const Lab& y)
{
    // Float to double to 700 bits loses nothing, so the reference works on exactly the colours
    // that the library is given.
    const Big L1(x.L);
    const Big a1(x.a);
    const Big b1(x.b);
    const Big L2(y.L);
    const Big a2(y.a);
    const Big b2(y.b);
    const Big twentyFive7 = seventh(Big(25.0));
    const Big C1 = sqrt(a1 * a1 + b1 * b1);
    const Big C2 = sqrt(a2 * a2 + b2 * b2);
    const Big meanC = (C1 + C2) / Big(2.0);
    // G runs from 0.5 at a mean chroma of 0 down towards 0 for vivid colours; at 25 the root is
    // that of 1/2, giving about 0.146. The 25^7 in the denominator keeps it from being zero for
    // two greys.
    const Big G = (Big(1.0) - sqrt(seventh(meanC) / (seventh(meanC) + twentyFive7))) / Big(2.0);
    // Only a is stretched, and both colours by the same factor. The factor is at least 1, so a
    // stays zero or keeps its sign, and colours with exactly opposite or mirrored hues remain so.
    const Big a1p = (Big(1.0) + G) * a1;
    const Big a2p = (Big(1.0) + G) * a2;
    const Big C1p = sqrt(a1p * a1p + b1 * b1);
    const Big C2p = sqrt(a2p * a2p + b2 * b2);
    const Big h1p = hue(b1, a1p);
    const Big h2p = hue(b2, a2p);

    // A tie is within 2^-690 of itself; anything else at least 2^-555 away.
    const Big tie = Big(std::ldexp(1.0, -600));
    // The product is zero only if one of the chromas is. MPFR's exponent range is wide enough that
    // the product of two chromas near 2^-149 does not underflow to 0, as it would in float.
    const bool chromatic = !(C1p * C2p).isZero();
    const Big dL = L2 - L1;
    const Big dC = C2p - C1p;
    Big dh(0.0);
    if (chromatic) {
        // Brings the difference to the short way round: hues 350 and 10 give -340, which becomes
        // 20. The margin `tie` keeps a difference of exactly 180 in the unwrapped case even if
        // rounding left it a hair above.
        dh = h2p - h1p;
        if (dh > Big(180.0) + tie)
            dh = dh - Big(360.0);
        else if (dh < Big(-180.0) - tie)
            dh = dh + Big(360.0);
    }
    // Swapping the colours flips the signs of dL, dC and dH together, so their squares and the
    // product of dC and dH are unchanged. That is why one reference value serves both orders in
    // wrongOf().
    const Big dH = Big(2.0) * sqrt(C1p * C2p) * sind(dh / Big(2.0));

    const Big meanL = (L1 + L2) / Big(2.0);
    const Big meanCp = (C1p + C2p) / Big(2.0);
    // With a grey colour the sum is left undivided: the grey's hue is 0, so the sum is already the
    // hue of the other colour.
    Big meanH = h1p + h2p;
    if (chromatic) {
        // Hues at most 180 apart take the plain mean. Otherwise the mean must lie on the short
        // arc: 200 and 10 add to 210, below 360, and give (210 + 360) / 2 = 285; 350 and 30 give
        // (380 - 360) / 2 = 10. A sum tied with 360 takes the last branch.
        if (!(abs(h1p - h2p) > Big(180.0) + tie))
            meanH = (h1p + h2p) / Big(2.0);
        else if (h1p + h2p < Big(360.0) - tie)
            meanH = (h1p + h2p + Big(360.0)) / Big(2.0);
        else
            meanH = (h1p + h2p - Big(360.0)) / Big(2.0);
    }
    // The weights go through decimal() because 0.17 as a double is off by up to about 2^-56, far
    // more than the 2^-80 from a midpoint that agrees() has to tell apart. Whole numbers such as
    // 30 and 63 are exact as doubles.
    const Big T = Big(1.0) - Big::decimal("0.17") * cosd(meanH - Big(30.0)) +
                  Big::decimal("0.24") * cosd(Big(2.0) * meanH) +
                  Big::decimal("0.32") * cosd(Big(3.0) * meanH + Big(6.0)) -
                  Big::decimal("0.20") * cosd(Big(4.0) * meanH - Big(63.0));
    // Makes dTheta a bump around hue 275: 30 degrees at its centre and 30/e, about 11, at 25
    // degrees to either side.
    const Big e = (meanH - Big(275.0)) / Big(25.0);
    const Big dTheta = Big(30.0) * exp(-(e * e));
    const Big RC = Big(2.0) * sqrt(seventh(meanCp) / (seventh(meanCp) + twentyFive7));
    const Big l50 = (meanL - Big(50.0)) * (meanL - Big(50.0));
    // The lightness weight is 1 at a mean L of 50 and grows towards both ends: at 0 or 100, l50 is
    // 2500 and SL about 1.75.
    const Big SL = Big(1.0) + Big::decimal("0.015") * l50 / sqrt(Big(20.0) + l50);
    const Big SC = Big(1.0) + Big::decimal("0.045") * meanCp;
    const Big SH = Big(1.0) + Big::decimal("0.015") * meanCp * T;
    // dTheta is at most 30 degrees, so the sine is of an angle between 0 and 60 and RT is never
    // positive. With RC below 2, its size stays under 2 * sin 60, about 1.73.
    const Big RT = -sind(Big(2.0) * dTheta) * RC;
    const Big l = dL / SL;
    const Big c = dC / SC;
    const Big h = dH / SH;
    // As RT stays above -2, c * c + h * h + RT * c * h cannot be negative, and the root is real.
    // The only rounding to float happens here, with the distance from the nearest midpoint kept
    // beside the value for agrees().
    return reference::roundedOf(sqrt(l * l + c * c + h * h + RT * c * h).get());
}

// CIEDE2000 as a plain double evaluation gives it, with libm: the hue rules
// on the rounded hues.
double doubleE2000(const Lab& x, const Lab& y)
{
    const double pi = 3.14159265358979323846;
    const double c7 = std::pow(25.0, 7.0);
    const double C1 = std::hypot(x.a, x.b);
    const double C2 = std::hypot(y.a, y.b);
    const double meanC7 = std::pow((C1 + C2) / 2.0, 7.0);
    // This is 1 + G, the whole factor for a, where the reference keeps G by itself.
    const double g = 1.0 + 0.5 * (1.0 - std::sqrt(meanC7 / (meanC7 + c7)));
    const double a1 = g * x.a;
    const double a2 = g * y.a;
    const double C1p = std::hypot(a1, static_cast<double>(x.b));
    const double C2p = std::hypot(a2, static_cast<double>(y.b));
    // Same convention as hue(): 0 for two zeros, and negative angles moved up by 360.
    const auto hueOf = [pi](double b, double a) {
        const double h = a == 0.0 && b == 0.0 ? 0.0 : std::atan2(b, a) * 180.0 / pi;
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hueOf(x.b, a1);
    const double h2 = hueOf(y.b, a2);
    double dh = C1p * C2p == 0.0 ? 0.0 : h2 - h1;
    // The thresholds are bare 180s with no margin for ties, so rounding in the hues can decide
    // which branch an exact tie takes.
    dh = dh > 180.0 ? dh - 360.0 : (dh < -180.0 ? dh + 360.0 : dh);
    // pi / 360 both halves dh and turns it into radians.
    const double dH = 2.0 * std::sqrt(C1p * C2p) * std::sin(dh * pi / 360.0);
    double meanH = h1 + h2;
    if (C1p * C2p != 0.0)
        meanH =
            std::fabs(h1 - h2) <= 180.0 ? meanH / 2.0 : (meanH < 360.0 ? meanH + 360.0 : meanH - 360.0) / 2.0;
    const double r = pi / 180.0;
    const double T = 1.0 - 0.17 * std::cos((meanH - 30.0) * r) + 0.24 * std::cos(2.0 * meanH * r) +
                     0.32 * std::cos((3.0 * meanH + 6.0) * r) - 0.20 * std::cos((4.0 * meanH - 63.0) * r);
    const double meanCp7 = std::pow((C1p + C2p) / 2.0, 7.0);
    const double l50 = std::pow((static_cast<double>(x.L) + y.L) / 2.0 - 50.0, 2.0);
    const double SL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double SC = 1.0 + 0.045 * (C1p + C2p) / 2.0;
    const double SH = 1.0 + 0.015 * (C1p + C2p) / 2.0 * T;
    // The 60 is twice the 30 of dTheta, with the doubling taken inside the sine; r turns the
    // product into radians.
    const double RT = -std::sin(60.0 * std::exp(-std::pow((meanH - 275.0) / 25.0, 2.0)) * r) * 2.0 *
                      std::sqrt(meanCp7 / (meanCp7 + c7));
    const double l = (static_cast<double>(y.L) - x.L) / SL;
    const double c = (C2p - C1p) / SC;
    const double h = dH / SH;
    return std::sqrt(l * l + c * c + h * h + RT * c * h);
}

// log2 of v's distance from the nearest midpoint between floats, relative to
// v, for a positive finite v.
double log2DistanceFromMidpoint(double v)
{
    int e = 0;
    // Scaled like this, floats, with their 24 significant bits, are the even integers and the
    // midpoints between them the odd ones. Scaling by a power of two is exact.
    const double m = std::frexp(v, &e) * 0x1p25; // in [2^24, 2^25)
    // The remainder modulo 2 lies in [0, 2), so its distance from 1 is the distance from the
    // nearest odd integer: 0 on a midpoint, 1 on a float.
    const double gap = std::fabs(m - 2.0 * std::floor(m / 2.0) - 1.0);
    // Dividing by 2^24 rather than by m itself overstates the relative distance by less than a
    // factor of 2. For v = 1, m is 2^24 and gap is 1, which gives -24. On an exact midpoint the
    // result is minus infinity, which still passes a "closer than" filter.
    return std::log2(gap) - 24.0;
}

// Whether `got` is what the reference allows: the nearest float, or, where
// the real value lies within 2^-80 of itself of a midpoint, its neighbour
// on that side. `close` counts those.
bool agrees(float got, const reference::Rounded& expected, std::size_t& close)
{
    if (expected.distance < 0x1p-80)
        ++close;
    // Compares patterns rather than values, so a -0 where +0 is expected does not count as equal.
    if (bits(got) == bits(expected.value))
        return true;
    const float inf = std::numeric_limits<float>::infinity();
    return expected.distance < 0x1p-80 && (bits(got) == bits(std::nextafter(expected.value, inf)) ||
                                           bits(got) == bits(std::nextafter(expected.value, -inf)));
}

// Every pair both ways, one at a time and in rows, against the reference;
// the count of those that disagree.
std::size_t wrongOf(const std::vector<Lab>& a, const std::vector<Lab>& b, std::size_t& close)
{
    // The result rows take their size from `a`, and so does every loop below; `b` must hold at
    // least as many colours.
    std::vector<float> forward(a.size());
    std::vector<float> backward(a.size());
    rgbcolor::deltaE2000(a.data(), b.data(), a.size(), forward.data());
    rgbcolor::deltaE2000(b.data(), a.data(), a.size(), backward.data());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const reference::Rounded expected = referenceE2000(a[i], b[i]);
        const float one = rgbcolor::deltaE2000(a[i], b[i]);
        const float other = rgbcolor::deltaE2000(b[i], a[i]);
        // The single results are held to the reference, but the rows to the single results bit for
        // bit. Even where agrees() would allow a neighbouring float, a row and a single call may
        // not differ.
        bool right = agrees(one, expected, close) && agrees(other, expected, close) &&
                     bits(forward[i]) == bits(one) && bits(backward[i]) == bits(other);
        // Because of the short circuit, `wrong` goes up only for a pair that failed. The first
        // five are printed in full and the rest only counted, so a broad failure doesn't flood the
        // log.
        if (!right && ++wrong <= 5) {
            ADD_FAILURE() << "(" << a[i].L << ", " << a[i].a << ", " << a[i].b << ") and (" << b[i].L << ", "
                          << b[i].a << ", " << b[i].b << "): " << one << " and " << other << ", rows "
                          << forward[i] << " and " << backward[i] << ", expected " << expected.value;
        }
    }
    return wrong;
}

// Sharma, Wu and Dalal's 34 pairs, with ΔE00 to their four decimals.
TEST(CIEDE2000, GivesTheTableOfItsDefinition)
{
    // Some neighbouring rows straddle the hue rule: (2.49, -0.001) against (-2.49, 0.0010) is
    // exactly 180 degrees apart and gives 7.1792, while 0.0011 in its place crosses over and jumps
    // to 7.2195. A wrong branch at the tie shows up here.
    const struct {
        Lab x;
        Lab y;
        float expected;
    } table[] = {
        {{50.0000f, 2.6772f, -79.7751f}, {50.0000f, 0.0000f, -82.7485f}, 2.0425f},
        {{50.0000f, 3.1571f, -77.2803f}, {50.0000f, 0.0000f, -82.7485f}, 2.8615f},
        {{50.0000f, 2.8361f, -74.0200f}, {50.0000f, 0.0000f, -82.7485f}, 3.4412f},
        {{50.0000f, -1.3802f, -84.2814f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000f},
        {{50.0000f, -1.1848f, -84.8006f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000f},
        {{50.0000f, -0.9009f, -85.5211f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000f},
        {{50.0000f, 0.0000f, 0.0000f}, {50.0000f, -1.0000f, 2.0000f}, 2.3669f},
        {{50.0000f, -1.0000f, 2.0000f}, {50.0000f, 0.0000f, 0.0000f}, 2.3669f},
        {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0009f}, 7.1792f},
        {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0010f}, 7.1792f},
        {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0011f}, 7.2195f},
        {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0012f}, 7.2195f},
        {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0009f, -2.4900f}, 4.8045f},
        {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0010f, -2.4900f}, 4.8045f},
        {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0011f, -2.4900f}, 4.7461f},
        {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 0.0000f, -2.5000f}, 4.3065f},
        {{50.0000f, 2.5000f, 0.0000f}, {73.0000f, 25.0000f, -18.0000f}, 27.1492f},
        {{50.0000f, 2.5000f, 0.0000f}, {61.0000f, -5.0000f, 29.0000f}, 22.8977f},
        {{50.0000f, 2.5000f, 0.0000f}, {56.0000f, -27.0000f, -3.0000f}, 31.9030f},
        {{50.0000f, 2.5000f, 0.0000f}, {58.0000f, 24.0000f, 15.0000f}, 19.4535f},
        {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.1736f, 0.5854f}, 1.0000f},
        {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.2972f, 0.0000f}, 1.0000f},
        {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 1.8634f, 0.5757f}, 1.0000f},
        {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.2592f, 0.3350f}, 1.0000f},
        {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644f},
        {{63.0109f, -31.0961f, -5.8663f}, {62.8187f, -29.7946f, -4.0864f}, 1.2630f},
        {{61.2901f, 3.7196f, -5.3901f}, {61.4292f, 2.2480f, -4.9620f}, 1.8731f},
        {{35.0831f, -44.1164f, 3.7933f}, {35.0232f, -40.0716f, 1.5901f}, 1.8645f},
        {{22.7233f, 20.0904f, -46.6940f}, {23.0331f, 14.9730f, -42.5619f}, 2.0373f},
        {{36.4612f, 47.8580f, 18.3852f}, {36.2715f, 50.5065f, 21.2231f}, 1.4146f},
        {{90.8027f, -2.0831f, 1.4410f}, {91.1528f, -1.6435f, 0.0447f}, 1.4441f},
        {{90.9257f, -0.5406f, -0.9208f}, {88.6381f, -0.8985f, -0.7239f}, 1.5381f},
        {{6.7747f, -0.2908f, -2.4247f}, {5.8714f, -0.0985f, -2.2286f}, 0.6377f},
        {{2.0776f, 0.0795f, -1.1350f}, {0.9033f, -0.0636f, -0.5514f}, 0.9082f},
    };
    // Collects the same pairs for wrongOf(), which holds them to the correctly rounded float, a
    // much tighter check than four decimals.
    std::vector<Lab> a;
    std::vector<Lab> b;
    int pair = 0;
    for (const auto& row : table) {
        ++pair;
        // The table's inputs as the nearest floats move the difference by
        // far less than its last decimal's half.
        for (const float got : {rgbcolor::deltaE2000(row.x, row.y), rgbcolor::deltaE2000(row.y, row.x)})
            EXPECT_NEAR(got, row.expected, 0.00005 + 1e-6) << "pair " << pair;
        // Ties the reference itself to the published numbers. Without this, a slip in copying the
        // formula would go unseen in the tests that trust the reference alone.
        EXPECT_NEAR(referenceE2000(row.x, row.y).value, row.expected, 0.00005 + 1e-6)
            << "pair " << pair << ": the reference";
        a.push_back(row.x);
        b.push_back(row.y);
    }
    std::size_t close = 0;
    EXPECT_EQ(wrongOf(a, b, close), 0u);
}

TEST(CIEDE2000, IsZeroForEqualColoursAndNaNWhereAComponentIsNot)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Besides a usual colour and black, these are zeros of both signs, the smallest denormals, and
    // components so large that their squares overflow a float. The result must be +0 by its bits,
    // so neither -0 nor a NaN passes.
    for (const Lab& c : {Lab{50.0f, 20.0f, -30.0f}, Lab{0.0f, 0.0f, 0.0f}, Lab{-0.0f, 0.0f, -0.0f},
                         Lab{0x1p-149f, -0x1p-149f, 0.0f}, Lab{3e38f, -3e38f, 3e38f}}) {
        EXPECT_EQ(bits(rgbcolor::deltaE2000(c, c)), bits(0.0f)) << c.L << " " << c.a << " " << c.b;
    }
    // These two are equal by value but not by their bits, so a shortcut that compared patterns
    // would not see them as the same colour.
    EXPECT_EQ(bits(rgbcolor::deltaE2000({-0.0f, 0.0f, -0.0f}, {0.0f, -0.0f, 0.0f})), bits(0.0f));
    // Infinities must give NaN too, not an infinite difference, and whichever side the colour is
    // on.
    for (const Lab& c : {Lab{inf, 0.0f, 0.0f}, Lab{0.0f, -inf, 0.0f}, Lab{0.0f, 0.0f, nan}}) {
        EXPECT_TRUE(std::isnan(rgbcolor::deltaE2000(c, Lab{50.0f, 0.0f, 0.0f})));
        EXPECT_TRUE(std::isnan(rgbcolor::deltaE2000(Lab{50.0f, 0.0f, 0.0f}, c)));
    }
}

// How many pairs of each kind: RGBCOLOR_E2000_PAIRS, or 2,000 in CI.
std::size_t pairsPerKind()
{
    const char* count = std::getenv("RGBCOLOR_E2000_PAIRS");
    // Text that doesn't start with a number gives 0, and then the test of every kind draws no
    // pairs. The search below calls this function as well, for its seed.
    return count != nullptr ? static_cast<std::size_t>(std::strtoul(count, nullptr, 10)) : 2000;
}

// Random pairs of kinds that reach each rule: usual colours; close ones; hues
// exactly 180 degrees apart, and adding to exactly 360; one chroma or both
// 0; hues on the axes and beside the seam at 0; and any finite components,
// every exponent among them.
TEST(CIEDE2000, MatchesMPFROnPairsOfEveryKind)
{
    // The fixed seed repeats the same pairs on each run with a given standard library. All kinds
    // draw from this one generator in turn, so adding a kind or changing a draw alters the pairs
    // that come after it.
    std::mt19937 random(20261226);
    std::uniform_real_distribution<float> lightness(0.0f, 100.0f);
    std::uniform_real_distribution<float> axis(-128.0f, 127.0f);
    std::uniform_int_distribution<int> ulps(-3, 3);
    std::uniform_int_distribution<int> twos(-2, 2);
    // Without bounds it spans all 32-bit values, so finite() picks among bit patterns and reaches
    // every exponent evenly, which a uniform range of values would not.
    std::uniform_int_distribution<std::uint32_t> pattern;
    std::uniform_int_distribution<int> exponent(-60, 0);
    const auto colour = [&] { return Lab{lightness(random), axis(random), axis(random)}; };
    const auto finite = [&] {
        float f = 0.0f;
        do
            f = fromBits(pattern(random));
        while (!std::isfinite(f));
        return f;
    };
    // Moves v by up to three floats, upwards for a positive n and downwards for a negative one.
    // The targets of 200 and -200 lie outside both ranges drawn from, so the direction is always
    // right.
    const auto nudged = [&](float v) {
        for (int n = ulps(random); n != 0; n += n > 0 ? -1 : 1)
            v = std::nextafter(v, n > 0 ? 200.0f : -200.0f);
        return v;
    };
    const std::pair<const char*, std::function<void(Lab&, Lab&)>> kinds[] = {
        {"usual", [&](Lab& x, Lab& y) { x = colour(), y = colour(); }},
        {"close",
         [&](Lab& x, Lab& y) {
             x = colour();
             y = {nudged(x.L), nudged(x.a), nudged(x.b)};
         }},
        {"180 degrees apart",
         [&](Lab& x, Lab& y) {
             x = colour();
             // Scaling both a and b by the same power of two, from 1/4 to 4, is exact, so their
             // ratio and with it the hue is kept to the last bit. Any other factor would round and
             // miss the tie.
             const int k = twos(random);
             y = {lightness(random), -std::ldexp(x.a, k), -std::ldexp(x.b, k)};
         }},
        {"hues adding to 360",
         [&](Lab& x, Lab& y) {
             x = colour();
             const int k = twos(random);
             // Flipping only b mirrors the hue: (3, 4) is at about 53.13 degrees and (6, -8) at
             // about 306.87.
             y = {lightness(random), std::ldexp(x.a, k), -std::ldexp(x.b, k)};
         }},
        {"a chroma of 0",
         [&](Lab& x, Lab& y) {
             x = colour();
             y = {lightness(random), 0.0f, 0.0f};
             // Zero is one of five equally likely values, so about a fifth of these pairs have two
             // greys.
             if (twos(random) == 0)
                 x.a = x.b = 0.0f;
         }},
        {"on the axes and beside the seam",
         [&](Lab& x, Lab& y) {
             x = colour();
             y = colour();
             // Up to 2^-60 times a usual component. As b beside a positive a, it puts the hue just
             // above 0 or just below 360, depending on its sign. Both colours may get the same
             // value, and zero comes as +0 in x and -0 in y.
             const float tiny = std::ldexp(axis(random), exponent(random));
             (twos(random) < 0 ? x.a : x.b) = twos(random) == 0 ? 0.0f : tiny;
             (twos(random) < 0 ? y.a : y.b) = twos(random) == 0 ? -0.0f : tiny;
         }},
        {"any finite",
         [&](Lab& x, Lab& y) {
             x = {finite(), finite(), finite()};
             y = {finite(), finite(), finite()};
         }},
    };
    for (const auto& kind : kinds) {
        std::vector<Lab> a(pairsPerKind());
        std::vector<Lab> b(a.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            kind.second(a[i], b[i]);
        std::size_t close = 0;
        const std::size_t wrong = wrongOf(a, b, close);
        std::cout << kind.first << ": " << a.size() << " pairs both ways, " << wrong << " wrong, " << close
                  << " within 2^-80 of a midpoint\n";
        EXPECT_EQ(wrong, 0u) << kind.first;
    }
}

// Pairs whose CIEDE2000 lies within 2^-50 of a midpoint between floats,
// where a double evaluation can round to the wrong side; the search below
// found them (log2 of the distance after each).
const Lab hardPairs[][2] = {
    {{0x1.e5dc88p+5f, -0x1.5779p+1f, -0x1.245778p+4f},
     {0x1.843bbcp+0f, -0x1.5779p+1f, -0x1.245778p+4f}}, // -58.7
    {{0x1.43a076p+4f, -0x1.3fee4p+4f, 0x1.85c7bp+4f},
     {0x1.236d7ap+6f, -0x1.3fee4p+4f, 0x1.85c7bp+4f}}, // -58.6
    {{0x1.ba46f6p+3f, -0x1.377ba8p+6f, -0x1.04bed4p+6f},
     {0x1.02926ap+5f, -0x1.377ba8p+6f, -0x1.04bed4p+6f}},                                             // -58.0
    {{0x1.37da1ap+6f, 0x0p+0f, 0x0p+0f}, {0x1.695be4p+3f, 0x0p+0f, 0x0p+0f}},                         // -56.1
    {{0x1.f207c4p+5f, 0x1.8dd69p+5f, 0x1.7b87fp+5f}, {0x1.b75f26p+5f, 0x1.8dd69p+5f, 0x1.7b87fp+5f}}, // -56.1
    {{0x1.cbd24ep+4f, 0x1.d48188p+6f, 0x1.68d55cp+6f},
     {0x1.c63668p+5f, 0x1.d48188p+6f, 0x1.68d55cp+6f}},                     // -56.0
    {{0x1.3d3bp+5f, 0x0p+0f, 0x0p+0f}, {0x1.09bce6p+6f, 0x0p+0f, 0x0p+0f}}, // -55.6
    {{0x1.47a828p+6f, -0x1.9e948ep+6f, 0x1.dcc6ecp+6f},
     {0x1.4ba116p+4f, -0x1.9e948ep+6f, 0x1.dcc6ecp+6f}}, // -55.5
    {{0x1.8c0fa2p+6f, -0x1.357b94p+5f, 0x1.703684p+6f},
     {0x1.8dd024p+6f, -0x1.357b94p+5f, 0x1.703684p+6f}}, // -55.3
    {{0x1.4fd434p+6f, -0x1.51eafcp+6f, 0x1.0b82b8p+6f},
     {0x1.ed905cp+5f, -0x1.51eafcp+6f, 0x1.0b82b8p+6f}}, // -55.1
    {{0x1.1b70c8p+5f, 0x1.ded2bcp+6f, -0x1.e366fcp+6f},
     {0x1.ef994ap+5f, 0x1.ded2bcp+6f, -0x1.e366fcp+6f}}, // -55.0
    {{0x1.cbf47p+5f, -0x1.64c5d4p+6f, 0x1.f2341p+5f},
     {0x1.aa3828p+5f, -0x1.64c5d4p+6f, 0x1.f2341p+5f}}, // -54.8
    {{0x1.004354p+6f, -0x1.fd9abp+3f, 0x1.be77f4p+6f},
     {0x1.457814p+5f, -0x1.fd9abp+3f, 0x1.be77f4p+6f}},                       // -54.7
    {{0x1.228c46p+4f, 0x0p+0f, 0x0p+0f}, {0x1.45617ap+6f, 0x0p+0f, 0x0p+0f}}, // -54.6
    {{0x1.50fc8ap+3f, -0x1.3b827cp+6f, 0x1.67e6bp+4f},
     {0x1.0926bap+5f, -0x1.3b827cp+6f, 0x1.67e6bp+4f}}, // -54.6
    {{0x1.560da6p+4f, -0x1.6633e8p+6f, 0x1.e77ab4p+6f},
     {0x1.3a4e1p+4f, -0x1.6633e8p+6f, 0x1.e77ab4p+6f}}, // -54.6
    {{0x1.751a78p+6f, 0x1.da128cp+6f, -0x1.d1e67ap+6f},
     {0x1.1992cp+6f, 0x1.da128cp+6f, -0x1.d1e67ap+6f}}, // -54.5
    {{0x1.079c5cp+3f, 0x1.dfcaap+5f, -0x1.f57934p+5f},
     {0x1.18f038p+6f, 0x1.dfcaap+5f, -0x1.f57934p+5f}}, // -54.4
    {{0x1.0e3882p+6f, -0x1.d5f3f8p+4f, -0x1.9e1d0cp+6f},
     {0x1.7647fep+3f, -0x1.d5f3f8p+4f, -0x1.9e1d0cp+6f}}, // -54.3
    {{0x1.f5cf68p+5f, 0x1.4ff2bcp+6f, -0x1.81196ep+6f},
     {0x1.1c975p+6f, 0x1.4ff2bcp+6f, -0x1.81196ep+6f}},                       // -54.3
    {{0x1.5866b6p+6f, 0x0p+0f, 0x0p+0f}, {0x1.479f54p+6f, 0x0p+0f, 0x0p+0f}}, // -54.2
    {{0x1.87f54cp+6f, -0x1.5f8b14p+6f, -0x1.4aeabp+6f},
     {0x1.3b42a8p+6f, -0x1.5f8b14p+6f, -0x1.4aeabp+6f}}, // -54.1
    {{0x1.c36676p+5f, -0x1.ca5dfp+6f, -0x1.721bb4p+6f},
     {0x1.48794cp+6f, -0x1.ca5dfp+6f, -0x1.721bb4p+6f}}, // -54.1
    {{0x1.116aa8p+6f, -0x1.077824p+6f, -0x1.c3cc7cp+5f},
     {0x1.f9d3d2p+2f, -0x1.077824p+6f, -0x1.c3cc7cp+5f}},                     // -54.0
    {{0x1.8a6cd8p+4f, 0x0p+0f, 0x0p+0f}, {0x1.448064p+6f, 0x0p+0f, 0x0p+0f}}, // -54.0
    {{0x1.58756ap+6f, 0x0p+0f, 0x0p+0f}, {0x1.87425ep+6f, 0x0p+0f, 0x0p+0f}}, // -53.9
    {{0x1.77ae42p+5f, -0x1.5a8328p+5f, -0x1.04e63p+6f},
     {0x1.3faf2p+4f, -0x1.5a8328p+5f, -0x1.04e63p+6f}},                       // -53.9
    {{0x1.2b26e2p+4f, 0x0p+0f, 0x0p+0f}, {0x1.af11dcp+3f, 0x0p+0f, 0x0p+0f}}, // -53.7
    {{0x1.36903p+6f, 0x0p+0f, 0x0p+0f}, {0x1.215b64p+5f, 0x0p+0f, 0x0p+0f}},  // -53.7
    {{0x1.77fap+0f, 0x0p+0f, 0x0p+0f}, {0x1.3bee8p+6f, 0x0p+0f, 0x0p+0f}},    // -53.7
    {{0x1.df3ddp+4f, 0x0p+0f, 0x0p+0f}, {0x1.26ba08p+6f, 0x0p+0f, 0x0p+0f}},  // -53.7
    {{0x1.071008p+4f, 0x1.26a614p+6f, 0x1.885b1p+6f},
     {0x1.3bab32p+6f, 0x1.26a614p+6f, 0x1.885b1p+6f}}, // -53.5
};

TEST(CIEDE2000, SettlesPairsBesideAMidpoint)
{
    std::vector<Lab> a;
    std::vector<Lab> b;
    std::size_t doubleWrong = 0;
    for (const auto& pair : hardPairs) {
        a.push_back(pair[0]);
        b.push_back(pair[1]);
        const reference::Rounded expected = referenceE2000(pair[0], pair[1]);
        // Guards the list itself: a mistyped digit would almost surely move a pair away from its
        // midpoint and turn it into an easy case.
        EXPECT_LT(expected.distance, 0x1p-50) << "not a hard case";
        // The cast rounds the double result to the nearest float, and a double on the wrong side
        // of the midpoint lands on the wrong float.
        doubleWrong +=
            bits(static_cast<float>(doubleE2000(pair[0], pair[1]))) != bits(expected.value) ? 1 : 0;
    }
    std::size_t close = 0;
    EXPECT_EQ(wrongOf(a, b, close), 0u);
    std::cout << "beside a midpoint: " << a.size() << " pairs, a double evaluation gets " << doubleWrong
              << " wrong\n";
    // If a plain double evaluation got all of them right, passing this test would no longer show
    // that the library does better than double.
    EXPECT_GT(doubleWrong, 0u) << "the pairs should lie where double is not enough";
}

// The search for hard pairs, among pairs of one chroma and hue, a and b the
// same, where CIEDE2000 is |L2 - L1| / S_L: that form in double, fast enough
// for the 2^26 pairs a case within 2^-50 takes, within 2^-46 of a midpoint,
// and kept where MPFR puts the pair within 2^-50. Run with
// --gtest_also_run_disabled_tests; RGBCOLOR_E2000_PAIRS seeds it.
TEST(CIEDE2000, DISABLED_SearchHardPairs)
{
    std::mt19937 random(static_cast<unsigned>(pairsPerKind()));
    std::uniform_real_distribution<float> lightness(0.0f, 100.0f);
    std::uniform_real_distribution<float> axis(-128.0f, 127.0f);
    for (std::size_t i = 0; i < (std::size_t{1} << 32); ++i) {
        // Every fourth pair is grey, the others share a random a and b. Equal a and b make dC and
        // dH zero, so only the lightness term is left.
        const float a = i % 4 == 0 ? 0.0f : axis(random);
        const float b = i % 4 == 0 ? 0.0f : axis(random);
        const Lab x{lightness(random), a, b};
        const Lab y{lightness(random), a, b};
        const double l50 = std::pow((static_cast<double>(x.L) + y.L) / 2.0 - 50.0, 2.0);
        const double value =
            std::fabs(static_cast<double>(y.L) - x.L) / (1.0 + 0.015 * l50 / std::sqrt(20.0 + l50));
        // Equal lightnesses are dropped first, since the distance is defined only for a positive
        // value. The limit is looser than the 2^-50 wanted, so that the rounding errors of this
        // double formula don't discard a true hit.
        if (value == 0.0 || log2DistanceFromMidpoint(value) > -46.0)
            continue;
        const reference::Rounded expected = referenceE2000(x, y);
        // The double value only picks candidates; the 700-bit distance decides.
        if (expected.distance < 0x1p-50) {
            // %a prints the components exactly, in hexadecimal, laid out like the rows of
            // hardPairs with log2 of the distance as the trailing comment.
            std::printf("    {{%a, %a, %a}, {%a, %a, %a}}, // %.1f\n", static_cast<double>(x.L),
                        static_cast<double>(x.a), static_cast<double>(x.b), static_cast<double>(y.L),
                        static_cast<double>(y.a), static_cast<double>(y.b), std::log2(expected.distance));
            // Hits are rare and the loop runs 2^32 times, so each is flushed at once and survives
            // if the run is stopped early.
            std::fflush(stdout);
        }
    }
}

} // namespace
