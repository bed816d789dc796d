/*
 * Makes the benchmarks' input and measures what a run costs. Logs come from a seeded generator and
 * are written in large blocks, so runs with the same arguments work on the same bytes. Costs are
 * taken as wall time, as process usage from the system, or as the time of another program started
 * and waited for. Failures to open a log or run a program end the process with status 2, so
 * callers check no results.
 */
#include "benchlogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <linux/perf_event.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string optionValue(int argc, char** argv, int& i)
{
    // The last argument has nothing after it, so an option there ends the program instead of
    // reading past the list.
    if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", argv[i]);
        std::exit(2);
    }
    return argv[++i];
}

namespace {

// The tables have 6 and 7 entries, and writeLog() picks from them with % 6 and % 7; change the
// numbers along with the tables.
const char* const Hosts[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
const char* const Words[] = {"job ran", "backup done", "queue drained", "cache flushed",
    "session closed", "index rebuilt", "report sent"};

}  // namespace

// Writes a log of the given number of lines, ~50 bytes each. Now and then a "#1" line, and
// near the end a "#2" line followed by a timestamp line, so the markers take their path.
std::uint64_t writeLog(const std::string& path, std::uint64_t lines, bool crlf)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(2);
    }
    std::vector<char> chunk;
    chunk.reserve(1 << 20);
    std::uint64_t bytes = 0;
    Rng rng;
    const char* eol = crlf ? "\r\n" : "\n";
    char line[256];
    for (std::uint64_t i = 1; i <= lines; ++i) {
        int n;
        // One number is drawn for each line whatever its kind, so the choice of one line does not
        // shift the numbers of those after it.
        const unsigned r = rng.next();
        const unsigned sec = static_cast<unsigned>(i % 86400);
        // With 3,000,000 lines the "#2" line is number 2,700,000 and the next reads "05/01/2024
        // 06:00:01 job 2700001 aborted", as 2,700,001 % 86400 is 21,601 seconds. Below 10 lines,
        // lines / 10 is 0 and the pair would not fit, hence the guard.
        if (i == lines - lines / 10 && lines >= 10)
            n = std::snprintf(line, sizeof line, "#2 job %llu failed on %s%s",
                static_cast<unsigned long long>(i), Hosts[r % 6], eol);
        else if (i == lines - lines / 10 + 1 && lines >= 10)
            n = std::snprintf(line, sizeof line, "05/01/2024 %02u:%02u:%02u job %llu aborted%s",
                sec / 3600, sec / 60 % 60, sec % 60, static_cast<unsigned long long>(i), eol);
        else if (r % 997 == 0)
            n = std::snprintf(line, sizeof line, "#1 warning on %s, disk %u%% full%s", Hosts[r % 6],
                80 + r % 20, eol);
        else if (r % 89 == 0)
            n = std::snprintf(line, sizeof line, "%s", eol);  // a blank line now and then
        else
            n = std::snprintf(line, sizeof line, " 2024-05-01 %02u:%02u:%02u %-8s %-14s id=%06u%s",
                sec / 3600, sec / 60 % 60, sec % 60, Hosts[r % 6], Words[(r >> 8) % 7], r % 1000000,
                eol);
        // Written out before the line would pass the reserved 1 MiB, so the vector never has to
        // grow.
        if (chunk.size() + static_cast<std::size_t>(n) > chunk.capacity()) {
            std::fwrite(chunk.data(), 1, chunk.size(), f);
            chunk.clear();
        }
        chunk.insert(chunk.end(), line, line + n);
        bytes += static_cast<std::uint64_t>(n);
    }
    std::fwrite(chunk.data(), 1, chunk.size(), f);
    // fclose() writes what stdio still holds, so a full disk may show up only here.
    if (std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    return bytes;
}

std::uint64_t countLines(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    static std::vector<char> buffer(std::size_t {1} << 20);
    std::uint64_t count = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        count += countNewlines(buffer.data(), buffer.data() + got);
    }
    ::close(fd);
    return count;
}

// The field is compared with the first word of each line, colon included: "VmHWM:" matches,
// "VmHWM" gives -1.
long statusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return -1;
}

// Resets the peak resident size, so each scan reports its own peak (Linux 4.0 and later).
void resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

