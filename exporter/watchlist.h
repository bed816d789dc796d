#pragma once

#include "exporteroptions.h"
#include "logwatch.h"
#include "platform/fileidentity.h"

#include <QString>

#include <optional>
#include <vector>

// Which logs the exporter watches: every entry of the server table that names a log, then the
// logs of the command line. The table is read again when its file changed, or when asked.
class WatchList
{
public:
    explicit WatchList(const ExporterOptions& options);

    // Reads the table again when it changed since it was read last (or always: force), and
    // says whether the list may have changed. A table that cannot be read leaves the entries
    // read before, and failure() says why.
    bool refresh(bool force);

    const std::vector<WatchedLog>& logs() const { return m_logs; }
    // Why the table could not be read the last time; empty when it was read or there is none.
    const QString& failure() const { return m_failure; }
    // The table's path; empty without --dir.
    const QString& tablePath() const { return m_tablePath; }

private:
    void read();

    std::vector<NamedLog> m_given;
    QString m_tablePath;
    std::optional<FileFacts> m_readFacts;
    bool m_readOnce = false;
    std::vector<WatchedLog> m_tableLogs;
    std::vector<WatchedLog> m_logs;
    QString m_failure;
};
