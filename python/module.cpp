// SPDX-License-Identifier: MIT
// rgbcolor._rgbcolor: the library's functions on buffers of numpy arrays
// that the package's Python side has made C-contiguous, of the right type
// and of matching sizes. Each array function is a row of the library's,
// run with the GIL released, so that other Python threads run meanwhile.
#include <rgbcolor/CSS.h>
#include <rgbcolor/Perceptual.h>
#include <rgbcolor/Primaries.h>
#include <rgbcolor/SRGB.h>
#include <rgbcolor/Transfer.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace py = pybind11;

namespace {

using rgbcolor::Primaries;
using rgbcolor::White;

// A C-contiguous numpy array of T, as the Python side hands it over: taken
// as it is, where pybind11's array_t would make a new array object of it on
// every call, which costs more than a colour's conversion.
template <class T>
class Array
{
public:
    Array() = default;
    explicit Array(py::array a) : array(std::move(a)) {}
    const T* data() const
    {
        return static_cast<const T*>(array.data());
    }
    // Raises ValueError where the array is read-only.
    T* mutable_data()
    {
        return static_cast<T*>(array.mutable_data());
    }
    py::ssize_t size() const
    {
        return array.size();
    }

private:
    py::array array = py::reinterpret_steal<py::array>(py::handle());
};

// The GIL released for its lifetime, where a call has enough values to be
// worth the release: a few colours take less time than releasing and
// taking it back.
class Released
{
public:
    explicit Released(std::size_t values)
    {
        if (values >= 64)
            release.emplace();
    }

private:
    std::optional<py::gil_scoped_release> release;
};

// The number of values of three elements that an array holds.
template <class T>
std::size_t triples(const Array<T>& a)
{
    return static_cast<std::size_t>(a.size()) / 3;
}

// A colour's three floats, written to f.
void floatsOf(const RGBColor& c, float* f)
{
    f[0] = c.r;
    f[1] = c.g;
    f[2] = c.b;
}

// Rows go through the library a chunk at a time: a colour's copies in and
// out stay in the cache, and no copy of a whole image is made.
constexpr std::size_t chunk = 2048;

// The colour of three floats, set member by member.
void set(RGBColor& c, const float* f)
{
    c.r = f[0];
    c.g = f[1];
    c.b = f[2];
}

// out = row(in) for rows of three floats to three floats, without the GIL.
// Coordinates are plain aggregates of floats, which numpy's buffer holds
// as it is; colours are made and read member by member.
template <class In, class Out, class Row>
void rows(const Array<float>& in, Array<float>& out, Row row)
{
    const std::size_t n = triples(in);
    const float* src = in.data();
    float* dst = out.mutable_data();
    constexpr bool plainIn = std::is_trivially_copyable<In>::value && sizeof(In) == 3 * sizeof(float);
    constexpr bool plainOut = std::is_trivially_copyable<Out>::value && sizeof(Out) == 3 * sizeof(float);
    // cppcheck-suppress unreadVariable ; it holds the release for the call
    const Released release(n);
    std::vector<In> values(plainIn ? 0 : std::min(n, chunk));
    std::vector<Out> results(plainOut ? 0 : std::min(n, chunk));
    for (std::size_t first = 0; first < n; first += chunk) {
        const std::size_t k = std::min(chunk, n - first);
        const In* from = nullptr;
        if constexpr (plainIn) {
            from = reinterpret_cast<const In*>(src) + first;
        } else {
            for (std::size_t i = 0; i < k; ++i)
                set(values[i], src + 3 * (first + i));
            from = values.data();
        }
        if constexpr (plainOut) {
            row(from, k, reinterpret_cast<Out*>(dst) + first);
        } else {
            row(from, k, results.data());
            for (std::size_t i = 0; i < k; ++i)
                floatsOf(results[i], dst + 3 * (first + i));
        }
    }
}

// f(colours, k, first) for each chunk of the n colours of three floats at
// src, made member by member; chunks of `size` colours.
template <class F>
void eachChunkFrom(const float* src, std::size_t n, F f, std::size_t size = chunk)
{
    std::vector<RGBColor> colours(std::min(n, size));
    for (std::size_t first = 0; first < n; first += size) {
        const std::size_t k = std::min(size, n - first);
        for (std::size_t i = 0; i < k; ++i)
            set(colours[i], src + 3 * (first + i));
        f(colours.data(), k, first);
    }
}

// f(colours, k, first) for each chunk of n colours to write, then the
// colours' floats into dst.
template <class F>
void eachChunkTo(float* dst, std::size_t n, F f)
{
    std::vector<RGBColor> colours(std::min(n, chunk));
    for (std::size_t first = 0; first < n; first += chunk) {
        const std::size_t k = std::min(chunk, n - first);
        f(colours.data(), k, first);
        for (std::size_t i = 0; i < k; ++i)
            floatsOf(colours[i], dst + 3 * (first + i));
    }
}

// A curve's row from `in` to `out`, without the GIL.
void floats(const Array<float>& in, Array<float>& out,
            void (*row)(const float*, std::size_t, float*) noexcept)
{
    const float* x = in.data();
    float* y = out.mutable_data();
    const auto n = static_cast<std::size_t>(in.size());
    // cppcheck-suppress unreadVariable ; it holds the release for the call
    const Released release(n);
    row(x, n, y);
}

Primaries primaries(int p)
{
    return static_cast<Primaries>(p);
}

White white(int w)
{
    return static_cast<White>(w);
}

// A transfer curve's two rows on floats.
struct Curve {
    void (*encode)(const float*, std::size_t, float*) noexcept;
    void (*decode)(const float*, std::size_t, float*) noexcept;
};

// The curve of a Transfer's value; the Python side passes only those.
const Curve& curveOf(int transfer)
{
    static const Curve curves[] = {
        {rgbcolor::encodeSRGB, rgbcolor::decodeSRGB}, {rgbcolor::encodeBT1886, rgbcolor::decodeBT1886},
        {rgbcolor::encodePQ, rgbcolor::decodePQ},     {rgbcolor::encodeHLG, rgbcolor::decodeHLG},
        {rgbcolor::encodeA98, rgbcolor::decodeA98},   {rgbcolor::encodeProPhoto, rgbcolor::decodeProPhoto}};
    if (transfer < 0 || transfer >= static_cast<int>(std::size(curves)))
        throw std::invalid_argument("not a transfer curve");
    return curves[transfer];
}

rgbcolor::CodeFormat format(int transfer, int bits, int range)
{
    return {static_cast<rgbcolor::Transfer>(transfer), bits, static_cast<rgbcolor::Range>(range)};
}

// The C++ text form of a colour without its line end.
std::string textOf(const RGBColor& c)
{
    std::ostringstream s;
    s << c;
    std::string t = s.str();
    if (!t.empty() && t.back() == '\n')
        t.pop_back();
    return t;
}

} // namespace

