// SPDX-License-Identifier: MIT
#include <RGBColor.h>
#include <rgbcolor/SRGB.h>

// decodeSRGB(1) is exactly 1.
RGBColor consumerSum()
{
    return RGBColor(0.5f) + RGBColor(rgbcolor::decodeSRGB(1.0f), 0.5f, 0.7f);
}
