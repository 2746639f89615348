// SPDX-License-Identifier: MIT
// Prints, for each line of the files it is given, what the CSS parser makes
// of it, in the lines the Chromium check compares with the browser's:
// text, whether it is a colour, its specified value and its computed value,
// apart by tabs. The computed value is the one in the context of the
// check's page, whose element's colour is black in the light scheme; that of
// a system colour, which the library leaves to a document, is "-", which the
// check leaves out.
#include <rgbcolor/CSS.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << argv[i] << '\n';
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty())
                continue;
            const std::optional<rgbcolor::CSSColor> c = rgbcolor::parseCSSColor(line);
            std::cout << line << '\t' << (c ? "true" : "false") << '\t';
            if (c) {
                const rgbcolor::CSSContext page;
                const rgbcolor::CSSColor resolved = rgbcolor::resolve(*c, page);
                std::cout << rgbcolor::toCSS(*c) << '\t'
                          << (resolved.form == rgbcolor::CSSForm::system ? "-"
                                                                         : rgbcolor::toComputedCSS(resolved));
            } else {
                std::cout << '\t';
            }
            std::cout << '\n';
        }
    }
    return 0;
}
