#include "endsignals.h"

#ifdef _WIN32
#include "platform/winapi.h"

#include <atomic>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace rt::endsignals {

#ifndef _WIN32

namespace {

constexpr int Caught[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t g_status = 0;
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[3];
bool g_installed = false;

// Only what is safe in a signal handler: a flag and one byte down the pipe. A hang-up never
// overwrites an end request not yet taken: a reload right after SIGTERM must not undo it.
void onSignal(int signal)
{
    const int savedErrno = errno;
    if (signal != SIGHUP || g_status == 0)
        g_status = 128 + signal;
    const char byte = 1;
    (void)!::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

bool makePipe()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe(g_pipe) != 0)
        return false;
    for (const int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

}  // namespace

bool install()
{
    if (g_installed)
        return true;
    if (!makePipe())
        return false;
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;  // a save's system calls go on as if nothing happened
    sigemptyset(&action.sa_mask);
    for (const int signal : Caught)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < 3; ++i)
        ::sigaction(Caught[i], &action, &g_previous[i]);
    g_installed = true;
    return true;
}

void uninstall()
{
    if (!g_installed)
        return;
    for (int i = 0; i < 3; ++i)
        ::sigaction(Caught[i], &g_previous[i], nullptr);
    g_installed = false;
}

std::intptr_t wakeHandle() { return g_pipe[0]; }

int take()
{
    char bytes[64];
    while (g_pipe[0] >= 0 && ::read(g_pipe[0], bytes, sizeof bytes) > 0) { }
    const int status = g_status;
    g_status = 0;
    return status;
}

#else  // _WIN32

namespace {

std::atomic<int> g_status {0};
HANDLE g_wake = nullptr;
bool g_installed = false;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    int status = 0;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        status = 128 + 2;  // as SIGINT
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        status = 128 + 1;  // as SIGHUP
        break;
    default:
        return FALSE;
    }
    int none = 0;
    if (status != HangUpStatus)
        g_status = status;
    else
        g_status.compare_exchange_strong(none, status);
    SetEvent(g_wake);
    // After these three the system ends the process as soon as this returns: wait for the
    // program's own end instead, which comes once a save in progress has finished.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

}  // namespace

bool install()
{
    if (g_installed)
        return true;
    if (!g_wake)
        g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_wake || !SetConsoleCtrlHandler(onConsoleEvent, TRUE))
        return false;
    g_installed = true;
    return true;
}

void uninstall()
{
    if (!g_installed)
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_installed = false;
}

std::intptr_t wakeHandle() { return reinterpret_cast<std::intptr_t>(g_wake); }

int take()
{
    if (g_wake)
        ResetEvent(g_wake);
    return g_status.exchange(0);
}

#endif

}  // namespace rt::endsignals
