#pragma once

#include "platform/readservices.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace rt {

struct InputAnswer
{
    QString text;  // empty when cancelled
    bool cancelled = false;
};

// Everything the program needs from the outside world that a test must control: the clock,
// the event pump, waits for other threads, the files a scan opens, modal boxes, the beep,
// opening a document and the end of the program.
// A program installs its own with setProgramServices() (the window: useDesktopServices());
// tests install a fake over them with setServices().
class Services : public ReadServices
{
public:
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
    // Waits for other threads, their clock and the files a scan opens: see ReadServices.

    // Modal boxes; an empty title stands for the program title.
    virtual InputAnswer inputBox(
        const QString& prompt, const QString& title, const QString& defaultText)
        = 0;
    virtual void messageBox(const QString& text, const QString& title) = 0;
    // A modal question with Yes and No buttons; true only for Yes (No or closing the box: false).
    virtual bool question(const QString& text, const QString& title) = 0;

    virtual void beep() = 0;
    // Asks the desktop to open a document with its associated program. Returns why it could not
    // be asked to (the document is missing, no program takes it), empty when it was; what the
    // program then makes of it is not examined.
    virtual QString openDocument(QWidget* owner, const QString& path) = 0;
    // Ends the program at once: open files are closed, no further handler runs.
    [[noreturn]] virtual void end(int exitStatus) = 0;
};

// The services in force: those setServices() installed, else the program's own, else those of
// a program without a window (coreservices.h).
Services& services();
// Installs services over the program's (nullptr restores the program's); the caller keeps
// ownership.
void setServices(Services* replacement);
// Makes these the program's own services, for the rest of the program; called once at its start.
void setProgramServices(Services& own);

// The program title that boxes without a title of their own show.
QString programTitle();

}  // namespace rt
