#pragma once

// The window the window benchmarks scan through, set up as the program sets it up.

#include "window/vessik_lumbra.h"

#include <QString>

#include <memory>

namespace bench {

// The template of a run's temporary folder: below dir, or below the system's when dir is empty.
QString folderTemplate(const QString& dir);

// Writes into dataFolder a server table of 40 entries whose logs need not exist, and starts a
// window on it: loaded, shown, its events pumped once.
std::unique_ptr<Vessik_Lumbra_> shownWindow(const QString& dataFolder);

}  // namespace bench
