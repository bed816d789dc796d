#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class LogSearch;

// What a stretch of a log holds for the search, found without knowing what came before it, so
// that stretches are summed up on several threads and then fed to one search in order.
//
// A stretch is cut into a head (up to its first line end: the end of a line begun before it),
// a body of whole lines, and a tail (the start of a line that ends in the next stretch). The
// search's state at the body's start is one of a few (the status, whether the test is armed);
// whichever it is, the only body lines it can stop at are the first line that some state wants
// (a marker line, a "#2" line, a line of two bytes or more), and the line after the one that
// arms the test. The summary holds where those first lines lie and how many line ends come
// before them, so the search reads just those lines and takes the rest as counted.
struct StretchSummary
{
    // A line start within the body and the line ends of the body before it; at == bodyEnd:
    // no such line.
    struct Stop
    {
        std::size_t at = 0;
        std::uint64_t endsBefore = 0;
    };

    std::size_t bodyStart = 0;  // just after the first line end (with the LF of a CR LF)
    std::size_t bodyEnd = 0;    // just after the last line end; bodyStart when none
    std::uint64_t ends = 0;     // line ends in the body, a CR LF counted once
    Stop firstMarker;           // the first line that begins "#1" or "#2"
    Stop firstTwo;              // the first that begins "#2"
    Stop firstLong;             // the first of two bytes or more that are no line end
};

// Sums up a stretch: a pass of the search kernels over its body.
StretchSummary summarizeStretch(std::string_view stretch);

// Feeds the stretch to the search exactly as feed() would, reading only the lines the summary
// shows the search could stop at. The stretches must come in file order, each summed up from
// the same bytes.
void feedStretch(LogSearch& search, std::string_view stretch, const StretchSummary& summary);
