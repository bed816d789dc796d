#pragma once

// The one header that brings in the Windows API, for the Windows parts of the runtime alone.
#ifndef NOMINMAX
#define NOMINMAX  // keep std::numeric_limits<>::max() usable
#endif
#include <windows.h>
