#pragma once

#include "services/services.h"

#include <QDateTime>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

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
    // The monotonic clock as other threads read it (threadClock()); it follows mono.
    std::shared_ptr<std::atomic<double>> threadMono = std::make_shared<std::atomic<double>>(1000.0);

    // ---- waits for other threads -----------------------------------------------------------
    // A wait that does not end at once moves the clocks on by waitStep, but only while
    // waitIsFake() says the thread waited for runs on this fake clock (by default: while a
    // read is held); a wait for real work moves nothing, so a busy machine counts no time.
    double waitStep = 0.25;
    std::function<bool()> waitIsFake;
    int waits = 0;                 // waits that moved the clock
    std::function<void()> onWait;  // runs after such a wait has moved the clock
    // Opens the files the scans read; unset: the real ones.
    std::function<std::unique_ptr<rt::InputFile>(const QString&)> opener;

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
    QString openFailure;           // why opening a document fails; empty: it opens

    // ---- Services ------------------------------------------------------------------------
    QDateTime now() override { return clock; }
    double monotonic() override { return mono; }
    void sleep(double seconds) override;
    void pumpEvents() override;
    void pumpEventsFor(double seconds) override;
    bool waitFor(double seconds, const std::function<bool(double)>& wait) override;
    std::function<double()> threadClock() override;
    std::function<std::unique_ptr<rt::InputFile>(const QString&)> inputOpener() override;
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
    QString openDocument(QWidget* owner, const QString& path) override;
    [[noreturn]] void end(int exitStatus) override;
};
