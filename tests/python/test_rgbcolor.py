# SPDX-License-Identifier: MIT
"""The Python package against the C++ rows, byte for byte, and numpy's rules.

RGBCOLOR_REFERENCE names the folder that rgbcolor_python_reference wrote."""
import os
import pickle
from pathlib import Path

import numpy as np
import pytest

import rgbcolor as rc

REFERENCE = Path(os.environ.get("RGBCOLOR_REFERENCE", ""))


def reference(name, dtype=np.float32):
    return np.fromfile(REFERENCE / f"{name}.bin", dtype=dtype)


@pytest.fixture(scope="module")
def colours():
    return reference("input").reshape(-1, 3)


# Each function with its arguments, the reference it gives, and its dtype.
CASES = [
    ("to_oklab", lambda c: rc.to_oklab(c, primaries="displayP3"), np.float32),
    ("from_oklab", lambda c: rc.from_oklab(rc.to_oklab(c, "displayP3"), rc.Primaries.displayP3), np.float32),
    ("to_lab", lambda c: rc.to_lab(c, white="D65"), np.float32),
    ("to_lch", lambda c: rc.to_lch(c, "rec2020", rc.White.D50), np.float32),
    ("to_hsl", rc.to_hsl, np.float32),
    ("from_hsv", rc.from_hsv, np.float32),
    ("convert", lambda c: rc.convert(c, "rec709", "rec2020"), np.float32),
    ("to_gamut", lambda c: rc.to_gamut(c, "displayP3", "rec709"), np.float32),
    ("decode_srgb", rc.decode_srgb, np.float32),
    ("encode_pq", lambda c: rc.encode(c, "PQ"), np.float32),
    ("to_srgb8", rc.to_srgb8, np.uint8),
    ("to_code", lambda c: rc.to_code(c, rc.Transfer.PQ, 10, "narrow"), np.uint16),
    ("to_hdr10", lambda c: rc.to_hdr10(c, white_nits=100), np.uint32),
    ("delta_e_2000", lambda c: rc.delta_e_2000(rc.to_lab(c, white="D65")[:-1], rc.to_lab(c, white="D65")[1:]),
     np.float32),
    ("mix", lambda c: rc.mix(c[:-1], c[1:], np.arange(len(c) - 1, dtype=np.float32) % 7 / np.float32(6),
                             "oklch", "longer"), np.float32),
]


@pytest.mark.parametrize("name,f,dtype", CASES, ids=[c[0] for c in CASES])
def test_bytes_are_the_cpp_rows(colours, name, f, dtype):
    got = f(colours)
    assert got.dtype == dtype
    assert got.tobytes() == reference(name, dtype).tobytes()


@pytest.mark.parametrize("name,f,dtype", CASES[:12], ids=[c[0] for c in CASES[:12]])
def test_any_layout_gives_the_same_bytes(colours, name, f, dtype):
    image = colours[:540].reshape(6, 90, 3)
    expected = f(image)
    assert expected.shape == image.shape
    assert expected.reshape(-1, 3).tobytes() == f(image.reshape(-1, 3)).tobytes()
    for variant in (np.asfortranarray(image), image.astype(np.float64),
                    np.moveaxis(np.ascontiguousarray(np.moveaxis(image, -1, 0)), 0, -1)):
        assert f(variant).tobytes() == expected.tobytes()
    # Strided and reversed views, and no colours at all.
    assert f(image[:, ::2]).tobytes() == expected[:, ::2].tobytes()
    assert f(image[::-1, ::-1]).tobytes() == expected[::-1, ::-1].tobytes()
    assert f(np.zeros((0, 3), np.float32)).shape == (0, 3)


def test_out_is_written_and_returned(colours):
    out = np.empty_like(colours)
    assert rc.to_oklab(colours, out=out) is out
    assert out.tobytes() == rc.to_oklab(colours).tobytes()
    # A strided out is written through.
    wide = np.zeros((len(colours), 6), np.float32)
    assert rc.to_oklab(colours, out=wide[:, ::2]) is not None
    assert wide[:, ::2].tobytes() == out.tobytes()
    assert not wide[:, 1::2].any()
    with pytest.raises(ValueError, match="shape"):
        rc.to_oklab(colours, out=np.empty((2, 3), np.float32))
    with pytest.raises(ValueError, match="float32"):
        rc.to_oklab(colours, out=np.empty(colours.shape, np.float64))
    read_only = np.empty_like(colours)
    read_only.flags.writeable = False
    with pytest.raises(ValueError, match="read-only"):
        rc.to_oklab(colours, out=read_only)


@pytest.mark.parametrize("bad,error,match", [
    (np.zeros((4, 2)), ValueError, r"last axis of 3, not shape \(4, 2\)"),
    (np.float32(1), ValueError, "last axis of 3"),
    (np.array([["a", "b", "c"]]), TypeError, "real numbers"),
    (np.zeros((1, 3), np.complex64), TypeError, "real numbers"),
    (np.array([[None, 1, 2]], dtype=object), TypeError, "real numbers"),
])
def test_bad_arrays_raise(bad, error, match):
    with pytest.raises(error, match=match):
        rc.to_lab(bad)


