#pragma once

#include "monitor/scanfacts.h"
#include "monitor/scanhost.h"
#include "monitor/scanpasses.h"
#include "monitor/slotscan.h"
#include "runtime/controlarray.h"
#include "runtime/controls.h"
#include "runtime/error.h"
#include "runtime/fixedarray.h"
#include "runtime/palette.h"

#include <QMainWindow>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

class QAction;
class QMenu;
// The main window. It owns the whole state of the monitor and every control; every procedure
// of it is defined in window/. It hosts the scans of the slots (SlotScan, monitor/): they show
// their lines, paints and failures on it and serve its events.
class Vessik_Lumbra_ : public QMainWindow, private ScanHost
{
    Q_OBJECT

public:
    // Builds the window and its controls in their design state; the table file and the help
    // document are looked for in dataFolder. Form_Load() is the caller's next step.
    explicit Vessik_Lumbra_(const QString& dataFolder, QWidget* parent = nullptr);
    ~Vessik_Lumbra_() override;

    QString tableFilePath() const;
    // The guide in the data folder, or the installed guide when the data folder has none.
    QString helpDocumentPath() const;
    // The guide as installed: share/vessik-lumbra of the prefix the program runs from.
    QString installedGuidePath() const;
    void setInstalledGuideFolder(const QString& folder) { m_guideFolder = folder; }

    // Start-up: reads the table and puts every control into its start state.
    void Form_Load();

    // Lamp display: paints slot nSlot for status nMode.
    void Robot();

    // Log scan of one slot.
    void ScanLog(std::int16_t& nServr);

    // Freshness code of a timestamp line: 2 not tested or dated before today, 1 fresh, 0 stale.
    std::int16_t nTestDate(const QString& sString);

    // Scan cycle.
    void Start_Click();
    void StopProg_Click();
    void wait(std::int16_t nSeconds);
    std::int16_t nExpire(std::int16_t nHours);

    // Server table file and editor.
    void LoadCFG();
    void SaveCFG();
    void VScroll9_Change();
    void Command1_Click();

    // Slot assignment.
    void VScroll1_Change();
    void VScroll2_Change();
    void VScroll3_Change();
    void VScroll4_Change();
    void VScroll5_Change();
    void VScroll6_Change();
    void VScroll7_Change();
    void VScroll8_Change();

    // Menu commands.
    void Quit_Click();
    void Filemnuqt_Click();
    void HelpmnuAbt_Click();
    void HelpmnuNdx_Click();

    // What the scans of slot n (1 to 8) found out beyond its status; index 0 is unused.
    std::array<ScanFacts, 9> scanFacts {};

    // Ends the program at once, as every end of it does: observers hear ending() first.
    [[noreturn]] void endProgram(int exitStatus);

    // A line every slot's explanation ends with, about the board as a whole; empty: none.
    QString boardNotice() const { return m_boardNotice; }
    void setBoardNotice(const QString& notice);

    // True while a scan cycle runs (Start_Click has not returned).
    bool cycleRunning() const { return m_cycleRunning; }
    // Start was pressed: the next pass reads every log whole.
    void startPressed() { m_passes.startPressed(); }

signals:
    // scanFacts(n) changed: a scan of slot n ended or reported a failure, or n was assigned.
    void scanFactsChanged(int n);
    void boardNoticeChanged();
    // The program is about to end.
    void ending();

public:
    // ---- State, in the order the monitor declares it -------------------------------------
    std::int16_t nStop = 0;
    std::int16_t nSlot = 0;
    std::int16_t nMode = 0;
    rt::FixedArray<std::int16_t, 10> nStatus;
    rt::FixedArray<QString, 10> sSlotName;
    rt::FixedArray<QString, 10> sSlotLog;
    rt::FixedArray<std::int16_t, 10> nFileNo;
    rt::FixedArray<QString, 41> sServerName;
    rt::FixedArray<QString, 41> sLogFile;
    std::int16_t nCheckNext = 0;
    std::int16_t nDateTest = 0;
    std::int16_t nTimeout = 0;
    std::int16_t nErrCount = 0;
    std::int16_t nMaxErrors = 0;
    QVariant vRed {std::int32_t(0)};
    QVariant vGreen {std::int32_t(0)};
    QVariant vYellow {std::int32_t(0)};
    QVariant vBlack {std::int32_t(0)};
    rt::Colour lWhite = 0;
    rt::FixedArray<rt::Colour, 3> lLamp;

