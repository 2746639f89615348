#include <RGBColor.h>

#include <iostream>

int main()
{
    const RGBColor sum = RGBColor(0.5f) + RGBColor(1.0f, 0.5f, 0.7f);
    std::cout << "consumer: " << sum;
    return sum == RGBColor(1.5f, 1.0f, 1.2f) ? 0 : 1;
}
