# SPDX-License-Identifier: MIT
# Type stubs of the rgbcolor package.
import enum
from typing import Iterable, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

class Primaries(enum.IntEnum):
    rec709 = 0
    displayP3 = 1
    rec2020 = 2
    acesCG = 3
    xyz = 4
    a98 = 5
    proPhoto = 6
    xyzD50 = 7

class Transfer(enum.IntEnum):
    sRGB = 0
    BT1886 = 1
    PQ = 2
    HLG = 3
    A98 = 4
    ProPhoto = 5

class Range(enum.IntEnum):
    full = 0
    narrow = 1

class White(enum.IntEnum):
    D50 = 0
    D65 = 1

class MixSpace(enum.IntEnum):
    srgb = 0
    srgbLinear = 1
    oklab = 2
    oklch = 3
    lab = 4
    lch = 5
    hsl = 6
    hwb = 7
    xyzD65 = 8
    xyzD50 = 9

class HueInterpolation(enum.IntEnum):
    shorter = 0
    longer = 1
    increasing = 2
    decreasing = 3

class CSSForm(enum.IntEnum):
    named = 0
    transparent = 1
    currentColor = 2
    system = 3
    hex = 4
    rgb = 5
    hsl = 6
    hwb = 7
    lab = 8
    lch = 9
    oklab = 10
    oklch = 11
    color = 12
    lightDark = 13

class CSSScheme(enum.IntEnum):
    light = 0
    dark = 1

class CSSSpace(enum.IntEnum):
    srgb = 0
    srgbLinear = 1
    displayP3 = 2
    a98 = 3
    proPhoto = 4
    rec2020 = 5
    xyzD50 = 6
    xyzD65 = 7
    displayP3Linear = 8

class RGBColor:
    r: float
    g: float
    b: float
    def __init__(self, r: float = ..., g: float = ..., b: float = ...) -> None: ...
    def __add__(self, other: RGBColor) -> RGBColor: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def powc(self, e: float) -> RGBColor: ...

class CSSColor:
    @property
    def form(self) -> CSSForm: ...
    @property
    def space(self) -> CSSSpace: ...
    @property
    def keyword(self) -> str: ...
    @property
    def components(self) -> Tuple[float, float, float]: ...
    @property
    def alpha(self) -> float: ...
    @property
    def none(self) -> Tuple[bool, bool, bool, bool]: ...
    @property
    def expression(self) -> str: ...
    @property
    def given(self) -> Tuple[Optional[float], Optional[float], Optional[float], Optional[float]]: ...
    def to_css(self) -> str: ...
    def to_computed_css(self, current_color: Optional[Union[CSSColor, str]] = ...,
                        scheme: Optional[Union[CSSScheme, str]] = ...) -> str: ...
    def to_linear(self, primaries: PrimariesLike = ..., current_color: Optional[Union[CSSColor, str]] = ...,
                  scheme: Optional[Union[CSSScheme, str]] = ...) -> RGBColor: ...
    def to_display(self, primaries: PrimariesLike = ..., current_color: Optional[Union[CSSColor, str]] = ...,
                   scheme: Optional[Union[CSSScheme, str]] = ...) -> RGBColor: ...

PrimariesLike = Union[Primaries, str]
TransferLike = Union[Transfer, str]
RangeLike = Union[Range, str]
WhiteLike = Union[White, str]
Floats = npt.NDArray[np.float32]
Out = Optional[npt.NDArray[np.generic]]

def encode_srgb(x: npt.ArrayLike, out: Out = ...) -> Floats: ...
def decode_srgb(x: npt.ArrayLike, out: Out = ...) -> Floats: ...
def encode(x: npt.ArrayLike, transfer: TransferLike, out: Out = ...) -> Floats: ...
def decode(x: npt.ArrayLike, transfer: TransferLike, out: Out = ...) -> Floats: ...
def to_srgb8(rgb: npt.ArrayLike, out: Out = ...) -> npt.NDArray[np.uint8]: ...
def from_srgb8(codes: npt.ArrayLike, out: Out = ...) -> Floats: ...
def to_code(rgb: npt.ArrayLike, transfer: TransferLike, bits: int, range: RangeLike = ...,
            out: Out = ...) -> npt.NDArray[np.uint16]: ...
