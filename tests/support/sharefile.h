#pragma once

#include "platform/inputfile.h"

#include <QString>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

class FakeServices;

// A log as a share serves it, for the scan's reading thread: reads that deliver at a set rate
// on the fake clock, and a close that waits until the test lets it go. The test drives the
// fake clock; tick() lets a read go once the clock has reached its time. Shared between the
// test and the files opened through opener().
class Share : public std::enable_shared_from_this<Share>
{
public:
    // Bytes a second on the fake clock; 0: reads take no time.
    double bytesPerSecond = 0;
    // Closes wait for releaseClose().
    bool holdClose = false;
    // Runs on the reading thread after each read, with the bytes it got.
    std::function<void(std::size_t got)> afterRead;

    // Installs this share as the fake's opener, ticked at every pump and fake wait.
    void install(FakeServices& fake);
    // Lets a read go that is due by the fake clock.
    void tick(double now);
    // True while a read waits for the fake clock; the fake's waits then move it on.
    bool waitingOnClock() const;

    // Lets every close go, those held now and those to come.
    void releaseClose();
    bool closeStarted() const;
    bool closed() const;
    std::thread::id closedOn() const;
    // Closes begun and closes returned, of all the share's files; the threads they ran on, and
    // the most that ran at once.
    int closesStarted() const;
    int closesReturned() const;
    int closingThreads() const;
    int mostClosingAtOnce() const;
    // A read waited for the fake clock longer in real time than any test should.
    bool starved() const;

    // Called by the files.
    void delay(double now, std::size_t got);
    void closing();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_pending = false;
    double m_due = 0;
    bool m_starved = false;
    bool m_closeReleased = false;
    bool m_closeStarted = false;
    bool m_closed = false;
    std::thread::id m_closedOn;
    int m_closesStarted = 0;
    int m_closesReturned = 0;
    int m_closingNow = 0;
    int m_mostClosing = 0;
    std::set<std::thread::id> m_closingThreads;
};

// A file of a Share: the real file underneath, read and closed at the share's pace.
class ShareFile final : public rt::InputFile
{
public:
    ShareFile(const QString& path, std::shared_ptr<Share> share,
        std::shared_ptr<std::atomic<double>> clock);
    ~ShareFile() override;
    std::size_t read(char* buffer, std::size_t max) override;
    // A share's reads wait, so none is ready: every read is the reading thread's.
    std::size_t readReady(char*, std::size_t) override { return NeverReady; }
    std::size_t readyAt(std::uint64_t, char*, std::size_t) override { return NeverReady; }

private:
    std::shared_ptr<Share> m_share;
    std::shared_ptr<std::atomic<double>> m_clock;
};
