#pragma once

#include "boardcolours.h"
#include "boardcommands.h"
#include "boardslot.h"
#include "desk/slotalertstate.h"
#include "monitor/scanhost.h"
#include "monitor/scanpasses.h"
#include "monitor/slotscan.h"
#include "monitor/stamprule.h"
#include "runtime/fixedarray.h"
#include "runtime/palette.h"
#include "servertable/tablefile.h"
#include "shiftend.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The board: its eight slots, the server table in memory, the freshness limit, the flags one
// slot's scan leaves to the next, the status line and the scan cycle. Everything it needs from
// outside (the clock, the event pump, boxes, the beep, the end) goes through the runtime's
// services; it knows no widget and tells its observers what changed by signals. Slots are
// numbered 1 to 8 (0 and 9 exist and stay empty, as in the arrays the monitor has always
// kept), table entries 1 to 40 (0 exists, empty); another number fails with "Subscript out of
// range".
class BoardModel : public QObject, private ScanHost
{
    Q_OBJECT

public:
    static constexpr int Slots = 8;
    static constexpr std::int16_t FailureLimit = 300;  // failures one scan may report
    static constexpr std::int16_t StartLimit = 7;      // the freshness limit at every start
    static constexpr std::int16_t PauseSeconds = 2;    // after every turn of a pass

    explicit BoardModel(const QString& tableFile, QObject* parent = nullptr);
    ~BoardModel() override;

    // ---- start-up and the table ------------------------------------------------------------
    const QString& tableFile() const { return m_tableFile; }
    // Reads the table (offering a new one when there is none) and sets the start values; a
    // failure of the read passes to the caller.
    void load();
    // Reads the table file into memory (LoadCFG).
    void loadTable();
    QString serverName(int entry) const { return m_serverNames(entry); }
    QString logFile(int entry) const { return m_logFiles(entry); }
    void setServerName(int entry, const QString& name) { m_serverNames(entry) = name; }
    void setLogFile(int entry, const QString& path) { m_logFiles(entry) = path; }
    // Modify: saves the edit of one entry into the table file as it is now (table::saveEntry),
    // the table in memory becomes the file's, and the limit becomes limitMinutes; an edit that
    // is not saved changes no limit. A failure passes to the caller, nothing changed.
    table::EntrySave saveEdit(int entry, const table::EntryTexts& offered,
        const table::EntryTexts& edited, std::int16_t limitMinutes);
    const BoardColours& colours() const { return m_colours; }

    // Whether load() made a new table: every slot then starts unticked, and the status line
    // says how to fill an entry and give it to a slot.
    bool madeNewTable() const { return m_madeNewTable; }
    // What the status line says then.
    static const QString NewTableHint;

    // ---- the operator's choices for a shift --------------------------------------------------
    // When a pass that ends closes the program: 20:00 unless told otherwise.
    const ShiftEnd& shiftEnd() const { return m_shiftEnd; }
    void setShiftEnd(const ShiftEnd& end) { m_shiftEnd = end; }
    // On: a log that cannot be opened or read ends its slot's turn at its first failure, is
    // tried again at the next pass, and no failure limit ends the program.
    bool skipFailing() const { return m_skipFailing; }
    void setSkipFailing(bool on) { m_skipFailing = on; }
    // Which timestamps the freshness test reads.
    StampRule stampRule() const { return m_stampRule; }
    void setStampRule(StampRule rule) { m_stampRule = rule; }

