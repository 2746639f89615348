# SPDX-License-Identifier: MIT
"""rgbcolor on numpy arrays: exact colour conversions, the same bits as the
C++ library's.

Every array function takes any array-like whose last axis is 3 (a colour or
coordinates), of any leading shape: non-contiguous, Fortran-ordered or
zero-size arrays too. This is a float32 library: float32 input is computed
as it is, other real types are rounded to float32 first (values beyond its
range to infinities), and results are float32 (uint8, uint16 and uint32 for
codes). `out=`, where given, is written and returned: a writeable array of
the result's shape and type.
Each enumeration parameter takes the enumerator or its name as a string.
"""
import enum as _enum

import numpy as _np

from . import _rgbcolor

__version__ = _rgbcolor.__version__
RGBColor = _rgbcolor.RGBColor
CSSColor = _rgbcolor.CSSColor

__all__ = [
    "RGBColor", "CSSColor", "Primaries", "Transfer", "Range", "White", "MixSpace", "HueInterpolation",
    "CSSForm", "CSSSpace", "CSSScheme", "encode_srgb", "decode_srgb", "encode", "decode", "to_srgb8", "from_srgb8",
    "to_code", "from_code", "convert", "to_hdr10", "from_hdr10", "to_oklab", "from_oklab", "to_oklch",
    "from_oklch", "to_lab", "from_lab", "to_lch", "from_lch", "to_hsl", "from_hsl", "to_hsv", "from_hsv",
    "to_hwb", "from_hwb", "delta_e_76", "delta_e_ok", "delta_e_2000", "mix", "to_gamut", "parse_css",
    "parse_css_many", "css_color",
]

# The C++ enumerations, their names in the order of their values.
Primaries = _enum.IntEnum("Primaries", list(_rgbcolor.enumerations["Primaries"]), start=0)
Transfer = _enum.IntEnum("Transfer", list(_rgbcolor.enumerations["Transfer"]), start=0)
Range = _enum.IntEnum("Range", list(_rgbcolor.enumerations["Range"]), start=0)
White = _enum.IntEnum("White", list(_rgbcolor.enumerations["White"]), start=0)
MixSpace = _enum.IntEnum("MixSpace", list(_rgbcolor.enumerations["MixSpace"]), start=0)
HueInterpolation = _enum.IntEnum("HueInterpolation", list(_rgbcolor.enumerations["HueInterpolation"]), start=0)
CSSForm = _enum.IntEnum("CSSForm", list(_rgbcolor.enumerations["CSSForm"]), start=0)
CSSSpace = _enum.IntEnum("CSSSpace", list(_rgbcolor.enumerations["CSSSpace"]), start=0)
CSSScheme = _enum.IntEnum("CSSScheme", list(_rgbcolor.enumerations["CSSScheme"]), start=0)
Primaries.__doc__ = "The linear RGB spaces and XYZ, as rgbcolor::Primaries."
Transfer.__doc__ = "The transfer curves that codes follow, as rgbcolor::Transfer."
Range.__doc__ = "Full range, or the narrow range of video."
White.__doc__ = "CIELAB's reference white."
MixSpace.__doc__ = "The spaces mix() interpolates in, as CSS's color-mix() names them."
HueInterpolation.__doc__ = "How mix() goes round the hue circle in a polar space, as in CSS."
CSSForm.__doc__ = "The form a CSS colour is given in."
CSSSpace.__doc__ = "The space of a CSS color() function."
CSSScheme.__doc__ = "The colour scheme that CSS's light-dark() chooses by."
for _e in (Primaries, Transfer, Range, White, MixSpace, HueInterpolation, CSSForm, CSSSpace, CSSScheme):
    _e.__module__ = __name__


# Each enumeration's names to their values.
_VALUES = {kind: {k: int(v) for k, v in kind.__members__.items()}
           for kind in (Primaries, Transfer, Range, White, MixSpace, HueInterpolation, CSSForm, CSSSpace,
                        CSSScheme)}


