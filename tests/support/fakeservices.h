#pragma once

#include "runtime/services.h"

#include <QDateTime>
#include <QStringList>

#include <deque>
#include <functional>

// The end of the program as a test sees it: FakeServices::end() throws it.
struct ProgramEnded
{
    int status;
};

// Services under a test's control: a clock that moves only when the test or the pump moves it,
// queued answers for input boxes, and records of message boxes, beeps and opened documents.
// Installs itself for its lifetime.
class FakeServices final : public rt::Services
{
public:
    FakeServices();
    ~FakeServices() override;

    // ---- the clock -----------------------------------------------------------------------
    QDateTime clock;         // the wall clock now() returns
    double mono = 1000.0;    // the monotonic clock
    double pumpStep = 0.25;  // seconds each pump moves both clocks on
    void advance(double seconds);

    // ---- the pump ------------------------------------------------------------------------
    int pumps = 0;
    // Runs at every pump, after the clock has moved on; tests use it to click, tick or stop.
    std::function<void()> onPump;
    bool processQtEvents = false;  // also run Qt's own pending events

    // ---- boxes ---------------------------------------------------------------------------
    struct Answer
    {
        QString text;
        bool cancelled = false;
    };
    std::deque<Answer> answers;  // next input box answers; an empty queue cancels
    void answer(const QString& text) { answers.push_back({text, false}); }
    void cancel() { answers.push_back({QString(), true}); }
    struct Asked
    {
        QString prompt, title, defaultText;
    };
    QList<Asked> asked;
    QStringList messages;  // texts of message boxes shown
    QStringList messageTitles;
    std::deque<bool> replies;  // next Yes/No answers, true for Yes; an empty queue closes the box
    void reply(bool yes) { replies.push_back(yes); }
    QStringList questions;  // texts of the questions asked
    QStringList questionTitles;

    int beeps = 0;
    std::function<void()> onBeep;  // runs at every beep
    QStringList opened;            // documents asked to be opened

    // ---- Services ------------------------------------------------------------------------
    QDateTime now() override { return clock; }
    double monotonic() override { return mono; }
    void sleep(double seconds) override;
    void pumpEvents() override;
    void pumpEventsFor(double seconds) override;
    rt::InputAnswer inputBox(
        const QString& prompt, const QString& title, const QString& defaultText) override;
    void messageBox(const QString& text, const QString& title) override;
    bool question(const QString& text, const QString& title) override;
    void beep() override
    {
        ++beeps;
        if (onBeep)
            onBeep();
    }
    void openDocument(QWidget* owner, const QString& path) override;
    [[noreturn]] void end(int exitStatus) override;
};
