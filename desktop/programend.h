#pragma once

namespace rt {

// The steps of the immediate end that may wait: closing the open files (a close may flush to a
// share that stopped answering) and leaving the process (the system waits for every thread,
// also one stuck in a read of a dead share).
class EndSteps
{
public:
    virtual ~EndSteps() = default;
    virtual void closeFiles() = 0;
    [[noreturn]] virtual void leave(int exitStatus) = 0;
};

// Ends the program at once: first takes every window off the screen and lets go of the
// display, so that whatever the steps then wait for leaves no window drawn that no longer
// answers; then closes the files and leaves.
[[noreturn]] void endProgram(int exitStatus, EndSteps& steps);

}  // namespace rt
