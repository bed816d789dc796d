#include "leftreads.h"

#include "closeinturn.h"

#include <map>
#include <mutex>
#include <utility>

namespace rt {

namespace {

struct LeftBehind
{
    std::mutex mutex;
    std::map<QString, int> byPath;  // only paths with calls left behind
};

// Never destroyed: a thread left behind may return from its call as the program ends.
LeftBehind& leftBehind()
{
    static LeftBehind* const instance = new LeftBehind;
    return *instance;
}

void count(const QString& path, int change)
{
    LeftBehind& all = leftBehind();
    int& left = all.byPath[path];
    left += change;
    if (left <= 0)
        all.byPath.erase(path);
}

}  // namespace

ReadCalls::ReadCalls(QString path)
    : m_path(std::move(path))
{
}

void ReadCalls::begin()
{
    const std::lock_guard lock(leftBehind().mutex);
    m_inCall = true;
    if (m_dropped)
        count(m_path, 1);
}

void ReadCalls::end()
{
    bool returnedLeft = false;
    {
        const std::lock_guard lock(leftBehind().mutex);
        returnedLeft = m_dropped;
        if (m_dropped)
            count(m_path, -1);
        m_inCall = false;
    }
    // Outside this lock: an open waiting for room holds the closes' lock and asks for this one.
    if (returnedLeft)
        otherCallReturned();
}

void ReadCalls::drop()
{
    const std::lock_guard lock(leftBehind().mutex);
    if (m_dropped)
        return;
    m_dropped = true;
    if (m_inCall)
        count(m_path, 1);
}

int readsLeftBehind(const QString& path)
{
    LeftBehind& all = leftBehind();
    const std::lock_guard lock(all.mutex);
    const auto found = all.byPath.find(path);
    return found == all.byPath.end() ? 0 : found->second;
}

}  // namespace rt
