#pragma once

#include <cstdint>

// Catches the requests to end that the system or the user sends: SIGTERM, SIGINT and SIGHUP on
// POSIX; Ctrl-C, Ctrl-Break, the console's close, log-off and shut-down on Windows. A catch
// only records the request and wakes wakeHandle(); the program carries it out on its own
// thread, between two steps of its work. Qt-free, so that it builds alone for every platform.
namespace rt::endsignals {

// The status take() gives for SIGHUP (on Windows: the console's close), which a service may
// take as a request to read its configuration again rather than to end.
constexpr int HangUpStatus = 128 + 1;

// False when the requests cannot be caught; they then end the program as the system's
// default does.
bool install();
// Gives the requests back to the system's default handling.
void uninstall();

// POSIX: a descriptor that turns readable on a request; Windows: an event that is set.
std::intptr_t wakeHandle();

// The exit status the request last caught asks for (128 + the signal number), 0 when there
// is none; clears it and the wake.
int take();

}  // namespace rt::endsignals
