#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

constexpr Colour Black = 0x000000;
constexpr Colour White = 0xFFFFFF;

// One sRGB channel (0 to 255) as linear light.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Colour colour)
{
    return 0.2126 * linear((colour >> 16) & 0xFF) + 0.7152 * linear((colour >> 8) & 0xFF)
        + 0.0722 * linear(colour & 0xFF);
}

}  // namespace

double contrastRatio(Colour a, Colour b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour clearestOn(Colour background)
{
    return contrastRatio(Black, background) >= contrastRatio(White, background) ? Black : White;
}

}  // namespace rt