def _choice(value, kind, name):
    """The int of an enumerator given as itself or by its name."""
    if type(value) is str:
        v = _VALUES[kind].get(value)
        if v is not None:
            return v
    if isinstance(value, str):
        v = _VALUES[kind].get(value)
        if v is None:
            raise ValueError(f"{name}={value!r} is not one of {', '.join(repr(k) for k in kind.__members__)}")
        return v
    if isinstance(value, kind):
        return int(value)
    raise TypeError(f"{name} must be a {kind.__name__} or its name, not {type(value).__name__}")


# numpy's float32 in the machine's byte order, the type of the buffers.
_FLOAT32 = _np.dtype(_np.float32)


def _floats(x, name):
    """x as a C-contiguous float32 array; TypeError for what is not real."""
    a = _np.asarray(x)
    if a.dtype is _FLOAT32 or a.dtype == _np.float32:
        return a if a.flags.c_contiguous else _np.ascontiguousarray(a)
    if a.dtype.kind not in "biuf":
        raise TypeError(f"{name} must hold real numbers, not {a.dtype}")
    # A value beyond float32's range becomes an infinity, as rounding has it.
    with _np.errstate(over="ignore"):
        return _np.ascontiguousarray(a, dtype=_np.float32)


def _codes(x, dtype, name):
    """x as a C-contiguous array of unsigned codes; TypeError otherwise."""
    a = _np.asarray(x)
    if a.dtype.kind not in "biu":
        raise TypeError(f"{name} must hold integer codes, not {a.dtype}")
    return _np.ascontiguousarray(a, dtype=dtype)


def _triples(a, name):
    """Checks that a's last axis is 3."""
    if a.ndim == 0 or a.shape[-1] != 3:
        raise ValueError(f"{name} must have a last axis of 3, not shape {a.shape}")
    return a


def _result(shape, dtype, out):
    """A C-contiguous array to write into, and what to return: out itself."""
    if out is None:
        r = _np.empty(shape, dtype=dtype)
        return r, r
    if not isinstance(out, _np.ndarray):
        raise ValueError(f"out must be a numpy array, not {type(out).__name__}")
    if out.shape != tuple(shape) or out.dtype != dtype:
        raise ValueError(f"out must be {_np.dtype(dtype)} of shape {tuple(shape)}, not {out.dtype} of shape {out.shape}")
    if not out.flags.writeable:
        raise ValueError("out is read-only")
    if out.flags.c_contiguous:
        return out, out
    return _np.empty(shape, dtype=dtype), out


def _done(into, out):
    """Copies the result into out where it was written elsewhere."""
    if into is not out:
        out[...] = into
    return out


def _rows(f, x, out, *args, name="x"):
    a = _triples(_floats(x, name), name)
    into, result = _result(a.shape, _np.float32, out)
    f(a, into, *args)
    return _done(into, result)


def encode_srgb(x, out=None):
    """The sRGB encoding of linear values, float by float: any shape."""
    return encode(x, Transfer.sRGB, out=out)


def decode_srgb(x, out=None):
    """The linear values of sRGB-encoded ones, float by float: any shape."""
    return decode(x, Transfer.sRGB, out=out)


def encode(x, transfer, out=None):
    """The encoding of linear values by a transfer curve, float by float:
    any shape, each the float nearest to the curve's real value."""
    a = _floats(x, "x")
    into, result = _result(a.shape, _np.float32, out)
    _rgbcolor.encode(a, into, _choice(transfer, Transfer, "transfer"))
    return _done(into, result)


def decode(x, transfer, out=None):
    """The linear values of encoded ones by a transfer curve, float by
    float: any shape, each the float nearest to the inverse's real value."""
    a = _floats(x, "x")
    into, result = _result(a.shape, _np.float32, out)
    _rgbcolor.decode(a, into, _choice(transfer, Transfer, "transfer"))
    return _done(into, result)


