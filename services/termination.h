#pragma once

#include <functional>
#include <memory>

namespace rt {

// For its lifetime, a request from the system or the user to end the program (SIGTERM,
// SIGINT, SIGHUP; on Windows the console's Ctrl-C, close, log-off and shut-down) ends it as
// the immediate end does, but never in the middle of a save: a request that comes during one
// is carried out as soon as the save has finished, so no save is cut short and no temporary
// file is left. The request is carried out by the event loop, which a save never runs.
class EndOnSignals
{
public:
    // end gets the exit status (128 + the signal number); by default services().end().
    explicit EndOnSignals(std::function<void(int status)> end = {});
    ~EndOnSignals();
    EndOnSignals(const EndOnSignals&) = delete;
    EndOnSignals& operator=(const EndOnSignals&) = delete;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Marks a save in progress for its lifetime; saves may nest.
class SaveInProgress
{
public:
    SaveInProgress();
    ~SaveInProgress();
    SaveInProgress(const SaveInProgress&) = delete;
    SaveInProgress& operator=(const SaveInProgress&) = delete;
};

}  // namespace rt
