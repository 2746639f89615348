#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads hdr_bench's JSON output (every repetition, randomly interleaved) and
prints Markdown tables: RGBColor's CPU time over each way's, per case, and each
way's cost per colour.

Each ratio is the median of the per-repetition ratios, repetition i of RGBColor
over repetition i of the other way, with their interquartile range in
brackets, as ratios.py computes them. Below 1.00 RGBColor is faster.

    hdr_ratios.py hdr_bench.json
"""
import re
import statistics
import sys

from ratios import cell, repetitions

NAME = re.compile(r"^(PQCodes|Rec709ToRec2020|HDR10)/(.+)$")
OURS = "RGBColor"
ORDER = [OURS, "zimg", "zimg-approximate", "OpenColorIO", "float", "powf", "memcpy"]
CASES = ["PQCodes", "Rec709ToRec2020", "HDR10"]


def main(path):
    times = repetitions(path, NAME)
    ways = sorted({way for _, way in times}, key=lambda w: ORDER.index(w) if w in ORDER else len(ORDER))
    peers = [w for w in ways if w != OURS]
    colours = 1 << 20

    print("\nRGBColor over each way: median ratio of CPU times (IQR)\n")
    print("| case | " + " | ".join(peers) + " |")
    print("|---|" + "---:|" * len(peers))
    for case in CASES:
        ours = times.get((case, OURS), [])
        print(f"| {case} | " + " | ".join(cell(ours, times.get((case, p), [])) for p in peers) + " |")

    print("\nCost per colour in ns (median CPU time over 2^20 colours)\n")
    print("| case | " + " | ".join(ways) + " |")
    print("|---|" + "---:|" * len(ways))
    for case in CASES:
        cells = [f"{statistics.median(times[(case, w)]) * 1e6 / colours:.3g}" if (case, w) in times else "-"
                 for w in ways]
        print(f"| {case} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1])
