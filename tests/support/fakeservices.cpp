/*
 * Takes the place of the runtime's services from construction to destruction. Sleeps and pumps
 * move both clocks together through advance() and return without real waiting. Boxes take their
 * replies from queues, oldest first, and record what they were asked.
 */
#include "fakeservices.h"

#include "runtime/textfiles.h"

#include <QCoreApplication>

FakeServices::FakeServices()
    : clock(QDate(2026, 3, 5), QTime(10, 0, 0))
{
    rt::setServices(this);
}

FakeServices::~FakeServices() { rt::setServices(nullptr); }

void FakeServices::advance(double seconds)
{
    mono += seconds;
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
    // With the default step of 0.25, a request for 0.1 s moves the clocks 0.1 s and one for 60 s
    // only 0.25 s, so a longer wait takes several calls.
    advance(seconds < pumpStep ? seconds : pumpStep);
    if (processQtEvents)
        QCoreApplication::processEvents();
    if (onPump)
        onPump();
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

void FakeServices::openDocument(QWidget*, const QString& path) { opened.append(path); }

void FakeServices::end(int exitStatus)
{
    // The exception leaves the process running, so files still open would otherwise carry over
    // into whatever the test does next.
    rt::closeAll();
    throw ProgramEnded {exitStatus};
}
