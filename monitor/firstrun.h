#pragma once

#include <QString>

// The first start on a machine without a server table: the operator is offered a new one.
namespace firstrun {

enum class Outcome {
    TableFound,  // a file stands at the table's path (in whatever state): nothing was asked
    Created,     // the operator said Yes and a new table was written
    Declined,    // the operator said No or closed the box: nothing was written
};

// When no file stands at tablePath, asks whether to create a new server table there. Yes makes
// the folder when it is missing and writes a table of 40 entries with placeholder names and
// empty paths, and nothing else. A folder that is a file (or lies under one) raises a path/file
// access failure naming that file before anything is asked; a folder that cannot be made
// raises one naming the folder; a table that cannot be written raises the table file's own
// failure. None leaves a table file behind.
Outcome offerNewTable(const QString& tablePath);

// The placeholder server name of new entry i.
QString placeholderName(int i);

}  // namespace firstrun
