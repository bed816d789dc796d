#include "tablefile.h"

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
    const std::int16_t fileNo = rt::freeFile();
    rt::openInput(fileNo, path);
    CloseOnFailure file(fileNo);
    for (int i = 1; i <= Entries; ++i) {
        // Each label line passes through its entry's element and is replaced at once.
        logFiles(i) = rt::lineInput(fileNo);
        logFiles(i) = rt::lineInput(fileNo);
        serverNames(i) = rt::lineInput(fileNo);
        serverNames(i) = rt::lineInput(fileNo);
    }
    file.close();
}

void save(const QString& path, const Texts& serverNames, const Texts& logFiles)
{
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
