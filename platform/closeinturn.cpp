#include "closeinturn.h"

#include "inputfile.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace rt {

namespace {

struct PathCloses
{
    std::deque<std::unique_ptr<InputFile>> waiting;
    bool running = false;  // the thread is inside a close
};

struct Closes
{
    std::mutex mutex;
    std::condition_variable returned;  // a close returned
    // Only a path's own thread removes its entry, once nothing is left to close.
    std::map<QString, PathCloses> byPath;
};

// Never destroyed: a closing thread may still wait in a close when the program ends.
Closes& closes()
{
    static Closes* const instance = new Closes;
    return *instance;
}

void closeAll(const QString& path)
{
    Closes& all = closes();
    std::unique_lock lock(all.mutex);
    for (;;) {
        const auto found = all.byPath.find(path);
        PathCloses& mine = found->second;
        if (mine.waiting.empty()) {
            all.byPath.erase(found);
            return;
        }
        std::unique_ptr<InputFile> file = std::move(mine.waiting.front());
        mine.waiting.pop_front();
        mine.running = true;
        lock.unlock();
        file.reset();
        lock.lock();
        mine.running = false;
        all.returned.notify_all();
    }
}

}  // namespace

void closeInTurn(std::unique_ptr<InputFile> file)
{
    if (!file)
        return;
    const QString path = file->path();
    Closes& all = closes();
    std::unique_lock lock(all.mutex);
    PathCloses& mine = all.byPath[path];
    mine.waiting.push_back(std::move(file));
    if (mine.waiting.size() > 1 || mine.running)
        return;  // the path's thread takes it in turn
    try {
        std::thread([path] { closeAll(path); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: this one closes, as it would without the closing threads.
        std::unique_ptr<InputFile> own = std::move(mine.waiting.back());
        all.byPath.erase(path);
        lock.unlock();
        own.reset();
    }
}

namespace {

int unreturnedLocked(const Closes& all, const QString& path)
{
    const auto found = all.byPath.find(path);
    if (found == all.byPath.end())
        return 0;
    return static_cast<int>(found->second.waiting.size()) + (found->second.running ? 1 : 0);
}

}  // namespace

int unreturnedCloses(const QString& path)
{
    Closes& all = closes();
    const std::lock_guard lock(all.mutex);
    return unreturnedLocked(all, path);
}

bool closesLeaveRoom(const QString& path, const std::function<int()>& alsoUnreturned)
{
    Closes& all = closes();
    std::unique_lock lock(all.mutex);
    return all.returned.wait_for(lock, std::chrono::milliseconds(CloseWaitMilliseconds), [&] {
        const int others = alsoUnreturned ? alsoUnreturned() : 0;
        return unreturnedLocked(all, path) + others < MaxUnreturnedCloses;
    });
}

void otherCallReturned()
{
    Closes& all = closes();
    // Under the lock, so that a wait between its look at the count and its sleep still hears it.
    const std::lock_guard lock(all.mutex);
    all.returned.notify_all();
}

}  // namespace rt
