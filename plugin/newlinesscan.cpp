#include "newlinesscan.h"

#include "archivefiles.h"
#include "monitor/logsearch.h"
#include "platform/inputfile.h"

#include <QFileInfo>

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t ChunkBytes = std::size_t {1} << 20;

// Up to size bytes at offset; fewer only at the end of the file.
std::string bytesAt(rt::InputFile& file, std::uint64_t offset, std::uint64_t size)
{
    std::string out(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < out.size()) {
        const std::size_t n = file.readAt(offset + got, out.data() + got, out.size() - got);
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got);
    return out;
}

struct Fingerprints
{
    std::uint64_t headHash = 0, headLength = 0, tailHash = 0, tailLength = 0;
};

// The fingerprints of the bytes before offset; read counts the bytes read for them. A head
// that held, as long as it is now, is taken as it is rather than read again.
Fingerprints fingerprintsAt(
    rt::InputFile& file, std::uint64_t offset, std::uint64_t& read, const NewLinesState* heldHead)
{
    Fingerprints f;
    f.headLength = std::min(offset, NewLinesState::WindowBytes);
    f.tailLength = f.headLength;
    if (heldHead && heldHead->headLength == f.headLength) {
        f.headHash = heldHead->headHash;
    } else {
        const std::string head = bytesAt(file, 0, f.headLength);
        read += head.size();
        f.headHash = LogSearch::hashBytes(head);
    }
    const std::string tail = bytesAt(file, offset - f.tailLength, f.tailLength);
    read += tail.size();
    f.tailHash = LogSearch::hashBytes(tail);
    return f;
}

// Whether the file still holds the bytes the saved state read, where it read them.
bool holdsSaved(rt::InputFile& file, const NewLinesState& saved, std::uint64_t& read)
{
    if (file.size() < saved.offset)
        return false;
    const std::string head = bytesAt(file, 0, saved.headLength);
    const std::string tail = bytesAt(file, saved.offset - saved.tailLength, saved.tailLength);
    read += head.size() + tail.size();
    return head.size() == saved.headLength && tail.size() == saved.tailLength
        && LogSearch::hashBytes(head) == saved.headHash
        && LogSearch::hashBytes(tail) == saved.tailHash;
}

struct Counted
{
    MarkerCount count;
    LogEncoding encoding;
    std::uint64_t end = 0;
};

// Counts the file from offset to its end; from its first byte, its encoding is told anew.
Counted countFrom(rt::InputFile& file, std::uint64_t offset, LogEncoding encoding,
    MarkerCount::Start start, std::uint64_t& read)
{
    if (offset == 0) {
        const std::string head = bytesAt(file, 0, 4);
        read += head.size();
        encoding = sniffEncoding(head);
        // A few bytes that may yet begin a mark: nothing counted, all of it read next time.
        if (encoding == LogEncoding::Unknown) {
            Counted none {MarkerCount(LogEncoding::Bytes, {}), encoding, 0};
            none.count.finish(0);
            return none;
        }
        offset = markBytes(encoding);
    }
    Counted counted {MarkerCount(encoding, start), encoding, offset};
    file.seek(offset);
    std::string chunk(ChunkBytes, '\0');
    for (;;) {
        const std::size_t n = file.read(chunk.data(), chunk.size());
        if (n == 0)
            break;
        counted.count.feed(std::string_view(chunk.data(), n), counted.end);
        counted.end += n;
        read += n;
    }
    counted.count.finish(counted.end);
    return counted;
}

// The copy of the old file among the log's rotated files: by its identity, or (a copy made
// before a truncation) by the bytes the saved state read.
QString oldFileAmong(
    const QStringList& candidates, const NewLinesState& saved, bool byIdentity, std::uint64_t& read)
{
    for (const QString& path : candidates) {
        const auto facts = fileFacts(QFileInfo(path).filesystemAbsoluteFilePath());
        if (!facts || (byIdentity && facts->identity != saved.identity))
            continue;
        try {
            rt::InputFile file(path);
            const auto open = fileFactsOfOpen(file.nativeHandle());
            if (open && (!byIdentity || open->identity == saved.identity)
                && holdsSaved(file, saved, read))
                return path;
        } catch (const std::exception&) {
            // A copy that cannot be read is as good as none; the next may be the one.
        }
    }
    return {};
}

