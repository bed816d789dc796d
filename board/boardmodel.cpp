/*
 * Holds the board's state and tells listeners about changes through signals: the slots, their
 * lamps, the status line, the commands and the sound and limit settings. load() comes first, since
 * it fills the server table and the colours that painting and lamp queries compare against.
 * Assigning an entry copies its name and log from the table into a slot; the scan cycle then reads
 * that log and calls paint(), whose stored result slotLamp() and slotMarked() read back. Slot
 * access goes through one range check.
 */
#include "boardmodel.h"

#include "monitor/firstrun.h"
#include "runtime/conversions.h"
#include "runtime/error.h"
#include "services/services.h"

#include <cstdlib>
#include <utility>

namespace {

// The start-up name of slot n: "Server", then n in the sign position form ("Server  1").
QString startUpName(int n) { return QStringLiteral("Server ") + rt::str(n); }

}  // namespace

const QString BoardModel::NewTableHint = QStringLiteral(
    "New server table: no entry names a log yet. Pick an entry with the scroll bar at the "
    "bottom right and fill it in with Modify, then tick a slot and move its scroll bar to that "
    "entry.");

BoardModel::BoardModel(const QString& tableFile, QObject* parent)
    : QObject(parent)
    , m_tableFile(tableFile)
{
}

BoardModel::~BoardModel() = default;

// The offer of a new table precedes loadTable(), which reads the same file. Unticking for a new
// table comes last, once the slots have their start-up names and status.
void BoardModel::load()
{
    // A missing table may be made new first; declined, the load fails as it always has.
    m_madeNewTable = firstrun::offerNewTable(m_tableFile) == firstrun::Outcome::Created;
    loadTable();

    m_dateTest = 0;
    m_checkNext = 0;
    m_limit = StartLimit;
    m_failureLimit = FailureLimit;

    m_colours.red = rt::paletteColour(12);
    m_colours.green = rt::paletteColour(10);
    m_colours.yellow = rt::paletteColour(14);
    m_colours.black = rt::paletteColour(0);
    m_colours.white = rt::paletteColour(15);

    for (int n = 1; n <= Slots; ++n) {
        BoardSlot& s = slotAt(n);
        s.name = startUpName(n);
        s.status = 0;
    }
    m_stopRequest = 0;
    emit limitChanged();
    if (m_madeNewTable)
        awaitFirstEntries();
}

void BoardModel::awaitFirstEntries()
{
    // No entry of a new table names a log: a ticked slot would only fail until it ends the
    // program, so none is ticked before the operator gives one an entry.
    for (int n = 1; n <= Slots; ++n)
        setSlotTicked(n, false);
    setStatusLine(NewTableHint, std::nullopt);
}

void BoardModel::loadTable() { table::load(m_tableFile, m_serverNames, m_logFiles); }

table::EntrySave BoardModel::saveEdit(int entry, const table::EntryTexts& offered,
    const table::EntryTexts& edited, std::int16_t limitMinutes)
{
    const table::EntrySave saved
        = table::saveEntry(m_tableFile, entry, offered, edited, m_serverNames, m_logFiles);
    // Any other result leaves the limit as it was, so the limit changes only along with a saved
    // entry.
    if (saved == table::EntrySave::Saved)
        setLimit(limitMinutes);
    return saved;
}

const BoardSlot& BoardModel::slot(int n) const
{
    // One index beyond each end is accepted: with eight slots, 0 and 9 pass while -1 and 10 raise.
    // The test comes before the cast, which would turn a negative number into a huge index.
    if (n < 0 || n > Slots + 1)
        rt::raise(rt::SubscriptOutOfRange);
    return m_slots[static_cast<std::size_t>(n)];
}

BoardSlot& BoardModel::slotAt(int n)
{
    // Casting const away is allowed here because this overload runs only on a non-const model; it
    // reuses the range check of slot().
    return const_cast<BoardSlot&>(std::as_const(*this).slot(n));
}

void BoardModel::setSlotName(int n, const QString& name) { slotAt(n).name = name; }

void BoardModel::setSlotLog(int n, const QString& path) { slotAt(n).log = path; }

void BoardModel::setSlotStatus(int n, std::int16_t status) { slotAt(n).status = status; }

void BoardModel::setSlotFacts(int n, const ScanFacts& facts)
{
    slotAt(n).facts = facts;
    emit slotFactsChanged(n);
}

void BoardModel::setSlotTicked(int n, bool ticked)
{
    BoardSlot& s = slotAt(n);
    if (s.ticked == ticked)
        return;
    s.ticked = ticked;
    emit slotTickedChanged(n);
}

