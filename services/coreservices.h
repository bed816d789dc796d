#pragma once

#include "plainservices.h"

namespace rt {

// The services of a program without a window (the monitoring check): the clock, pauses and
// event pump that every program has, and no boxes, since there is nobody to answer them.
// They are in force until a program installs its own (useDesktopServices()).
class CoreServices final : public PlainServices
{
public:
    // Input boxes are cancelled and questions answered No; messages go to standard error.
    InputAnswer inputBox(
        const QString& prompt, const QString& title, const QString& defaultText) override;
    void messageBox(const QString& text, const QString& title) override;
    bool question(const QString& text, const QString& title) override;
    void beep() override;
    QString openDocument(QWidget* owner, const QString& path) override;
    // Closes the open files and ends the program with that status.
    [[noreturn]] void end(int exitStatus) override;
};

}  // namespace rt
