#include "stretchsummary.h"

#include "logsearch.h"
#include "searchkernels.h"

namespace {

using searchkernels::Marks;
using searchkernels::None;
using Stop = StretchSummary::Stop;

// Just after the line end at end: with the LF of a CR LF that lies before limit.
std::size_t afterEnd(const char* data, std::size_t end, std::size_t limit)
{
    const std::size_t next = end + 1;
    return data[end] == '\r' && next < limit && data[next] == '\n' ? next + 1 : next;
}

// The first line from the line start from that the marks want, and the line ends before it;
// endsBefore counts from the body's start, endsThere being those before from.
Stop firstWanted(const char* data, std::size_t from, std::size_t to, std::size_t bodyStart,
    std::uint64_t endsThere, Marks marks)
{
    const bool afterCr = from > bodyStart && data[from - 1] == '\r';
    const searchkernels::SkipResult r
        = searchkernels::skipLines(data, from, to, true, afterCr, marks);
    return {r.stop, endsThere + r.ends};
}

}  // namespace

StretchSummary summarizeStretch(std::string_view stretch)
{
    const char* data = stretch.data();
    const std::size_t n = stretch.size();
    StretchSummary s;
    const std::size_t first = searchkernels::firstEnd(data, 0, n);
    if (first == None) {
        s.bodyStart = s.bodyEnd = n;
        s.firstMarker = s.firstTwo = s.firstLong = {n, 0};
        return s;
    }
    const std::size_t start = afterEnd(data, first, n);
    const std::size_t last = start < n ? searchkernels::lastEnd(data, start, n) : None;
    const std::size_t end = last == None ? start : last + 1;
    s.bodyStart = start;
    s.bodyEnd = end;
    s.firstMarker = firstWanted(data, start, end, start, 0, Marks::OneOrTwo);
    s.firstLong = firstWanted(data, start, end, start, 0, Marks::LongLine);
    const std::size_t m = s.firstMarker.at;
    if (m == end || data[m + 1] == '2') {
        s.firstTwo = s.firstMarker;
    } else {
        // A "#1" line: the first "#2" comes after its end.
        const std::size_t next = afterEnd(data, searchkernels::firstEnd(data, m, end), end);
        s.firstTwo
            = firstWanted(data, next, end, start, s.firstMarker.endsBefore + 1, Marks::TwoOnly);
    }
    s.ends = s.firstTwo.at == end
        ? s.firstTwo.endsBefore
        : firstWanted(data, s.firstTwo.at, end, start, s.firstTwo.endsBefore, Marks::NoneWanted)
              .endsBefore;
    return s;
}

namespace {

// The summary's first line for the marks, when it lies at or after the line start pos: then
// no line before it from pos is wanted either.
const Stop* summaryStop(const StretchSummary& s, Marks marks, std::size_t pos)
{
    const Stop* stop = marks == Marks::OneOrTwo ? &s.firstMarker
        : marks == Marks::TwoOnly               ? &s.firstTwo
        : marks == Marks::LongLine              ? &s.firstLong
                                                : nullptr;
    return stop && stop->at >= pos ? stop : nullptr;
}

// Feeds the body's whole lines: the lines the search stops at are fed, the rest skipped.
void feedBody(LogSearch& search, std::string_view stretch, const StretchSummary& s)
{
    const char* data = stretch.data();
    std::size_t pos = s.bodyStart;
    std::uint64_t ends = 0;  // line ends of the body before pos
    while (pos < s.bodyEnd) {
        const Marks marks = search.wanted();
        Stop stop {s.bodyEnd, s.ends};
        if (marks != Marks::NoneWanted) {
            const Stop* known = summaryStop(s, marks, pos);
            stop = known ? *known : firstWanted(data, pos, s.bodyEnd, s.bodyStart, ends, marks);
        }
        search.skipWholeLines(stretch.substr(pos, stop.at - pos), stop.endsBefore - ends);
        pos = stop.at;
        ends = stop.endsBefore;
        if (pos == s.bodyEnd)
            break;
        const std::size_t next
            = afterEnd(data, searchkernels::firstEnd(data, pos, s.bodyEnd), s.bodyEnd);
        search.feed(stretch.substr(pos, next - pos));
        pos = next;
        ++ends;
    }
}

}  // namespace

void feedStretch(LogSearch& search, std::string_view stretch, const StretchSummary& summary)
{
    search.feed(stretch.substr(0, summary.bodyStart));
    if (summary.bodyStart == summary.bodyEnd || !search.atWholeLine()) {
        // No whole line, or a log read as other text than its bytes: the plain way.
        search.feed(stretch.substr(summary.bodyStart));
        return;
    }
    feedBody(search, stretch, summary);
    search.feed(stretch.substr(summary.bodyEnd));
}
