#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Python package against scikit-image on one 3840x2160 image, and its
own call overhead and thread scaling: interleaved repetitions, the median
of each repetition's ratio and the interquartile range.

    PYTHONPATH=build/release/python python3 bench/python_bench.py [repetitions]
"""
import statistics
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import rgbcolor
from skimage import color as skcolor


def seconds(f):
    start = time.perf_counter()
    f()
    return time.perf_counter() - start


def main():
    repetitions = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    rng = np.random.default_rng(39)
    image = rng.random((2160, 3840, 3), dtype=np.float32)  # encoded sRGB
    pixels = image.shape[0] * image.shape[1]
    linear = rgbcolor.decode_srgb(image)
    lab1 = rgbcolor.to_lab(linear, white="D65")
    lab2 = rgbcolor.to_lab(rgbcolor.decode_srgb(rng.random(image.shape, dtype=np.float32)), white="D65")
    chunks = np.array_split(linear, 8)
    pool = ThreadPoolExecutor(8)
    pairs = {
        "to_lab(decode_srgb(img)) / rgb2lab": (
            lambda: rgbcolor.to_lab(rgbcolor.decode_srgb(image), white="D65"), lambda: skcolor.rgb2lab(image)),
        "to_hsv(decode_srgb(img)) / rgb2hsv": (
            lambda: rgbcolor.to_hsv(rgbcolor.decode_srgb(image)), lambda: skcolor.rgb2hsv(image)),
        "to_hsv(linear) / rgb2hsv": (lambda: rgbcolor.to_hsv(linear), lambda: skcolor.rgb2hsv(image)),
        "delta_e_2000 / deltaE_ciede2000": (
            lambda: rgbcolor.delta_e_2000(lab1, lab2), lambda: skcolor.deltaE_ciede2000(lab1, lab2)),
        "8 threads on 8 chunks / one thread, to_lab": (
            lambda: list(pool.map(lambda c: rgbcolor.to_lab(c, white="D65"), chunks)),
            lambda: [rgbcolor.to_lab(c, white="D65") for c in chunks]),
    }
    ratios = {name: [] for name in pairs}
    times = {name: [] for name in pairs}
    one = []
    for _ in range(repetitions):
        for name, (ours, theirs) in pairs.items():
            a = seconds(ours)
            b = seconds(theirs)
            ratios[name].append(a / b)
            times[name].append(a)
        colour = linear[0, 0]
        start = time.perf_counter()
        for _ in range(10000):
            rgbcolor.to_lab(colour)
        one.append((time.perf_counter() - start) / 10000)
    print("| case | ratio, median (IQR) | rgbcolor, ns per pixel |")
    print("|---|---:|---:|")
    for name in pairs:
        q = statistics.quantiles(ratios[name], n=4) if repetitions > 1 else [ratios[name][0]] * 3
        print(f"| {name} | {statistics.median(ratios[name]):.3f} ({q[0]:.3f}–{q[2]:.3f}) | "
              f"{statistics.median(times[name]) * 1e9 / pixels:.1f} |")
    print(f"\nOne colour, to_lab: {statistics.median(one) * 1e6:.2f} µs a call")
    pool.shutdown()


if __name__ == "__main__":
    main()
