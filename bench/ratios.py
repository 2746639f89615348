#!/usr/bin/env python3
"""Prints, from color_bench's JSON output, the median CPU time of each RGBColor
case divided by that of the plain three-float struct, as a Markdown table."""
import json
import re
import sys

NAME = re.compile(r"^(\w+)<(\w+)>/(\d+)$")
ORDER = ["Accumulate", "ElementWise", "Powc", "CopyConstruct", "Assign"]


def main(path):
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    medians = {}
    for run in runs:
        if run.get("aggregate_name") != "median":
            continue
        m = NAME.match(run["run_name"])
        if m:
            case, kind, size = m.group(1), m.group(2), int(m.group(3))
            medians[(case, kind, size)] = run["cpu_time"]
    cases = sorted({case for case, _, _ in medians}, key=lambda c: (ORDER + [c]).index(c))
    sizes = sorted({size for _, _, size in medians})
    print("| case | " + " | ".join(f"2^{s.bit_length() - 1}" for s in sizes) + " |")
    print("|---|" + "---:|" * len(sizes))
    for case in cases:
        cells = []
        for size in sizes:
            colour = medians.get((case, "RGBColor", size))
            plain = medians.get((case, "Plain", size))
            cells.append(f"{colour / plain:.2f}" if colour and plain else "-")
        print(f"| {case} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1])
