#pragma once

namespace rt {

// What a reader tells its owner while it reads a file in the background, so that the owner
// can serve its window at its usual pace, inside a long line and while a read blocks.
class ReadWatcher
{
public:
    virtual ~ReadWatcher() = default;
    // Before each chunk of the file is taken.
    virtual void beforeRead() = 0;
    // Again and again, after each bounded wait (services().waitFor()) of a few milliseconds in
    // which the chunk asked for has not come: first on the first call of each wait. It may
    // throw; the read is then asked for again by the next call of the reader.
    virtual void readWaiting(bool first) = 0;
};

}  // namespace rt
