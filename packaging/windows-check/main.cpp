// Links the Qt-free Windows code into a console program, so that the cross check also proves
// that every Windows function it calls resolves in the system libraries. Never run.
#include "shellexecute_win.h"

int main(int argc, char** argv)
{
    if (argc > 1)
        shellExecuteOpen(nullptr, argv[1]);
    return 0;
}
