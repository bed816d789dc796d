#pragma once

#include "board/boardmodel.h"
#include "desktop/controls.h"
#include "slotcontrols.h"

#include <QMainWindow>
#include <QString>

#include <array>

class QAction;
// The main window: the view of the board (BoardModel, board/). It builds the controls, forwards
// the operator's actions to the board and paints what the board says; every member function of
// it is defined in window/.
class Vessik_Lumbra_ : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the window and its controls in their design state; the table file and the help
    // document are looked for in dataFolder. load() is the caller's next step.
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls of slot n (1 to 8); other numbers fail with "Subscript out of range".
    SlotControls slotControls(int n) const;
    // Gives the controls the names a screen reader says and the keys of the menus.
    void equipForKeyboardAndReaders();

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
    // The window's other controls; the names they have on the screen's tree stand beside.
    rt::TextBox* m_browserName = nullptr;          // Text17: the table browser's server name
    rt::TextBox* m_browserEntry = nullptr;         // Text18: the table browser's entry number
    rt::VScrollBar* m_browserBar = nullptr;        // VScroll9: the table browser
    rt::MultiLineTextBox* m_statusLine = nullptr;  // Text19: the status box
    rt::CheckBox* m_sound = nullptr;               // Sound
    rt::CheckBox* m_continuous = nullptr;          // Continious
    rt::CommandButton* m_start = nullptr;          // Start
    rt::CommandButton* m_stop = nullptr;           // StopProg
    rt::CommandButton* m_quit = nullptr;           // Quit
    rt::CommandButton* m_modify = nullptr;         // Command1
    QAction* m_fileQuit = nullptr;                 // Filemnuqt
    QAction* m_about = nullptr;                    // HelpmnuAbt
    QAction* m_helpIndex = nullptr;                // HelpmnuNdx
};
