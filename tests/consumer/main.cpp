#include <rgbcolor/RGBColor.h>
#include <rgbcolor/SRGB.h>

#include <iostream>

RGBColor consumerSum();

int main()
{
    const RGBColor sum = consumerSum();
    std::cout << "consumer: " << sum;
    const bool pixels = rgbcolor::toSRGB8(0.5f) == 188 && rgbcolor::fromSRGB8(255) == 1.0f;
    return sum == RGBColor(1.5f, 1.0f, 1.2f) && pixels ? 0 : 1;
}
