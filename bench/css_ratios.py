#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads css_bench's JSON output (every repetition, randomly interleaved) and
prints a Markdown table: ns per string of each way, and its CPU time over
from_chars's on the same colours, as the median of per-repetition ratios
with their interquartile range.

    css_ratios.py css_bench.json
"""
import re
import statistics
import sys

from ratios import cell, repetitions

STRINGS = 1 << 16
BOUND = "Parse_from_chars"


def main(path):
    # Milliseconds per pass over the corpus, by way.
    times = {name: t for (name,), t in repetitions(path, re.compile(r"^(\w+)$")).items()}
    print("\n| way | ns per string | over from_chars, median (IQR) |\n|---|---:|---:|")
    for name, reps in sorted(times.items()):
        ns = statistics.median(reps) * 1e6 / STRINGS
        print(f"| {name} | {ns:.3g} | {cell(reps, times.get(BOUND, []))} |")


if __name__ == "__main__":
    main(sys.argv[1])
