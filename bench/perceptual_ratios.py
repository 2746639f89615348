#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads perceptual_bench's JSON output (every repetition, randomly
interleaved) and prints Markdown tables: RGBColor's CPU time over each way's,
per case, and each way's cost per colour, as hdr_ratios.py does; and for the
rows on every kind of data, each kind's time over the clean kind's, and
babl's time over RGBColor's on it.

    perceptual_ratios.py perceptual_bench.json
"""
import re
import statistics
import sys

from hdr_ratios import baseline_table
from ratios import cell, repetitions

KINDS = re.compile(r"^Kinds/(\w+)/(\w+)/(\w+)/\d+$")
ONE_AT_A_TIME = {"mix": (1 << 12) - 1, "toGamut": 1 << 12}
KIND_ORDER = ["clean", "grey", "near1", "nearFar", "gains", "photo", "zero8", "sub8", "huge8", "inf8", "nan8"]
ROW_ORDER = ["toOklab", "toLab", "fromOklab", "fromLab", "mix", "toGamut"]


def kinds_table(path):
    times = repetitions(path, KINDS)
    rows = [r for r in ROW_ORDER if any(row == r for row, _, _ in times)]
    seen = {kind for _, kind, _ in times}
    kinds = [k for k in KIND_ORDER if k in seen] + sorted(seen - set(KIND_ORDER))
    if not rows:
        return
    print("\nEach kind of data: RGBColor's ns per colour, its time over the clean kind's, and babl's "
          "time over RGBColor's on the kind and over babl's on clean data: median ratio (IQR)\n")
    print("| row | kind | ns per colour | over clean | babl over RGBColor | babl over its clean |")
    print("|---|---|---:|---:|---:|---:|")
    for row in rows:
        colours = ONE_AT_A_TIME.get(row, 1 << 16)
        clean = times.get((row, "clean", "RGBColor"), [])
        babl_clean = times.get((row, "clean", "babl"), [])
        for kind in kinds:
            ours = times.get((row, kind, "RGBColor"), [])
            if not ours:
                continue
            babl = times.get((row, kind, "babl"), [])
            cost = f"{statistics.median(ours) * 1e6 / colours:.3g}"
            print(f"| {row} | {kind} | {cost} | {cell(ours, clean)} | {cell(babl, ours)} | {cell(babl, babl_clean)} |")

NAME = re.compile(r"^(HSL|LCh|Lab|Oklab|CIELAB|FromOklab|FromCIELAB|CIEDE2000)/(.+)$")
OURS = "RGBColor"
ORDER = ["babl", "LittleCMS", "float", "double"]


def main(path):
    times = repetitions(path, NAME)
    cases = list(dict.fromkeys(case for case, _ in times))
    peers = sorted({way for _, way in times if way != OURS}, key=lambda w: ORDER.index(w) if w in ORDER else len(ORDER))
    baseline_table("Each way over RGBColor: median ratio of CPU times (IQR); above 1.00 RGBColor is faster",
                   "case", "RGBColor, ns per colour", times, cases, OURS, peers, 1 << 20)
    kinds_table(path)


if __name__ == "__main__":
    main(sys.argv[1])
