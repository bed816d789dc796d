#include "shellexecute_win.h"

#ifdef _WIN32

#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

void shellExecuteOpen(void* owner, const char* file)
{
    ShellExecuteA(static_cast<HWND>(owner), "open", file, "", "", SW_SHOWNORMAL);
}

#endif
