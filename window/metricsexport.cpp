#include "metricsexport.h"

#include "runtime/services.h"
#include "slotboard.h"
#include "vessik_lumbra.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

MetricsExport::MetricsExport(Vessik_Lumbra_& window, const QString& path)
    : QObject(&window)
    , m_w(window)
    , m_file(path)
{
    connect(&m_w, &Vessik_Lumbra_::scanFactsChanged, this, &MetricsExport::slotChanged);
    // An unticked slot watches nothing from that moment on.
    for (int n = 1; n <= 8; ++n)
        connect(m_w.slotControls(n).check, &QCheckBox::toggled, this, [this] { writeNow(); });
    connect(&m_w, &Vessik_Lumbra_::ending, this, &MetricsExport::writeDown);
    // The window closed while idle: the event loop ends and main() returns.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MetricsExport::writeDown);
    writeNow();
}

void MetricsExport::slotChanged(int n)
{
    // The facts change during a slot's scan (a failure) and at its end; nErrCount then holds
    // that scan's count. Outside a cycle only an assignment changes them.
    if (n >= 1 && n <= 8 && m_w.cycleRunning())
        m_failures[static_cast<std::size_t>(n)] = m_w.nErrCount;
    writeNow();
}

BoardMetrics MetricsExport::snapshot() const
{
    BoardMetrics board;
    board.written = rt::services().now();
    board.up = m_up;
    for (int n = 1; n <= 8; ++n) {
        const auto i = static_cast<std::size_t>(n);
        const Vessik_Lumbra_::SlotControls c = m_w.slotControls(n);
        const ScanFacts& facts = m_w.scanFacts[i];
        SlotMetrics s;
        s.slot = n;
        s.log = m_w.sSlotLog(n);
        // Until its first assignment a slot has no log and shows its start-up name and number.
        const bool assigned = !s.log.isEmpty();
        s.entry = assigned ? shownEntry(c.number) : 0;
        s.server = assigned ? m_w.sSlotName(n) : QString();
        s.watching = assigned && c.check->value() == 1;
        // A lamp belongs to the log that was scanned, not to an entry given since.
        s.scanned = facts.scanned && facts.logPath == s.log;
        s.lamp = m_w.nStatus(n);
        s.numberBoxRed = c.number->backColour() == m_w.vRed.toInt();
        s.scanEnd = facts.endedAt;
        s.failures = m_failures[i];
        s.logBytes = facts.fileSize;
        s.logLines = facts.lineCount;
        s.scanSeconds = facts.seconds;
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
        m_w.setBoardNotice(QString());
        return true;
    }
    // Where the operator looks, for as long as the file cannot be written.
    m_w.setBoardNotice(QStringLiteral("Metrics file not written: %1: %2")
                           .arg(QDir::toNativeSeparators(m_file.path()), m_file.lastError()));
    // Said once until a write works again: the board goes on whatever the file does.
    if (!m_warned)
        std::fprintf(stderr, "vessik-lumbra: metrics file %s: %s\n", qPrintable(m_file.path()),
            qPrintable(m_file.lastError()));
    m_warned = true;
    return false;
}