// Reads the rest of the old file after the saved end, when one of the rotated files is it.
void readOldRest(const NewLinesRequest& request, bool byIdentity, NewLinesScan& scan)
{
    const NewLinesState& saved = *request.saved;
    const ArchiveFiles archives = archiveFiles(request.path, request.archiveGlob);
    scan.compressedArchives = int(archives.compressed.size());
    scan.oldFile = oldFileAmong(archives.plain, saved, byIdentity, scan.bytesRead);
    if (scan.oldFile.isEmpty())
        return;
    rt::InputFile file(scan.oldFile);
    scan.oldFrom = saved.offset;
    const Counted old = countFrom(file, saved.offset, saved.encoding, saved.start, scan.bytesRead);
    scan.ones += old.count.ones();
    scan.twos += old.count.twos();
    scan.oldLines = old.count.lines();
    scan.newLines += old.count.lines();
    scan.oldKept = old.count.kept();
    if (old.count.last().level != 0) {
        scan.toSave.lastMarker = old.count.last();
        scan.toSave.lastMarkerSeen = request.now;
        scan.toSave.lastMarkerFile = QFileInfo(scan.oldFile).fileName().toStdString();
    }
}

NewLinesStart startFor(const NewLinesRequest& request, rt::InputFile& file,
    const std::optional<FileFacts>& facts, std::uint64_t& read)
{
    if (!request.saved)
        return request.stateUnusable ? NewLinesStart::StateUnusable : NewLinesStart::FirstRun;
    const NewLinesState& saved = *request.saved;
    if (saved.path != request.path.toStdString())
        return NewLinesStart::OtherLog;
    if (!facts)
        return NewLinesStart::UnknownFile;
    if (facts->identity != saved.identity)
        return NewLinesStart::Rotated;
    if (file.size() < saved.offset)
        return NewLinesStart::Truncated;
    if (!holdsSaved(file, saved, read))
        return NewLinesStart::Rewritten;
    return NewLinesStart::Resumed;
}

}  // namespace

NewLinesScan scanNewLines(const NewLinesRequest& request)
{
    rt::InputFile file(request.path);
    const std::optional<FileFacts> facts = fileFactsOfOpen(file.nativeHandle());
    NewLinesScan scan;
    scan.start = startFor(request, file, facts, scan.bytesRead);
    NewLinesState& next = scan.toSave;
    if (request.saved && !scan.baseline()) {
        next.lastMarker = request.saved->lastMarker;
        next.lastMarkerSeen = request.saved->lastMarkerSeen;
        next.lastMarkerFile = request.saved->lastMarkerFile;
        next.baselineSet = request.saved->baselineSet;
    } else {
        next.baselineSet = request.now;
    }
    if (scan.start == NewLinesStart::Rotated || scan.start == NewLinesStart::Truncated)
        readOldRest(request, scan.start == NewLinesStart::Rotated, scan);

    const bool resumed = scan.start == NewLinesStart::Resumed;
    const std::uint64_t from = resumed ? request.saved->offset : 0;
    scan.resumedAt = from;
    const Counted counted
        = countFrom(file, from, resumed ? request.saved->encoding : LogEncoding::Unknown,
            resumed ? request.saved->start : MarkerCount::Start {}, scan.bytesRead);
    const MarkerCount& count = counted.count;
    scan.ones += count.ones();
    scan.twos += count.twos();
    scan.newLines += count.lines();
    scan.kept = count.kept();
    scan.size = counted.end;
    scan.lines = count.resumeStart().line - 1 + (count.resumeStart().insideLine ? 1 : 0);
    if (count.last().level != 0) {
        next.lastMarker = count.last();
        next.lastMarkerSeen = request.now;
        next.lastMarkerFile = QFileInfo(request.path).fileName().toStdString();
    }

    next.path = request.path.toStdString();
    next.identity = facts ? facts->identity : FileIdentity {};
    next.offset = count.resumeOffset();
    next.start = count.resumeStart();
    next.encoding = counted.encoding;
    const Fingerprints f
        = fingerprintsAt(file, next.offset, scan.bytesRead, resumed ? &*request.saved : nullptr);
    next.headHash = f.headHash;
    next.headLength = f.headLength;
    next.tailHash = f.tailHash;
    next.tailLength = f.tailLength;
    return scan;
}
