#pragma once

namespace rt {

// Makes the desktop's services, with modal boxes, the beep and the desktop's documents, the
// program's own (see setProgramServices()); a window program calls it first thing.
void useDesktopServices();

}  // namespace rt
