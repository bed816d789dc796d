/*
 * Turns a CheckState into the bytes of its file and back, and refuses bytes whose magic, hash or
 * values do not hold. The bytes are the magic, a body written through QDataStream, and a hash over
 * both. The put() of a type and its get() handle the same fields in the same order, so the two
 * must change together, and the version in the magic with them. write() encodes the state and
 * replaces the file; read() fetches the bytes and hands them to decode(), which checks magic and
 * hash before it reads a field.
 */
#include "checkstate.h"

#include "platform/ownfile.h"
#include "runtime/error.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#include <string_view>

namespace {

// The first bytes of every state file, with the format's version in the last of them.
constexpr char Magic[] = "VESSIK-LUMBRA-CHECK-STATE\n\x04";
// sizeof counts the literal's closing NUL, so one comes off: 25 characters of text, the newline
// and the version byte make 27. MagicLine takes off one more and so ends with the newline.
constexpr qsizetype MagicSize = sizeof(Magic) - 1;
// What makes a file a state of this program's, whatever its format's version: only such a file
// is replaced.
constexpr std::string_view MagicLine(Magic, MagicSize - 1);
constexpr qsizetype HashSize = 8;
// No state file is larger: a few lines' first bytes and fingerprints.
constexpr qint64 MaxStateBytes = qint64 {16} << 20;

// The stream writes a 32-bit length ahead of the bytes, so a string with NUL bytes in it comes
// back whole.
void put(QDataStream& s, const std::string& bytes)
{
    s << QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A stream keeps its first error until it is reset, so true also vouches for every number read
// before this string. The larger get() functions rely on that and seldom test the status
// themselves.
bool get(QDataStream& s, std::string& bytes)
{
    QByteArray b;
    s >> b;
    bytes.assign(b.constData(), static_cast<std::size_t>(b.size()));
    return s.status() == QDataStream::Ok;
}

void put(QDataStream& s, const ScanLine& line)
{
    s << quint64(line.number) << quint64(line.offset);
    put(s, line.bytes);
}

bool get(QDataStream& s, ScanLine& line)
{
    quint64 number = 0, offset = 0;
    s >> number >> offset;
    line.number = number;
    line.offset = offset;
    return get(s, line.bytes);
}

// Numbers are cast to types of fixed width, so the layout does not hang on how the fields are
// declared. The event count goes ahead of the events because get() must size its list first.
void put(QDataStream& s, const LogSearch::State& st)
{
    s << qint16(st.checkNextIn) << qint16(st.status) << qint16(st.checkNext) << quint64(st.offset)
      << quint8(st.encoding);
    put(s, st.held);
    s << quint64(st.lineEnds) << st.afterCr << st.atLineStart << st.capturing;
    put(s, st.lastComplete);
    put(s, st.open);
    s << quint64(st.openLength) << quint32(st.events.size());
    for (const ScanEvent& e : st.events) {
        s << quint64(e.line) << quint64(e.offset);
        put(s, e.bytes);
        s << e.test << qint16(e.rise) << qint16(e.checkNextAfter);
    }
    put(s, st.lastTested);
    s << st.lastTestArmedBefore << st.armedHere << quint64(st.headHash) << quint64(st.headLength);
    put(s, st.tail);
}

// On false the state may be half filled; decode() then drops it whole.
bool get(QDataStream& s, LogSearch::State& st)
{
    qint16 checkNextIn = 0, status = 0, checkNext = 0;
    quint64 offset = 0, lineEnds = 0, openLength = 0, headHash = 0, headLength = 0;
    quint32 events = 0;
    quint8 encoding = 0;
    s >> checkNextIn >> status >> checkNext >> offset >> encoding;
    // A search resumed in another encoding, or with its cut character lost, would misread.
    if (encoding > quint8(LogEncoding::Utf16Be) || !get(s, st.held) || st.held.size() > 4)
        return false;
    st.encoding = LogEncoding(encoding);
    s >> lineEnds >> st.afterCr >> st.atLineStart >> st.capturing;
    if (!get(s, st.lastComplete) || !get(s, st.open))
        return false;
    s >> openLength >> events;
    // Each event takes at least 27 bytes, so a count the file cannot hold is refused unread.
    if (s.status() != QDataStream::Ok || events > MaxStateBytes / 27)
        return false;
    st.events.resize(events);
    for (ScanEvent& e : st.events) {
        quint64 line = 0, at = 0;
        qint16 rise = 0, after = 0;
        s >> line >> at;
        if (!get(s, e.bytes))
            return false;
        s >> e.test >> rise >> after;
        e.line = line;
        e.offset = at;
        e.rise = rise;
        e.checkNextAfter = after;
    }
    if (!get(s, st.lastTested))
        return false;
    s >> st.lastTestArmedBefore >> st.armedHere >> headHash >> headLength;
    if (!get(s, st.tail))
        return false;
    // The get() of the tail has just vouched for the numbers read before it, so none of these is a
    // zero left by a read past the end. The test below weighs them against each other: an offset
    // of 60 with a headLength of 100 is refused, as a scan that stopped at byte 60 has no 100
    // bytes to fingerprint.
    st.checkNextIn = checkNextIn;
    st.status = status;
    st.checkNext = checkNext;
    st.offset = offset;
    st.lineEnds = lineEnds;
    st.openLength = openLength;
    st.headHash = headHash;
    st.headLength = headLength;
    // What a search could never have left: refused, so a resumed scan cannot go wrong on it.
    return status >= 0 && status <= 2 && headLength <= LogSearch::FingerprintBytes
        && headLength <= offset && st.tail.size() <= LogSearch::FingerprintBytes
        && st.tail.size() <= offset;
}

void put(QDataStream& s, const NewLinesState& n)
{
    put(s, n.path);
    s << quint64(n.identity.device) << quint64(n.identity.index) << quint64(n.offset)
      << quint64(n.start.line) << n.start.insideLine << n.start.afterCr << quint8(n.encoding)
      << quint64(n.headHash) << quint64(n.headLength) << quint64(n.tailHash)
      << quint64(n.tailLength) << qint8(n.lastMarker.level) << quint64(n.lastMarker.number);
    put(s, n.lastMarker.bytes);
    s << n.lastMarker.utf8 << qint64(n.lastMarkerSeen);
    put(s, n.lastMarkerFile);
    s << qint64(n.baselineSet);
}

// Reads every field first and judges them together at the end, so on false n is partly filled. A
// tailLength of 600 with an offset of 500 is refused: the window would begin before the file does.
// Level 0 is let through beside the 1 and 2 that MarkerCount gives its markers.
bool get(QDataStream& s, NewLinesState& n)
{
    quint64 device = 0, index = 0, offset = 0, line = 0, headHash = 0, headLength = 0, tailHash = 0,
            tailLength = 0, number = 0;
    quint8 encoding = 0;
    qint8 level = 0;
    qint64 seen = 0, baseline = 0;
    if (!get(s, n.path))
        return false;
    s >> device >> index >> offset >> line >> n.start.insideLine >> n.start.afterCr >> encoding
        >> headHash >> headLength >> tailHash >> tailLength >> level >> number;
    if (!get(s, n.lastMarker.bytes))
        return false;
    s >> n.lastMarker.utf8 >> seen;
    if (!get(s, n.lastMarkerFile))
        return false;
    s >> baseline;
    n.identity = {device, index};
    n.offset = offset;
    n.start.line = line;
    n.encoding = LogEncoding(encoding);
    n.headHash = headHash;
    n.headLength = headLength;
    n.tailHash = tailHash;
    n.tailLength = tailLength;
    n.lastMarker.level = level;
    n.lastMarker.number = number;
    n.lastMarkerSeen = seen;
    n.baselineSet = baseline;
    // What a count could never have left: refused, so a resumed count cannot go wrong on it.
    return s.status() == QDataStream::Ok && encoding <= quint8(LogEncoding::Utf16Be) && level >= 0
        && level <= 2 && line >= 1 && headLength <= offset && tailLength <= offset
        && headLength <= NewLinesState::WindowBytes && tailLength <= NewLinesState::WindowBytes;
}

// The size is passed apart from the bytes because decode() must leave out the stored hash at the
// end, while encode() hashes all it has so far.
quint64 hashOf(const QByteArray& bytes, qsizetype size)
{
    return LogSearch::hashBytes(
        std::string_view(bytes.constData(), static_cast<std::size_t>(size)));
}

}  // namespace

CheckStateFile::CheckStateFile(const QString& path)
    : m_path(path)
{
}

QByteArray CheckStateFile::encode(const CheckState& state)
{
    QByteArray bytes(Magic, MagicSize);
    {
        // Append makes the stream go on after the magic; without it the magic would be lost.
        QDataStream s(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        // Version and byte order are pinned, so a state reads the same under a later Qt or on
        // another machine. decode() must set the same two.
        s.setVersion(QDataStream::Qt_6_0);
        s.setByteOrder(QDataStream::LittleEndian);
        put(s, state.scan.path);
        s << quint64(state.scan.identity.device) << quint64(state.scan.identity.index)
          << quint32(state.resumedRuns) << qint64(state.scan.modified)
          << qint64(state.scan.changed);
        put(s, state.scan.state);
        s << state.newLines.has_value();
        if (state.newLines)
            put(s, *state.newLines);
    }
    const quint64 hash = hashOf(bytes, bytes.size());
    // Lowest byte first, by shifts, whatever the machine's own order: a hash of 0x0102 is stored
    // as 02 01 and six zero bytes.
    for (int i = 0; i < HashSize; ++i)
        bytes += static_cast<char>((hash >> (8 * i)) & 0xff);
    return bytes;
}

std::optional<CheckState> CheckStateFile::decode(const QByteArray& bytes)
{
    // At least 27 + 8 = 35 bytes, so the hash loop and the cut below stay inside the array. A
    // state with another version byte ends here and reads as none, yet write() may still replace
    // it, as MagicLine leaves that byte out.
    if (bytes.size() < MagicSize + HashSize || !bytes.startsWith(QByteArray(Magic, MagicSize)))
        return std::nullopt;
    const qsizetype body = bytes.size() - HashSize;
    quint64 hash = 0;
    // Through unsigned char, since a plain char may be signed: 0x80 would then widen to a negative
    // number and set all the higher bits of the hash.
    for (int i = 0; i < HashSize; ++i)
        hash |= quint64(static_cast<unsigned char>(bytes[body + i])) << (8 * i);
    if (hash != hashOf(bytes, body))
        return std::nullopt;

    QByteArray content = bytes.mid(MagicSize, body - MagicSize);
    QDataStream s(&content, QIODevice::ReadOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s.setByteOrder(QDataStream::LittleEndian);
    CheckState state;
    quint64 device = 0, index = 0;
    quint32 runs = 0;
    qint64 modified = 0, changed = 0;
    if (!get(s, state.scan.path))
        return std::nullopt;
    s >> device >> index >> runs >> modified >> changed;
    bool newLines = false;
    if (!get(s, state.scan.state))
        return std::nullopt;
    s >> newLines;
    if (newLines && !get(s, state.newLines.emplace()))
        return std::nullopt;
    // The status covers the flag and the numbers that no later string vouched for. Bytes left over
    // mean the body is not laid out as encode() writes it, even though its hash fits.
    if (s.status() != QDataStream::Ok || !s.atEnd())
        return std::nullopt;
    state.scan.identity = {device, index};
    state.resumedRuns = runs;
    state.scan.modified = modified;
    state.scan.changed = changed;
    return state;
}

std::optional<CheckState> CheckStateFile::read() const
{
    const std::optional<QByteArray> bytes = rt::readOwnFile(m_path, MaxStateBytes);
    // An unread file and a refused one give the same empty answer; present() tells a caller which
    // it was.
    return bytes ? decode(*bytes) : std::nullopt;
}

bool CheckStateFile::present() const
{
    // exists() follows a link and says no when its target is gone, so the link itself is asked for
    // too.
    return QFileInfo(m_path).exists() || QFileInfo(m_path).isSymLink();
}

bool CheckStateFile::write(const CheckState& state, QString* error) const
{
    const QString shown = QDir::toNativeSeparators(m_path);
    QString why;
    try {
        // A file that is not ours comes back as a value, a failed write as an exception; both end
        // in the same reason and false.
        const rt::ForeignFile foreign = rt::replaceOwnFile(m_path, encode(state), MagicLine);
        if (foreign == rt::ForeignFile::None)
            return true;
        why = QStringLiteral("%1 is not a state file (%2)")
                  .arg(shown, rt::foreignFileText(foreign));
    } catch (const rt::RuntimeError& failure) {
        why = QStringLiteral("%1: %2 (error %3)")
                  .arg(shown, failure.description())
                  .arg(failure.number());
    }
    if (error)
        *error = why;
    return false;
}
