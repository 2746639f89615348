#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads srgb_bench's JSON output (every repetition, randomly interleaved) and
prints Markdown tables: RGBColor's CPU time over each peer's, per direction and
input set, and each way's cost per colour.

Each ratio is the median of the per-repetition ratios, repetition i of RGBColor
over repetition i of the peer, with their interquartile range in brackets, as
ratios.py computes them. Below 1.00 RGBColor is faster.

    srgb_ratios.py srgb_bench.json
"""
import re
import statistics
import sys

from ratios import cell, repetitions

NAME = re.compile(r"^(Encode|Decode)/((?:RGBA_)?(?:uniform|outliers))_(.+)$")
OURS = "RGBColor"
ORDER = [OURS, "babl", "LittleCMS", "glm", "powf", "memcpy"]
SETS = ["uniform", "outliers", "RGBA_uniform", "RGBA_outliers"]


def main(path):
    times = repetitions(path, NAME)
    ways = sorted({way for _, _, way in times}, key=lambda w: ORDER.index(w) if w in ORDER else len(ORDER))
    peers = [w for w in ways if w != OURS]
    colours = 1 << 20

    print("\nRGBColor over each way: median ratio of CPU times (IQR)\n")
    print("| direction | input | " + " | ".join(peers) + " |")
    print("|---|---|" + "---:|" * len(peers))
    for direction in ["Encode", "Decode"]:
        for s in SETS:
            ours = times.get((direction, s, OURS), [])
            cells = [cell(ours, times.get((direction, s, p), [])) for p in peers]
            print(f"| {direction} | {s} | " + " | ".join(cells) + " |")

    print("\nCost per colour in ns (median CPU time over 2^20 colours)\n")
    print("| direction | input | " + " | ".join(ways) + " |")
    print("|---|---|" + "---:|" * len(ways))
    for direction in ["Encode", "Decode"]:
        for s in SETS:
            cells = [f"{statistics.median(times[(direction, s, w)]) / colours:.3g}"
                     if (direction, s, w) in times else "-" for w in ways]
            print(f"| {direction} | {s} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1])
