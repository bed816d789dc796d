#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>

namespace rt {

// How work run apart talks to the program that waits for it.
class ApartReports
{
public:
    virtual ~ApartReports() = default;
    // Hands a message to the waiting program, in order; dropped once nobody waits.
    virtual void send(const QByteArray& message) = 0;
};

// Runs work apart from the program, so that a call in it that never returns (a read from a
// share that stopped answering, which no signal interrupts) cannot keep the program from
// ending: on POSIX in a child process whose standard input, output and error are the null
// device, so that whoever reads the program's output sees it end with the program; on Windows
// on a thread of its own. Each message the work sends goes to received, in order, until
// received returns true (the last one wanted) or limit passes. True when the last message came
// in time. Either way nothing of the program waits for the work any longer: a child is killed
// (it ends when the call it hangs in returns), a thread is left to end with the program. Where
// no child can be made (no process or descriptor left), the work runs in this process and the
// limit cannot hold.
bool runApart(std::chrono::milliseconds limit, const std::function<void(ApartReports&)>& work,
    const std::function<bool(const QByteArray&)>& received);

}  // namespace rt
