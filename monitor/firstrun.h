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
// the folder when it is missing, writes a table of 40 entries with placeholder names and empty
// paths and copies the guide at guidePath beside it when the folder has none. A folder that
// cannot be made raises a path/file access failure naming it; a table that cannot be written
// raises the table file's own failure. Neither leaves a table file behind.
Outcome offerNewTable(const QString& tablePath, const QString& guidePath);

// The placeholder server name of new entry i.
QString placeholderName(int i);

}  // namespace firstrun
