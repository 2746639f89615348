#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads perceptual_bench's JSON output (every repetition, randomly
interleaved) and prints Markdown tables: RGBColor's CPU time over each way's,
per case, and each way's cost per colour, as hdr_ratios.py does.

    perceptual_ratios.py perceptual_bench.json
"""
import re
import sys

from hdr_ratios import baseline_table
from ratios import repetitions

NAME = re.compile(r"^(HSL|LCh|Lab|Oklab|CIELAB|FromOklab|FromCIELAB|CIEDE2000)/(.+)$")
OURS = "RGBColor"
ORDER = ["babl", "LittleCMS", "float", "double"]


def main(path):
    times = repetitions(path, NAME)
    cases = list(dict.fromkeys(case for case, _ in times))
    peers = sorted({way for _, way in times if way != OURS}, key=lambda w: ORDER.index(w) if w in ORDER else len(ORDER))
    baseline_table("Each way over RGBColor: median ratio of CPU times (IQR); above 1.00 RGBColor is faster",
                   "case", "RGBColor, ns per colour", times, cases, OURS, peers, 1 << 20)


if __name__ == "__main__":
    main(sys.argv[1])