namespace pybind11 {
namespace detail {

// Array<T> from a numpy array of exactly T in the machine's byte order,
// C-contiguous; anything else does not match, and the call raises TypeError.
template <class T>
struct type_caster<Array<T>> {
    PYBIND11_TYPE_CASTER(Array<T>, _("numpy.ndarray[") + npy_format_descriptor<T>::name + _("]"));

    bool load(handle src, bool /*convert*/)
    {
        if (!isinstance<array>(src))
            return false;
        auto a = reinterpret_borrow<array>(src);
        static const int type = dtype::of<T>().num();
        const dtype d = a.dtype();
        const char order = d.byteorder();
        if (d.num() != type || (order != '=' && order != '|' && order != native) ||
            (a.flags() & array::c_style) == 0)
            return false;
        value = Array<T>(std::move(a));
        return true;
    }

private:
    static constexpr char native = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? '>' : '<';
};

} // namespace detail
} // namespace pybind11

namespace {

// The document of a current colour and a scheme (0 light, 1 dark).
rgbcolor::CSSContext contextOf(const rgbcolor::CSSColor& current, int scheme)
{
    if (scheme != 0 && scheme != 1)
        throw py::value_error("not a CSS colour scheme: " + std::to_string(scheme));
    rgbcolor::CSSContext context;
    context.currentColor = current;
    context.scheme = scheme == 0 ? rgbcolor::CSSScheme::light : rgbcolor::CSSScheme::dark;
    return context;
}

} // namespace

