#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace rt {

class InputFile;

// What the reading of files needs from the outside world, on Qt Core alone: waits for a
// reading thread, a clock that thread may read, and the opening of a file. The services
// (services.h) are these and more, and tests replace them there; a program without a window
// has the plain ones.
class ReadServices
{
public:
    virtual ~ReadServices() = default;

    // Waits for another thread without handling window events: wait(seconds) waits up to that
    // long and says whether what it waits for has come; so does the result.
    virtual bool waitFor(double seconds, const std::function<bool(double seconds)>& wait);
    // The monotonic clock for other threads: the function may be called on any thread and may
    // outlive these services.
    virtual std::function<double()> threadClock();
    // Opens a file for reading, as InputFile does; the function runs on a reading thread and
    // may outlive these services.
    virtual std::function<std::unique_ptr<InputFile>(const QString& path)> inputOpener();
};

// The reading services in force: those of the services setServices() installed, else the
// plain ones.
ReadServices& readServices();
// Installs reading services (nullptr restores the plain ones); the caller keeps ownership.
void setReadServices(ReadServices* replacement);

}  // namespace rt
