/*
 * Keeps one list of logs, the server table's first and the command line's after them. refresh()
 * compares the table file's facts with those of the last read to decide whether read() must
 * rebuild the list.
 */
#include "watchlist.h"

#include "platform/platform.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"

#include <QDir>

namespace {

// By size and time of writing: a change that keeps both is read at a reload (SIGHUP).
bool sameFacts(const std::optional<FileFacts>& a, const std::optional<FileFacts>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->identity == b->identity && a->size == b->size && a->modified == b->modified;
}

}  // namespace

WatchList::WatchList(const ExporterOptions& options)
    : m_given(options.logs)
{
    if (!options.dir.isEmpty())
        m_tablePath = table::fileIn(options.dir);
}

bool WatchList::refresh(bool force)
{
    // Without a table the list is fixed after the first call, so even force returns false.
    if (m_tablePath.isEmpty()) {
        if (m_readOnce)
            return false;
        m_readOnce = true;
        read();
        return true;
    }
    // Taken before the load: a write during it leaves older facts stored, so the next refresh
    // reads again.
    const std::optional<FileFacts> facts = fileFacts(rt::systemName(m_tablePath));
    if (m_readOnce && !force && sameFacts(facts, m_readFacts))
        return false;
    m_readOnce = true;
    m_readFacts = facts;
    read();
    return true;
}

void WatchList::read()
{
    if (!m_tablePath.isEmpty()) {
        table::Texts names, files;
        try {
            // A throw here skips the clear below, which keeps the earlier entries.
            table::load(m_tablePath, names, files);
            m_failure.clear();
            m_tableLogs.clear();
            for (int n = 1; n <= table::Entries; ++n) {
                if (!files(n).trimmed().isEmpty())
                    m_tableLogs.push_back({n, names(n), files(n)});
            }
        } catch (const rt::RuntimeError& error) {
            m_failure = QStringLiteral("server table %1: %2")
                            .arg(QDir::toNativeSeparators(m_tablePath), error.description());
        }
    }
    m_logs = m_tableLogs;
    // Table entries number from 1, so 0 marks a command-line log.
    for (const NamedLog& given : m_given)
        m_logs.push_back({0, given.name, given.path});
}
