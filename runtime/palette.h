#pragma once

#include <cstdint>

namespace rt {

// A colour as a 32-bit value, 0x00RRGGBB.
using Colour = std::int32_t;

// Entry 0 to 15 of the 16-colour palette; an entry outside fails with "Subscript out of range".
Colour paletteColour(int entry);

}  // namespace rt