def test_names_and_enumerators_choose_alike(colours):
    assert rc.to_lab(colours, "rec2020", "D65").tobytes() == \
        rc.to_lab(colours, rc.Primaries.rec2020, rc.White.D65).tobytes()
    with pytest.raises(ValueError, match="'rec709', 'displayP3'"):
        rc.to_oklab(colours, primaries="sRGB")
    with pytest.raises(TypeError, match="Primaries"):
        rc.to_oklab(colours, primaries=2.5)
    assert list(rc.HueInterpolation.__members__) == ["shorter", "longer", "increasing", "decreasing"]


def test_pairs_and_mixes_broadcast(colours):
    lab = rc.to_lab(colours)
    one = rc.delta_e_2000(lab, lab[0])
    assert one.shape == (len(colours),)
    assert one.tobytes() == rc.delta_e_2000(lab, np.broadcast_to(lab[0], lab.shape)).tobytes()
    steps = rc.mix([0, 0, 1], [1, 1, 0], np.linspace(0, 1, 5), "oklch")
    assert steps.shape == (5, 3)
    assert rc.to_srgb8(rc.to_gamut(steps, "rec709", "rec709")).tolist() == [
        [0, 0, 255], [0, 137, 181], [0, 189, 176], [25, 242, 104], [255, 255, 0]]
    assert rc.mix(colours[:4], colours[4:8], 0.25).tobytes() == \
        rc.mix(colours[:4], colours[4:8], np.full(4, 0.25)).tobytes()


def test_codes_come_back(colours):
    codes = rc.to_srgb8(colours)
    assert (rc.to_srgb8(rc.from_srgb8(codes)) == codes).all()
    words = rc.to_hdr10(colours[:5])
    assert words.shape == (5,) and words.dtype == np.uint32
    assert rc.from_hdr10(words).shape == (5, 3)
    pq = rc.to_code(colours, "PQ", 12)
    assert (rc.to_code(rc.from_code(pq, "PQ", 12), "PQ", 12) == pq).all()


def test_the_colour_type():
    c = rc.RGBColor(1.5, 1, 1.2)
    assert str(c) == "(1.5,1,1.2)"
    assert str(rc.RGBColor(0.5) + rc.RGBColor(1, 0.5, 0.7)) == "(1.5,1,1.2)"
    assert str(c.powc(2)) == "(2.25,1,1.44)"
    assert rc.RGBColor() == rc.RGBColor(0, 0, 0) and c != rc.RGBColor(1.5, 1, 1.25)
    assert pickle.loads(pickle.dumps(c)) == c
    assert (c.r, c.g, c.b) == (1.5, 1.0, np.float32(1.2))


def test_css_text():
    c = rc.parse_css("hsl(120deg 50% 50% / .5)")
    assert c.form == rc.CSSForm.hsl and c.components == (120.0, 50.0, 50.0) and c.alpha == 0.5
    assert c.to_css() == "rgba(64, 191, 64, 0.5)"
    assert rc.parse_css("RebeccaPurple").to_computed_css() == "rgb(102, 51, 153)"
    assert rc.parse_css("lab(50 none 0)").none == (False, True, False, False)
    kept = rc.parse_css("lch(calc(120) 30 atan2(1, 1))")
    assert kept.given == (120.0, None, 45.0, None) and kept.components == (100.0, 30.0, 45.0)
    assert kept.to_css() == "lch(calc(120) 30 calc(45deg))" and kept.to_computed_css() == "lch(100 30 45)"
    chosen = rc.parse_css("light-dark(#f00, blue)")
    assert chosen.form == rc.CSSForm.lightDark and chosen.expression == "light-dark(rgb(255, 0, 0), blue)"
    assert chosen.to_computed_css() == "rgb(255, 0, 0)" and chosen.to_linear().r == 1.0
    # In a document: its scheme, and the colour that currentcolor stands for.
    assert chosen.to_computed_css(scheme="dark") == "rgb(0, 0, 255)"
    assert chosen.to_display(scheme=rc.CSSScheme.dark).b == 1.0
    current = rc.parse_css("light-dark(currentcolor, red)")
    assert current.to_computed_css() == "currentcolor"
    assert current.to_computed_css(current_color="rebeccapurple") == "rgb(102, 51, 153)"
    assert rc.parse_css("currentcolor").to_linear(current_color=rc.parse_css("#f00")).r == 1.0
    with pytest.raises(ValueError, match="scheme"):
        chosen.to_computed_css(scheme="dim")
    with pytest.raises(TypeError, match="current_color"):
        chosen.to_linear(current_color=3)
    shown = rc.parse_css("color(display-p3 1 0 0)").to_display("rec709")
    assert rc.css_color(shown, "oklch").to_css() == "oklch(0.630225 0.255362 28.9336)"
    with pytest.raises(ValueError, match=r"not a CSS colour: 'rgb\(1, 2 3\)' stops at offset 9: '3\)'"):
        rc.parse_css("rgb(1, 2 3)")
    linear, alpha = rc.parse_css_many(np.array(["red", "nope", "#0f08"]))
    assert linear.shape == (3, 3) and np.isnan(linear[1]).all() and np.isnan(alpha[1])
    assert linear[0].tolist() == [1.0, 0.0, 0.0] and abs(alpha[2] - 0x88 / 255) < 1e-7


