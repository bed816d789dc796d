#pragma once

#include "palette.h"

namespace rt {

// The contrast ratio of two colours (0xRRGGBB) as the Web Content Accessibility Guidelines
// measure it: (L1 + 0.05) / (L2 + 0.05) of their relative luminances, the lighter above; from 1
// (the same colour) to 21 (black on white). A sign that must be seen at a glance needs 3 or more.
double contrastRatio(Colour a, Colour b);

// Black or white, whichever stands out more against the background.
Colour clearestOn(Colour background);

}  // namespace rt
