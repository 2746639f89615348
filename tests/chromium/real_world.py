#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the distinct colour values of real style sheets, one a line, as
corpus/real-world.txt holds them. Run it in a folder where the packages are
unpacked (npm pack <name>; tar xzf <name>-<version>.tgz -C <name>-<version>):

    bootstrap 5.3.9, tailwindcss 4.3.6, daisyui 5.8.3, @primer/css 22.3.2,
    open-props 1.7.23, @radix-ui/colors 3.0.0, foundation-sites 6.9.0

It reads their CSS (but minified copies) without comments, takes the values of
colour properties and custom properties, and from them every colour function
with its arguments, every hex colour, and every value that is one word. Texts
with color-mix(), light-dark() or a relative colour are left out unless --all
is given, until the parser reads them.

    real_world.py [--all] > ../corpus/real-world.txt
"""
import collections
import glob
import re
import sys

FUNCTIONS = ["rgb", "rgba", "hsl", "hsla", "hwb", "lab", "lch", "oklab", "oklch", "color", "color-mix", "light-dark"]
FUNCTION = re.compile(r"(?<![\w-])(" + "|".join(sorted(FUNCTIONS, key=len, reverse=True)) + r")\(", re.I)
HEX = re.compile(r"(?<![\w&-])#[0-9a-fA-F]{3,8}(?![\w-])")
PROPERTIES = ("--[\\w-]+|color|background-color|background|border-color|border|outline-color|fill|stroke|"
              "caret-color|accent-color|text-decoration-color|column-rule-color|box-shadow|text-shadow|"
              "border-top-color|border-bottom-color|border-left-color|border-right-color")
DECLARATION = re.compile(r"(?:^|[;{\s])(?:" + PROPERTIES + r")\s*:\s*([^;{}]+)")
LATER = re.compile(r"color-mix\(|light-dark\(|\(from ", re.I)


def balanced(text, start):
    """The bracketed text that opens at `start`, or None."""
    depth = 0
    for i in range(start, len(text)):
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        if depth == 0:
            return text[start:i + 1]
    return None


def main(everything):
    found = collections.OrderedDict()
    for path in sorted(glob.glob("**/*.css", recursive=True)):
        packaged = "/dist/" in path or any(p in path for p in ("open-props", "radix", "tailwind", "daisyui"))
        if path.endswith(".min.css") or not packaged:
            continue
        source = re.sub(r"/\*.*?\*/", "", open(path, encoding="utf-8", errors="replace").read(), flags=re.S)
        for declaration in DECLARATION.finditer(source):
            value = re.sub(r"\s*!important$", "", declaration.group(1).strip())
            for f in FUNCTION.finditer(value):
                arguments = balanced(value, f.start() + len(f.group(1)))
                if arguments:
                    found.setdefault(f.group(1) + arguments, None)
            for h in HEX.finditer(value):
                found.setdefault(h.group(0), None)
            if re.fullmatch(r"[a-zA-Z]+", value):
                found.setdefault(value, None)
    for text in found:
        printable = all(32 <= ord(c) < 127 for c in text) and "\t" not in text
        if printable and (everything or not LATER.search(text)):
            print(text)


if __name__ == "__main__":
    main("--all" in sys.argv[1:])