def to_srgb8(rgb, out=None):
    """The 8-bit sRGB codes (uint8) of linear sRGB colours."""
    a = _triples(_floats(rgb, "rgb"), "rgb")
    into, result = _result(a.shape, _np.uint8, out)
    _rgbcolor.to_srgb8(a, into)
    return _done(into, result)


def from_srgb8(codes, out=None):
    """The linear sRGB colours of 8-bit codes: each the float nearest."""
    a = _triples(_codes(codes, _np.uint8, "codes"), "codes")
    into, result = _result(a.shape, _np.float32, out)
    _rgbcolor.from_srgb8(a, into)
    return _done(into, result)


def to_code(rgb, transfer, bits, range="full", out=None):
    """The integer codes (uint16) of linear colours in a curve, bits (8 to
    16) and range."""
    a = _triples(_floats(rgb, "rgb"), "rgb")
    into, result = _result(a.shape, _np.uint16, out)
    _rgbcolor.to_code(a, into, _choice(transfer, Transfer, "transfer"), int(bits), _choice(range, Range, "range"))
    return _done(into, result)


def from_code(codes, transfer, bits, range="full", out=None):
    """The linear colours of integer codes in a curve, bits and range."""
    a = _triples(_codes(codes, _np.uint16, "codes"), "codes")
    into, result = _result(a.shape, _np.float32, out)
    _rgbcolor.from_code(a, into, _choice(transfer, Transfer, "transfer"), int(bits),
                        _choice(range, Range, "range"))
    return _done(into, result)


def to_hdr10(rgb, primaries="rec709", white_nits=203, out=None):
    """HDR10 words (uint32, the last axis dropped): Rec. 2020, PQ, 10 bits a
    component, of linear colours where 1 is a white of white_nits cd/m^2."""
    a = _triples(_floats(rgb, "rgb"), "rgb")
    into, result = _result(a.shape[:-1], _np.uint32, out)
    _rgbcolor.to_hdr10(a, into, _choice(primaries, Primaries, "primaries"), float(white_nits))
    return _done(into, result)


def from_hdr10(words, primaries="rec709", white_nits=203, out=None):
    """The linear colours of HDR10 words, a last axis of 3 added."""
    a = _codes(words, _np.uint32, "words")
    into, result = _result(a.shape + (3,), _np.float32, out)
    _rgbcolor.from_hdr10(a, into, _choice(primaries, Primaries, "primaries"), float(white_nits))
    return _done(into, result)


def convert(rgb, src, dst, out=None):
    """Linear colours of primaries src in primaries dst."""
    return _rows(_rgbcolor.convert, rgb, out, _choice(src, Primaries, "src"), _choice(dst, Primaries, "dst"),
                 name="rgb")


def to_gamut(rgb, src, dst, out=None):
    """Linear colours of primaries src brought into the gamut of dst, by
    CSS Color 4's gamut mapping."""
    return _rows(_rgbcolor.to_gamut, rgb, out, _choice(src, Primaries, "src"), _choice(dst, Primaries, "dst"),
                 name="rgb")


def to_oklab(rgb, primaries="rec709", out=None):
    """Oklab (L, a, b) of linear colours."""
    return _rows(_rgbcolor.to_oklab, rgb, out, _choice(primaries, Primaries, "primaries"), name="rgb")


def from_oklab(lab, primaries="rec709", out=None):
    """Linear colours of Oklab coordinates."""
    return _rows(_rgbcolor.from_oklab, lab, out, _choice(primaries, Primaries, "primaries"), name="lab")


def to_oklch(rgb, primaries="rec709", out=None):
    """OkLCh (L, C, h) of linear colours, h in degrees."""
    return _rows(_rgbcolor.to_oklch, rgb, out, _choice(primaries, Primaries, "primaries"), name="rgb")


def from_oklch(lch, primaries="rec709", out=None):
    """Linear colours of OkLCh coordinates."""
    return _rows(_rgbcolor.from_oklch, lch, out, _choice(primaries, Primaries, "primaries"), name="lch")


