#include "tablefile.h"

#include "bytetext.h"
#include "error.h"
#include "tablelines.h"
#include "textfiles.h"

namespace table {

namespace {

// Drops a file on the way out of a failed load or save, so a failure never keeps a file
// number taken. A save that did not finish, whatever stopped it, must never be committed.
class CloseOnFailure
{
public:
    explicit CloseOnFailure(std::int16_t fileNo)
        : m_fileNo(fileNo)
    {
    }
    ~CloseOnFailure()
    {
        if (m_armed)
            rt::discard(m_fileNo);
    }
    CloseOnFailure(const CloseOnFailure&) = delete;
    CloseOnFailure& operator=(const CloseOnFailure&) = delete;

    // The file closes normally now, reporting its own failure.
    void close()
    {
        m_armed = false;
        rt::close(m_fileNo);
    }

private:
    std::int16_t m_fileNo;
    bool m_armed = true;
};

}  // namespace

void load(const QString& path, Texts& serverNames, Texts& logFiles)
{
    TableLines lines(path, MaxLineBytes);
    for (int i = 1; i <= Entries; ++i) {
        // Each label line passes through its entry's element and is replaced at once.
        logFiles(i) = rt::fromBytes(lines.next());
        logFiles(i) = rt::fromBytes(lines.next());
        serverNames(i) = rt::fromBytes(lines.next());
        serverNames(i) = rt::fromBytes(lines.next());
    }
}

void save(const QString& path, const Texts& serverNames, const Texts& logFiles)
{
    for (int i = 1; i <= Entries; ++i)
        for (const QString* text : {&logFiles(i), &serverNames(i)})
            if (static_cast<std::size_t>(rt::toBytes(*text).size()) > MaxLineBytes)
                throw rt::RuntimeError(LineTooLong,
                    QStringLiteral("Entry %1 has a name or path longer than %2 bytes, more than "
                                   "the server table can hold")
                        .arg(i)
                        .arg(MaxLineBytes),
                    path);
    const std::int16_t fileNo = rt::freeFile();
    rt::openOutput(fileNo, path);
    CloseOnFailure file(fileNo);
    const QString logLabel = QString::fromLatin1(LogLabel);
    const QString nameLabel = QString::fromLatin1(NameLabel);
    for (std::int16_t i = 1; i <= Entries; ++i) {
        rt::printLine(fileNo, logLabel);
        rt::printLine(fileNo, logFiles(i));
        rt::printLine(fileNo, nameLabel);
        rt::printLine(fileNo, serverNames(i));
    }
    file.close();
}

}  // namespace table
