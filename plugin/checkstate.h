#pragma once

#include "logscan.h"
#include "newlinesstate.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the check keeps between two runs on one log: where its scan stopped, and how many runs
// went on from a saved end since the last whole read; for a check of new lines only, where its
// count stopped instead.
struct CheckState
{
    SavedScan scan;
    unsigned resumedRuns = 0;
    std::optional<NewLinesState> newLines;
};

// The state file of the check: written all-or-nothing (a temporary file beside it, renamed over
// it), and read back only when it is whole and this program's own, so a damaged, truncated or
// foreign file reads as no state at all and the run reads its log whole. Only a missing name or
// a state of this program's is replaced; a link, a device, a folder, another file, or another
// user's file in a sticky folder is left as it is (see rt::replaceOwnFile()).
class CheckStateFile
{
public:
    explicit CheckStateFile(const QString& path);

    // The saved state; none when the file is missing, damaged or not a state of this program.
    std::optional<CheckState> read() const;
    // Whether anything stands under the name: a state that read() cannot take is then not
    // missing but unusable (damaged, another version's, or not a state at all).
    bool present() const;
    // False when the file could not be written or is not a state file, with the reason; the
    // old file then stays as it was.
    bool write(const CheckState& state, QString* error = nullptr) const;

    static QByteArray encode(const CheckState& state);
    static std::optional<CheckState> decode(const QByteArray& bytes);

private:
    QString m_path;
};
