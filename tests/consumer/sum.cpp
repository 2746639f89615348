#include <RGBColor.h>

RGBColor consumerSum()
{
    return RGBColor(0.5f) + RGBColor(1.0f, 0.5f, 0.7f);
}
