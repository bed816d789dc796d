#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace rt {

class InputFile;

struct InputAnswer
{
    QString text;  // empty when cancelled
    bool cancelled = false;
};

// Everything the program needs from the outside world that a test must control: the clock,
// the event pump, waits for other threads, the files a scan opens, modal boxes, the beep,
// opening a document and the end of the program.
// Tests install a fake with setServices(); the program uses the real desktop one.
class Services
{
public:
    virtual ~Services() = default;

    // Local wall-clock date and time.
    virtual QDateTime now() = 0;
    // Seconds on a clock that never jumps; pauses are measured on it.
    virtual double monotonic() = 0;
    // Waits without handling window events.
    virtual void sleep(double seconds) = 0;
    // Runs the handlers of all pending window events, then returns.
    virtual void pumpEvents() = 0;
    // Handles window events for up to the given time, resting while none arrive.
    virtual void pumpEventsFor(double seconds) = 0;
    // Waits for another thread without handling window events: wait(seconds) waits up to that
    // long and says whether what it waits for has come; so does the result.
    virtual bool waitFor(double seconds, const std::function<bool(double seconds)>& wait);
    // The monotonic clock for other threads: the function may be called on any thread and may
    // outlive these services.
    virtual std::function<double()> threadClock();
    // Opens a file for reading, as InputFile does; the function runs on a reading thread and
    // may outlive these services.
    virtual std::function<std::unique_ptr<InputFile>(const QString& path)> inputOpener();

    // Modal boxes; an empty title stands for the program title.
    virtual InputAnswer inputBox(
        const QString& prompt, const QString& title, const QString& defaultText)
        = 0;
    virtual void messageBox(const QString& text, const QString& title) = 0;
    // A modal question with Yes and No buttons; true only for Yes (No or closing the box: false).
    virtual bool question(const QString& text, const QString& title) = 0;

    virtual void beep() = 0;
    // Asks the desktop to open a document with its associated program.
    virtual void openDocument(QWidget* owner, const QString& path) = 0;
    // Ends the program at once: open files are closed, no further handler runs.
    [[noreturn]] virtual void end(int exitStatus) = 0;
};

// The services in force; the desktop services until setServices() installs others.
Services& services();
// Installs services (nullptr restores the desktop ones); the caller keeps ownership.
void setServices(Services* replacement);

// The program title that boxes without a title of their own show.
QString programTitle();

}  // namespace rt
