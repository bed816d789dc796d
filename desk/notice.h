#pragma once

#include <QString>

// One desktop notification: what turned in which slot, told in a summary and a body.
struct Notice
{
    int slot = 0;
    QString summary;
    QString body;
    bool urgent = false;  // a red lamp or number box, not a failure to read
};
