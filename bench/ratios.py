#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads color_bench's JSON output (every repetition, randomly interleaved) and
prints Markdown tables: RGBColor's CPU time over the best peer's and over each
peer's, the A/A control (RGBColor over itself) and the cost per colour of every
type.

Each ratio is the median of the per-repetition ratios, repetition i of one type
over repetition i of the other, with their interquartile range in brackets. A
ratio whose range leaves out 1.00 is set in bold; one whose range takes in 1.00
reads as equal.

    ratios.py color_bench.json
"""
import json
import re
import statistics
import sys

NAME = re.compile(r"^(\w+)<([\w:]+)>/(\d+)$")
CASES = ["Accumulate", "ElementWise", "Powc", "CopyConstruct", "Assign"]
OURS = "RGBColor"
AGAIN = "RGBColorAgain"
PEERS = ["Plain", "glm::vec3", "Imath::C3f"]
TAGS = {"Plain": "P", "glm::vec3": "g", "Imath::C3f": "I"}


def repetitions(path, pattern):
    """CPU times by the groups of `pattern` in each run's name, in repetition order."""
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    times = {}
    for run in runs:
        m = pattern.match(run["run_name"])
        if run.get("run_type") != "iteration" or not m:
            continue
        times.setdefault(m.groups(), {})[run.get("repetition_index", 0)] = run["cpu_time"]
    return {key: [t for _, t in sorted(reps.items())] for key, reps in times.items()}


def load(path):
    """CPU times by (case, type, size), in repetition order."""
    return {(case, kind, int(size)): t for (case, kind, size), t in repetitions(path, NAME).items()}


def spread(ratios):
    """Median and interquartile range."""
    if len(ratios) < 2:
        return ratios[0], ratios[0], ratios[0]
    q1, q2, q3 = statistics.quantiles(ratios, n=4, method="inclusive")
    return q2, q1, q3


def cell(ours, theirs):
    pairs = list(zip(ours, theirs))
    if not pairs:
        return "-"
    median, q1, q3 = spread([a / b for a, b in pairs])
    text = f"{median:.2f}"
    if q1 > 1.0 or q3 < 1.0:
        text = f"**{text}**"
    return f"{text} ({q1:.2f}–{q3:.2f})"


def table(title, sizes, row):
    print(f"\n{title}\n")
    print("| case | " + " | ".join(f"2^{s.bit_length() - 1}" for s in sizes) + " |")
    print("|---|" + "---:|" * len(sizes))
    for case in CASES:
        print(f"| {case} | " + " | ".join(row(case, s) for s in sizes) + " |")


def main(path):
    times = load(path)
    sizes = sorted({size for _, _, size in times})
    types = {kind for _, kind, _ in times}
    peers = [p for p in PEERS if p in types]

    def best_peer(case, size):
        found = [p for p in peers if (case, p, size) in times]
        return min(found, key=lambda p: statistics.median(times[(case, p, size)]), default=None)

    def against_best(case, size):
        peer = best_peer(case, size)
        if peer is None or (case, OURS, size) not in times:
            return "-"
        return cell(times[(case, OURS, size)], times[(case, peer, size)]) + f" {TAGS[peer]}"

    legend = ", ".join(f"{tag} {peer}" for peer, tag in TAGS.items() if peer in peers)
    table(f"RGBColor over the fastest peer by median time ({legend}): median ratio (IQR)",
          sizes, against_best)
    for peer in peers:
        table(f"RGBColor over {peer}", sizes,
              lambda case, size, peer=peer: cell(times.get((case, OURS, size), []),
                                                 times.get((case, peer, size), [])))
    if AGAIN in types:
        table("A/A control: RGBColor over the same loop on RGBColor, run again", sizes,
              lambda case, size: cell(times.get((case, OURS, size), []),
                                      times.get((case, AGAIN, size), [])))

    print("\nCost per colour in ns (median CPU time over the number of colours)\n")
    shown = [OURS] + peers
    print("| case | type | " + " | ".join(f"2^{s.bit_length() - 1}" for s in sizes) + " |")
    print("|---|---|" + "---:|" * len(sizes))
    for case in CASES:
        for kind in shown:
            cells = [f"{statistics.median(times[(case, kind, s)]) / s:.3g}"
                     if (case, kind, s) in times else "-" for s in sizes]
            print(f"| {case} | {kind} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1])
