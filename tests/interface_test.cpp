// SPDX-License-Identifier: MIT
// The colour type's interface, checked at compile time: each signature as
// users call it, down to const, references and by-value parameters. A drifted
// signature stops this file from compiling.
#include <rgbcolor/Perceptual.h>
#include <rgbcolor/Primaries.h>
#include <rgbcolor/RGBColor.h>
#include <rgbcolor/SRGB.h>
#include <rgbcolor/Transfer.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <type_traits>
#include <utility>

namespace {

using C = RGBColor;

// Construction, copy and destruction.
static_assert(std::is_nothrow_default_constructible<C>::value, "default constructor");
// This trait also passes for an explicit constructor, so the implicit conversion needs the
// separate check that follows.
static_assert(std::is_nothrow_constructible<C, float>::value, "grey constructor");
static_assert(std::is_convertible<float, C>::value, "a float converts to its grey");
static_assert(std::is_nothrow_constructible<C, float, float, float>::value, "three-float constructor");
static_assert(std::is_nothrow_copy_constructible<C>::value, "copy constructor");
static_assert(std::is_nothrow_destructible<C>::value, "destructor");

// Members and non-members. A pointer takes only a function of exactly its
// type, so a drifted parameter, const or return type stops the build.
[[maybe_unused]] constexpr C& (C::*assign)(const C&) noexcept = &C::operator=;
// Since C++17 noexcept is part of a function's type, so dropping it from the operator fails here
// just as a changed parameter does. The constexpr forces the pointer to be set at compile time and
// does not ask that the operator itself be constexpr. Nothing reads these pointers, hence
// maybe_unused to keep the build free of warnings.
[[maybe_unused]] constexpr C (C::*sum)(const C&) const noexcept = &C::operator+;
// The compound operators change the object, so their pointer types have no trailing const and
// return C&. The operators that return a new C by value are const.
[[maybe_unused]] constexpr C& (C::*addTo)(const C&) noexcept = &C::operator+=;
// operator* is overloaded, and the pointer's type picks the overload: float here, const C& for
// product further down. Each must exist in its own right, because taking an address applies no
// float-to-colour conversion.
[[maybe_unused]] constexpr C (C::*scaled)(float) const noexcept = &C::operator*;
[[maybe_unused]] constexpr C& (C::*scale)(float) noexcept = &C::operator*=;
[[maybe_unused]] constexpr C (C::*divided)(float) const noexcept = &C::operator/;
[[maybe_unused]] constexpr C& (C::*divide)(float) noexcept = &C::operator/=;
[[maybe_unused]] constexpr C (C::*product)(const C&) const noexcept = &C::operator*;
[[maybe_unused]] constexpr bool (C::*equals)(const C&) const noexcept = &C::operator==;
[[maybe_unused]] constexpr C (C::*power)(float) const noexcept = &C::powc;
[[maybe_unused]] constexpr float (C::*mean)() const noexcept = &C::average;
// From here on the operators are non-members. Taking an address uses ordinary name lookup, not
// lookup by argument type, so these operators must be visible from the global namespace and not
// only inside rgbcolor.
[[maybe_unused]] constexpr C (*scaledBy)(float, const C&) noexcept = &operator*;
// A member operator cannot have a float as its left operand, so 1.0f + c is served by this
// non-member overload.
[[maybe_unused]] constexpr C (*greyPlus)(float, const C&) noexcept = &operator+;
[[maybe_unused]] constexpr bool (*differs)(const C&, const C&) noexcept = &operator!=;
// Subtraction is a non-member with two const C& parameters, so a float on either side can convert
// to its grey. The same name also covers negation on the next line, and the number of parameters
// tells the two apart.
[[maybe_unused]] constexpr C (*difference)(const C&, const C&) noexcept = &operator-;
[[maybe_unused]] constexpr C (*negation)(const C&) noexcept = &operator-;
[[maybe_unused]] constexpr C& (*subtractFrom)(C&, const C&) noexcept = &operator-=;
// This pointer type leaves out noexcept. A function that is noexcept would still convert to it, so
// the line accepts either form.
[[maybe_unused]] constexpr std::ostream& (*insert)(std::ostream&, const C&) = &operator<<;

// The helpers and the sRGB functions in namespace rgbcolor.
namespace rc = rgbcolor;
[[maybe_unused]] constexpr C (*clamped)(const C&, float, float) noexcept = &rc::clamp;
[[maybe_unused]] constexpr float (*largest)(const C&) noexcept = &rc::maxComponent;
[[maybe_unused]] constexpr float (*smallest)(const C&) noexcept = &rc::minComponent;
[[maybe_unused]] constexpr C (*mixed)(const C&, const C&, float) noexcept = &rc::lerp;
// The float and colour forms share one name. A float also converts to C, so a plain call would
// still compile if the float form were gone; asking for the exact type shows that both exist.
[[maybe_unused]] constexpr float (*encode)(float) noexcept = &rc::encodeSRGB;
[[maybe_unused]] constexpr float (*decode)(float) noexcept = &rc::decodeSRGB;
[[maybe_unused]] constexpr C (*encodeColor)(const C&) noexcept = &rc::encodeSRGB;
[[maybe_unused]] constexpr C (*decodeColor)(const C&) noexcept = &rc::decodeSRGB;
[[maybe_unused]] constexpr std::uint8_t (*toCode)(float) noexcept = &rc::toSRGB8;
[[maybe_unused]] constexpr float (*fromCode)(std::uint8_t) noexcept = &rc::fromSRGB8;
// In the array forms the const marks the input pointer, and the order is input, size, output.
// Swapping the two pointers or losing the const gives another type and fails.
[[maybe_unused]] constexpr void (*toRow)(const C*, std::size_t, std::uint8_t*) noexcept = &rc::toSRGB8;
[[maybe_unused]] constexpr void (*fromRow)(const std::uint8_t*, std::size_t, C*) noexcept = &rc::fromSRGB8;
[[maybe_unused]] constexpr float (*lightness)(const C&) noexcept = &rc::luminance;
[[maybe_unused]] constexpr float (*encodeVideo)(float) noexcept = &rc::encodeBT1886;
[[maybe_unused]] constexpr float (*decodeVideo)(float) noexcept = &rc::decodeBT1886;
[[maybe_unused]] constexpr C (*encodeVideoColor)(const C&) noexcept = &rc::encodeBT1886;
[[maybe_unused]] constexpr C (*decodeVideoColor)(const C&) noexcept = &rc::decodeBT1886;
[[maybe_unused]] constexpr float (*encodeHDR)(float) noexcept = &rc::encodePQ;
[[maybe_unused]] constexpr float (*decodeHDR)(float) noexcept = &rc::decodePQ;
[[maybe_unused]] constexpr C (*encodeHDRColor)(const C&) noexcept = &rc::encodePQ;
[[maybe_unused]] constexpr C (*decodeHDRColor)(const C&) noexcept = &rc::decodePQ;
[[maybe_unused]] constexpr float (*encodeBroadcast)(float) noexcept = &rc::encodeHLG;
[[maybe_unused]] constexpr float (*decodeBroadcast)(float) noexcept = &rc::decodeHLG;
[[maybe_unused]] constexpr C (*encodeBroadcastColor)(const C&) noexcept = &rc::encodeHLG;
[[maybe_unused]] constexpr C (*decodeBroadcastColor)(const C&) noexcept = &rc::decodeHLG;
// The two rc::Primaries are taken by value. Their shared type fixes how many there are and where
// they stand, while the meaning of their order is not part of a type.
[[maybe_unused]] constexpr C (*convertColor)(const C&, rc::Primaries, rc::Primaries) noexcept = &rc::convert;
[[maybe_unused]] constexpr void (*convertRow)(const C*, std::size_t, C*, rc::Primaries,
                                              rc::Primaries) noexcept = &rc::convert;
// Default arguments are not part of a function's type, so all five parameters must be spelled out
// here. The static_assert that follows covers the call that leaves out the last two.
[[maybe_unused]] constexpr void (*hdr10)(const C*, std::size_t, std::uint32_t*, rc::Primaries,
                                         float) noexcept = &rc::toHDR10;
// The call sits inside decltype and is never run, so the null pointers are not read or written. It
// compiles only if the last two parameters have defaults.
static_assert(std::is_same<decltype(rc::toHDR10(nullptr, 0, nullptr)), void>::value,
              "toHDR10 defaults to Rec. 709 at 203 cd/m^2");
// The single-value functions are toCode and fromCode, while the array forms have the plural names
// toCodes and fromCodes instead of being overloads.
[[maybe_unused]] constexpr std::uint16_t (*toCodeOf)(float, rc::CodeFormat) noexcept = &rc::toCode;
[[maybe_unused]] constexpr float (*fromCodeOf)(std::uint16_t, rc::CodeFormat) noexcept = &rc::fromCode;
[[maybe_unused]] constexpr void (*toCodeRow)(const C*, std::size_t, std::uint16_t*,
                                             rc::CodeFormat) noexcept = &rc::toCodes;
[[maybe_unused]] constexpr void (*fromCodeRow)(const std::uint16_t*, std::size_t, C*,
                                               rc::CodeFormat) noexcept = &rc::fromCodes;
// toSRGB8 is one overload set told apart by its parameters: one for a single value, three for a
// row, five here and eight for the form with three more sizes. fromSRGB8 has one, three, four and
// seven, as it takes no trailing std::uint8_t.
[[maybe_unused]] constexpr void (*toPixels)(const C*, std::size_t, std::uint8_t*, rc::PixelLayout,
                                            std::uint8_t) noexcept = &rc::toSRGB8;
[[maybe_unused]] constexpr void (*fromPixels)(const std::uint8_t*, std::size_t, C*,
                                              rc::PixelLayout) noexcept = &rc::fromSRGB8;
[[maybe_unused]] constexpr void (*toImage)(const C*, std::size_t, std::uint8_t*, std::size_t, std::size_t,
                                           std::size_t, rc::PixelLayout,
                                           std::uint8_t) noexcept = &rc::toSRGB8;
[[maybe_unused]] constexpr void (*fromImage)(const std::uint8_t*, std::size_t, C*, std::size_t, std::size_t,
                                             std::size_t, rc::PixelLayout) noexcept = &rc::fromSRGB8;
[[maybe_unused]] constexpr float (*difference76)(const rc::Lab&, const rc::Lab&) noexcept = &rc::deltaE76;
[[maybe_unused]] constexpr float (*differenceOK)(const rc::Oklab&, const rc::Oklab&) noexcept = &rc::deltaEOK;
// One size serves both input arrays, so a caller must supply two arrays of matching length.
[[maybe_unused]] constexpr void (*differences76)(const rc::Lab*, const rc::Lab*, std::size_t,
                                                 float*) noexcept = &rc::deltaE76;
[[maybe_unused]] constexpr void (*differencesOK)(const rc::Oklab*, const rc::Oklab*, std::size_t,
                                                 float*) noexcept = &rc::deltaEOK;
[[maybe_unused]] constexpr float (*difference2000)(const rc::Lab&, const rc::Lab&) noexcept = &rc::deltaE2000;
[[maybe_unused]] constexpr void (*differences2000)(const rc::Lab*, const rc::Lab*, std::size_t,
                                                   float*) noexcept = &rc::deltaE2000;
// The polar conversions are named after their result, and rc::Oklab and rc::Lab are separate types
// with separate functions, so a mix-up of the two families fails to compile.
[[maybe_unused]] constexpr rc::OkLCh (*toOkPolar)(const rc::Oklab&) noexcept = &rc::toOkLCh;
[[maybe_unused]] constexpr rc::Oklab (*fromOkPolar)(const rc::OkLCh&) noexcept = &rc::toOklab;
[[maybe_unused]] constexpr rc::LCh (*toLabPolar)(const rc::Lab&) noexcept = &rc::toLCh;
[[maybe_unused]] constexpr rc::Lab (*fromLabPolar)(const rc::LCh&) noexcept = &rc::toLab;
[[maybe_unused]] constexpr void (*toOkPolarRow)(const rc::Oklab*, std::size_t,
                                                rc::OkLCh*) noexcept = &rc::toOkLCh;
[[maybe_unused]] constexpr void (*fromOkPolarRow)(const rc::OkLCh*, std::size_t,
                                                  rc::Oklab*) noexcept = &rc::toOklab;
[[maybe_unused]] constexpr void (*toLabPolarRow)(const rc::Lab*, std::size_t, rc::LCh*) noexcept = &rc::toLCh;
[[maybe_unused]] constexpr void (*fromLabPolarRow)(const rc::LCh*, std::size_t,
                                                   rc::Lab*) noexcept = &rc::toLab;
[[maybe_unused]] constexpr rc::HSL (*toHsl)(const C&) noexcept = &rc::toHSL;
[[maybe_unused]] constexpr C (*fromHsl)(const rc::HSL&) noexcept = &rc::fromHSL;
[[maybe_unused]] constexpr rc::HSV (*toHsv)(const C&) noexcept = &rc::toHSV;
[[maybe_unused]] constexpr C (*fromHsv)(const rc::HSV&) noexcept = &rc::fromHSV;
[[maybe_unused]] constexpr rc::HWB (*toHwb)(const C&) noexcept = &rc::toHWB;
[[maybe_unused]] constexpr C (*fromHwb)(const rc::HWB&) noexcept = &rc::fromHWB;
[[maybe_unused]] constexpr void (*toHslRow)(const C*, std::size_t, rc::HSL*) noexcept = &rc::toHSL;
[[maybe_unused]] constexpr void (*fromHslRow)(const rc::HSL*, std::size_t, C*) noexcept = &rc::fromHSL;
[[maybe_unused]] constexpr void (*toHsvRow)(const C*, std::size_t, rc::HSV*) noexcept = &rc::toHSV;
[[maybe_unused]] constexpr void (*fromHsvRow)(const rc::HSV*, std::size_t, C*) noexcept = &rc::fromHSV;
[[maybe_unused]] constexpr void (*toHwbRow)(const C*, std::size_t, rc::HWB*) noexcept = &rc::toHWB;
[[maybe_unused]] constexpr void (*fromHwbRow)(const rc::HWB*, std::size_t, C*) noexcept = &rc::fromHWB;
// The perceptual coordinates are plain aggregates of three floats.
template <class T>
constexpr bool plainTriple = std::is_aggregate<T>::value&& std::is_trivially_copyable<T>::value &&
                             sizeof(T) == 3 * sizeof(float);
// The size test rules out padding and extra members: with four-byte floats each type must take 12
// bytes, and a fourth float would make 16. Being an aggregate keeps brace initialisation working,
// and being trivially copyable allows copies by memcpy.
static_assert(plainTriple<rc::Oklab> && plainTriple<rc::OkLCh> && plainTriple<rc::Lab> &&
                  plainTriple<rc::LCh> && plainTriple<rc::HSL> && plainTriple<rc::HSV> &&
                  plainTriple<rc::HWB>,
              "perceptual coordinates are aggregates of three floats");

// What a float converts to, and what a colour lacks: a float is a grey on
// either side of + and -, and colours have no order.
template <class A, class B, class = void>
struct Addable : std::false_type {};
// This specialisation is chosen when A + B compiles, since std::void_t then yields the default
// void. Otherwise substitution fails quietly and the false primary template is used. std::declval
// supplies operands without constructing them, as decltype never evaluates the sum.
template <class A, class B>
struct Addable<A, B, std::void_t<decltype(std::declval<A>() + std::declval<B>())>> : std::true_type {};
template <class A, class = void>
struct Ordered : std::false_type {};
template <class A>
struct Ordered<A, std::void_t<decltype(std::declval<A>() < std::declval<A>())>> : std::true_type {};
// The float becomes a C through the implicit constructor and then reaches the member operator+.
static_assert(Addable<C, float>::value, "c + 1.0f adds a grey");
static_assert(Addable<float, C>::value, "1.0f + c adds a grey");
// This holds only if both names mean one type, so a separate class of the same name inside
// rgbcolor would fail.
static_assert(std::is_same<rgbcolor::RGBColor, C>::value, "rgbcolor::RGBColor names the class");
// Besides a declared operator<, an implicit conversion from C to a number would also make the
// comparison compile and trip this check.
static_assert(!Ordered<C>::value, "colours have no <");
// The hash must accept a const colour, give something convertible to std::size_t and be noexcept.
// Together with operator== this lets a colour be a key in the unordered containers.
static_assert(std::is_nothrow_invocable_r<std::size_t, std::hash<C>, const C&>::value, "std::hash<RGBColor>");

// The data members.
static_assert(std::is_same<decltype(C::r), float>::value && std::is_same<decltype(C::g), float>::value &&
                  std::is_same<decltype(C::b), float>::value,
              "r, g and b are floats");
// A virtual function, even a virtual destructor, would make the class polymorphic and typically
// add a hidden pointer to every colour in an array.
static_assert(!std::is_polymorphic<C>::value, "no virtual operations");

} // namespace
