#include "benchfiles.h"

#include "benchlogs.h"
#include "monitor/logsearch.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

// One buffer for every pass, so that no pass pays for fresh pages.
std::vector<char>& buffer(std::size_t size)
{
    static std::vector<char> b;
    b.resize(size);
    return b;
}

}  // namespace

void die(const std::string& what)
{
    std::perror(what.c_str());
    std::exit(2);
}

std::uint64_t memchrCount(const std::string& path, std::size_t chunk)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        die(path);
    std::vector<char>& b = buffer(chunk);
    std::uint64_t count = 0;
    for (ssize_t got; (got = ::read(fd, b.data(), b.size())) > 0;)
        count += countNewlines(b.data(), b.data() + got);
    ::close(fd);
    return count;
}

std::uint64_t feedFile(int fd, std::uint64_t offset, LogSearch& search, std::size_t chunk)
{
    std::vector<char>& b = buffer(chunk);
    std::uint64_t read = 0;
    for (ssize_t got;
         (got = ::pread(fd, b.data(), b.size(), static_cast<off_t>(offset + read))) > 0;) {
        search.feed(std::string_view(b.data(), static_cast<std::size_t>(got)));
        read += static_cast<std::uint64_t>(got);
    }
    return read;
}

}  // namespace bench