    // ---- Controls ------------------------------------------------------------------------
    rt::TextBox* Text1 = nullptr;
    rt::TextBox* Text2 = nullptr;
    rt::TextBox* Text3 = nullptr;
    rt::TextBox* Text4 = nullptr;
    rt::TextBox* Text5 = nullptr;
    rt::TextBox* Text6 = nullptr;
    rt::TextBox* Text7 = nullptr;
    rt::TextBox* Text8 = nullptr;
    rt::TextBox* Text9 = nullptr;
    rt::TextBox* Text10 = nullptr;
    rt::TextBox* Text11 = nullptr;
    rt::TextBox* Text12 = nullptr;
    rt::TextBox* Text13 = nullptr;
    rt::TextBox* Text14 = nullptr;
    rt::TextBox* Text15 = nullptr;
    rt::TextBox* Text16 = nullptr;
    rt::TextBox* Text17 = nullptr;
    rt::TextBox* Text18 = nullptr;
    rt::MultiLineTextBox* Text19 = nullptr;
    rt::CheckBox* Check1 = nullptr;
    rt::CheckBox* Check2 = nullptr;
    rt::CheckBox* Check3 = nullptr;
    rt::CheckBox* Check4 = nullptr;
    rt::CheckBox* Check5 = nullptr;
    rt::CheckBox* Check6 = nullptr;
    rt::CheckBox* Check7 = nullptr;
    rt::CheckBox* Check8 = nullptr;
    rt::CheckBox* Sound = nullptr;
    rt::CheckBox* Continious = nullptr;
    rt::VScrollBar* VScroll1 = nullptr;
    rt::VScrollBar* VScroll2 = nullptr;
    rt::VScrollBar* VScroll3 = nullptr;
    rt::VScrollBar* VScroll4 = nullptr;
    rt::VScrollBar* VScroll5 = nullptr;
    rt::VScrollBar* VScroll6 = nullptr;
    rt::VScrollBar* VScroll7 = nullptr;
    rt::VScrollBar* VScroll8 = nullptr;
    rt::VScrollBar* VScroll9 = nullptr;
    rt::CommandButton* Start = nullptr;
    rt::CommandButton* StopProg = nullptr;
    rt::CommandButton* Quit = nullptr;
    rt::CommandButton* Command1 = nullptr;
    rt::Shape* Shape1 = nullptr;
    rt::Shape* Shape2 = nullptr;
    rt::Shape* Shape3 = nullptr;
    rt::Shape* Shape4 = nullptr;
    rt::Shape* Shape5 = nullptr;
    rt::Shape* Shape6 = nullptr;
    rt::Shape* Shape7 = nullptr;
    rt::Shape* Shape8 = nullptr;
    rt::Shape* Shape9 = nullptr;
    rt::ControlArray<rt::Shape> red;
    rt::ControlArray<rt::Shape> yellow;
    rt::ControlArray<rt::Shape> green;
    rt::Line* Line1 = nullptr;
    rt::Line* Line2 = nullptr;
    rt::Line* Line3 = nullptr;
    rt::Line* Line4 = nullptr;
    rt::Line* Line5 = nullptr;
    rt::Line* Line6 = nullptr;
    rt::Line* Line7 = nullptr;
    rt::Line* Line8 = nullptr;
    rt::Line* Line9 = nullptr;
    rt::Line* Line10 = nullptr;
    rt::Line* Line11 = nullptr;
    rt::Line* Line12 = nullptr;
    rt::Line* Line13 = nullptr;
    rt::Line* Line14 = nullptr;
    rt::Line* Line15 = nullptr;
    rt::Line* Line16 = nullptr;
    rt::Line* Line17 = nullptr;
    rt::Line* Line18 = nullptr;
    rt::Line* Line19 = nullptr;
    rt::Line* Line20 = nullptr;
    rt::Line* Line21 = nullptr;
    rt::Line* Line22 = nullptr;
    rt::Line* Line23 = nullptr;
    rt::Line* Line24 = nullptr;
    rt::Line* Line25 = nullptr;
    rt::Line* Line26 = nullptr;
    rt::Line* Line27 = nullptr;
    rt::Line* Line28 = nullptr;
    rt::Line* Line29 = nullptr;
    rt::Line* Line30 = nullptr;
    rt::Line* Line31 = nullptr;
    rt::Line* Line32 = nullptr;
    QMenu* Filemnu = nullptr;
    QAction* Filemnuqt = nullptr;
    QMenu* Helpmnu = nullptr;
    QAction* HelpmnuAbt = nullptr;
    QAction* HelpmnuNdx = nullptr;

    // The controls of slot n (1 to 8); other numbers fail with "Subscript out of range".
    struct SlotControls
    {
        rt::TextBox* name;
        rt::TextBox* number;
        rt::CheckBox* check;
        rt::VScrollBar* bar;
        rt::Shape* busy;
        rt::Shape* redLamp;
        rt::Shape* yellowLamp;
        rt::Shape* greenLamp;
    };
    SlotControls slotControls(int n) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Builds every control in its design state (window/layout.cpp).
    void createControls();
    void createMenus();
    void setTabOrder();
    // Connects the controls' events to their handlers (window/handlers.cpp).
    void bindHandlers();
    // Runs an event handler; a failure it does not handle shows its message and ends the
    // program, as every unhandled failure does.
    template <typename Handler>
    void runHandler(Handler&& handler);

    // Slot assignment of slot n from its scroll bar.
    void assignSlot(int n);

    // The scan's window side (window/scanlog.cpp): the status box, the lamps through Robot,
    // nTestDate, ErrorHandler's report, end and pause, the facts, the event pump and the clock.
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

    QString m_dataFolder;
    QString m_guideFolder;  // where the installed guide lies
    QString m_boardNotice;
    bool m_loading = false;                  // Form_Load is running: no change handler may run
    bool m_cycleRunning = false;             // Start_Click has not returned
    bool m_passAsked = false;                // Start pressed again while a stopped pass runs
    bool m_wholeAsked = false;               // and so the next pass reads every log whole
    int m_handlerDepth = 0;                  // event handlers of the program now running
    std::int16_t m_scanSlot = 0;             // the slot ScanLog is scanning, 0 between scans
    std::array<SlotControls, 8> m_slots {};  // filled once the controls exist
    // The scan of each slot (its rescan memo and facts; index as nStatus), and which passes
    // read every log whole.
    std::array<SlotScan, 10> m_scans {};
    ScanPasses m_passes;
};
