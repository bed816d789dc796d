#pragma once

#include <QColor>

namespace rt {

// The relative luminance of an sRGB colour, 0 (black) to 1 (white), as contrast is reckoned
// for readable text (WCAG 2).
double luminance(const QColor& colour);

// The contrast ratio of two colours, 1 (the same) to 21 (black and white); text wants 4.5.
double contrastRatio(const QColor& a, const QColor& b);

// Black or white, whichever stands out more against background (at least 4.58:1).
QColor plainestTextOn(const QColor& background);

}  // namespace rt
