#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads text_bench's JSON output (every repetition, randomly interleaved) and
prints a Markdown table: each way's cost per colour, and its CPU time over the
bound of its direction (std::to_chars or std::from_chars on the three floats)
as the median of per-repetition ratios with their interquartile range.

    text_ratios.py text_bench.json
"""
import json
import statistics
import sys

from ratios import cell

BOUND = {"Write": "Write_std_to_chars", "Read": "Read_std_from_chars"}
COLOURS = {"hard": 1 << 16}


def bound_of(name):
    """The bound of a way: its direction's, on the same texts."""
    way, _, texts = name.partition("/")
    return BOUND[way.split("_")[0]] + ("/" + texts if texts else "")


def main(path):
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    times = {}
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        times.setdefault(run["run_name"], {})[run.get("repetition_index", 0)] = run["cpu_time"]
    times = {name: [t for _, t in sorted(reps.items())] for name, reps in times.items()}

    print("\n| way | ns per colour | over the bound, median (IQR) |\n|---|---:|---:|")
    for name, reps in times.items():
        bound = times.get(bound_of(name), [])
        count = COLOURS.get(name.partition("/")[2], 1 << 20)
        print(f"| {name} | {statistics.median(reps) / count:.3g} | {cell(reps, bound)} |")


if __name__ == "__main__":
    main(sys.argv[1])