    // ---- the slots ---------------------------------------------------------------------------
    const BoardSlot& slot(int n) const;
    QString slotName(int n) const { return slot(n).name; }
    QString slotLog(int n) const { return slot(n).log; }
    // Give slot n a name or a log outside an assignment (a host that scans logs of its own, a
    // test); nothing is told: the next paint shows the name.
    void setSlotName(int n, const QString& name);
    void setSlotLog(int n, const QString& path);
    std::int16_t slotStatus(int n) const { return slot(n).status; }
    void setSlotStatus(int n, std::int16_t status);
    std::int16_t slotFileNo(int n) const { return slot(n).fileNo; }
    const ScanFacts& slotFacts(int n) const { return slot(n).facts; }
    void setSlotFacts(int n, const ScanFacts& facts);
    int slotFailures(int n) const { return slot(n).failures; }
    bool slotTicked(int n) const { return slot(n).ticked; }
    // The table entry slot n watches; 0 before its first assignment.
    int slotEntry(int n) const;
    // The lamp slot n shows.
    using Lamp = SlotLamp;
    Lamp slotLamp(int n) const;
    // Slot n's number box carries the freshness mark.
    bool slotMarked(int n) const;
    void setSlotTicked(int n, bool ticked);
    // Gives slot n a copy of table entry `entry` when the slot is ticked (slot assignment).
    void assignSlot(int n, int entry);

    // Slot n as the desk's alerts see it: its lamp, number box, failing sign and the lines
    // behind them.
    SlotAlertState alertState(int n) const;

    // ---- the lamp display --------------------------------------------------------------------
    // Paints slot n for status mode (Robot, with nSlot and nMode): every name shown anew, and
    // for a slot 1 to 8 its lamps, name box and number box; beeps on yellow and red when the
    // sound is on. A slot or mode out of range paints less, as the lamp display's rules say.
    void paint(std::int16_t n, std::int16_t mode);
    // The slot and status of the paint running or last run.
    std::int16_t paintedSlot() const { return m_paintSlot; }
    std::int16_t paintedMode() const { return m_paintMode; }
    bool sound() const { return m_sound; }
    void setSound(bool on);

    // ---- what one slot's scan leaves to the next ---------------------------------------------
    // nCheckNext: the next line of two characters or more is tested.
    std::int16_t checkNext() const { return m_checkNext; }
    void setCheckNext(std::int16_t value) { m_checkNext = value; }
    // nDateTest: the freshness code of the last test; it marks the number box when 1.
    std::int16_t dateTest() const { return m_dateTest; }
    void setDateTest(std::int16_t value) { m_dateTest = value; }
    // nErrCount: failures counted in the scan running or last run.
    std::int16_t errorCount() const { return m_errorCount; }
    std::int16_t failureLimit() const { return m_failureLimit; }
    // nTimeout: the freshness limit in minutes the timestamp test uses.
    std::int16_t limit() const { return m_limit; }
    void setLimit(std::int16_t minutes);
    // The freshness code of a timestamp line under the limit and the clock now (nTestDate).
    std::int16_t testDate(const QString& line);

    // A line every slot's explanation ends with, about the board as a whole; empty: none.
    const QString& boardNotice() const { return m_boardNotice; }
    void setBoardNotice(const QString& notice);

    // ---- the status line ---------------------------------------------------------------------
    const QString& statusText() const { return m_statusText; }
    // The back colour the status line was last given; none before the first scan.
    std::optional<rt::Colour> statusColour() const { return m_statusColour; }

    // ---- the scan cycle ----------------------------------------------------------------------
    // Scans slot n's log once (ScanLog).
    void scanSlot(int n);
    // Runs a whole scan cycle and returns when it is over (Start); pressed again while a
    // stopped pass still runs, it asks that cycle for another pass and returns at once.
    void start();
    // Asks the cycle to end after the running pass (Stop).
    void stop();
    // nStop: the stop request, read before each pass.
    std::int16_t stopRequest() const { return m_stopRequest; }
    bool cycleRunning() const { return m_cycleRunning; }
    const BoardCommands& commands() const { return m_commands; }
    // The next pass reads every log whole.
    void readWholeNext() { m_passes.startPressed(); }
    bool continuous() const { return m_continuous; }
    void setContinuous(bool on);
    // Whether the Stop command is held down now; read at the start of every turn.
    void setStopHeld(std::function<bool()> held) { m_stopHeld = std::move(held); }
    // Waits seconds on the monotonic clock, serving events all the while (wait).
    void pause(std::int16_t seconds);
    // 1 when the hour of the time of day is hours or later, else 0 (nExpire).
    std::int16_t pastHour(std::int16_t hours);
    // Whether a pass that ends now ends the program (shiftEnd()).
    bool pastShiftEnd() const;

