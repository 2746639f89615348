// SPDX-License-Identifier: MIT
#include "RGBColor.h"

#include <cerrno>
#include <cstring>
#include <iostream>

// Adds two fixed colours, prints the sum, squares it component by component and
// prints the square. Reads no input.
int main()
{
    RGBColor c1;
    RGBColor c2(0.5f);
    RGBColor c3(1.0f, 0.5f, 0.7f);

    c1 = c2 + c3;
    std::cout << "c1 = " << c1 << std::endl;
    c1 = c1.powc(2.0f);
    std::cout << "c1^2 = " << c1 << std::endl;

    // A full disk or a closed stdout must not pass for success. The stream
    // stops writing at its first failure, so errno still names the cause.
    if (!std::cout) {
        const int cause = errno;
        std::cerr << "colorpow: write error: " << std::strerror(cause) << std::endl;
        return 1;
    }
    return 0;
}
