#pragma once

#include <QPalette>

namespace rt {

// Tooltip colours that read well: every colour group takes the active group's text and
// background (a tooltip explains a disabled control too, and is drawn in the disabled group
// then), and a text below 4.5:1 against its background becomes black or white, whichever
// stands out more. The Windows style under Wine gave light grey on white, 2.4:1.
QPalette readableToolTipPalette(const QPalette& palette);

// Gives every tooltip of the application those colours, whatever the style and the platform
// set; called once the application object exists.
void makeToolTipsReadable();

}  // namespace rt
