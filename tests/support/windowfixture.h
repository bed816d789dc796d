#pragma once

#include "vessik_lumbra.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Writes the table file into the data folder and starts a main window on it, as the program
// does before it shows the window.
std::unique_ptr<Vessik_Lumbra_> loadedWindow(const QString& dataFolder, const QByteArray& table);
