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
    // Again and again, every few milliseconds, while the chunk asked for has not come: first
    // on the first call of each wait; stalled when the read is known not to come by waiting
    // (a test holds it), so the owner's clock must be moved on by serving the window. It may
    // throw; the read is then asked for again by the next call of the reader.
    virtual void readWaiting(bool first, bool stalled) = 0;
};

}  // namespace rt
