// SPDX-License-Identifier: MIT
// Prints, for each line of the files it is given, what the CSS parser makes
// of it, in the lines the Chromium check compares with the browser's:
// text, whether it is a colour, its specified value, its computed value and
// its computed value in the dark scheme, apart by tabs. The computed values
// are the ones in the context of the check's page, whose elements' colour is
// black; that of a system colour, which the library leaves to a document, is
// "-", which the check leaves out.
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
                std::cout << rgbcolor::toCSS(*c);
                for (const rgbcolor::CSSScheme scheme :
                     {rgbcolor::CSSScheme::light, rgbcolor::CSSScheme::dark}) {
                    rgbcolor::CSSContext page;
                    page.scheme = scheme;
                    const rgbcolor::CSSColor resolved = rgbcolor::resolve(*c, page);
                    std::cout << '\t'
                              << (resolved.form == rgbcolor::CSSForm::system
                                      ? "-"
                                      : rgbcolor::toComputedCSS(resolved));
                }
            } else {
                std::cout << "\t\t";
            }
            std::cout << '\n';
        }
    }
    return 0;
}