def to_lab(rgb, primaries="rec709", white="D50", out=None):
    """CIELAB (L, a, b) of linear colours, relative to white."""
    return _rows(_rgbcolor.to_lab, rgb, out, _choice(primaries, Primaries, "primaries"),
                 _choice(white, White, "white"), name="rgb")


def from_lab(lab, primaries="rec709", white="D50", out=None):
    """Linear colours of CIELAB coordinates relative to white."""
    return _rows(_rgbcolor.from_lab, lab, out, _choice(primaries, Primaries, "primaries"),
                 _choice(white, White, "white"), name="lab")


def to_lch(rgb, primaries="rec709", white="D50", out=None):
    """CIELAB's LCh (L, C, h) of linear colours, relative to white."""
    return _rows(_rgbcolor.to_lch, rgb, out, _choice(primaries, Primaries, "primaries"),
                 _choice(white, White, "white"), name="rgb")


def from_lch(lch, primaries="rec709", white="D50", out=None):
    """Linear colours of CIELAB LCh coordinates relative to white."""
    return _rows(_rgbcolor.from_lch, lch, out, _choice(primaries, Primaries, "primaries"),
                 _choice(white, White, "white"), name="lch")


def to_hsl(rgb, out=None):
    """HSL (h in degrees, s and l as fractions) of linear sRGB colours."""
    return _rows(_rgbcolor.to_hsl, rgb, out, name="rgb")


def from_hsl(hsl, out=None):
    """Linear sRGB colours of HSL coordinates."""
    return _rows(_rgbcolor.from_hsl, hsl, out, name="hsl")


def to_hsv(rgb, out=None):
    """HSV (h in degrees, s and v as fractions) of linear sRGB colours."""
    return _rows(_rgbcolor.to_hsv, rgb, out, name="rgb")


def from_hsv(hsv, out=None):
    """Linear sRGB colours of HSV coordinates."""
    return _rows(_rgbcolor.from_hsv, hsv, out, name="hsv")


def to_hwb(rgb, out=None):
    """HWB (h in degrees, w and b as fractions) of linear sRGB colours."""
    return _rows(_rgbcolor.to_hwb, rgb, out, name="rgb")


def from_hwb(hwb, out=None):
    """Linear sRGB colours of HWB coordinates."""
    return _rows(_rgbcolor.from_hwb, hwb, out, name="hwb")


def _pairs(kind, x, y, out):
    a = _triples(_floats(x, "lab1"), "lab1")
    b = _triples(_floats(y, "lab2"), "lab2")
    a, b = (_np.ascontiguousarray(v) for v in _np.broadcast_arrays(a, b))
    into, result = _result(a.shape[:-1], _np.float32, out)
    _rgbcolor.delta_e(a, b, into, kind)
    return _done(into, result)


def delta_e_76(lab1, lab2, out=None):
    """CIE76 differences of CIELAB colours, broadcast, the last axis dropped."""
    return _pairs("76", lab1, lab2, out)


def delta_e_ok(lab1, lab2, out=None):
    """Euclidean differences of Oklab colours, broadcast, the last axis dropped."""
    return _pairs("ok", lab1, lab2, out)


def delta_e_2000(lab1, lab2, out=None):
    """CIEDE2000 differences of CIELAB colours, broadcast, the last axis
    dropped: each within an ulp of the real value."""
    return _pairs("2000", lab1, lab2, out)


def mix(a, b, t, space="oklab", hue="shorter", out=None):
    """CSS color-mix() of linear sRGB colours a and b with weight t for b,
    all three broadcast, in a space and by a hue rule."""
    x = _triples(_floats(a, "a"), "a")
    y = _triples(_floats(b, "b"), "b")
    w = _floats(t, "t")
    shape = _np.broadcast_shapes(x.shape[:-1], y.shape[:-1], w.shape)
    x = _np.ascontiguousarray(_np.broadcast_to(x, shape + (3,)))
    y = _np.ascontiguousarray(_np.broadcast_to(y, shape + (3,)))
    w = _np.ascontiguousarray(_np.broadcast_to(w, shape))
    into, result = _result(shape + (3,), _np.float32, out)
    _rgbcolor.mix(x, y, w, into, _choice(space, MixSpace, "space"), _choice(hue, HueInterpolation, "hue"))
    return _done(into, result)


