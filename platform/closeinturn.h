#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace rt {

class InputFile;

// The closes of the logs a scan reads. A close flushes, and on a share that stopped answering
// it may never return: each path has one closing thread at most, which takes its closes in
// turn, so a share whose closes hang holds one thread and a few open files, not one more of
// each per pass. The thread ends when no close of its path is left.

// An open of a path with this many closes not returned fails (see unreturnedCloses()).
constexpr int MaxUnreturnedCloses = 3;

// Hands the file to its path's closing thread; never waits for the close.
void closeInTurn(std::unique_ptr<InputFile> file);
// Closes of files of this path handed over that have not returned yet, the one running
// included.
int unreturnedCloses(const QString& path);

// How long an open waits for the closes of its path to drop below MaxUnreturnedCloses: on a busy
// machine a closing thread may run late, and closes that return are no share that hangs.
constexpr int CloseWaitMilliseconds = 500;
// Whether fewer than MaxUnreturnedCloses closes of the path, with the other calls on it that
// have not returned (as alsoUnreturned counts them, asked again whenever one may have), are left
// unreturned, once they are or once CloseWaitMilliseconds have passed.
bool closesLeaveRoom(const QString& path, const std::function<int()>& alsoUnreturned = {});
// Tells the opens waiting in closesLeaveRoom that one of those other calls returned.
void otherCallReturned();

}  // namespace rt