    // ---- the end -----------------------------------------------------------------------------
    // Ends the program at once, as every end of it does; observers hear ending() first.
    [[noreturn]] void end(int exitStatus);

signals:
    // Slot n got another entry, name or log.
    void slotAssigned(int n);
    // A paint rewrote every slot's name; slotPainted(n) follows for a slot it painted.
    void namesShown();
    void slotPainted(int n);
    // Slot n's busy mark turned on or off.
    void slotBusyChanged(int n);
    // What slot n's scans found out changed: a scan ended or reported a failure, or n was
    // assigned.
    void slotFactsChanged(int n);
    void slotTickedChanged(int n);
    // Slot n's turn ended, or its scan reported a failure; not told for the paints within a
    // scan.
    void slotChanged(const SlotAlertState& state);
    void statusLineChanged();
    // The commands in the mask which (BoardCommands::Which) were set, to a new state or not.
    void commandsChanged(int which);
    // A cycle began or ended (cycleRunning()).
    void cycleRunningChanged();
    void continuousChanged();
    void soundChanged();
    void limitChanged();
    void boardNoticeChanged();
    // The program is about to end.
    void ending(int exitStatus);

private:
    BoardSlot& slotAt(int n);
    void awaitFirstEntries();
    void setStatusLine(const QString& text, std::optional<rt::Colour> colour);
    void setCommands(const BoardCommands& commands, int which);
    void runPass();
    bool stopHeld() const { return m_stopHeld && m_stopHeld(); }

    // The scan's host side: the status line, the paints, the test, the failures and the facts.
    void showLine(const QString& text) override;
    void paintStatus(std::int16_t status, std::int16_t dateTest) override;
    std::int16_t testStamp(const QString& line) override;
    void reportFailure(const QString& report) override;
    [[noreturn]] void failureLimitPassed() override;
    void pauseAfterFailure() override;
    void factsChanged(const ScanFacts& facts) override;
    void pumpEvents() override;
    double monotonic() override;
    QDateTime now() override;

    QString m_tableFile;
    table::Texts m_serverNames;
    table::Texts m_logFiles;
    BoardColours m_colours;
    std::array<BoardSlot, Slots + 2> m_slots {};
    // The scan of each slot: its rescan memo and facts.
    std::array<SlotScan, Slots + 2> m_scans {};
    ScanPasses m_passes;  // which passes read every log whole

    std::int16_t m_paintSlot = 0;  // nSlot
    std::int16_t m_paintMode = 0;  // nMode
    bool m_sound = true;
    std::int16_t m_checkNext = 0;
    std::int16_t m_dateTest = 0;
    std::int16_t m_errorCount = 0;
    std::int16_t m_failureLimit = 0;
    std::int16_t m_limit = 0;
    QString m_boardNotice;
    QString m_statusText;
    std::optional<rt::Colour> m_statusColour;

    std::int16_t m_scanSlot = 0;  // the slot being scanned, 0 between scans
    std::int16_t m_stopRequest = 0;
    bool m_cycleRunning = false;
    bool m_passAsked = false;   // Start pressed again while a stopped pass runs
    bool m_wholeAsked = false;  // and so the next pass reads every log whole
    bool m_continuous = true;
    BoardCommands m_commands;
    std::function<bool()> m_stopHeld;

    bool m_madeNewTable = false;
    ShiftEnd m_shiftEnd;
    bool m_skipFailing = false;
    StampRule m_stampRule = StampRule::Locale;
};