def test_docstrings_give_each_contract():
    for name in rc.__all__:
        assert getattr(rc, name).__doc__, name


def test_stubs_name_what_the_package_has():
    import ast
    stubs = ast.parse((Path(rc.__file__).parent / "__init__.pyi").read_text())
    declared = {}
    for node in stubs.body:
        if isinstance(node, ast.ClassDef):
            declared[node.name] = [t.targets[0].id for t in node.body if isinstance(t, ast.Assign)]
        elif isinstance(node, ast.FunctionDef):
            declared[node.name] = None
    assert set(rc.__all__) <= set(declared)
    for name, members in declared.items():
        if members:  # an enumeration: the same names in the same order
            assert list(getattr(rc, name).__members__) == members, name
    assert (Path(rc.__file__).parent / "py.typed").exists()


def test_css_colours_pickle():
    for text in ["RebeccaPurple", "canvastext", "currentcolor", "lab(50 none 20 / 0.25)", "color(display-p3 1 0 0)",
                 "lab(calc(120) calc(infinity) 0 / calc(NaN))", "light-dark(currentcolor, lab(50 0 0))"]:
        c = rc.parse_css(text)
        back = pickle.loads(pickle.dumps(c))
        assert back == c and back.to_css() == c.to_css() and back.keyword == c.keyword


def test_threads_give_one_calls_bytes(colours):
    from concurrent.futures import ThreadPoolExecutor
    image = np.tile(colours, (200, 1))
    whole = rc.to_lab(image, white="D65")
    with ThreadPoolExecutor(4) as pool:
        parts = list(pool.map(lambda chunk: rc.to_lab(chunk, white="D65"), np.array_split(image, 8)))
    assert np.concatenate(parts).tobytes() == whole.tobytes()


@pytest.mark.filterwarnings("ignore::DeprecationWarning")
def test_dask_maps_blocks_on_threads_and_worker_processes(colours):
    da = pytest.importorskip("dask.array")
    distributed = pytest.importorskip("distributed")
    image = np.tile(colours, (40, 1)).reshape(200, 120, 3)
    expected = rc.to_oklab(image, "displayP3").tobytes()
    blocks = da.from_array(image, chunks=(50, 60, 3)).map_blocks(rc.to_oklab, "displayP3", dtype=np.float32)
    assert blocks.compute(scheduler="threads").tobytes() == expected
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        assert client.compute(blocks).result().tobytes() == expected
        parsed = client.submit(rc.parse_css, "oklch(0.7 0.1 200)").result()
        assert parsed.to_css() == "oklch(0.7 0.1 200)"


hypothesis = pytest.importorskip("hypothesis")
from hypothesis import given, settings, strategies as st  # noqa: E402
from hypothesis.extra import numpy as hnp  # noqa: E402

ROWS = [rc.to_oklab, rc.from_lab, rc.to_hsv, rc.from_hwb, lambda x: rc.convert(x, "acesCG", "xyzD50"),
        rc.decode_srgb, lambda x: rc.to_code(x, "HLG", 12, "narrow"), rc.to_srgb8]


@st.composite
def arrays(draw):
    """Arrays of any real type, shape and layout, a last axis of 3, and
    values of every kind."""
    dtype = draw(st.sampled_from([np.float32, np.float64, np.int16, np.uint8, np.bool_]))
    shape = tuple(draw(st.lists(st.integers(0, 4), max_size=3))) + (3,)
    a = draw(hnp.arrays(dtype, shape))
    if a.ndim > 1 and draw(st.booleans()):
        a = np.asfortranarray(a)
    if draw(st.booleans()):
        a = a[..., ::-1]
    if a.ndim > 1 and a.shape[0] > 1 and draw(st.booleans()):
        a = a[::2]
    return a


@settings(max_examples=300, deadline=None)
@given(arrays(), st.sampled_from(range(len(ROWS))))
def test_any_array_gives_the_bytes_of_its_contiguous_float32(a, k):
    f = ROWS[k]
    got = f(a)
    with np.errstate(over="ignore"):
        plain = f(np.ascontiguousarray(a, dtype=np.float32))
    assert got.shape == a.shape and got.tobytes() == plain.tobytes()