def from_code(codes: npt.ArrayLike, transfer: TransferLike, bits: int, range: RangeLike = ...,
              out: Out = ...) -> Floats: ...
def to_hdr10(rgb: npt.ArrayLike, primaries: PrimariesLike = ..., white_nits: float = ...,
             out: Out = ...) -> npt.NDArray[np.uint32]: ...
def from_hdr10(words: npt.ArrayLike, primaries: PrimariesLike = ..., white_nits: float = ...,
               out: Out = ...) -> Floats: ...
def convert(rgb: npt.ArrayLike, src: PrimariesLike, dst: PrimariesLike, out: Out = ...) -> Floats: ...
def to_gamut(rgb: npt.ArrayLike, src: PrimariesLike, dst: PrimariesLike, out: Out = ...) -> Floats: ...
def to_oklab(rgb: npt.ArrayLike, primaries: PrimariesLike = ..., out: Out = ...) -> Floats: ...
def from_oklab(lab: npt.ArrayLike, primaries: PrimariesLike = ..., out: Out = ...) -> Floats: ...
def to_oklch(rgb: npt.ArrayLike, primaries: PrimariesLike = ..., out: Out = ...) -> Floats: ...
def from_oklch(lch: npt.ArrayLike, primaries: PrimariesLike = ..., out: Out = ...) -> Floats: ...
def to_lab(rgb: npt.ArrayLike, primaries: PrimariesLike = ..., white: WhiteLike = ...,
           out: Out = ...) -> Floats: ...
def from_lab(lab: npt.ArrayLike, primaries: PrimariesLike = ..., white: WhiteLike = ...,
             out: Out = ...) -> Floats: ...
def to_lch(rgb: npt.ArrayLike, primaries: PrimariesLike = ..., white: WhiteLike = ...,
           out: Out = ...) -> Floats: ...
def from_lch(lch: npt.ArrayLike, primaries: PrimariesLike = ..., white: WhiteLike = ...,
             out: Out = ...) -> Floats: ...
def to_hsl(rgb: npt.ArrayLike, out: Out = ...) -> Floats: ...
def from_hsl(hsl: npt.ArrayLike, out: Out = ...) -> Floats: ...
def to_hsv(rgb: npt.ArrayLike, out: Out = ...) -> Floats: ...
def from_hsv(hsv: npt.ArrayLike, out: Out = ...) -> Floats: ...
def to_hwb(rgb: npt.ArrayLike, out: Out = ...) -> Floats: ...
def from_hwb(hwb: npt.ArrayLike, out: Out = ...) -> Floats: ...
def delta_e_76(lab1: npt.ArrayLike, lab2: npt.ArrayLike, out: Out = ...) -> Floats: ...
def delta_e_ok(lab1: npt.ArrayLike, lab2: npt.ArrayLike, out: Out = ...) -> Floats: ...
def delta_e_2000(lab1: npt.ArrayLike, lab2: npt.ArrayLike, out: Out = ...) -> Floats: ...
def mix(a: npt.ArrayLike, b: npt.ArrayLike, t: npt.ArrayLike, space: Union[MixSpace, str] = ...,
        hue: Union[HueInterpolation, str] = ..., out: Out = ...) -> Floats: ...
def parse_css(text: str) -> CSSColor: ...
def parse_css_many(texts: Iterable[object], primaries: PrimariesLike = ...) -> Tuple[Floats, Floats]: ...
def css_color(linear: Union[RGBColor, Iterable[float]], form: Union[CSSForm, str],
              space: Union[CSSSpace, str] = ...) -> CSSColor: ...
