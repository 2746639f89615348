#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads color_bench's JSON output from the installed-package builds and prints
one Markdown table: for each compiler and way of linking, RGBColor's CPU time
over the plain struct's, median ratio (IQR), at the largest size, and
RGBColor's cost per colour.

    installed_ratios.py g++:color=a.json g++:inline=b.json ...
"""
import statistics
import sys

from ratios import CASES, OURS, cell, load


def main(args):
    runs = [(arg.split("=", 1)[0], load(arg.split("=", 1)[1])) for arg in args]
    print("\nFrom the install, with IPO: RGBColor over the plain struct, median ratio (IQR), "
          "and RGBColor's ns per colour, at 2^20 colours\n")
    print("| compiler | linked | " + " | ".join(CASES) + " |")
    print("|---|---|" + "---:|" * len(CASES))
    for label, times in runs:
        compiler, link = label.split(":")
        size = max(size for _, _, size in times)
        cells = []
        for case in CASES:
            ours = times.get((case, OURS, size), [])
            plain = times.get((case, "Plain", size), [])
            ns = f"{statistics.median(ours) / size:.3g}" if ours else "-"
            cells.append(f"{cell(ours, plain)}, {ns} ns")
        print(f"| {compiler} | `rgbcolor::{link}` | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1:])
