#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads css_bench's JSON output (every repetition, randomly interleaved) and
prints a Markdown table: for each corpus, the mixed one and each form alone,
ns per string of parseCSSColor and its CPU time over from_chars's on the same
colours, as the median of per-repetition ratios with their interquartile
range.

    css_ratios.py css_bench.json
"""
import re
import statistics
import sys

from ratios import cell, repetitions

STRINGS = 1 << 16
# The corpora in css_bench's order.
ORDER = ["mixed", "named", "hex", "rgb", "rgb_modern", "hsl", "hwb", "lab", "lch", "oklab", "oklch", "color", "math"]


def main(path):
    # Milliseconds per pass over a corpus, by way and corpus.
    times = repetitions(path, re.compile(r"^(\w+)/(\w+)$"))
    forms = sorted({form for (_, form) in times}, key=lambda f: ORDER.index(f) if f in ORDER else len(ORDER))
    print("\n| corpus | parseCSSColor, ns per string | from_chars, ns | over from_chars, median (IQR) |")
    print("|---|---:|---:|---:|")
    for form in forms:
        ours = times.get(("Parse_parseCSSColor", form), [])
        bound = times.get(("Parse_from_chars", form), [])
        ns = statistics.median(ours) * 1e6 / STRINGS
        theirs = statistics.median(bound) * 1e6 / STRINGS
        print(f"| {form} | {ns:.3g} | {theirs:.3g} | {cell(ours, bound)} |")


if __name__ == "__main__":
    main(sys.argv[1])
