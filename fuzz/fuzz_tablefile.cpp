// Loads arbitrary bytes as the server table. A load either fills all 40 entries or fails
// with "Input past end of file" or a line too long; a table once loaded saves and loads back
// unchanged, and saves to the same bytes again.

#include "memoryfile.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail("the saved table cannot be read back");
    return f.readAll();
}

bool sameTable(const table::Texts& a, const table::Texts& b)
{
    for (int i = 0; i <= table::Entries; ++i)
        if (a(i) != b(i))
            return false;
    return true;
}

// A folder in memory where there is one: every save syncs its file to disk.
QString scratchRoot()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                     : QDir::tempPath();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    static QTemporaryDir scratch(scratchRoot() + QStringLiteral("/vl-fuzz-table-XXXXXX"));
    if (!scratch.isValid())
        fail("no scratch folder");
    const QString saved = table::fileIn(scratch.path());

    file.write(data, size);
    table::Texts names;
    table::Texts logs;
    try {
        table::load(file.path(), names, logs);
    } catch (const rt::RuntimeError& e) {
        FUZZ_CHECK(e.number() == rt::InputPastEndOfFile || e.number() == table::LineTooLong);
        return 0;
    }
    FUZZ_CHECK(names(0).isEmpty() && logs(0).isEmpty());

    table::save(saved, names, logs);
    const QByteArray first = fileBytes(saved);
    FUZZ_CHECK(first.count("\r\n") == table::Entries * table::LinesPerEntry);

    table::Texts names2;
    table::Texts logs2;
    table::load(saved, names2, logs2);
    FUZZ_CHECK(sameTable(names, names2));
    FUZZ_CHECK(sameTable(logs, logs2));

    table::save(saved, names2, logs2);
    FUZZ_CHECK(fileBytes(saved) == first);
    return 0;
}
