#pragma once

#include <QRect>

namespace rt {

// Layout is given in twips; at 96 dots per inch 15 twips make one (device-independent) pixel.
constexpr int TwipsPerPixel = 15;

// Twips to the nearest pixel (1212 twips are 81 px); with 15 twips a pixel no value lies
// half-way.
constexpr int px(int twips)
{
    constexpr int Half = TwipsPerPixel / 2;
    return twips >= 0 ? (twips + Half) / TwipsPerPixel : -((Half - twips) / TwipsPerPixel);
}
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

}  // namespace rt
