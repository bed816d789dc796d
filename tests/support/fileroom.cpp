/*
 * Lowers only the soft file size limit, which a process may raise again up to the hard one without
 * privileges.
 */
#include "fileroom.h"

#ifdef Q_OS_UNIX
#include "fixtures.h"

#include <csignal>
#include <sys/resource.h>

void withFileRoom(qint64 room, const std::function<void()>& step)
{
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = rlim_t(room);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limited);
    step();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

int errorWithRoom(qint64 room, const std::function<void()>& step)
{
    int error = 0;
    // errorOf() catches the runtime failure inside the step, so withFileRoom() gets control back
    // and restores the limit and the handler.
    withFileRoom(room, [&] { error = errorOf(step); });
    return error;
}
#endif
