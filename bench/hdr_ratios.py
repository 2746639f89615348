#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads hdr_bench's JSON output (every repetition, randomly interleaved) and
prints Markdown tables: RGBColor's CPU time over each way's, per case, and each
way's cost per colour.

Each ratio is the median of the per-repetition ratios, repetition i of RGBColor
over repetition i of the other way, with their interquartile range in
brackets, as ratios.py computes them. Below 1.00 RGBColor is faster. Then
every pair of primaries: each way's time over the float loop's, paired the
same way. A last table gives each row function's time on each mix of ordinary
and awkward components over its time on the clean colours.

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
ROWS = re.compile(r"^Rows/([^/]+)/(.+)$")
PAIRS = re.compile(r"^Pairs/([^/]+)/(.+)$")
LOOP = "float"
CLEAN = "clean"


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

    pairs = repetitions(path, PAIRS)
    others = sorted({way for _, way in pairs if way != LOOP}, key=lambda w: (w != OURS, w))
    baseline_table("Every pair of primaries: each way over the float loop, median ratio of CPU times (IQR)",
                   "pair", "float loop, ns per colour", pairs, sorted({pair for pair, _ in pairs}), LOOP, others, colours)

    rows = repetitions(path, ROWS)
    mixes = [m for m in dict.fromkeys(mix for _, mix in rows) if m != CLEAN]
    baseline_table("Each row function on mixed colours over its time on clean ones: median ratio (IQR)",
                   "function", "ns per colour, clean", rows, list(dict.fromkeys(function for function, _ in rows)), CLEAN,
                   mixes, colours)


def baseline_table(title, name, base_head, times, keys, base, columns, colours):
    """A table of each key's cost on `base` in ns a colour, and each column's
    time over the base's, paired per repetition; nothing where no key ran."""
    if not keys:
        return
    print(f"\n{title}\n")
    print(f"| {name} | {base_head} | " + " | ".join(columns) + " |")
    print("|---|---:|" + "---:|" * len(columns))
    for key in keys:
        reference = times.get((key, base), [])
        cost = f"{statistics.median(reference) * 1e6 / colours:.3g}" if reference else "-"
        cells = [cell(times.get((key, c), []), reference) for c in columns]
        print(f"| {key} | {cost} | " + " | ".join(cells) + " |")

if __name__ == "__main__":
    main(sys.argv[1])
