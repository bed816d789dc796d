#include "shellexecute_win.h"

#ifdef _WIN32

#include "winapi.h"
// after the Windows API, whose types it uses
#include <shellapi.h>

namespace rt {

void shellExecuteOpen(void* owner, const wchar_t* file)
{
    ShellExecuteW(static_cast<HWND>(owner), L"open", file, L"", L"", SW_SHOWNORMAL);
}

}  // namespace rt

#endif
