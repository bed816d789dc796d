/*
 * Looks up one of sixteen fixed colours by position, from 0 to 15.
 */
#include "palette.h"

#include "error.h"

#include <array>

namespace rt {

Colour paletteColour(int entry)
{
    static constexpr std::array<Colour, 16> entries = {
        0x000000,
        0x000080,
        0x008000,
        0x008080,
        0x800000,
        0x800080,
        0x808000,
        0xC0C0C0,
        0x808080,
        0x0000FF,
        0x00FF00,
        0x00FFFF,
        0xFF0000,
        0xFF00FF,
        0xFFFF00,
        0xFFFFFF,
    };
    // Tested while still signed: cast first, -1 would become a huge index, and the array's
    // operator[] checks no bounds.
    if (entry < 0 || entry >= static_cast<int>(entries.size()))
        raise(SubscriptOutOfRange);
    return entries[static_cast<std::size_t>(entry)];
}

}  // namespace rt
