#pragma once

#include <QtGlobal>

#include <functional>

#ifdef Q_OS_UNIX
// Runs step with files limited to room bytes, as a full disk limits them: a write past the
// limit fails with EFBIG instead of raising SIGXFSZ. Restores both afterwards.
void withFileRoom(qint64 room, const std::function<void()>& step);
// The number of the runtime failure step raises with files limited to room bytes; 0 when none.
int errorWithRoom(qint64 room, const std::function<void()>& step);
#endif