def parse_css(text):
    """The CSSColor that text is; ValueError where it is not one colour,
    with the offset where reading gave up."""
    if not isinstance(text, str):
        raise TypeError(f"text must be a str, not {type(text).__name__}")
    c, stop = _rgbcolor.parse_css(text)
    if c is None:
        offset = len(text.encode("utf-8")[:stop].decode("utf-8", "ignore"))
        raise ValueError(f"not a CSS colour: {text!r} stops at offset {offset}: {text[offset:offset + 12]!r}")
    return c


def parse_css_many(texts, primaries="rec709"):
    """Linear light of primaries and alpha of a sequence of CSS texts, as
    arrays of shape (n, 3) and (n,); NaN where a text is not a colour."""
    items = [t if isinstance(t, str) else "" for t in texts]
    linear = _np.empty((len(items), 3), dtype=_np.float32)
    alpha = _np.empty(len(items), dtype=_np.float32)
    _rgbcolor.parse_css_many(items, linear, alpha, _choice(primaries, Primaries, "primaries"))
    return linear, alpha


def css_color(linear, form, space="srgb"):
    """A CSSColor of a linear Rec. 709 colour (an RGBColor or three numbers)
    in a form, by the library's own conversions."""
    if not isinstance(linear, RGBColor):
        r, g, b = (float(v) for v in linear)
        linear = RGBColor(r, g, b)
    return _rgbcolor.css_color(linear, _choice(form, CSSForm, "form"), _choice(space, CSSSpace, "space"))


def _context(current_color, scheme):
    """The current colour and scheme of a document, as the module takes them:
    black and light where they are not given."""
    if current_color is None:
        current_color = "black"
    if isinstance(current_color, str):
        current_color = parse_css(current_color)
    if not isinstance(current_color, CSSColor):
        raise TypeError(f"current_color must be a CSSColor or its text, not {type(current_color).__name__}")
    return current_color, _choice("light" if scheme is None else scheme, CSSScheme, "scheme")


def _in_document(current_color, scheme):
    return current_color is not None or scheme is not None


def _css_to_computed_css(self, current_color=None, scheme=None):
    """The computed value as browsers serialise it. Given current_color (a
    CSSColor or its text, black by default) or scheme ("light", the default,
    or "dark"), the value in that document: currentcolor and light-dark()
    resolved. Without either, currentcolor stays a keyword and light-dark() is
    its light colour."""
    if not _in_document(current_color, scheme):
        return self._to_computed_css()
    return self._to_computed_css_in(*_context(current_color, scheme))


def _css_to_linear(self, primaries="rec709", current_color=None, scheme=None):
    """The colour's linear light in primaries, `none` as 0, alpha apart; in a
    document where current_color or scheme is given, as to_computed_css()."""
    p = _choice(primaries, Primaries, "primaries")
    if not _in_document(current_color, scheme):
        return self._to_linear(p)
    return self._to_linear_in(p, *_context(current_color, scheme))


def _css_to_display(self, primaries="rec709", current_color=None, scheme=None):
    """The colour's linear light brought into the gamut of primaries, as
    browsers map it to a screen; in a document where current_color or scheme
    is given, as to_computed_css()."""
    p = _choice(primaries, Primaries, "primaries")
    if not _in_document(current_color, scheme):
        return self._to_display(p)
    return self._to_display_in(p, *_context(current_color, scheme))


CSSColor.to_computed_css = _css_to_computed_css
CSSColor.to_linear = _css_to_linear
CSSColor.to_display = _css_to_display
CSSColor.form = property(lambda self: CSSForm(self._form), doc="The form the colour is given in.")
CSSColor.space = property(lambda self: CSSSpace(self._space), doc="A color() function's space.")
