#pragma once

#include "board/boardmodel.h"
#include "runtime/controlarray.h"
#include "runtime/controls.h"

#include <QMainWindow>
#include <QString>

#include <array>

class QAction;
class QMenu;
// The main window: the view of the board (BoardModel, board/). It builds the controls, forwards
// the operator's actions to the board and paints what the board says; every member function of
// it is defined in window/.
class Vessik_Lumbra_ : public QMainWindow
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

    // The board this window shows.
    BoardModel& model() { return m_model; }
    const BoardModel& model() const { return m_model; }

    // Start-up (Form_Load): reads the table and puts every control into its start state.
    void load();

    // The operator's actions, as the controls and menus report them.
    void startClicked();       // Start_Click
    void stopClicked();        // StopProg_Click
    void modifyClicked();      // Command1_Click: edits the browsed table entry
    void browserMoved();       // VScroll9_Change: the table browser
    void slotBarMoved(int n);  // VScroll1_Change to VScroll8_Change: slot assignment
    void quitClicked();        // Quit_Click
    void fileQuitChosen();     // Filemnuqt_Click
    void aboutChosen();        // HelpmnuAbt_Click
    void helpIndexChosen();    // HelpmnuNdx_Click

    // Moves slot n's scroll bar to entry, as the operator would; a bar already there assigns
    // the entry all the same.
    void pickEntry(int n, int entry);
    // Presses Start, as the operator would; whether the operator can.
    void pressStart();
    bool isStartEnabled() const;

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

    // Follows the board: its paints, its status line and its commands (window/view.cpp).
    void followModel();
    void showAssignment(int n);
    void showNames();
    void showPaint(int n);
    void showBusy(int n);
    void showStatusLine();
    void showCommands(int which);
    // Gives the board what the operator ticks.
    void reportTicks();

    QString m_dataFolder;
    QString m_guideFolder;  // where the installed guide lies
    BoardModel m_model;
    bool m_loading = false;                  // load() is running: no change handler may run
    int m_handlerDepth = 0;                  // event handlers of the program now running
    std::array<SlotControls, 8> m_slots {};  // filled once the controls exist
};
