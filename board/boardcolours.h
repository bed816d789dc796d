#pragma once

#include "runtime/palette.h"

// The colours the board paints with, made once at start-up from the palette.
struct BoardColours
{
    rt::Colour red = 0;
    rt::Colour green = 0;
    rt::Colour yellow = 0;
    rt::Colour black = 0;
    rt::Colour white = 0;
};
