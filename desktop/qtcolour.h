#pragma once

#include "runtime/palette.h"

#include <QColor>

#include <cstdint>

namespace rt {

// A palette colour as the toolkit paints it: fully opaque.
inline QColor toQColor(Colour colour)
{
    return QColor::fromRgb(
        static_cast<QRgb>(0xFF000000u | (static_cast<std::uint32_t>(colour) & 0xFFFFFFu)));
}

// The toolkit's colour as 0x00RRGGBB; its alpha is dropped.
inline Colour fromQColor(const QColor& colour)
{
    return static_cast<Colour>(colour.rgb() & 0xFFFFFFu);
}

}  // namespace rt