PYBIND11_MODULE(_rgbcolor, m)
{
    m.doc() = "The rgbcolor library's functions on C-contiguous buffers; use the rgbcolor package.";
    m.attr("__version__") = RGBCOLOR_VERSION;

    py::class_<RGBColor>(
        m, "RGBColor",
        "A colour as three float32 intensities, r, g and b, never clamped: RGBColor() is black,\n"
        "RGBColor(c) a grey, RGBColor(r, g, b) the colour. + adds component by component,\n"
        "powc(e) raises each component to e, == compares exactly, and str() is the C++ text\n"
        "form without its line end: str(RGBColor(1.5, 1, 1.2)) == '(1.5,1,1.2)'.")
        .def(py::init<>())
        .def(py::init<float>(), py::arg("c"))
        .def(py::init<float, float, float>(), py::arg("r"), py::arg("g"), py::arg("b"))
        .def_readwrite("r", &RGBColor::r)
        .def_readwrite("g", &RGBColor::g)
        .def_readwrite("b", &RGBColor::b)
        .def("__add__", [](const RGBColor& a, const RGBColor& b) { return a + b; })
        .def("__eq__", [](const RGBColor& a, const RGBColor& b) { return a == b; })
        .def("__ne__", [](const RGBColor& a, const RGBColor& b) { return !(a == b); })
        .def("powc", &RGBColor::powc, py::arg("e"), "Each component raised to the power e.")
        .def("__str__", textOf)
        .def("__repr__", [](const RGBColor& c) { return "RGBColor" + textOf(c); })
        .def(py::pickle([](const RGBColor& c) { return py::make_tuple(c.r, c.g, c.b); },
                        [](const py::tuple& t) {
                            return RGBColor(t[0].cast<float>(), t[1].cast<float>(), t[2].cast<float>());
                        }));

    // The enumerations' names in the order of their values, which the
    // package makes Python enumerations of.
    m.attr("enumerations") = py::dict(
        py::arg("Primaries") =
            py::make_tuple("rec709", "displayP3", "rec2020", "acesCG", "xyz", "a98", "proPhoto", "xyzD50"),
        py::arg("Transfer") = py::make_tuple("sRGB", "BT1886", "PQ", "HLG", "A98", "ProPhoto"),
        py::arg("Range") = py::make_tuple("full", "narrow"), py::arg("White") = py::make_tuple("D50", "D65"),
        py::arg("MixSpace") = py::make_tuple("srgb", "srgbLinear", "oklab", "oklch", "lab", "lch", "hsl",
                                             "hwb", "xyzD65", "xyzD50"),
        py::arg("HueInterpolation") = py::make_tuple("shorter", "longer", "increasing", "decreasing"),
        py::arg("CSSForm") =
            py::make_tuple("named", "transparent", "currentColor", "system", "hex", "rgb", "hsl", "hwb",
                           "lab", "lch", "oklab", "oklch", "color", "lightDark"),
        py::arg("CSSSpace") = py::make_tuple("srgb", "srgbLinear", "displayP3", "a98", "proPhoto", "rec2020",
                                             "xyzD50", "xyzD65", "displayP3Linear"),
        py::arg("CSSScheme") = py::make_tuple("light", "dark"));

    m.def("encode",
          [](const Array<float>& in, Array<float>& out, int t) { floats(in, out, curveOf(t).encode); });
    m.def("decode",
          [](const Array<float>& in, Array<float>& out, int t) { floats(in, out, curveOf(t).decode); });

    m.def("to_srgb8", [](const Array<float>& in, Array<std::uint8_t>& out) {
        const float* src = in.data();
        std::uint8_t* dst = out.mutable_data();
        const std::size_t n = triples(in);
        py::gil_scoped_release release;
        eachChunkFrom(src, n, [&](const RGBColor* c, std::size_t k, std::size_t first) {
            rgbcolor::toSRGB8(c, k, dst + 3 * first);
        });
    });
    m.def("from_srgb8", [](const Array<std::uint8_t>& in, Array<float>& out) {
        const std::uint8_t* src = in.data();
        float* dst = out.mutable_data();
        const std::size_t n = triples(in);
        py::gil_scoped_release release;
        eachChunkTo(dst, n, [&](RGBColor* c, std::size_t k, std::size_t first) {
            rgbcolor::fromSRGB8(src + 3 * first, k, c);
        });
    });
    m.def("to_code", [](const Array<float>& in, Array<std::uint16_t>& out, int t, int bits, int range) {
        const float* src = in.data();
        std::uint16_t* dst = out.mutable_data();
        const std::size_t n = triples(in);
        py::gil_scoped_release release;
        eachChunkFrom(src, n, [&](const RGBColor* c, std::size_t k, std::size_t first) {
            rgbcolor::toCodes(c, k, dst + 3 * first, format(t, bits, range));
        });
    });
    m.def("from_code", [](const Array<std::uint16_t>& in, Array<float>& out, int t, int bits, int range) {
        const std::uint16_t* src = in.data();
        float* dst = out.mutable_data();
        const std::size_t n = triples(in);
        py::gil_scoped_release release;
        eachChunkTo(dst, n, [&](RGBColor* c, std::size_t k, std::size_t first) {
            rgbcolor::fromCodes(src + 3 * first, k, c, format(t, bits, range));
        });
    });
    m.def("to_hdr10", [](const Array<float>& in, Array<std::uint32_t>& out, int from, float nits) {
        const float* src = in.data();
        std::uint32_t* dst = out.mutable_data();
        const std::size_t n = triples(in);
        py::gil_scoped_release release;
        // Rows of 2^16 colours or more make the white's code steps.
        eachChunkFrom(
            src, n,
            [&](const RGBColor* c, std::size_t k, std::size_t first) {
                rgbcolor::toHDR10(c, k, dst + first, primaries(from), nits);
            },
            std::size_t{1} << 16);
    });
    m.def("from_hdr10", [](const Array<std::uint32_t>& in, Array<float>& out, int to, float nits) {
        const std::uint32_t* src = in.data();
        float* dst = out.mutable_data();
        const auto n = static_cast<std::size_t>(in.size());
        py::gil_scoped_release release;
        eachChunkTo(dst, n, [&](RGBColor* c, std::size_t k, std::size_t first) {
            rgbcolor::fromHDR10(src + first, k, c, primaries(to), nits);
        });
    });

    m.def("convert", [](const Array<float>& in, Array<float>& out, int from, int to) {
        rows<RGBColor, RGBColor>(in, out, [=](const RGBColor* i, std::size_t n, RGBColor* o) {
            rgbcolor::convert(i, n, o, primaries(from), primaries(to));
        });
    });
    m.def("to_gamut", [](const Array<float>& in, Array<float>& out, int from, int to) {
        rows<RGBColor, RGBColor>(in, out, [=](const RGBColor* i, std::size_t n, RGBColor* o) {
            rgbcolor::toGamut(i, n, o, primaries(from), primaries(to));
        });
    });
    m.def("to_oklab", [](const Array<float>& in, Array<float>& out, int p) {
        rows<RGBColor, rgbcolor::Oklab>(in, out, [=](const RGBColor* i, std::size_t n, rgbcolor::Oklab* o) {
            rgbcolor::toOklab(i, n, o, primaries(p));
        });
    });
    m.def("from_oklab", [](const Array<float>& in, Array<float>& out, int p) {
        rows<rgbcolor::Oklab, RGBColor>(in, out, [=](const rgbcolor::Oklab* i, std::size_t n, RGBColor* o) {
            rgbcolor::fromOklab(i, n, o, primaries(p));
        });
    });
    m.def("to_oklch", [](const Array<float>& in, Array<float>& out, int p) {
        rows<RGBColor, rgbcolor::OkLCh>(in, out, [=](const RGBColor* i, std::size_t n, rgbcolor::OkLCh* o) {
            rgbcolor::toOkLCh(i, n, o, primaries(p));
        });
    });
    m.def("from_oklch", [](const Array<float>& in, Array<float>& out, int p) {
        rows<rgbcolor::OkLCh, RGBColor>(in, out, [=](const rgbcolor::OkLCh* i, std::size_t n, RGBColor* o) {
            rgbcolor::fromOkLCh(i, n, o, primaries(p));
        });
    });
    m.def("to_lab", [](const Array<float>& in, Array<float>& out, int p, int w) {
        rows<RGBColor, rgbcolor::Lab>(in, out, [=](const RGBColor* i, std::size_t n, rgbcolor::Lab* o) {
            rgbcolor::toLab(i, n, o, primaries(p), white(w));
        });
    });
    m.def("from_lab", [](const Array<float>& in, Array<float>& out, int p, int w) {
        rows<rgbcolor::Lab, RGBColor>(in, out, [=](const rgbcolor::Lab* i, std::size_t n, RGBColor* o) {
            rgbcolor::fromLab(i, n, o, primaries(p), white(w));
        });
    });
    m.def("to_lch", [](const Array<float>& in, Array<float>& out, int p, int w) {
        rows<RGBColor, rgbcolor::LCh>(in, out, [=](const RGBColor* i, std::size_t n, rgbcolor::LCh* o) {
            rgbcolor::toLCh(i, n, o, primaries(p), white(w));
        });
    });
    m.def("from_lch", [](const Array<float>& in, Array<float>& out, int p, int w) {
        rows<rgbcolor::LCh, RGBColor>(in, out, [=](const rgbcolor::LCh* i, std::size_t n, RGBColor* o) {
            rgbcolor::fromLCh(i, n, o, primaries(p), white(w));
        });
    });
    m.def("to_hsl", [](const Array<float>& in, Array<float>& out) {
        rows<RGBColor, rgbcolor::HSL>(
            in, out, [](const RGBColor* i, std::size_t n, rgbcolor::HSL* o) { rgbcolor::toHSL(i, n, o); });
    });
    m.def("from_hsl", [](const Array<float>& in, Array<float>& out) {
        rows<rgbcolor::HSL, RGBColor>(
            in, out, [](const rgbcolor::HSL* i, std::size_t n, RGBColor* o) { rgbcolor::fromHSL(i, n, o); });
    });
    m.def("to_hsv", [](const Array<float>& in, Array<float>& out) {
        rows<RGBColor, rgbcolor::HSV>(
            in, out, [](const RGBColor* i, std::size_t n, rgbcolor::HSV* o) { rgbcolor::toHSV(i, n, o); });
    });
    m.def("from_hsv", [](const Array<float>& in, Array<float>& out) {
        rows<rgbcolor::HSV, RGBColor>(
            in, out, [](const rgbcolor::HSV* i, std::size_t n, RGBColor* o) { rgbcolor::fromHSV(i, n, o); });
    });
    m.def("to_hwb", [](const Array<float>& in, Array<float>& out) {
        rows<RGBColor, rgbcolor::HWB>(
            in, out, [](const RGBColor* i, std::size_t n, rgbcolor::HWB* o) { rgbcolor::toHWB(i, n, o); });
    });
    m.def("from_hwb", [](const Array<float>& in, Array<float>& out) {
        rows<rgbcolor::HWB, RGBColor>(
            in, out, [](const rgbcolor::HWB* i, std::size_t n, RGBColor* o) { rgbcolor::fromHWB(i, n, o); });
    });
    m.def("delta_e",
          [](const Array<float>& a, const Array<float>& b, Array<float>& out, const std::string& kind) {
              // Coordinates are plain aggregates of three floats, read in place.
              const float* x = a.data();
              const float* y = b.data();
              const std::size_t n = triples(a);
              float* dst = out.mutable_data();
              py::gil_scoped_release release;
              if (kind == "ok")
                  rgbcolor::deltaEOK(reinterpret_cast<const rgbcolor::Oklab*>(x),
                                     reinterpret_cast<const rgbcolor::Oklab*>(y), n, dst);
              else if (kind == "76")
                  rgbcolor::deltaE76(reinterpret_cast<const rgbcolor::Lab*>(x),
                                     reinterpret_cast<const rgbcolor::Lab*>(y), n, dst);
              else
                  rgbcolor::deltaE2000(reinterpret_cast<const rgbcolor::Lab*>(x),
                                       reinterpret_cast<const rgbcolor::Lab*>(y), n, dst);
          });
    m.def("mix", [](const Array<float>& a, const Array<float>& b, const Array<float>& t, Array<float>& out,
                    int space, int hue) {
        const float* x = a.data();
        const float* y = b.data();
        const float* w = t.data();
        float* dst = out.mutable_data();
        const std::size_t n = triples(a);
        py::gil_scoped_release release;
        for (std::size_t i = 0; i < n; ++i) {
            const RGBColor mixed = rgbcolor::mix(RGBColor(x[3 * i], x[3 * i + 1], x[3 * i + 2]),
                                                 RGBColor(y[3 * i], y[3 * i + 1], y[3 * i + 2]), w[i],
                                                 static_cast<rgbcolor::MixSpace>(space),
                                                 static_cast<rgbcolor::HueInterpolation>(hue));
            floatsOf(mixed, dst + 3 * i);
        }
    });

    py::class_<rgbcolor::CSSColor>(
        m, "CSSColor",
        "A parsed CSS colour: its form, a color() function's space, the keyword of a\n"
        "keyword form, its three components in the form's reference ranges, alpha, and\n"
        "which of the four were `none`, and what math functions gave. to_css() and to_computed_css() "
        "serialise it as\n"
        "browsers do; to_linear() and to_display() give its light.")
        .def_property_readonly("_form", [](const rgbcolor::CSSColor& c) { return static_cast<int>(c.form); })
        .def_property_readonly("_space",
                               [](const rgbcolor::CSSColor& c) { return static_cast<int>(c.space); })
        .def_property_readonly("keyword", [](const rgbcolor::CSSColor& c) { return std::string(c.keyword); })
        .def_property_readonly("components",
                               [](const rgbcolor::CSSColor& c) {
                                   return py::make_tuple(c.components[0], c.components[1], c.components[2]);
                               })
        .def_readonly("alpha", &rgbcolor::CSSColor::alpha)
        .def_property_readonly("none",
                               [](const rgbcolor::CSSColor& c) {
                                   return py::make_tuple(c.none[0], c.none[1], c.none[2], c.none[3]);
                               })
        .def_readonly("expression", &rgbcolor::CSSColor::expression,
                      "For light-dark(), its specified value, which to_css() gives and from which\n"
                      "its colours are read again; empty for every other form.")
        .def_property_readonly(
            "given",
            [](const rgbcolor::CSSColor& c) {
                py::list out;
                for (int k = 0; k < 4; ++k) {
                    if (c.math[k] == rgbcolor::CSSMath::literal)
                        out.append(py::none());
                    else
                        out.append(c.given[k]);
                }
                return py::tuple(out);
            },
            "For each of the three components and alpha, what the math function (calc(),\n"
            "min(), round(), ...) that gave it gave, before clamping, as the specified value\n"
            "keeps it; None for a component given as a value.")
        .def(
            "to_css", [](const rgbcolor::CSSColor& c) { return rgbcolor::toCSS(c); },
            "The specified value as browsers serialise it.")
        .def("_to_computed_css", [](const rgbcolor::CSSColor& c) { return rgbcolor::toComputedCSS(c); })
        .def("_to_computed_css_in",
             [](const rgbcolor::CSSColor& c, const rgbcolor::CSSColor& current, int scheme) {
                 return rgbcolor::toComputedCSS(c, contextOf(current, scheme));
             })
        .def("_to_linear_in",
             [](const rgbcolor::CSSColor& c, int p, const rgbcolor::CSSColor& current, int scheme) {
                 return rgbcolor::toLinear(c, primaries(p), contextOf(current, scheme));
             })
        .def("_to_display_in",
             [](const rgbcolor::CSSColor& c, int p, const rgbcolor::CSSColor& current, int scheme) {
                 return rgbcolor::toDisplay(c, primaries(p), contextOf(current, scheme));
             })
        .def("_to_linear",
             [](const rgbcolor::CSSColor& c, int p) { return rgbcolor::toLinear(c, primaries(p)); })
        .def("_to_display",
             [](const rgbcolor::CSSColor& c, int p) { return rgbcolor::toDisplay(c, primaries(p)); })
        .def("__eq__", [](const rgbcolor::CSSColor& a, const rgbcolor::CSSColor& b) { return a == b; })
        .def(py::pickle(
            [](const rgbcolor::CSSColor& c) {
                return py::make_tuple(
                    static_cast<int>(c.form), static_cast<int>(c.space), std::string(c.keyword),
                    py::make_tuple(c.components[0], c.components[1], c.components[2]), c.alpha,
                    py::make_tuple(c.none[0], c.none[1], c.none[2], c.none[3]),
                    py::make_tuple(static_cast<int>(c.math[0]), static_cast<int>(c.math[1]),
                                   static_cast<int>(c.math[2]), static_cast<int>(c.math[3])),
                    py::make_tuple(c.given[0], c.given[1], c.given[2], c.given[3]), c.expression);
            },
            [](const py::tuple& t) {
                rgbcolor::CSSColor c;
                c.form = static_cast<rgbcolor::CSSForm>(t[0].cast<int>());
                c.space = static_cast<rgbcolor::CSSSpace>(t[1].cast<int>());
                // The keyword is a view of the library's own text: found
                // again by parsing it.
                const std::string keyword = t[2].cast<std::string>();
                if (!keyword.empty()) {
                    const std::optional<rgbcolor::CSSColor> k = rgbcolor::parseCSSColor(keyword);
                    if (!k || k->keyword != keyword)
                        throw py::value_error("not a CSS keyword: " + keyword);
                    c.keyword = k->keyword;
                }
                const py::tuple components = t[3].cast<py::tuple>();
                const py::tuple none = t[5].cast<py::tuple>();
                for (std::size_t i = 0; i < 3; ++i)
                    c.components[i] = components[i].cast<float>();
                c.alpha = t[4].cast<float>();
                for (std::size_t i = 0; i < 4; ++i)
                    c.none[i] = none[i].cast<bool>();
                const py::tuple math = t[6].cast<py::tuple>();
                const py::tuple given = t[7].cast<py::tuple>();
                for (std::size_t i = 0; i < 4; ++i) {
                    const int kind = math[i].cast<int>();
                    if (kind < 0 || kind > static_cast<int>(rgbcolor::CSSMath::angle))
                        throw py::value_error("not a CSS math type: " + std::to_string(kind));
                    c.math[i] = static_cast<rgbcolor::CSSMath>(kind);
                    c.given[i] = given[i].cast<double>();
                }
                c.expression = t[8].cast<std::string>();
                return c;
            }))
        .def("__repr__",
             [](const rgbcolor::CSSColor& c) { return "parse_css('" + rgbcolor::toCSS(c) + "')"; });
    m.def("parse_css", [](const std::string& text) {
        std::size_t stop = 0;
        const std::optional<rgbcolor::CSSColor> c = rgbcolor::parseCSSColor(text, stop);
        return py::make_tuple(c ? py::cast(*c) : py::none(), stop);
    });
    m.def("css_color", [](const RGBColor& linear, int form, int space) {
        return rgbcolor::cssColor(linear, static_cast<rgbcolor::CSSForm>(form),
                                  static_cast<rgbcolor::CSSSpace>(space));
    });
    m.def("parse_css_many",
          [](const std::vector<std::string>& texts, Array<float>& linear, Array<float>& alpha, int p) {
              float* l = linear.mutable_data();
              float* a = alpha.mutable_data();
              const float nan = std::numeric_limits<float>::quiet_NaN();
              py::gil_scoped_release release;
              for (std::size_t i = 0; i < texts.size(); ++i) {
                  const std::optional<rgbcolor::CSSColor> c = rgbcolor::parseCSSColor(texts[i]);
                  const RGBColor v = c ? rgbcolor::toLinear(*c, primaries(p)) : RGBColor(nan);
                  l[3 * i] = v.r;
                  l[3 * i + 1] = v.g;
                  l[3 * i + 2] = v.b;
                  a[i] = c ? c->alpha : nan;
              }
          });
}