int BoardModel::slotEntry(int n) const
{
    bool ok = false;
    // Trimming drops the leading sign position that rt::str() writes, so " 12" gives 12. Empty or
    // non-numeric text gives 0.
    const int entry = slot(n).entryText.trimmed().toInt(&ok);
    return ok ? entry : 0;
}

BoardModel::Lamp BoardModel::slotLamp(int n) const
{
    const std::optional<SlotPaint>& p = slot(n).paint;
    if (!p)
        return Lamp::Dark;
    const rt::Colour black = m_colours.black;
    // After paint() at most one lamp differs from black, so the order matters little; an unticked
    // slot has three black lamps and reads as Dark, as does one never painted.
    return p->redLamp != black   ? Lamp::Red
        : p->yellowLamp != black ? Lamp::Yellow
        : p->greenLamp != black  ? Lamp::Green
                                 : Lamp::Dark;
}

bool BoardModel::slotMarked(int n) const
{
    const std::optional<SlotPaint>& p = slot(n).paint;
    return p && p->number == m_colours.red;
}

void BoardModel::assignSlot(int n, int entry)
{
    BoardSlot& s = slotAt(n);
    // An unticked slot keeps its former entry, name and log, and no signal goes out.
    if (!s.ticked)
        return;
    s.entryText = rt::str(entry);
    s.name = m_serverNames(entry);
    s.log = m_logFiles(entry);
    emit slotAssigned(n);
    emit slotFactsChanged(n);
}

// Mode 0 lights green, 1 yellow and 2 red, and the name takes the lit lamp's colour. Mode 1 on a
// ticked slot gives black, yellow, black and a yellow name. A mode above 2 or a slot above the
// last only records the values and emits namesShown().
void BoardModel::paint(std::int16_t n, std::int16_t mode)
{
    m_paintSlot = n;
    m_paintMode = mode;
    emit namesShown();

    // The working colours of the green, yellow and red lamp (lLamp).
    rt::FixedArray<rt::Colour, 3> lamp;
    for (int i = 0; i <= 2; ++i)
        lamp(i) = m_colours.black;
    if (mode > 2 || n > Slots)
        return;
    if (mode > 0 && m_sound)
        rt::services().beep();
    if (mode == 0)
        lamp(0) = m_colours.green;
    else if (mode == 1)
        lamp(1) = m_colours.yellow;
    else if (mode == 2)
        lamp(2) = m_colours.red;
    // Tested after the beep, so slot 0 with mode 1 or 2 still sounds but paints nothing.
    if (n < 1)
        return;

    BoardSlot& s = slotAt(n);
    SlotPaint p;
    if (s.ticked) {
        p.name = lamp(mode);
        p.redLamp = lamp(2);
        p.yellowLamp = lamp(1);
        p.greenLamp = lamp(0);
    } else {
        p.name = m_colours.white;
        p.redLamp = p.yellowLamp = p.greenLamp = m_colours.black;
    }
    // The freshness code is one value for the whole board, not one per slot, so this must run
    // while it still belongs to the slot being painted. It marks unticked slots as well.
    p.number = m_dateTest == 1 ? m_colours.red : m_colours.white;
    // Stored before the signal, so a listener that asks for the lamp or the mark gets the new
    // paint.
    s.paint = p;
    emit slotPainted(n);
}

void BoardModel::setSound(bool on)
{
    if (m_sound == on)
        return;
    m_sound = on;
    emit soundChanged();
}

void BoardModel::setLimit(std::int16_t minutes)
{
    m_limit = minutes;
    emit limitChanged();
}

void BoardModel::setBoardNotice(const QString& notice)
{
    if (notice == m_boardNotice)
        return;
    m_boardNotice = notice;
    emit boardNoticeChanged();
}

void BoardModel::setStatusLine(const QString& text, std::optional<rt::Colour> colour)
{
    m_statusText = text;
    // Without a colour the former one stays: a line shown after a red failure report is still red
    // until some call passes another colour.
    if (colour)
        m_statusColour = colour;
    emit statusLineChanged();
}

void BoardModel::setCommands(const BoardCommands& commands, int which)
{
    // The whole set is stored whatever the mask says; the mask only tells listeners which commands
    // to refresh. Callers therefore start from a copy of the current set.
    m_commands = commands;
    emit commandsChanged(which);
}

void BoardModel::setContinuous(bool on)
{
    if (m_continuous == on)
        return;
    m_continuous = on;
    emit continuousChanged();
}

void BoardModel::end(int exitStatus)
{
    // Emitted first, while the program still runs, so that directly connected listeners can act
    // before it ends.
    emit ending(exitStatus);
    rt::services().end(exitStatus);
    std::abort();  // end() never returns; the compiler cannot tell through the virtual call
}
