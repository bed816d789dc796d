#pragma once

#include <QRect>

namespace rt {

// Layout is given in twips; at 96 dots per inch 15 twips make one (device-independent) pixel.
constexpr int TwipsPerPixel = 15;

constexpr int px(int twips) { return twips / TwipsPerPixel; }
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

}  // namespace rt