// Writes whole lines of 48 bytes until the size is reached, so it may go over: 1024 asked for
// gives 22 lines, 1056 bytes.
void appendLines(const std::string& path, std::size_t bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        std::perror(path.c_str());
        std::exit(2);
    }
    for (std::size_t written = 0; written < bytes;) {
        const int n = std::fprintf(f, " 2024-05-01 23:59:59 appended job line %08zu\n", written);
        written += static_cast<std::size_t>(n);
    }
    std::fclose(f);
}

double wcMs(const std::string& path) { return commandMs({"wc", "-l", path}); }

double commandMs(const std::vector<std::string>& argv, std::string* output)
{
    // The pointers lead into argv's own strings, which outlive the call; the null at the end is
    // what posix_spawnp() needs to find the end of the list.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe's own ends out of the program started; the copy that dup2 makes as
    // its standard output stays open.
    if (output && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const Clock::time_point t = Clock::now();
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::perror(args[0]);
        std::exit(2);
    }
    // The parent must close its write end, or read() would never see the end of the output. The
    // pipe is emptied before waitpid(), since a program blocked on a full pipe would never exit.
    if (output) {
        ::close(pipeEnds[1]);
        output->clear();
        char text[4096];
        for (ssize_t got; (got = ::read(pipeEnds[0], text, sizeof text)) > 0;)
            output->append(text, static_cast<std::size_t>(got));
        ::close(pipeEnds[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = msSince(t);
    posix_spawn_file_actions_destroy(&actions);
    // Status 1 is accepted because grep returns it when nothing matched; other codes and death by
    // a signal end the benchmark.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
        std::fprintf(stderr, "%s failed\n", args[0]);
        std::exit(2);
    }
    return ms;
}

double cpuSeconds()
{
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

namespace {

// Gives 0 when there is no counter or the read falls short, so start() and stop() need no check of
// their own.
long long counterValue(int fd)
{
    long long value = 0;
    if (fd < 0 || ::read(fd, &value, sizeof value) != sizeof value)
        return 0;
    return value;
}

}  // namespace

// Threads started later are counted too (inherit); a thread's counts join once it has ended.
ProcessCounters::ProcessCounters()
{
    // The zeroed attributes leave the counter enabled from the moment it opens, so start() has to
    // note its value.
    perf_event_attr attr {};
    attr.type = PERF_TYPE_SOFTWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_SW_CPU_MIGRATIONS;
    attr.inherit = 1;
    attr.exclude_hv = 1;
    // Pid 0 and processor -1 follow the calling thread on any processor. Where the system refuses,
    // the -1 is kept and text() prints "-".
    m_migrations = static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

ProcessCounters::~ProcessCounters()
{
    if (m_migrations >= 0)
        ::close(m_migrations);
}

// Stores the totals so far in the fields that stop() turns into differences; text() means
// something only after stop().
void ProcessCounters::start()
{
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    m_faults = u.ru_minflt;
    m_voluntary = u.ru_nvcsw;
    m_involuntary = u.ru_nivcsw;
    m_user = static_cast<double>(u.ru_utime.tv_sec) * 1e3
        + static_cast<double>(u.ru_utime.tv_usec) / 1e3;
    m_system = static_cast<double>(u.ru_stime.tv_sec) * 1e3
        + static_cast<double>(u.ru_stime.tv_usec) / 1e3;
    m_migrationsAt = counterValue(m_migrations);
}

// Call it once for each start(). Faults at 1200 then 1500 leave 300; a second stop() would
// subtract that 300 from the total instead of the 1200.
void ProcessCounters::stop()
{
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    m_faults = u.ru_minflt - m_faults;
    m_voluntary = u.ru_nvcsw - m_voluntary;
    m_involuntary = u.ru_nivcsw - m_involuntary;
    m_user = static_cast<double>(u.ru_utime.tv_sec) * 1e3
        + static_cast<double>(u.ru_utime.tv_usec) / 1e3 - m_user;
    m_system = static_cast<double>(u.ru_stime.tv_sec) * 1e3
        + static_cast<double>(u.ru_stime.tv_usec) / 1e3 - m_system;
    m_migrationCount = counterValue(m_migrations) - m_migrationsAt;
}

std::string ProcessCounters::text() const
{
    char out[160];
    std::snprintf(out, sizeof out, "faults %ld, switches %ld+%ld, migrations %s, cpu %.0f+%.0f ms",
        m_faults, m_voluntary, m_involuntary,
        m_migrations >= 0 ? std::to_string(m_migrationCount).c_str() : "-", m_user, m_system);
    return out;
}

}  // namespace bench
