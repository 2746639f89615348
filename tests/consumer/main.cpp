#include <rgbcolor/RGBColor.h>

#include <iostream>

RGBColor consumerSum();

int main()
{
    const RGBColor sum = consumerSum();
    std::cout << "consumer: " << sum;
    return sum == RGBColor(1.5f, 1.0f, 1.2f) ? 0 : 1;
}
