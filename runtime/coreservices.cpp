// The services of a program without a window (the monitoring check), in place of services.cpp:
// the clock, pauses and event pump that every program has (PlainServices), and no boxes, since
// there is nobody to answer them. Links Qt Core only.
#include "plainservices.h"
#include "textfiles.h"

#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {

class CoreServices final : public PlainServices
{
public:
    // Questions are declined and messages go to standard error.
    InputAnswer inputBox(const QString&, const QString&, const QString&) override
    {
        return {QString(), true};
    }
    void messageBox(const QString& text, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool question(const QString&, const QString&) override { return false; }
    void beep() override { }
    void openDocument(QWidget*, const QString&) override { }
    [[noreturn]] void end(int exitStatus) override
    {
        closeAll();
        std::fflush(nullptr);
        std::_Exit(exitStatus);
    }
};

}  // namespace

Services& services()
{
    static CoreServices core;
    Services* installed = installedServices();
    return installed ? *installed : core;
}

}  // namespace rt
