#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Plots, from color_bench's JSON output, the cost per colour of every type in
every case against the number of colours, one panel a case, and writes it as a
PNG. Needs matplotlib (Debian's python3-matplotlib).

    plot.py color_bench.json scaling.png
"""
import statistics
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

from ratios import CASES, OURS, PEERS, load  # noqa: E402

STYLE = {OURS: "o-", "Plain": "s--", "glm::vec3": "^:", "Imath::C3f": "d-."}


def main(path, out):
    times = load(path)
    sizes = sorted({size for _, _, size in times})
    fig, grid = plt.subplots(2, 3, figsize=(12, 7), constrained_layout=True)
    axes = grid.flat
    for ax, case in zip(axes, CASES):
        for kind in [OURS] + PEERS:
            points = [(s, statistics.median(times[(case, kind, s)]) / s)
                      for s in sizes if (case, kind, s) in times]
            if points:
                xs, ys = zip(*points)
                ax.plot(xs, ys, STYLE[kind], label=kind, markersize=4)
        ax.set_xscale("log", base=2)
        # A linear scale from 0, so that a flat cost reads as flat.
        ax.set_ylim(bottom=0)
        ax.set_title(case)
        ax.set_xlabel("colours")
        ax.grid(True, alpha=0.3)
    for row in grid:
        row[0].set_ylabel("ns per colour (median CPU time)")
    # The sixth panel holds the legend.
    handles, labels = grid[0][0].get_legend_handles_labels()
    grid[1][2].axis("off")
    grid[1][2].legend(handles, labels, loc="center")
    fig.savefig(out, dpi=110)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
