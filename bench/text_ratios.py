#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads text_bench's JSON output (every repetition, randomly interleaved) and
prints a Markdown table: each way's cost per colour, and its CPU time over the
bound of its direction (std::to_chars or std::from_chars on the three floats),
both as the ratio of the two medians and as the median of per-repetition
ratios with their interquartile range. The two differ where the machine's
load changed between repetitions: the second pairs each repetition with the
bound's next to it in time.

    text_ratios.py text_bench.json
"""
import json
import statistics
import sys

from ratios import cell

BOUND = {"Write": "Write_std_to_chars", "Read": "Read_std_from_chars"}
COLOURS = {"hard": 1 << 16}


def bound_of(name):
    """The bound of a way: its direction's, on the same texts (the uniform
    colours' where the way reads no other)."""
    way, _, texts = name.partition("/")
    direction = way.split("_")[0]
    if direction == "Read":
        return BOUND[direction] + "/" + (texts or "uniform")
    return BOUND[direction]


def main(path):
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    times = {}
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        times.setdefault(run["run_name"], {})[run.get("repetition_index", 0)] = run["cpu_time"]
    times = {name: [t for _, t in sorted(reps.items())] for name, reps in times.items()}

    print("\n| way | ns per colour | ratio of the medians | over the bound, median (IQR) |\n|---|---:|---:|---:|")
    order = {"Write": 0, "Read": 1}
    for name, reps in sorted(times.items(), key=lambda item: (order[item[0].split("_")[0]],
                                                              "/hard" in item[0], statistics.median(item[1]))):
        bound = times.get(bound_of(name), [])
        count = COLOURS.get(name.partition("/")[2], 1 << 20)
        of_medians = f"{statistics.median(reps) / statistics.median(bound):.2f}" if bound else "-"
        print(f"| {name} | {statistics.median(reps) / count:.3g} | {of_medians} | {cell(reps, bound)} |")


if __name__ == "__main__":
    main(sys.argv[1])
