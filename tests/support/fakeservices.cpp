/*
 * Puts the program's services on simulated time and scripted answers. Constructing the object
 * installs it through rt::setServices(), and destroying it leaves no services installed. Sleeps,
 * pumps and faked waits all go through advance(), which keeps the wall clock, the monotonic clock
 * and the copy for other threads in step. Boxes record what they were asked before they take the
 * next queued answer.
 */
#include "fakeservices.h"

#include "filefaults.h"
#include "platform/inputfile.h"
#include "platform/textfiles.h"

#include <QCoreApplication>

#include <algorithm>

FakeServices::FakeServices()
    : clock(QDate(2026, 3, 5), QTime(10, 0, 0))
{
    rt::setServices(this);
}

FakeServices::~FakeServices() { rt::setServices(nullptr); }

void FakeServices::advance(double seconds)
{
    mono += seconds;
    threadMono->store(mono);
    // Moves by whole milliseconds, the rest cut off: 0.0015 s adds 0.0015 to mono but 1 ms here.
    clock = clock.addMSecs(static_cast<qint64>(seconds * 1000.0));
}

void FakeServices::sleep(double seconds)
{
    if (seconds > 0)
        advance(seconds);
}

void FakeServices::pumpEvents()
{
    ++pumps;
    advance(pumpStep);
    if (processQtEvents)
        QCoreApplication::processEvents();
    if (onPump)
        onPump();
}

void FakeServices::pumpEventsFor(double seconds)
{
    // One pump stands for the whole rest; it moves the clock by at most the time asked for.
    ++pumps;
    advance(seconds < pumpStep ? seconds : pumpStep);
    if (processQtEvents)
        QCoreApplication::processEvents();
    if (onPump)
        onPump();
}

bool FakeServices::waitFor(double seconds, const std::function<bool(double)>& wait)
{
    // A wait that is already over costs no time and is not counted in waits.
    if (wait(0.0))
        return true;
    const bool fake = waitIsFake ? waitIsFake() : rt::testing::readHeld();
    // A little real time, so that the other thread's real work can end meanwhile.
    const bool came = wait(fake ? 0.0 : std::min(seconds, 0.002));
    if (!fake)
        return came;
    ++waits;
    advance(waitStep);
    if (onWait)
        onWait();
    // Still the answer from before the clock moved: what onWait brings about shows at the caller's
    // next wait.
    return came;
}

std::function<double()> FakeServices::threadClock()
{
    // The closure shares ownership of the atomic, so a thread may still read the clock after this
    // object is gone.
    return [mono = threadMono] { return mono->load(); };
}

std::function<std::unique_ptr<rt::InputFile>(const QString&)> FakeServices::inputOpener()
{
    return opener ? opener : rt::Services::inputOpener();
}

rt::InputAnswer FakeServices::inputBox(
    const QString& prompt, const QString& title, const QString& defaultText)
{
    asked.append({prompt, title, defaultText});
    if (answers.empty())
        return {QString(), true};
    Answer a = answers.front();
    answers.pop_front();
    return {a.cancelled ? QString() : a.text, a.cancelled};
}

void FakeServices::messageBox(const QString& text, const QString& title)
{
    messages.append(text);
    messageTitles.append(title);
}

bool FakeServices::question(const QString& text, const QString& title)
{
    questions.append(text);
    questionTitles.append(title);
    if (replies.empty())
        return false;
    const bool yes = replies.front();
    replies.pop_front();
    return yes;
}

QString FakeServices::openDocument(QWidget*, const QString& path)
{
    opened.append(path);
    return openFailure;
}

void FakeServices::end(int exitStatus)
{
    rt::closeAll();
    throw ProgramEnded {exitStatus};
}
