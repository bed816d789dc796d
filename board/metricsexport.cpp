#include "metricsexport.h"

#include "boardmodel.h"
#include "services/services.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

MetricsExport::MetricsExport(BoardModel& board, const QString& path)
    : QObject(&board)
    , m_board(board)
    , m_file(path)
{
    const auto write = [this] { writeNow(); };
    connect(&m_board, &BoardModel::slotFactsChanged, this, write);
    // An unticked slot watches nothing from that moment on.
    connect(&m_board, &BoardModel::slotTickedChanged, this, write);
    connect(&m_board, &BoardModel::ending, this, &MetricsExport::writeDown);
    // The window closed while idle: the event loop ends and main() returns.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MetricsExport::writeDown);
    writeNow();
}

BoardMetrics MetricsExport::snapshot() const
{
    BoardMetrics board;
    board.written = rt::services().now();
    board.up = m_up;
    for (int n = 1; n <= BoardModel::Slots; ++n) {
        const BoardSlot& slot = m_board.slot(n);
        SlotMetrics s;
        s.slot = n;
        s.log = slot.log;
        // Until its first assignment a slot has no log and shows its start-up name and number.
        const bool assigned = !s.log.isEmpty();
        s.entry = assigned ? m_board.slotEntry(n) : 0;
        s.server = assigned ? slot.name : QString();
        s.watching = assigned && slot.ticked;
        // A lamp belongs to the log that was scanned, not to an entry given since.
        s.scanned = slot.facts.scanned && slot.facts.logPath == s.log;
        // A log that failed before any scan read it has no path of a scan yet.
        s.failing
            = slot.facts.failing && (slot.facts.logPath.isEmpty() || slot.facts.logPath == s.log);
        s.lamp = slot.status;
        s.numberBoxRed = m_board.slotMarked(n);
        s.scanEnd = slot.facts.endedAt;
        s.failures = slot.failures;
        s.logBytes = slot.facts.fileSize;
        s.logLines = slot.facts.lineCount;
        s.scanSeconds = slot.facts.seconds;
        board.perSlot.push_back(s);
    }
    return board;
}

void MetricsExport::writeDown()
{
    m_up = false;
    writeNow();
}

bool MetricsExport::writeNow()
{
    if (m_file.write(snapshot())) {
        m_warned = false;
        m_board.setBoardNotice(QString());
        return true;
    }
    // Where the operator looks, for as long as the file cannot be written.
    m_board.setBoardNotice(QStringLiteral("Metrics file not written: %1: %2")
                               .arg(QDir::toNativeSeparators(m_file.path()), m_file.lastError()));
    // Said once until a write works again: the board goes on whatever the file does.
    if (!m_warned)
        std::fprintf(stderr, "vessik-lumbra: metrics file %s: %s\n", qPrintable(m_file.path()),
            qPrintable(m_file.lastError()));
    m_warned = true;
    return false;
}
