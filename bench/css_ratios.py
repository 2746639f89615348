#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads css_bench's JSON output (every repetition, randomly interleaved) and
prints a Markdown table: ns per string of each way, and its CPU time over
from_chars's on the same colours, as the median of per-repetition ratios
with their interquartile range.

    css_ratios.py css_bench.json
"""
import json
import statistics
import sys

from ratios import cell

STRINGS = 1 << 16
BOUND = "Parse_from_chars"


def main(path):
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    times = {}
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        # Milliseconds per pass over the corpus.
        times.setdefault(run["run_name"], {})[run.get("repetition_index", 0)] = run["cpu_time"]
    times = {name: [t for _, t in sorted(reps.items())] for name, reps in times.items()}
    print("\n| way | ns per string | over from_chars, median (IQR) |\n|---|---:|---:|")
    for name, reps in sorted(times.items()):
        ns = statistics.median(reps) * 1e6 / STRINGS
        print(f"| {name} | {ns:.3g} | {cell(reps, times.get(BOUND, []))} |")


if __name__ == "__main__":
    main(sys.argv[1])
